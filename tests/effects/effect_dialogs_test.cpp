// The effect dialogs driven as a user drives them, on a stand-in for an editing surface: the
// preview follows the controls as each dialog's rules say, and OK hands the target exactly the
// change the preview showed, as one step, touching nothing else.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <vector>

#include "controls/CandyButton.h"
#include "effects/EffectDialog.h"
#include "effects/EffectTestSupport.h"
#include "effects/frmBright.h"
#include "effects/frmColorBal.h"
#include "effects/frmContrast.h"
#include "effects/frmFish.h"
#include "imaging/cDib.h"
#include "platform/Globals.h"
#include "support/TestSupport.h"

namespace {

using namespace effecttest;

class EffectDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = gWorkFolder;
        gWorkFolder = work.folder();
    }
    void TearDown() override {
        for (EffectDialog* d :
             std::initializer_list<EffectDialog*>{frmContrast::Existing(), frmColorBal::Existing(),
                                                  frmBright::Existing(), frmFish::Existing()})
            if (d) d->Unload();
        Flush();
        gWorkFolder = saved_;
    }
    static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    testsupport::TempDir work;
    std::string saved_;
};

TEST_F(EffectDialogs, ContrastFollowsTheSettledSliderAndOkChangesTheEditorOnly) {
    StandInEditor editor(Bands());
    frmContrast* d = frmContrast::Instance();
    d->LoadImage(editor);
    d->show();
    EXPECT_EQ(d->Target(), &editor);
    EXPECT_EQ(BandGreys(d->picResult()), BandGreys(Bands()));
    EXPECT_TRUE(std::filesystem::exists(work.file("pictmp.bmp")));

    Key(d->hbarBrightness, Qt::Key_End);
    EXPECT_EQ(d->lblBrighhtness->text(), "100");
    EXPECT_EQ(BandGreys(d->picResult()), (std::vector<int>{255, 220, 148, 107, 0}));

    // A drag only rewrites the number; the preview follows when the thumb is let go.
    DragTo(d->hbarBrightness, -100);
    EXPECT_EQ(d->lblBrighhtness->text(), "-100");
    EXPECT_EQ(BandGreys(d->picResult()), (std::vector<int>{255, 220, 148, 107, 0}));
    d->hbarBrightness->setSliderDown(false);
    EXPECT_EQ(BandGreys(d->picResult()), (std::vector<int>{230, 180, 108, 147, 30}));
    EXPECT_TRUE(editor.steps.empty());

    // OK during a drag hands over what the preview shows, not the thumb's position.
    DragTo(d->hbarBrightness, 40);
    Click(d->btnOK1);
    EXPECT_EQ(BandGreys(editor.Image()), (std::vector<int>{230, 180, 108, 147, 30}));
    EXPECT_EQ(editor.steps, (std::vector<QString>{"Contrast"}));
    EXPECT_EQ(editor.shown, 1);
    EXPECT_EQ(frmContrast::Existing(), nullptr);
    Flush();
    // The next opening starts over from the design values.
    EXPECT_EQ(frmContrast::Instance()->hbarBrightness->value(), 0);
}

TEST_F(EffectDialogs, ClicksArrivingWhileOkAppliesNeitherApplyTwiceNorRecompute) {
    StandInEditor editor(Bands());
    editor.yields = true;
    frmContrast* d = frmContrast::Instance();
    d->LoadImage(editor);
    d->show();
    Key(d->hbarBrightness, Qt::Key_End);
    // Waiting in the queue, they run while the editor applies the change.
    const QPoint at = d->btnOK1->rect().center();
    const QPoint global = d->btnOK1->mapToGlobal(at);
    QCoreApplication::postEvent(d->btnOK1, new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                           Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(d->btnOK1, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                           Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    QCoreApplication::postEvent(d->hbarBrightness,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier));
    d->btnOK_Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.steps.size(), 1u);
    EXPECT_EQ(BandGreys(editor.Image()), (std::vector<int>{255, 220, 148, 107, 0}));
}

