// The reminder before a save that a typed size has not been applied.
#include "mainwindow/frmWarningSizeChng.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <vector>

#include "MainWindowFixture.h"
#include "support/ModalWindow.h"

using namespace mwtest;

TEST_F(MainWindowTest, WarningYesAppliesTheTypedSizeAndCanTurnItselfOff) {
    OpenPattern(100, 80);
    window->chkSmartSize->setChecked(false);
    window->lblNewWidth->setText("50");
    window->lblNewHeight->setText("30");
    window->chgManual1 = true;
    QString title;
    QuestionService::instance().queueDialog([&](QDialog& d) {
        auto& w = static_cast<frmWarningSizeChng&>(d);
        title = w.windowTitle();
        EXPECT_EQ(
            w.lblTipText->text(),
            "Click the 'Resize image' button  after you have manually changed the size to apply size changes "
            "to the image");
        EXPECT_TRUE(w.chkShow->isChecked());
        w.chkShow->setChecked(false);
        w.btnYes_Click();
        return d.result();
    });
    frmWarningSizeChng::ShowModal(window);
    EXPECT_EQ(title, "Warning...");
    EXPECT_EQ(CanvasSize(), QSize(50, 30));
    EXPECT_FALSE(window->chgManual1);
    EXPECT_EQ(gUndoTable[window->UndoStep()][0], "Resize");
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "Warning", "ManualUpdateShow"), "1");
}

TEST_F(MainWindowTest, WarningNoKeepsTheSizeAndStoresNothing) {
    OpenPattern(100, 80);
    window->chkSmartSize->setChecked(false);
    window->lblNewWidth->setText("50");
    window->chgManual1 = true;
    QuestionService::instance().queueDialog([&](QDialog& d) {
        auto& w = static_cast<frmWarningSizeChng&>(d);
        w.chkShow->setChecked(false);
        w.btnNo_Click();
        return d.result();
    });
    frmWarningSizeChng::ShowModal(window);
    EXPECT_EQ(CanvasSize(), QSize(100, 80));
    EXPECT_TRUE(window->chgManual1);
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "Warning", "ManualUpdateShow", "none"), "none");
}

namespace {

// The kinds of the windows the question service showed, in order.
std::vector<QString> WindowsAsked() {
    std::vector<QString> kinds;
    for (const auto& r : QuestionService::instance().history()) kinds.push_back(r.kind);
    return kinds;
}

}  // namespace

// A size typed and then answered No keeps warning at each save of that picture, but the next
// picture opened starts without it: its own size is not a typed one.
TEST_F(MainWindowTest, OpeningAnotherPictureForgetsAnUnappliedTypedSize) {
    OpenPattern(100, 80);
    window->chkSmartSize->setChecked(false);
    window->lblNewWidth->setFocus();
    QTest::keyClick(window->lblNewWidth, Qt::Key_Backspace);
    QTest::keyClicks(window->lblNewWidth, "5");
    ASSERT_TRUE(window->chgManual1);
    for (int save = 0; save < 2; ++save) {
        QuestionService::instance().clear();
        QuestionService::instance().queueDialog([](QDialog& d) {
            static_cast<frmWarningSizeChng&>(d).btnNo_Click();
            return d.result();
        });
        EXPECT_FALSE(window->Export(QString()));  // the Save dialog is cancelled
        ASSERT_FALSE(WindowsAsked().empty());
        EXPECT_EQ(WindowsAsked().front(), "frmWarningSizeChng") << "save " << save;
    }

    OpenPattern(30, 40, 2);
    EXPECT_FALSE(window->chgManual1);
    QuestionService::instance().clear();
    EXPECT_FALSE(window->Export(QString()));
    ASSERT_FALSE(WindowsAsked().empty());
    EXPECT_NE(WindowsAsked().front(), "frmWarningSizeChng");
}

// The warning as a user meets it: the focus on Yes, so Return applies the typed size; Esc is
// No and keeps the picture's size.
TEST_F(MainWindowTest, WarningTakesReturnAndEscFromTheKeyboard) {
    OpenPattern(100, 80);
    window->chkSmartSize->setChecked(false);
    QuestionService::instance().setScripted(false);
    for (const auto key : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Esc");
        window->lblNewWidth->setText("50");
        window->chgManual1 = true;
        QString focused;
        testsupport::WhenModalShows<frmWarningSizeChng>([&, key](frmWarningSizeChng& w) {
            QWidget* focus = w.focusWidget();
            focused = focus ? focus->objectName() : QString();
            QTest::keyClick(focus ? focus : &w, key);
            if (w.isVisible()) w.btnNo_Click();
        });
        frmWarningSizeChng::ShowModal(window);
        EXPECT_EQ(focused, "btnYes");
        EXPECT_EQ(CanvasSize(), key == Qt::Key_Return ? QSize(50, 80) : QSize(100, 80));
        EXPECT_EQ(window->chgManual1, key == Qt::Key_Escape);
    }
    QuestionService::instance().setScripted(true);
}
