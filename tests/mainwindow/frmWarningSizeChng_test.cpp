// The reminder before a save that a typed size has not been applied.
#include "mainwindow/frmWarningSizeChng.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "MainWindowFixture.h"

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
            "Click the 'Update Image' button  after you have manually changed the size to apply size changes "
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
