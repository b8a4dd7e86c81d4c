// The automatic size preview with its encode on a worker thread: its figures are those of a trial
// made in one go, a later command drops an encode still running without waiting for it, and the
// window's close waits for the encodes still running and leaves none of their files behind.
#include <QComboBox>
#include <QCoreApplication>
#include <QTest>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "MainWindowFixture.h"
#include "output/TrialRunner.h"
#include "platform/WorkerPool.h"

using namespace mwtest;

namespace {

// Holds each encode, in the order they start, until the test lets it through.
class EncodeGate {
public:
    EncodeGate() {
        TrialRunner::SetEncodeGateForTests([this] {
            std::unique_lock lock(mutex_);
            const int mine = ++entered_;
            changed_.wait(lock, [&] { return released_ >= mine; });
        });
    }
    ~EncodeGate() {
        Release(1 << 20);
        TrialRunner::SetEncodeGateForTests(nullptr);
    }
    int Entered() {
        std::lock_guard lock(mutex_);
        return entered_;
    }
    // Lets the first `count` encodes through.
    void Release(int count) {
        std::lock_guard lock(mutex_);
        released_ = count;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int entered_ = 0;
    int released_ = 0;
};

class BackgroundPreview : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        window->InitSavingAndStatistics();
        OpenPattern(40, 30);
        window->cboFileType->setCurrentText("PNG .png");
        window->imgAutoAnalyzer_Click();
        QuestionService::instance().clear();
    }

    // Lets the window start what it left for later, then waits (a bounded number of rounds) until
    // no preview is pending.
    void WaitForPreviews(size_t pending = 0) {
        QCoreApplication::processEvents();
        for (int i = 0; i < 2000 && window->SizePreviewsPending() > pending; ++i) QTest::qWait(5);
        ASSERT_EQ(window->SizePreviewsPending(), pending);
    }

    // The new picture's figures: its size and its five download times.
    std::vector<QString> Figures() const {
        std::vector<QString> out{window->lblOptimizedSize->text()};
        for (VbLabel* label :
             {window->lblModem, window->lblBroadband, window->lblADSL, window->lblISDN, window->lblT1})
            out.push_back(label->text());
        return out;
    }

    std::vector<std::string> PrivateFiles() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(gWorkFolder, ec))
            if (entry.path().filename().string().find(".preview") != std::string::npos)
                out.push_back(entry.path().string());
        return out;
    }

    void Resize(int w, int h) {
        window->lblNewWidth->setText(QString::number(w));
        window->lblNewHeight->setText(QString::number(h));
        window->btnUpdate_Click();
        ASSERT_EQ(CanvasSize(), QSize(w, h));
    }

    const std::vector<QString> kNoFigures{"0", "0", "0", "0", "0", "0"};
};

TEST_F(BackgroundPreview, FiguresEqualThoseOfATrialInOneGo) {
    struct Case {
        const char* type;
        const char* trial;
    };
    for (const Case& c :
         {Case{"JPEG .jpg", "tmp.jpg"}, Case{"PNG .png", "tmp.png"}, Case{"GIF .gif", "tmp.gif"},
          Case{"TIFF .tif", "tmp.tif"}, Case{"Bitmap .bmp", "tmp.bmp"}}) {
        SCOPED_TRACE(c.type);
        const std::string trial = gWorkFolder + c.trial;
        window->cboFileType->setCurrentText(c.type);
        window->mnuNegative_Click();
        EXPECT_EQ(Figures(), kNoFigures) << "the former picture's figures went at once";
        WaitForPreviews();
        const std::vector<QString> background = Figures();
        const std::string written = testsupport::readFile(trial);
        EXPECT_NE(background[0], "0");

        std::filesystem::remove(trial);
        window->GetTemp(true);
        EXPECT_EQ(background, Figures());
        EXPECT_EQ(written, testsupport::readFile(trial)) << "the same encode of the same picture";
        EXPECT_TRUE(PrivateFiles().empty());
    }
}

TEST_F(BackgroundPreview, ALaterCommandDropsAnEncodeStillRunning) {
    const std::string trial = gWorkFolder + "tmp.png";
    EncodeGate gate;
    window->mnuNegative_Click();
    WaitForPreviews(1);
    // The next commands run while the first encode is held: they never wait for it, and of
    // their previews only the last one's waits for its turn.
    Resize(20, 15);
    WaitForPreviews(2);
    Resize(16, 12);
    WaitForPreviews(2);

    gate.Release(1);
    WaitForPreviews(1);
    EXPECT_EQ(Figures(), kNoFigures) << "the replaced picture's trial shows nothing";
    EXPECT_FALSE(std::filesystem::exists(trial));
    EXPECT_TRUE(PrivateFiles().empty());

    gate.Release(2);
    WaitForPreviews();
    const std::vector<QString> background = Figures();
    const std::string written = testsupport::readFile(trial);
    ASSERT_FALSE(written.empty());
    Picture measured;
    ASSERT_EQ(codec::LoadPicture(trial, measured), GpStatus::Ok);
    EXPECT_EQ(QSize(measured.width, measured.height), QSize(16, 12));
    EXPECT_TRUE(PrivateFiles().empty());
    EXPECT_EQ(gate.Entered(), 2) << "the preview replaced while it waited was never encoded";

    std::filesystem::remove(trial);
    window->GetTemp(true);
    EXPECT_EQ(background, Figures());
    EXPECT_EQ(written, testsupport::readFile(trial));
}

TEST_F(BackgroundPreview, AFailedEncodeShowsWhatAFailedTrialShows) {
    const std::string workFolder = gWorkFolder;
    window->mnuNegative_Click();
    // The trial's folder is gone by the time the preview runs.
    gWorkFolder = home.file("missing") + "/";
    WaitForPreviews();
    const std::vector<QString> background = Figures();
    window->GetTemp(true);
    const std::vector<QString> inOneGo = Figures();
    gWorkFolder = workFolder;
    EXPECT_EQ(background[0], "");
    EXPECT_EQ(background, inOneGo);
    EXPECT_TRUE(QuestionService::instance().history().empty());
}

TEST_F(BackgroundPreview, CloseWaitsForTheEncodesStillRunning) {
    const std::string trial = gWorkFolder + "tmp.png";
    std::filesystem::remove(trial);
    {
        EncodeGate gate;
        window->mnuNegative_Click();
        WaitForPreviews(1);
        ASSERT_EQ(TrialRunner::RunningEncodes(), 1);
        // The encode is let through from inside the close's wait for it, once that wait has
        // found it running: a close that did not wait would leave it held, still running.
        bool waited = false;
        platform::WorkerPool::SetWaitHookForTests([&] {
            waited = true;
            gate.Release(1);
        });
        QuestionService::instance().queueAnswer(vb::vbNo);
        window->close();
        platform::WorkerPool::SetWaitHookForTests(nullptr);
        EXPECT_TRUE(waited) << "the close did not wait for the encode";
        EXPECT_EQ(TrialRunner::RunningEncodes(), 0);
        EXPECT_EQ(window->SizePreviewsPending(), 0u);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(PrivateFiles().empty());
    EXPECT_FALSE(std::filesystem::exists(trial));
    EXPECT_EQ(Figures(), kNoFigures);
}

}  // namespace
