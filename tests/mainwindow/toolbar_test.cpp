// The tool bar as a user clicks it: every empty spot of the bar opens colour balance, and the
// button row's "Icon" and "Batch" open the icon creator and the batch wizard.
#include <QAbstractButton>
#include <QTest>
#include <QToolBar>
#include <map>

#include "MainWindowFixture.h"
#include "controls/CandyButton.h"
#include "effects/EffectTestSupport.h"
#include "effects/frmColorBal.h"

using namespace mwtest;

namespace {

class ToolBar : public MainWindowTest {
protected:
    void TearDown() override {
        if (frmColorBal* d = frmColorBal::Existing()) d->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainWindowTest::TearDown();
    }
};

// Whether a button of the bar (or of its button row) lies under `at`.
bool OnAButton(QWidget* bar, QPoint at) {
    for (QWidget* w = bar->childAt(at); w && w != bar; w = w->parentWidget())
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<CandyButton*>(w)) return true;
    return false;
}

}  // namespace

TEST_F(ToolBar, EveryEmptySpotOfTheBarOpensColourBalance) {
    const std::string path = WritePicture("board.png", effects::PictureFromImage(effecttest::Checkerboard()));
    window->OpenImage(QString::fromStdString(path));
    window->resize(1600, 700);
    QCoreApplication::processEvents();
    QToolBar* bar = window->tbrMain;

    // One spot of each kind: whatever lies under it (the bar itself, the button row, its
    // background pictures, a separator), at its first place from the left.
    std::map<QWidget*, QPoint> spots;
    for (int y = 1; y < bar->height() - 1; y += 3)
        for (int x = 1; x < bar->width() - 1; x += 3) {
            const QPoint at(x, y);
            if (OnAButton(bar, at)) continue;
            QWidget* under = bar->childAt(at);
            spots.emplace(under ? under : bar, at);
        }
    ASSERT_GE(spots.size(), 2u) << "the bar and its button row show around the buttons";
    for (const auto& [under, at] : spots) {
        SCOPED_TRACE(under->objectName().toStdString());
        QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(bar, at));
        frmColorBal* d = frmColorBal::Existing();
        ASSERT_NE(d, nullptr) << "at " << at.x() << "," << at.y();
        EXPECT_TRUE(d->isVisible());
        d->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ToolBar, IconAndBatchOpenWhatTheirCaptionsName) {
    OpenPattern(40, 30);
    QuestionService::instance().clear();
    QTest::mouseClick(window->btnIconSave, Qt::LeftButton);
    ASSERT_FALSE(QuestionService::instance().history().empty());
    EXPECT_EQ(QuestionService::instance().history().front().kind, "frmICO");

    QTest::mouseClick(window->btnHide, Qt::LeftButton);
    ExpectWizardOpened("Resize", window);
}
