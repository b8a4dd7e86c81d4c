// The facade other windows drive the main window with, and Make It Fit opened from the main
// window and handing its result back.
#include "mainwindow/Corvel.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTabBar>

#include "MainWindowFixture.h"
#include "controls/CandyButton.h"
#include "output/MakeItFitHost.h"
#include "output/PictureBox.h"
#include "output/frmMakeItFit.h"

namespace {

using mwtest::MainWindowTest;

// Checks the main window from outside, by comparing what Corvel and the Make It Fit host report or
// change with the window's own fields, canvas and dialogs. A Corvel is built without arguments and
// still works on the fixture's window. The host from makeitfithost::Get() takes a size and a
// quality, which show up later in the canvas and in the next Save dialog. Dialog answers are
// queued in QuestionService before the call that opens the dialog.
class CorvelTest : public MainWindowTest {};

TEST_F(CorvelTest, GetSizeReadsTheSizeFieldsAndBothLists) {
    OpenPattern(64, 48);
    Corvel corvel;
    const Corvel::Size size = corvel.GetSize();
    EXPECT_EQ(size.width, window->txtWidth->text());
    EXPECT_EQ(size.height, window->txtHeight->text());
    EXPECT_EQ(size.width, "64");
    EXPECT_EQ(size.ScaleDefault, window->cboScale->currentText());
    const QStringList units{"Inches", "Pixels", "Points", "Characters", "Millimeters", "Centimeters"};
    EXPECT_EQ(size.Scale, units);
    EXPECT_EQ(size.items, QStringList({"Highest Quality", "Higher Quality", "Medium Quality", "Lower Quality",
                                       "Lowest Quality"}));
    EXPECT_EQ(size.currentsetting, "Highest Quality");
}

TEST_F(CorvelTest, SetHeightWidthWritesTextOnlyAndSetScaleTheUnit) {
    OpenPattern(64, 48);
    Corvel corvel;
    // Height is the first argument, the reverse of the width-first OpenPattern; the unequal values
    // would expose a swap, and 640.5 shows that a fraction is kept.
    corvel.SetHeightWidth(480, 640.5);
    EXPECT_EQ(window->txtHeight->text(), "480");
    EXPECT_EQ(window->txtWidth->text(), "640.5");
    EXPECT_EQ(window->Canvas->DIB.Width(), 64) << "nothing is recomputed";
    corvel.setScale("Centimeters");
    EXPECT_EQ(window->cboScale->currentText(), "Centimeters");
}

TEST_F(CorvelTest, OpenImageAndExportGoToTheWindow) {
    const std::string path = WritePicture("c.png", mwtest::Pattern(30, 20));
    Corvel corvel;
    corvel.OpenImage(QString::fromStdString(path));
    EXPECT_EQ(CanvasSize(), QSize(30, 20));

    // Export with an empty name asks in the Save dialog, as the Save button does.
    bool asked = false;
    QuestionService::instance().queueDialog([&asked](QDialog& d) {
        asked = d.windowTitle() == "Save as";
        d.reject();
        return d.result();
    });
    // The queued handler rejects the dialog, so Export reports false; the flag proves that the
    // dialog really opened.
    EXPECT_FALSE(corvel.Export(QString()));
    EXPECT_TRUE(asked);
}

TEST_F(CorvelTest, MakeItFitOpensWithThePreviewPictureAndTheStatsInView) {
    OpenPattern(40, 30);
    // The preview gets a picture 20 wide while the opened one is 40 wide, so the width checked
    // below tells which of the two was handed over.
    window->Image2->SetPicture(mwtest::Pattern(20, 15));
    // Starting on tab 0 makes the later index 1 proof that the click switched tabs.
    window->TabStrip1->setCurrentIndex(0);
    window->btnMakeFit_Click();
    frmMakeItFit* fit = frmMakeItFit::IfLoaded();
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->Image1Picture().width, 20);
    EXPECT_TRUE(fit->isVisible());
    EXPECT_EQ(window->TabStrip1->currentIndex(), 1);
    ASSERT_TRUE(window->btnMakeFit);
    EXPECT_EQ(window->btnMakeFit->toolTip(), "Make the image fit");
    EXPECT_EQ(makeitfithost::Get() != nullptr, true);
    fit->close();
}

TEST_F(CorvelTest, MakeItFitHandBackResizesExactlyAndSetsTheQuality) {
    OpenPattern(100, 80);
    window->InitSavingAndStatistics();
    MakeItFitHost* host = makeitfithost::Get();
    ASSERT_TRUE(host);
    EXPECT_EQ(host->UntouchedPicture().width, 100);

    // A unit whose rounding could move the size: the hand-back still gets it exactly.
    window->cboScale->setCurrentText("Inches");
    host->SetSaveDialogQuality(61);
    // Scaling 100 x 80 to a width of 37 would give a height of 29.6, so getting 29 shows that the
    // height is taken as passed and not derived from the proportions.
    host->Command2_Click(37, 29);
    EXPECT_EQ(CanvasSize(), QSize(37, 29));
    EXPECT_EQ(mwtest::Rgb(window->Canvas->DIB), ExpectedResize(37, 29));
    EXPECT_EQ(window->cboScale->currentText(), "Inches");

    // The next Save dialog's quality box starts at the handed-back quality.
    QString startQuality;
    QuestionService::instance().queueDialog([&startQuality](QDialog& d) {
        startQuality = d.findChild<QLineEdit*>("txtJPEGQuality")->text();
        d.reject();
        return d.result();
    });
    window->Export(QString());
    EXPECT_EQ(startQuality, "61");

    host->SetWizardQualityText("61");
    EXPECT_EQ(Corvel().GetSize().currentsetting, "61");
    // Puts back the name that GetSizeReadsTheSizeFieldsAndBothLists expects as the current
    // setting.
    host->SetWizardQualityText("Highest Quality");
}

}  // namespace
