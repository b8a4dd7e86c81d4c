// The main window's colour balance and contrast commands: the dialogs open on the picture on
// screen, and OK puts the change into the untouched copy at full size, so that the canvas,
// the saved file and the undo history carry it; Cancel, a failed write and another opener's
// target leave the main window as it was.
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>

#include "MainWindowFixture.h"
#include "controls/CandyButton.h"
#include "effects/EffectTestSupport.h"
#include "effects/frmColorBal.h"
#include "effects/frmContrast.h"
#include "shell/fDialogEx.h"

using namespace mwtest;
using namespace effecttest;

namespace {

// Reads the work file from disk on each call, so a test sees what was really written there and not
// a copy in memory. A failed load is recorded as a test failure, and the picture is still
// returned.
Picture Untouched() {
    Picture p;
    EXPECT_EQ(codec::LoadPicture(frmVesk::UntouchedCopyPath(), p), GpStatus::Ok);
    return p;
}

QImage UntouchedImage() {
    return effects::ImageFromPicture(Untouched());
}

class EffectCommands : public MainWindowTest {
protected:
    // A dialog that a test leaves open would be found by Existing() in the next test, so both are
    // unloaded here. Either pointer may be null.
    void TearDown() override {
        for (EffectDialog* d :
             std::initializer_list<EffectDialog*>{frmContrast::Existing(), frmColorBal::Existing()})
            if (d) d->Unload();
        // Carries out posted deletions at once, before the base class takes its own part down; no
        // event loop runs between tests to do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainWindowTest::TearDown();
    }

    // Goes through a real file so that the window loads the picture by its path. A failed ASSERT
    // here leaves just this helper, and the calling test runs on.
    void OpenImage(const QImage& image, const std::string& name) {
        const std::string path = WritePicture(name, effects::PictureFromImage(image));
        window->OpenImage(QString::fromStdString(path));
        ASSERT_EQ(CanvasSize(), image.size());
    }

    // Shows the picture reduced to w x h through the "Custom" preset.
    void ShowReduced(int w, int h) {
        // The row has to hold the new size before "Custom" is picked, since picking it is what
        // resizes the canvas.
        window->SetQuickSizeRow("Custom", QString::number(w), QString::number(h), "Pixels");
        Pick("Custom");
        ASSERT_EQ(CanvasSize(), QSize(w, h));
    }
};

TEST_F(EffectCommands, WithoutAPictureNeitherCommandOpensItsDialog) {
    EXPECT_FALSE(window->ChkLgFile());
    window->Image6_Click();
    window->Image7_Click();
    Click(window->Image6);
    EXPECT_EQ(frmColorBal::Existing(), nullptr);
    EXPECT_EQ(frmContrast::Existing(), nullptr);
}

TEST_F(EffectCommands, ContrastOkChangesTheFullSizeCopyTheCanvasAndTheSavedFile) {
    OpenImage(Bands(4, 6), "bands.png");
    ShowReduced(10, 3);
    const int steps = window->UndoStep();
    // Cleared after the setup steps, so that a true value at the end can only come from the
    // dialog's OK.
    gPictureChanged = false;

    window->Image7_Click();
    frmContrast* d = frmContrast::Existing();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    // The preview is the picture on screen.
    EXPECT_EQ(d->picOriginal().size(), QSize(10, 3));
    // End moves the scroll bar to its maximum through the keyboard, as a user would.
    Key(d->hbarBrightness, Qt::Key_End);
    Click(d->btnOK1);
    EXPECT_EQ(frmContrast::Existing(), nullptr);

    // The untouched copy took the change at its full size, exactly.
    const QImage untouched = UntouchedImage();
    // Five bands 4 pixels wide and 6 high make 20 x 6. A size of 10 x 3 here would mean that the
    // reduced preview had been written back.
    ASSERT_EQ(untouched.size(), QSize(20, 6));
    EXPECT_EQ(BandGreys(untouched, 4), (std::vector<int>{255, 220, 148, 107, 0}));
    // The canvas shows it at the chosen size again, and one "Quick Size" step records it.
    EXPECT_EQ(CanvasSize(), QSize(10, 3));
    EXPECT_EQ(Rgb(window->Canvas->DIB), ExpectedResize(10, 3));
    EXPECT_EQ(window->UndoStep(), steps + 1);
    EXPECT_EQ(gUndoTable[window->UndoStep()][0], "Quick Size");
    EXPECT_TRUE(gPictureChanged);

    // Saved as a bitmap, the file holds the changed picture.
    QuestionService::instance().queueDialog([this](QDialog& dialog) {
        auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
        // setCurrentIndex alone doesn't emit activated or textActivated, which Qt keeps for a
        // choice made by the user, so both are sent by hand.
        types->setCurrentIndex(0);
        emit types->activated(0);
        emit types->textActivated(types->itemText(0));
        // The name has no extension; the test later loads "saved.bmp", so the chosen type has to
        // supply it.
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(home.file("saved")));
        dialog.accept();
        return dialog.result();
    });
    // Taken before the export, so the comparison below would also fail if the file differed from
    // what was on screen beforehand.
    const std::vector<uint8_t> shown = Rgb(window->Canvas->DIB);
    ASSERT_TRUE(window->Export(QString()));
    Picture saved;
    ASSERT_EQ(codec::LoadPicture(home.file("saved.bmp"), saved), GpStatus::Ok);
    EXPECT_EQ(QSize(saved.width, saved.height), QSize(10, 3));
    EXPECT_EQ(Rgb(saved), shown);
}