TEST_F(EffectDialogs, CancelCloseAndARefusedApplyLeaveTheEditorAsItWas) {
    StandInEditor editor(Bands());
    const QImage before = editor.Image();
    for (const char* way : {"cancel", "close"}) {
        frmContrast* d = frmContrast::Instance();
        d->LoadImage(editor);
        Key(d->hbarBrightness, Qt::Key_End);
        if (std::string(way) == "cancel")
            Click(d->imgExit);
        else
            Click(d->imgClose());
        EXPECT_EQ(frmContrast::Existing(), nullptr) << way;
        Flush();
    }
    // A target that cannot take the change keeps the dialog open with its preview.
    editor.refuse = true;
    frmBright* b = frmBright::Instance();
    b->LoadImage(editor);
    Key(b->hbarBrightness, Qt::Key_Home);
    Click(b->imgSave);
    EXPECT_EQ(frmBright::Existing(), b);
    EXPECT_EQ(b->ComputedAmount(), -100);
    EXPECT_EQ(editor.Image(), before);
    EXPECT_TRUE(editor.steps.empty());
}

TEST_F(EffectDialogs, ColorBalanceRecomputesOnlyOnRefreshAndHandsOverTheLastRefresh) {
    StandInEditor editor(Checkerboard());
    frmColorBal* d = frmColorBal::Instance();
    d->LoadImage(editor);
    d->show();
    const QImage loaded = d->picResult();
    d->hbarBrightness[0]->setValue(50);
    EXPECT_EQ(d->lblBrighhtness[0]->text(), "50");
    EXPECT_EQ(d->picResult(), loaded);

    Click(d->CandyButton1);
    EXPECT_EQ(d->picResult().pixel(0, 0), qRgb(128, 0, 0));
    EXPECT_EQ(d->picResult().pixel(1, 0), qRgb(255, 255, 255));

    d->hbarBrightness[0]->setValue(-50);
    Click(d->Image1);
    EXPECT_EQ(d->picResult().pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(d->picResult().pixel(1, 0), qRgb(128, 255, 255));

    // Moved again without Refresh: OK takes the values of the last Refresh.
    d->hbarBrightness[2]->setValue(100);
    Click(d->btnOK2);
    const QImage after = editor.Image();
    EXPECT_EQ(after.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(after.pixel(1, 0), qRgb(128, 255, 255));
    EXPECT_EQ(editor.steps, (std::vector<QString>{"Color Balance"}));
}

// The colour balance shows one Refresh, one OK and one Cancel, and the window manager's border
// alone has the minimise and close boxes.
TEST_F(EffectDialogs, ColorBalanceShowsOneSetOfButtonsAndNoSecondTitleButtons) {
    StandInEditor editor(Checkerboard());
    frmColorBal* d = frmColorBal::Instance();
    d->LoadImage(editor);
    d->show();
    QStringList shown;
    for (QLabel* l : d->findChildren<QLabel*>())
        if (l->isVisible()) shown << l->text();
    for (CandyButton* b : d->findChildren<CandyButton*>())
        if (b->isVisible()) shown << b->Caption();
    EXPECT_EQ(shown.count("OK"), 1) << shown.join(", ").toStdString();
    EXPECT_EQ(shown.count("Cancel"), 1) << shown.join(", ").toStdString();
    EXPECT_EQ(shown.count("Refresh") + shown.count("Update Image"), 1) << shown.join(", ").toStdString();
    EXPECT_FALSE(d->imgMinimize()->isVisible());
    EXPECT_FALSE(d->imgClose()->isVisible());
}

TEST_F(EffectDialogs, AnOpenDialogIsRefilledByASecondOpeningAndKeepsItsSliders) {
    StandInEditor first(Checkerboard());
    StandInEditor second(Bands());
    frmColorBal* d = frmColorBal::Instance();
    d->LoadImage(first);
    d->hbarBrightness[1]->setValue(-100);
    EXPECT_EQ(frmColorBal::Instance(), d);
    d->LoadImage(second);
    EXPECT_EQ(d->Target(), &second);
    EXPECT_EQ(d->picOriginal().size(), QSize(10, 3));
    EXPECT_EQ(d->hbarBrightness[1]->value(), -100);
    EXPECT_EQ(qGreen(d->picResult().pixel(0, 0)), 0);
    // A target that goes away takes its dialog with it.
    {
        StandInEditor gone(Bands());
        frmContrast::Instance()->LoadImage(gone);
    }
    EXPECT_EQ(frmContrast::Existing(), nullptr);
}

TEST_F(EffectDialogs, FrameElementsCarryTheirTextsAndTips) {
    StandInEditor editor(Bands());
    std::vector<EffectDialog*> dialogs{frmContrast::Instance(), frmColorBal::Instance(),
                                       frmBright::Instance()};
    for (EffectDialog* d : dialogs) {
        SCOPED_TRACE(d->objectName().toStdString());
        EXPECT_EQ(d->lblSave->text(), "OK");
        EXPECT_EQ(d->lblExit->text(), "Cancel");
        EXPECT_EQ(d->lblSave->property("Tag").toString(), "ButtonLabel");
        EXPECT_EQ(d->imgSave->toolTip(), "Click here to apply your changes and close this window");
        EXPECT_EQ(d->imgExit->toolTip(), "Click here to cancel your changes or to close this window");
        EXPECT_EQ(d->imgClose()->toolTip(), "Close");
        EXPECT_TRUE(d->btnOK->isHidden());
    }
    EXPECT_EQ(EffectDialog::FileFilter().split('|').size(), 20);
    EXPECT_TRUE(EffectDialog::FileFilter().endsWith("All Files (*.*)|*.*"));
    // Brightness sets its design size and places its elements once loaded.
    frmBright::Instance()->LoadImage(editor);
    EXPECT_EQ(frmBright::Instance()->Tag2(), "306x184");
    EXPECT_EQ(frmContrast::Instance()->windowTitle(), "Contrast");
    EXPECT_EQ(frmColorBal::Instance()->windowTitle(), "Color Balance");
}

TEST_F(EffectDialogs, BrightnessAddsTheSliderValueToTheLoadedPicture) {
    StandInEditor editor(Bands());
    frmBright* d = frmBright::Instance();
    d->LoadImage(editor);
    d->hbarBrightness->setValue(50);
    EXPECT_EQ(BandGreys(d->picResult()), (std::vector<int>{255, 250, 178, 177, 60}));
    // Each value brightens the loaded picture, not the last result.
    d->hbarBrightness->setValue(20);
    EXPECT_EQ(BandGreys(d->picResult()), (std::vector<int>{255, 220, 148, 147, 30}));
    Click(d->imgSave);
    EXPECT_EQ(BandGreys(editor.Image()), (std::vector<int>{255, 220, 148, 147, 30}));
    EXPECT_EQ(editor.steps, (std::vector<QString>{"Brightness"}));
}

TEST_F(EffectDialogs, FisheyeCentreShowsTheCentreAndFarPointsAreWhite) {
    QImage source(41, 31, QImage::Format_RGB32);
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 41; ++x) source.setPixel(x, y, qRgb(x * 6, y * 8, 40));
    frmFish* d = frmFish::Instance();
    EXPECT_EQ(d->windowTitle(), "Fish []");
    EXPECT_EQ(d->mnuFileOpen->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(d->mnuFileSaveAs->shortcut(), QKeySequence("Ctrl+A"));
    d->SetPicture(source);
    d->picOriginal_Click(20, 15);
    const QImage result = d->picResult();
    ASSERT_GE(result.width(), 161);
    EXPECT_EQ(result.pixel(20, 15), source.pixel(20, 15));
    // Near the centre the lens magnifies: a point 10 pixels out shows one about 4 pixels out.
    EXPECT_EQ(result.pixel(30, 15), source.pixel(24, 15));
    // The corner stays where it was; beyond the picture everything is white.
    EXPECT_EQ(result.pixel(40, 30), source.pixel(40, 30));
    EXPECT_EQ(result.pixel(100, 100), qRgb(255, 255, 255));
    EXPECT_EQ(result.pixel(60, 15), qRgb(255, 255, 255));
}

}  // namespace
