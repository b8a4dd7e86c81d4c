// "Multi Resize" from the main window: the wizard's defaults on real photos, Finish opening the
// first result in the main window, and a run that meets a launcher or the window's close.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolBar>
#include <cerrno>
#include <filesystem>
#include <functional>

#include "../batch/EngineWatch.h"
#include "MainWindowFixture.h"
#include "batch/frmMultiEditWiz.h"
#include "controls/CandyButton.h"
#include "output/frmWarning.h"
#include "shell/basThumbs.h"
#include "support/Clicks.h"
#include "support/Joined.h"
#include "support/ReadFaults.h"

using namespace mwtest;
namespace fs = std::filesystem;
using Page = frmMultiEditWiz::Page;

namespace {

QSize SizeOf(const fs::path& path) {
    int w = 0, h = 0;
    EXPECT_EQ(codec::ReadPictureSize(path.string(), w, h), GpStatus::Ok) << path;
    return {w, h};
}

class WizardFromMainWindow : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        basThumbs::ResetOverwritePrompts();
        frmWarning::instance().optOverWrite->setChecked(true);
        fs::create_directories(src);
        fs::create_directories(out);
    }
    void Write(const std::string& name, int w, int h) {
        const Picture p = Pattern(w, h);
        const fs::path path = src / name;
        const GpStatus s = path.extension() == ".png" ? codec::SavePng(path.string(), View(p))
                                                      : codec::SaveJpeg(path.string(), View(p), 90);
        ASSERT_EQ(s, GpStatus::Ok);
    }
    // A press on the tool bar's button of that caption.
    void ToolBar(const char* caption) {
        for (QAction* a : window->tbrMain->actions())
            if (a->text() == caption) a->trigger();
    }
    frmMultiEditWiz& Launch() {
        ToolBar("Multi Resize");
        frmMultiEditWiz* w = frmMultiEditWiz::Instance();
        EXPECT_NE(w, nullptr);
        testsupport::LeftClick(w->cmdNext);
        w->txtSrcFolder->setText(QString::fromStdString(src.string()));
        w->txtTgtFolder->setText(QString::fromStdString(out.string()));
        return *w;
    }

    // The names of the files in the target folder, in order.
    std::vector<std::string> Written() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Presses Next page by page up to the finish page and chooses to open the first result.
    static void RunToFinish(frmMultiEditWiz& w) {
        for (Page page = w.CurrentStep; page != Page::Finish; page = frmMultiEditWiz::NextPage(page))
            testsupport::LeftClick(w.cmdNext);
        ASSERT_EQ(w.CurrentStep, Page::Finish);
        w.optOpenCorvel->setChecked(true);
    }
    // A picture on the main window, shrunk by a preset other than "Original Size" and sharpened:
    // changed. Returns its file.
    std::string ChangedPicture() {
        const std::string shown = OpenPattern(60, 40);
        Pick(kShownSize);
        window->btnSharpenQuick_Click();
        EXPECT_TRUE(gPictureChanged);
        EXPECT_EQ(CanvasSize(), QSize(48, 32));
        return shown;
    }
    static constexpr const char* kShownSize = "AOL Messenger Icon";

    fs::path src = home.path() / "photos";
    fs::path out = home.path() / "small";
};

TEST_F(WizardFromMainWindow, DefaultsResizeKeepNamesAndFinishOpensTheFirstInTheMainWindow) {
    Write("a.jpg", 4000, 3000);
    Write("b.jpg", 400, 300);
    Write("c.png", 3000, 4000);
    frmMultiEditWiz& w = Launch();
    EXPECT_EQ(w.parentWidget(), window);
    for (const Page page : {Page::Pictures, Page::SizeAndType, Page::Run, Page::Finish}) {
        testsupport::LeftClick(w.cmdNext);
        ASSERT_EQ(w.CurrentStep, page);
    }
    EXPECT_EQ(SizeOf(out / "a.jpg"), QSize(150, 112));
    EXPECT_EQ(SizeOf(out / "b.jpg"), QSize(150, 112));
    EXPECT_EQ(SizeOf(out / "c.png"), QSize(112, 150));
    EXPECT_EQ(gBatchWrittenFiles, (std::vector<std::string>{"a.jpg", "b.jpg", "c.png"}));
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "MultiEdit", "Target", ""), out.string());
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "MultiEdit", "Source", ""), src.string() + "/");
    ASSERT_TRUE(w.optOpenCorvel->isChecked());
    testsupport::LeftClick(w.cmdFinish);
    EXPECT_EQ(gCurrentFile, (out / "a.jpg").string());
    EXPECT_EQ(window->SelectedQuickSize(), "Original Size");
    EXPECT_EQ(QSize(window->Canvas->DIB.Width(), window->Canvas->DIB.Height()), QSize(150, 112));
    EXPECT_EQ(frmMultiEditWiz::Instance(), nullptr);
}