TEST_F(EffectCommands, ColorBalanceFromTheToolBarPictureAndCancel) {
    OpenImage(Checkerboard(), "board.png");
    const int steps = window->UndoStep();
    gPictureChanged = false;
    const std::vector<uint8_t> before = Rgb(Untouched());

    // Cancel after a Refresh changes nothing.
    Click(window->Image6);
    frmColorBal* d = frmColorBal::Existing();
    ASSERT_NE(d, nullptr);
    d->hbarBrightness[0]->setValue(50);
    Click(d->CandyButton1);
    Click(d->btnCancel1);
    EXPECT_EQ(frmColorBal::Existing(), nullptr);
    EXPECT_EQ(Rgb(Untouched()), before);
    EXPECT_EQ(window->UndoStep(), steps);
    EXPECT_FALSE(gPictureChanged);
    // Finishes a deletion that closing may have posted, so the next opening can't meet the
    // cancelled dialog. The old pointer must not be used until it is fetched again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // OK after red +50 and Update: black becomes (128, 0, 0), white stays.
    window->Image6_Click();
    d = frmColorBal::Existing();
    ASSERT_NE(d, nullptr);
    // The cancelled value of 50 must not carry over into a newly opened dialog.
    EXPECT_EQ(d->hbarBrightness[0]->value(), 0);
    d->hbarBrightness[0]->setValue(50);
    Click(d->CandyButton1);
    Click(d->btnOK2);
    const QImage after = UntouchedImage();
    EXPECT_EQ(after.pixel(0, 0), qRgb(128, 0, 0));
    // White already has red at 255, so the added red has nowhere to go.
    EXPECT_EQ(after.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(window->UndoStep(), steps + 1);
    EXPECT_TRUE(gPictureChanged);
}

TEST_F(EffectCommands, ASecondClickRefillsTheOpenDialogWithThePictureOnScreen) {
    OpenImage(Bands(4, 6), "bands.png");
    window->Image7_Click();
    frmContrast* d = frmContrast::Existing();
    ASSERT_NE(d, nullptr);
    // A value away from the start position shows whether the second click resets the slider.
    d->hbarBrightness->setValue(-100);
    ShowReduced(10, 3);
    window->Image7_Click();
    // The same pointer proves that the open dialog was reused; its preview goes from 20 x 6 to 10
    // x 3 while the slider stays at -100.
    EXPECT_EQ(frmContrast::Existing(), d);
    EXPECT_EQ(d->picOriginal().size(), QSize(10, 3));
    EXPECT_EQ(d->hbarBrightness->value(), -100);
    EXPECT_TRUE(d->isVisible());
}

TEST_F(EffectCommands, AFailedWriteShowsTheMessageChangesNothingAndKeepsTheDialog) {
    OpenImage(Bands(4, 6), "bands.png");
    const int steps = window->UndoStep();
    gPictureChanged = false;
    const std::vector<uint8_t> before = Rgb(Untouched());
    const std::vector<uint8_t> shown = Rgb(window->Canvas->DIB);
    window->Image7_Click();
    frmContrast* d = frmContrast::Existing();
    ASSERT_NE(d, nullptr);
    Key(d->hbarBrightness, Qt::Key_End);
    {
        // The limit lasts only for this block, so it covers the write made by OK and is gone
        // before the checks.
        testsupport::FileSizeLimit full(64);
        Click(d->btnOK1);
    }
    // Has to be an ASSERT, because back() on an empty list is undefined.
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(),
              "The changed picture could not be written to the work folder; it stays as it was.");
    EXPECT_EQ(frmContrast::Existing(), d);
    EXPECT_EQ(Rgb(Untouched()), before);
    EXPECT_EQ(Rgb(window->Canvas->DIB), shown);
    EXPECT_EQ(window->UndoStep(), steps);
    EXPECT_FALSE(gPictureChanged);
}

TEST_F(EffectCommands, OpenedOnAnEditorTheDialogChangesThatEditorOnly) {
    OpenImage(Bands(4, 6), "bands.png");
    const int steps = window->UndoStep();
    gPictureChanged = false;
    const std::vector<uint8_t> before = Rgb(Untouched());
    StandInEditor editor(Checkerboard());
    // Instance() supplies the dialog without a click in the main window, so the target is set by
    // LoadImage alone.
    frmContrast* d = frmContrast::Instance();
    d->show();
    d->LoadImage(editor);
    // The 4 x 4 preview comes from the editor's checkerboard; the main window's picture would give
    // 20 x 6.
    EXPECT_EQ(d->picOriginal().size(), QSize(4, 4));
    Key(d->hbarBrightness, Qt::Key_Home);
    Click(d->imgSave);
    EXPECT_EQ(editor.steps.size(), 1u);
    // Home takes the slider to its minimum, and the lower contrast lifts black from 0 to 20 in
    // each channel.
    EXPECT_EQ(editor.Image().pixel(0, 0), qRgb(20, 20, 20));
    EXPECT_EQ(Rgb(Untouched()), before);
    EXPECT_EQ(window->UndoStep(), steps);
    EXPECT_FALSE(gPictureChanged);
}

}  // namespace
