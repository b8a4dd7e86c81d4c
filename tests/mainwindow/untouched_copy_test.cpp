// The untouched copy kept in memory beside its file, the undo steps that share its file, and the
// size preview that runs after a command: the memory never hides a file another writer put
// there, every step keeps its own picture, and a preview that a later command or a close took the
// place of leaves no figures of a picture no longer shown.
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <functional>

#include "MainWindowFixture.h"
#include "output/SaverHost.h"

using namespace mwtest;

namespace {

std::vector<uint8_t> FileRgb(const std::string& path) {
    Picture p;
    EXPECT_EQ(codec::LoadPicture(path, p), GpStatus::Ok) << path;
    return Rgb(p);
}

// Lets the window run what it left for later (a preview that is due starts there), until `done`
// holds; false after 30 seconds without.
bool RunEventsUntil(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done()) return true;
    } while (t.elapsed() < 30000);
    return false;
}

}  // namespace

TEST_F(MainWindowTest, ACopyAnotherWriterPutThereIsReadFromItsFile) {
    OpenPattern(64, 48, 1);
    // Written beside the program, as the effect and filter windows write it.
    const Picture other = Pattern(64, 48, 7);
    ASSERT_TRUE(cDIBSave::WriteBmp24(frmVesk::UntouchedCopyPath(), View(other)));
    window->lblNewWidth->setText("32");
    window->lblNewHeight->setText("24");
    window->btnUpdate_Click();
    ASSERT_EQ(CanvasSize(), QSize(32, 24));
    EXPECT_EQ(Rgb(window->Canvas->DIB), ExpectedResize(32, 24));
    EXPECT_EQ(FileRgb(frmVesk::UntouchedCopyPath()), Rgb(other));
}

TEST_F(MainWindowTest, EveryStepKeepsItsOwnPictureWhileTheCopyChanges) {
    OpenPattern(40, 30, 3);
    const std::vector<uint8_t> opened = FileRgb(frmVesk::UntouchedCopyPath());
    window->mnuNegative_Click();
    const std::vector<uint8_t> negated = FileRgb(frmVesk::UntouchedCopyPath());
    ASSERT_NE(negated, opened);
    window->QuarterTurn(true);
    ASSERT_EQ(window->UndoMax(), 3);
    EXPECT_EQ(FileRgb(window->UndoStepPath(0)), opened);
    EXPECT_EQ(FileRgb(window->UndoStepPath(1)), negated);
    // Back two steps and forward one: the copy follows, the steps stay as they were.
    window->Undo();
    window->Undo();
    EXPECT_EQ(FileRgb(frmVesk::UntouchedCopyPath()), opened);
    EXPECT_EQ(Rgb(window->Canvas->DIB), opened);
    window->Redo();
    EXPECT_EQ(FileRgb(frmVesk::UntouchedCopyPath()), negated);
    EXPECT_EQ(FileRgb(window->UndoStepPath(0)), opened);
    // The copy stays a 24-bit BMP that other code reads.
    const std::string head = testsupport::readFile(frmVesk::UntouchedCopyPath()).substr(0, 30);
    EXPECT_EQ(head.substr(0, 2), "BM");
    EXPECT_EQ(uint8_t(head[28]), 24);
}

// A change's copy is written while the window goes on; when that write fails, the change is taken
// back as a whole once the write is through: the copy, the picture, the history (redo included)
// and the changed flag are as before, and the user is told.
TEST_F(MainWindowTest, AChangeWhoseCopyCannotBeWrittenIsTakenBackWhole) {
    OpenPattern(64, 48, 3);
    window->mnuNegative_Click();
    window->Undo();
    gPictureChanged = false;
    const std::string copy = testsupport::readFile(frmVesk::UntouchedCopyPath());
    const std::vector<uint8_t> shown = Rgb(window->Canvas->DIB);
    const int step = window->UndoStep(), max = window->UndoMax();
    QuestionService::instance().clear();
    {
        testsupport::FileSizeLimit full(1024);
        window->mnuGreys_Click();
        // Reading the copy's file waits for its write.
        frmVesk::UntouchedCopyPath();
    }
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0],
              "The changed picture could not be written to the work folder; it stays as it was.");
    EXPECT_EQ(testsupport::readFile(frmVesk::UntouchedCopyPath()), copy);
    EXPECT_EQ(Rgb(window->Canvas->DIB), shown);
    EXPECT_EQ(window->UndoStep(), step);
    EXPECT_EQ(window->UndoMax(), max);
    EXPECT_FALSE(gPictureChanged);
    window->Redo();
    EXPECT_EQ(FileRgb(frmVesk::UntouchedCopyPath()), FileRgb(window->UndoStepPath(1)));
    EXPECT_NE(Rgb(window->Canvas->DIB), shown) << "the negated step is still there to redo";
}

class SizePreview : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        trial = gWorkFolder + "tmp.png";
        window->InitSavingAndStatistics();
        OpenPattern(40, 30);
        window->cboFileType->setCurrentText("PNG .png");
        window->imgAutoAnalyzer_Click();
        QuestionService::instance().clear();
        ASSERT_TRUE(RunEventsUntil([&] {
            return std::filesystem::exists(trial) && window->lblOptimizedSize->text() != "0" &&
                   window->SizePreviewsPending() == 0;
        }));
        std::filesystem::remove(trial);
    }

    void ExpectNoNewFigures() {
        EXPECT_EQ(window->lblOptimizedSize->text(), "0");
        for (VbLabel* label :
             {window->lblModem, window->lblBroadband, window->lblADSL, window->lblISDN, window->lblT1})
            EXPECT_EQ(label->text(), "0");
    }

    std::string trial;
};

TEST_F(SizePreview, AClosedPictureGetsNoFigures) {
    window->mnuNegative_Click();
    QuestionService::instance().queueAnswer(vb::vbNo);
    window->mnuClose_Click();
    // A preview the close did not take the place of would start and be pending until its
    // figures are shown.
    ASSERT_TRUE(RunEventsUntil([&] { return window->SizePreviewsPending() == 0; }));
    EXPECT_FALSE(std::filesystem::exists(trial));
    ExpectNoNewFigures();
}