// Finish opens the first result through the main window's own Open, which asks first about the
// main window's changed picture. Esc there, or Yes and then Cancel in the Save dialog, changes
// nothing of the window: its picture, its name, the folder of its file list, the status bar and
// the quick size stay as they were, and the picture stays changed, so the program's close still
// asks about it.
TEST_F(WizardFromMainWindow, EscAtTheMainWindowsQuestionOnFinishKeepsTheWindowAsItWas) {
    Write("a.jpg", 400, 300);
    const std::string shown = ChangedPicture();
    const std::vector<uint8_t> pixels = Rgb(window->Canvas->DIB);
    const std::string folder = window->filHidden->Path().toStdString();
    const std::string status = window->PanelText(2).toStdString();
    auto& qs = QuestionService::instance();
    for (const int answer : {int(vb::vbCancel), int(vb::vbYes)}) {
        SCOPED_TRACE(answer == vb::vbYes ? "Yes, then Cancel in the Save dialog" : "Esc");
        // A target without the first run's result, so that the second run writes it again.
        fs::remove_all(out);
        fs::create_directories(out);
        frmMultiEditWiz& w = Launch();
        RunToFinish(w);
        qs.clear();
        qs.queueAnswer(answer);
        testsupport::LeftClick(w.cmdFinish);
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_TRUE(Messages()[0].startsWith("The picture appears to have changed."))
            << Messages()[0].toStdString();
        EXPECT_EQ(qs.history().size(), answer == vb::vbYes ? 2u : 1u) << "the Save dialog after Yes";
        EXPECT_EQ(gCurrentFile, shown);
        EXPECT_EQ(Rgb(window->Canvas->DIB), pixels);
        EXPECT_EQ(window->filHidden->Path().toStdString(), folder);
        EXPECT_EQ(window->PanelText(2).toStdString(), status);
        EXPECT_EQ(window->SelectedQuickSize().toStdString(), kShownSize);
        EXPECT_TRUE(gPictureChanged);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    qs.clear();
    qs.queueAnswer(vb::vbCancel);
    window->close();
    EXPECT_EQ(Messages().size(), 1u) << "the close asks about the changed picture";
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(window->isVisible());
}

// No at that question lets the changed picture go: the first result is opened, the file list
// holds its folder as the open lists it (after the wizard's listing of the target), and
// "Original Size" is chosen.
TEST_F(WizardFromMainWindow, NoAtTheMainWindowsQuestionOnFinishOpensTheFirstResult) {
    Write("a.jpg", 400, 300);
    ChangedPicture();
    frmMultiEditWiz& w = Launch();
    RunToFinish(w);
    auto& qs = QuestionService::instance();
    qs.clear();
    qs.queueAnswer(vb::vbNo);
    testsupport::LeftClick(w.cmdFinish);
    EXPECT_EQ(Messages().size(), 1u);
    const std::string first = (out / "a.jpg").string();
    EXPECT_EQ(gCurrentFile, first);
    EXPECT_EQ(CanvasSize(), QSize(150, 112));
    EXPECT_EQ(window->filHidden->Path().toStdString(), out.string() + "/");
    EXPECT_EQ(window->PanelText(2).toStdString(), first);
    EXPECT_EQ(window->SelectedQuickSize().toStdString(), "Original Size");
    EXPECT_FALSE(gPictureChanged);
    EXPECT_EQ(frmMultiEditWiz::Instance(), nullptr);
}

// No at that question, and then the first result does not read (the disc fails it): the open
// says so and the window keeps its picture, the folder of its file list, its status bar and its
// quick size; the wizard's listing and "Original Size" come only with an opened picture.
TEST_F(WizardFromMainWindow, NoAtTheQuestionAndAFirstResultThatDoesNotReadKeepTheWindowAsItWas) {
    Write("a.jpg", 400, 300);
    const std::string shown = ChangedPicture();
    const std::vector<uint8_t> pixels = Rgb(window->Canvas->DIB);
    const std::string folder = window->filHidden->Path().toStdString();
    const std::string status = window->PanelText(2).toStdString();
    frmMultiEditWiz& w = Launch();
    RunToFinish(w);
    auto& qs = QuestionService::instance();
    qs.clear();
    qs.queueAnswer(vb::vbNo);
    const testsupport::ReadFault failing(out / "a.jpg", 0, EIO);
    testsupport::LeftClick(w.cmdFinish);
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_TRUE(Messages()[1].startsWith("Error opening image.")) << Messages()[1].toStdString();
    EXPECT_EQ(gCurrentFile, shown);
    EXPECT_EQ(Rgb(window->Canvas->DIB), pixels);
    EXPECT_EQ(window->filHidden->Path().toStdString(), folder);
    EXPECT_EQ(window->PanelText(2).toStdString(), status);
    EXPECT_EQ(window->SelectedQuickSize().toStdString(), kShownSize);
}

TEST_F(WizardFromMainWindow, LaunchersOnlyRaiseARunningWizardAndClosingTheWindowStopsIt) {
    for (int i = 0; i < 6; ++i) Write(testsupport::Joined("p", i, ".jpg"), 64, 48);
    codec::SaveJpeg((out / "p1.jpg").string(), View(Pattern(8, 8)), 90);
    frmMultiEditWiz& w = Launch();
    QPointer<frmMultiEditWiz> alive = &w;
    bool sameWizard = false, stillBusy = false;
    // At the question for the second picture: another launch, then the main window closes.
    QuestionService::instance().queueDialog([&](QDialog& d) {
        emit window->btnCDSlideShow->Click();
        sameWizard = frmMultiEditWiz::Instance() == &w;
        stillBusy = w.Busy() && w.CurrentStep == Page::Run;
        window->close();
        testsupport::LeftClick(d.findChild<CandyButton*>("Yes"));
        return 0;
    });
    for (Page page = w.CurrentStep; page != Page::Finish && frmMultiEditWiz::Instance();
         page = frmMultiEditWiz::NextPage(page))
        testsupport::LeftClick(w.cmdNext);
    EXPECT_TRUE(sameWizard);
    EXPECT_TRUE(stillBusy);
    EXPECT_EQ(ends, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    EXPECT_EQ(Written(), (std::vector<std::string>{"p0.jpg", "p1.jpg"}));
}

// The close box on a running wizard stops its run. Until the picture being written is kept,
// every road to the wizard brings the stopping wizard forward and opens no other; once the run
// has stopped, a road opens a new wizard.
TEST_F(WizardFromMainWindow, UntilAStoppedRunHasEndedEveryLauncherBringsItsWizardForward) {
    for (int i = 0; i < 6; ++i) Write(testsupport::Joined("p", i, ".jpg"), 64, 48);
    const std::vector<std::pair<std::string, std::function<void()>>> roads{
        {"F9", [&] { window->mnuquickopt->trigger(); }},
        {"tool bar Multi Resize", [&] { ToolBar("Multi Resize"); }},
        {"tool bar Slide Show", [&] { ToolBar("Slide Show"); }},
        {"Batch button", [&] { emit window->btnHide->Click(); }},
        {"Create Web Slideshow", [&] { window->mnuWebSlideShow->trigger(); }},
        {"disc button", [&] { emit window->btnCDSlideShow->Click(); }},
        {"Create Disc Slideshow", [&] { window->mnuDiscslideshow->trigger(); }},
        {"e-mail button", [&] { emit window->btnMultiEmail->Click(); }},
        {"Email Multiple Pictures", [&] { window->mnuMultiplePictures->trigger(); }},
    };
    const auto wizards = [&] { return window->findChildren<frmMultiEditWiz*>().size(); };
    frmMultiEditWiz& w = Launch();
    QPointer<frmMultiEditWiz> stopping = &w;
    for (const Page page : {Page::Pictures, Page::SizeAndType, Page::Run}) {
        testsupport::LeftClick(w.cmdNext);
        ASSERT_EQ(w.CurrentStep, page);
    }
    std::vector<std::string> secondWizard, notForward;
    EngineWatch watch(
        1,
        [&] {
            w.close();
            for (const auto& [road, launch] : roads) {
                window->activateWindow();
                QCoreApplication::processEvents();
                launch();
                QCoreApplication::processEvents();
                if (wizards() != 1) secondWizard.push_back(road);
                if (!stopping || !stopping->isVisible() || QApplication::activeWindow() != stopping)
                    notForward.push_back(road);
            }
        },
        2);
    testsupport::LeftClick(w.cmdNext);
    ASSERT_TRUE(watch.RanWhileHeld());
    EXPECT_EQ(secondWizard, std::vector<std::string>{});
    EXPECT_EQ(notForward, std::vector<std::string>{});
    EXPECT_EQ(watch.StartedAfter(), std::vector<size_t>{});
    EXPECT_EQ(Written(), (std::vector<std::string>{"p0.jpg", "p1.jpg"}));

    // Stopped, it is on its way out: F9 opens a new wizard.
    window->mnuquickopt->trigger();
    EXPECT_NE(frmMultiEditWiz::Instance(), stopping.data());
    ExpectWizardOpened("Resize", window);
}

}  // namespace
