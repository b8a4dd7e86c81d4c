// Start-up end to end: fresh data and configuration folders, a stand-in main window, and the
// questions answered from the test's script.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QWidget>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/FileAccess.h"
#include "platform/Globals.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/QuestionService.h"
#include "shell/MainWindowServices.h"
#include "shell/OpenUrl.h"
#include "shell/basThumbsMain.h"
#include "shell/frmCheck.h"
#include "support/NodeFiles.h"
#include "support/QuestionHistory.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ScopedEnv;

// Records what start-up asks of the main window.
class StandInWindow : public MainWindowServices {
public:
    QWidget widget;
    bool shown = false;
    bool laidOut = false;
    bool commandsCreated = false;
    QString scale, newWidth, newHeight;
    // One entry for each openImage call, in order. A call with an empty path adds an empty string,
    // which is not the same as an empty list.
    QStringList opened;
    QStringList extDefs;
    int clearAllDibCalls = 0;

    QWidget* window() override { return &widget; }
    void show() override { shown = true; }
    QString scaleText() const override { return scale; }
    void setScaleText(const QString& unit) override { scale = unit; }
    QString newWidthText() const override { return newWidth; }
    void setNewWidthText(const QString& text) override { newWidth = text; }
    QString newHeightText() const override { return newHeight; }
    void setNewHeightText(const QString& text) override { newHeight = text; }
    void setWidthText(const QString&) override {}
    void setHeightText(const QString&) override {}
    cDib* canvasDib() override { return nullptr; }
    void setCanvasZoom(int) override {}
    void setCanvasFitMode(bool) override {}
    void resizeCanvas() override {}
    QString fileExt() const override { return {}; }
    void setFileExt(const QString&) override {}
    bool dialogPreview() const override { return false; }
    void setDialogPreview(bool) override {}
    void setDialogFitMode(bool) override {}
    void setExtDef(const QString& path) override { extDefs << path; }
    void openImage(const QString& path) override { opened << path; }
    // Drops both the path and the continuation, so a picture opened this way would not show up in
    // opened.
    void openImageOnceAsked(const QString&, const std::function<void()>&) override {}
    bool exportPicture(const QString&) override { return true; }
    void clearAllDib() override { ++clearAllDibCalls; }
    void layoutAfterStartup() override { laidOut = true; }
    void createMainCommands() override { commandsCreated = true; }
};

// The default "<missing>" lets a test tell a key that was never written from one stored as "0" or
// as an empty text.
std::string get(const char* section, const char* key, const char* def = "<missing>") {
    return settings::GetSetting(settings::kAppName, section, key, def);
}

// Answers the welcome window by clicking one of its buttons, optionally unticking the box.
QuestionService::DialogScript clickWelcome(const char* button, bool untick = false) {
    // The script runs later, while the dialog is open, so it captures the button name as a
    // pointer; the callers pass string literals, which outlive it. The box is unticked before the
    // click, because the click is what makes the dialog take its choice, and the result is read
    // only after that.
    return [button, untick](QDialog& d) {
        if (untick) d.findChild<QCheckBox*>("chkShowWelcome")->setChecked(false);
        d.findChild<QPushButton*>(button)->click();
        return d.result();
    };
}

// Gives each test its own home, data and configuration folders, a scripted question service and a
// recording main window. SetUp and TearDown both put the process-wide hooks back, since those
// outlive a single test.
class StartupTest : public ::testing::Test {
protected:
    // Members are built in declaration order, and the three variables below take their paths from
    // this folder, so it has to stay first. Destruction runs the other way, so the folder is also
    // the last of the four to go.
    testsupport::TempDir home;
    ScopedEnv homeEnv{"HOME", home.path().string()};
    ScopedEnv dataEnv{"XDG_DATA_HOME", (home.path() / "data").string()};
    ScopedEnv configEnv{"XDG_CONFIG_HOME", (home.path() / "config").string()};
    // Set by the factory when start-up first asks for a main window and deleted in TearDown. It
    // stays null when start-up stops earlier, which the codec test relies on.
    StandInWindow* window = nullptr;
    QList<QUrl> openedUrls;

    void SetUp() override {
        fs::create_directories(home.path() / "data");
        fs::create_directories(home.path() / "config");
        // Comes before SetFactory, so that nothing an earlier test left in the services gets in
        // the way of the factory installed next.
        mainwindow_services::Reset();
        mainwindow_services::SetFactory([this] {
            window = new StandInWindow();
            return window;
        });
        QuestionService::instance().setScripted(true);
        QuestionService::instance().clear();
        basThumbs::hooks() = basThumbs::Hooks{};
        frmCheck::Unload();
        // Reports a browser as present, so the outcome does not depend on the machine that runs
        // the test.
        weblaunch::SetBrowserFinderForTests([] { return true; });
        // Records the address and reports success in place of opening anything on the desktop.
        desktop::SetOpenerForTests([this](const QUrl& u) {
            openedUrls << u;
            return true;
        });
        gWelcomeChoice = 0;
        // Starts as true so that a test can see start-up set it to false; starting from false,
        // that check would prove nothing.
        gPictureChanged = true;
    }

    void TearDown() override {
        // Runs while the environment still points into the temporary home, since the members that
        // set it are destroyed only after TearDown.
        platform::RemoveWorkFolder();
        frmCheck::Unload();
        basThumbs::hooks() = basThumbs::Hooks{};
        weblaunch::SetBrowserFinderForTests({});
        desktop::SetOpenerForTests({});
        // The services are reset before the window is deleted, so they are not left with a pointer
        // to a freed object.
        mainwindow_services::Reset();
        delete window;
        QuestionService::instance().clear();
    }

    // Matches a record by its kind or by its text, so the same helper counts welcome windows by
    // "frmWelcome" and questions by their wording. A record that matched on both would still count
    // once.
    int countQuestions(const QString& kindOrText) const {
        int n = 0;
        for (const auto& r : QuestionService::instance().history())
            if (r.kind == kindOrText || r.text == kindOrText) ++n;
        return n;
    }
};

const QString kUpdateQuestion = "Would you like to check for updates to the latest version?";

TEST_F(StartupTest, FirstStartMakesFoldersStampsVersionAsksOnceAndShowsWelcome) {
    // The answers follow the order of the start: No to the update question, then the welcome
    // window closed by its button.
    QuestionService::instance().queueAnswer(vb::vbNo);
    QuestionService::instance().queueDialog(clickWelcome("btnClose"));

    ASSERT_TRUE(basThumbs::Main());

    // Both folder globals end in a slash, so file names can be appended to them directly, as the
    // checks on the help pages do.
    const std::string data = (home.path() / "data" / "Halvick Dare" / "Lumarind").string() + "/";
    EXPECT_EQ(gDataFolder, data);
    EXPECT_EQ(gWorkFolder, data + "work-" + std::to_string(::getpid()) + "/");
    EXPECT_TRUE(fs::is_directory(gWorkFolder));
    // The help pages were seeded into the data folder, where the help looks for them.
    EXPECT_TRUE(fs::is_regular_file(data + "Corvel5/index.html"));
    EXPECT_TRUE(fs::is_regular_file(data + "Corvel5/Getting Started.html"));

    EXPECT_EQ(get("Version", "Version"), basThumbs::VersionStamp(basThumbs::ProgramVersion()));
    EXPECT_EQ(get("Version", "Ver"), "0");
    EXPECT_EQ(get("Update", "FirstRun"), "1");
    // The box was left ticked, and closing the window then writes nothing: the key stays absent
    // and is not stored as "1".
    EXPECT_EQ(get("Welcome", "Show"), "<missing>");

    ASSERT_EQ(countQuestions(kUpdateQuestion), 1);
    // The update question is the first record in the history, so it was asked before the welcome
    // window came up.
    const auto& first = QuestionService::instance().history().front();
    EXPECT_EQ(first.title, "Update?");
    EXPECT_EQ(first.buttons, vb::vbYesNo);
    EXPECT_EQ(countQuestions("frmWelcome"), 1);

    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->shown);
    EXPECT_EQ(window->scale, "Inches");
    EXPECT_EQ(window->newHeight, "4");
    EXPECT_EQ(window->newWidth, "6");
    EXPECT_TRUE(window->laidOut);
    EXPECT_TRUE(window->commandsCreated);
    EXPECT_TRUE(window->opened.isEmpty());
    EXPECT_FALSE(gPictureChanged);
}

TEST_F(StartupTest, SecondStartDoesNotAskAgainAndRestoresStoredOptions) {
    // FirstRun set to "1" marks the update question as already asked. Many tests below store it so
    // that only the welcome window is left to script.
    settings::SaveSetting(settings::kAppName, "Update", "FirstRun", "1");
    settings::SaveSetting(settings::kAppName, "Options", "Scale", "Pixels");
    settings::SaveSetting(settings::kAppName, "Options", "Height", "480");
    settings::SaveSetting(settings::kAppName, "Options", "Width", "640");
    // An older stamp, which start-up has to replace with that of the running program.
    settings::SaveSetting(settings::kAppName, "Version", "Version", "0.1");
    QuestionService::instance().queueDialog(clickWelcome("btnClose"));

    ASSERT_TRUE(basThumbs::Main());

    EXPECT_EQ(countQuestions(kUpdateQuestion), 0);
    EXPECT_EQ(get("Version", "Version"), basThumbs::VersionStamp(basThumbs::ProgramVersion()));
    EXPECT_EQ(window->scale, "Pixels");
    EXPECT_EQ(window->newHeight, "480");
    EXPECT_EQ(window->newWidth, "640");
}

// The default new size is 6 x 4 inches: in a stored unit other than inches it shows as those
// inches in that unit, never as the bare numbers 6 and 4.
TEST_F(StartupTest, DefaultNewSizeFollowsTheStoredUnit) {
    const struct {
        const char* unit;
        const char* width;
        // At 96 pixels to the inch, 6 x 4 inches are 6 * 96 = 576 and 4 * 96 = 384 pixels.
        const char* height;
    } cases[] = {{"Inches", "6", "4"}, {"Pixels", "576", "384"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        settings::SaveSetting(settings::kAppName, "Update", "FirstRun", "1");
        settings::SaveSetting(settings::kAppName, "Options", "Scale", c.unit);
        QuestionService::instance().queueDialog(clickWelcome("btnClose"));
        // Main runs once per unit in the same fixture, so each pass needs its own welcome script
        // and reads the unit stored just above.
        ASSERT_TRUE(basThumbs::Main());
        EXPECT_EQ(window->newWidth, c.width);
        EXPECT_EQ(window->newHeight, c.height);
    }
}

TEST_F(StartupTest, FlagIsWrittenBeforeTheQuestionWhateverTheAnswer) {
    // An unanswered question (the box closed) counts as No; the flag is set all the same.
    QuestionService::instance().queueDialog(clickWelcome("btnClose"));
    ASSERT_TRUE(basThumbs::Main());
    EXPECT_EQ(get("Update", "FirstRun"), "1");
    EXPECT_EQ(countQuestions(kUpdateQuestion), 1);
}

TEST_F(StartupTest, UpdateCheckOnFirstRunSkipsTheWelcomeWindow) {
    // No service address is configured: the check says it cannot connect.
    QuestionService::instance().queueAnswer(vb::vbYes);
    // The second answer closes the message about the failed connection. No dialog is scripted, as
    // the welcome window is not expected on this path.
    QuestionService::instance().queueAnswer(vb::vbOK);

    ASSERT_TRUE(basThumbs::Main());

    EXPECT_EQ(countQuestions("Cannot connect to internet for update."), 1);
    EXPECT_EQ(countQuestions("frmWelcome"), 0);
    EXPECT_TRUE(window->opened.isEmpty());
}

TEST_F(StartupTest, WelcomeShowOtherThanOneShowsNoWelcome) {
    settings::SaveSetting(settings::kAppName, "Update", "FirstRun", "1");
    // "yes" is tried beside "0" because the test is for the exact text "1" and not for anything
    // that merely reads as true.
    for (const char* value : {"0", "yes"}) {
        settings::SaveSetting(settings::kAppName, "Welcome", "Show", value);
        // Empties the history, so the count below covers this pass alone.
        QuestionService::instance().clear();
        ASSERT_TRUE(basThumbs::Main());
        EXPECT_EQ(countQuestions("frmWelcome"), 0) << value;
        mainwindow_services::Reset();
        // The new factory hands back the window already made instead of creating another, so the
        // fixture still has a single object to delete.
        mainwindow_services::SetFactory([this] { return window; });
    }
}

TEST_F(StartupTest, OpenChoiceRunsTheOpenCommandAndUntickedBoxIsStored) {
    settings::SaveSetting(settings::kAppName, "Update", "FirstRun", "1");
    QuestionService::instance().queueDialog(clickWelcome("btnOpen", /*untick=*/true));

    ASSERT_TRUE(basThumbs::Main());

    EXPECT_EQ(gWelcomeChoice, 1);
    // The open command is seen as exactly one openImage call with an empty path, since the welcome
    // window supplies no file name.
    EXPECT_EQ(window->opened, QStringList{QString()});
    EXPECT_EQ(get("Welcome", "Show"), "0");
}

TEST_F(StartupTest, LastEditedChoiceReopensTheLastPicture) {
    settings::SaveSetting(settings::kAppName, "Update", "FirstRun", "1");
    // The file has to exist, or start-up would reopen nothing, as the next test shows.
    const std::string picture = home.file("last picture.png");
    testsupport::writeFile(picture, "not really a picture; the stand-in only records the path");
    settings::SaveSetting(settings::kAppName, "Images", "Last Opened", picture);
    QuestionService::instance().queueDialog(clickWelcome("btnLastEdited"));

    ASSERT_TRUE(basThumbs::Main());

    EXPECT_EQ(gWelcomeChoice, 2);
    EXPECT_EQ(window->opened, QStringList{QString::fromStdString(picture)});
    EXPECT_EQ(window->extDefs, QStringList{QString::fromStdString(picture)});
    EXPECT_FALSE(gPictureChanged);
    // The single record is the welcome window itself, so reopening the picture raised no further
    // question.
    EXPECT_EQ(QuestionService::instance().history().size(), 1u);
}

TEST_F(StartupTest, LastEditedChoiceWithNothingToReopenSaysNothing) {
    settings::SaveSetting(settings::kAppName, "Update", "FirstRun", "1");
    // Three ways to have nothing to reopen: no path stored, a path whose file does not exist, and
    // a path that exists but is a folder.
    for (const std::string& last : {std::string(), home.file("deleted.jpg"), home.path().string()}) {
        settings::SaveSetting(settings::kAppName, "Images", "Last Opened", last);
        QuestionService::instance().clear();
        QuestionService::instance().queueDialog(clickWelcome("btnLastEdited"));
        ASSERT_TRUE(basThumbs::Main());
        // The same window serves all three passes and its list is not cleared in between, so a
        // picture opened in an earlier pass would still show here.
        EXPECT_TRUE(window->opened.isEmpty()) << last;
        EXPECT_EQ(QuestionService::instance().history().size(), 1u) << last;
        mainwindow_services::Reset();
        mainwindow_services::SetFactory([this] { return window; });
    }
}

TEST_F(StartupTest, GettingStartedChoiceOpensTheHelpPageFromTheDataFolder) {
    settings::SaveSetting(settings::kAppName, "Update", "FirstRun", "1");
    QuestionService::instance().queueDialog(clickWelcome("btnStart"));

    ASSERT_TRUE(basThumbs::Main());

    EXPECT_EQ(gWelcomeChoice, 3);
    ASSERT_EQ(openedUrls.size(), 1);
    EXPECT_EQ(openedUrls[0],
              QUrl::fromLocalFile(QString::fromStdString(gDataFolder) + "Corvel5/GettingStarted.html"));
    // A correct address is not enough: the page it names must also have been put into the data
    // folder by this same start.
    EXPECT_TRUE(fs::is_regular_file(openedUrls[0].toLocalFile().toStdString()));
    EXPECT_TRUE(window->opened.isEmpty());
}

TEST_F(StartupTest, CodecFailureStopsStartUpBeforeAnyWindow) {
    // Main takes its codec start from this hook, so returning false plays the failure without
    // touching the real library.
    basThumbs::hooks().startCodecs = [] { return false; };

    EXPECT_FALSE(basThumbs::Main());

    ASSERT_EQ(QuestionService::instance().history().size(), 1u);
    const auto& r = QuestionService::instance().history().front();
    EXPECT_EQ(r.text, "Error loading GDI+!");
    EXPECT_EQ(r.buttons, vb::vbOKOnly | vb::vbCritical);
    // A null window means the factory was never called, and the missing FirstRun below means that
    // start-up stopped before the update question too.
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(get("Update", "FirstRun"), "<missing>");
}

// The process may end while an action is under way (a termination request taken up in its
// question or its load): the end stores what the action has gathered so far.
TEST_F(StartupTest, TheEndStoresWhatAnActionUnderWayGathered) {
    int ends = 0;
    // Replaces the real end of the process, which would take the test program with it, by a
    // counter.
    basThumbs::hooks().end = [&ends] { ++ends; };
    // Stays open to the end of the test. A setting found in the file below was therefore written
    // by End and not by the transaction closing.
    settings::Transaction action;
    settings::SaveSetting(settings::kAppName, "Options", "Quick Size", "Email Small");
    basThumbs::End();
    EXPECT_EQ(ends, 1);
    // Reads the file itself, because GetSetting could answer with a value that is still only held
    // in memory.
    const std::string stored = testsupport::readFile(settings::SettingsFilePath(settings::kAppName));
    EXPECT_NE(stored.find("Quick Size=Email Small"), std::string::npos) << stored;
}

// A settings store that fails is said once, in a message that names the settings file and the
// system's reason, from the window thread and never inside another question: a store that fails
// on a worker thread while a modal window is open is said once that window has closed. A second
// failing store says nothing, and the program goes on storing once it can.
TEST_F(StartupTest, AFailedSettingsStoreIsSaidOnceFromTheWindowThreadOutsideAnyQuestion) {
    // With the update question and the welcome window both turned off, Main needs no scripted
    // answers.
    settings::SaveSetting(settings::kAppName, "Update", "FirstRun", "1");
    settings::SaveSetting(settings::kAppName, "Welcome", "Show", "0");
    ASSERT_TRUE(basThumbs::Main());
    // Forgets what start-up itself recorded, so that the counts below see only the messages about
    // the failing store.
    QuestionService::instance().clear();
    {
        // The settings file's folder is a regular file: no store can be made, by root either.
        testsupport::writeFile(home.path() / "blocked", "a file, not a folder");
        ScopedEnv blocked{"XDG_CONFIG_HOME", (home.path() / "blocked").string()};
        // Worked out after the variable is switched, so it names the path under the blocked folder
        // that the message has to mention.
        const QString file = QString::fromStdString(settings::SettingsFilePath(settings::kAppName));

        QDialog question;
        question.setModal(true);
        question.show();
        // An assertion, because without an active modal window the silence checked below would
        // prove nothing.
        ASSERT_EQ(QApplication::activeModalWidget(), &question);
        std::thread worker([] { settings::SaveSetting(settings::kAppName, "Options", "Scale", "Pixels"); });
        // Joining first makes sure the store has already failed when the events are handled. The
        // message could appear from here on, and must not while the dialog is open.
        worker.join();
        QCoreApplication::processEvents();
        EXPECT_TRUE(testsupport::Messages().empty());
        question.hide();

        QElapsedTimer watchdog;
        watchdog.start();
        // Ends as soon as a message is there. After ten seconds it gives up, so a lost message
        // fails the assertion below and does not hang the run.
        while (testsupport::Messages().empty() && watchdog.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        ASSERT_EQ(testsupport::Messages().size(), 1u);
        const QString message = testsupport::Messages()[0];
        EXPECT_TRUE(message.contains(file)) << message.toStdString();
        // A path that runs through a regular file fails with ENOTDIR, so this is the system's
        // reason the message has to carry.
        EXPECT_TRUE(message.contains(QString::fromLocal8Bit(std::strerror(ENOTDIR))))
            << message.toStdString();

        // The second failure is still reported to the caller through the return value; only the
        // message is left out, so the count stays at one.
        EXPECT_FALSE(settings::SaveSetting(settings::kAppName, "Options", "Scale", "Points"));
        QCoreApplication::processEvents();
        EXPECT_EQ(testsupport::Messages().size(), 1u);
    }
    // Outside the block the variable has its former value again, so the same store now succeeds
    // and can be read back.
    EXPECT_TRUE(settings::SaveSetting(settings::kAppName, "Options", "Scale", "Points"));
    EXPECT_EQ(get("Options", "Scale"), "Points");
}

// A settings file the start cannot read, whatever stands in its place, leaves the start on the
// defaults and what it stores, and is said once with the file and why: it could not be read, and
// the default settings are in use.
TEST_F(StartupTest, ARefusedSettingsFileStartsOnTheDefaultsAndIsSaidOnce) {
    const struct {
        const char* name;
        // Puts the unreadable item at the path of the settings file; reason is the text the
        // message must then give for it.
        std::function<void(const std::string& file)> make;
        std::string reason;
    } cases[] = {
        {"a pipe", [](const std::string& file) { ASSERT_TRUE(testsupport::MakePipe(file)); },
         "not a regular file"},
        // A file of the system's that reads without end, and that no one may replace: the read
        // fails as the system fails it, or stops at the bound.
        {"a link to an endless file",
         [](const std::string& file) { fs::create_symlink("/proc/self/pagemap", file); },
         [] {
             std::string bytes;
             // How this read fails depends on the system and the user's rights, so the expected
             // reason comes from making the same read under the same bound. errno is taken
             // straight afterwards, before another call can change it.
             fileaccess::ReadWholeFile("/proc/self/pagemap", bytes, settings::kMaxStoreBytes);
             return fileaccess::ErrorText(errno);
         }()},
        {"a file past the bound",
         [](const std::string& file) {
             // The text is a valid setting on purpose: if the file were read in spite of its size,
             // the scale would be Pixels and the check for Inches would fail.
             testsupport::writeFile(file, "[Options]\nScale=Pixels\n");
             // Growing the file to one byte over the limit tests the bound at its edge.
             fs::resize_file(file, settings::kMaxStoreBytes + 1);
         },
         std::strerror(EFBIG)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv config{"XDG_CONFIG_HOME", (home.path() / c.name).string()};
        const std::string file = settings::SettingsFilePath(settings::kAppName);
        // Only the parent folders are made here, because the pipe and the link each need a path
        // where nothing stands yet.
        fs::create_directories(fs::path(file).parent_path());
        c.make(file);
        // Taken before the start and compared after it, to show that the start did not replace the
        // item it could not read.
        const testsupport::Node node = testsupport::NodeAt(file);
        QuestionService::instance().clear();
        QuestionService::instance().queueAnswer(vb::vbNo);
        QuestionService::instance().queueDialog(clickWelcome("btnClose"));

        std::optional<testsupport::PipeWatchdog> watchdog;
        // Opening a pipe for reading can block until someone opens it for writing, so only that
        // case gets a watchdog; in the others the optional stays empty.
        if (fs::is_fifo(file)) watchdog.emplace(file);
        ASSERT_TRUE(basThumbs::Main());
        EXPECT_EQ(window->scale, "Inches");
        EXPECT_EQ(window->newWidth, "6");
        EXPECT_EQ(window->newHeight, "4");
        EXPECT_EQ(countQuestions(kUpdateQuestion), 1);
        // The file is left as it was, so this value can only come from what the running program
        // keeps, not from the disk.
        EXPECT_EQ(get("Update", "FirstRun"), "1");

        // The messages that name the settings file; the update question is asked besides.
        const auto aboutTheFile = [&file] {
            std::vector<QString> said;
            for (const QString& message : testsupport::Messages())
                if (message.contains(QString::fromStdString(file))) said.push_back(message);
            return said;
        };
        QElapsedTimer bound;
        bound.start();
        while (aboutTheFile().empty() && bound.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        // One more round of events gives a second message the chance to appear before the count is
        // checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(!watchdog || watchdog->Done()) << "the start waited for a writer";
        ASSERT_EQ(aboutTheFile().size(), 1u);
        const QString message = aboutTheFile()[0];
        // The colon before and the full stop after tie the reason to the end of a sentence, so a
        // longer text that merely contains it does not pass.
        EXPECT_TRUE(message.contains(QString::fromStdString(": " + c.reason + "."))) << message.toStdString();
        EXPECT_TRUE(message.contains("could not be read")) << message.toStdString();
        EXPECT_TRUE(message.contains("default settings")) << message.toStdString();
        EXPECT_EQ(testsupport::NodeAt(file), node);
        // TearDown cleans up after the last pass only. Each pass shares the data folder and the
        // process id, so the work folder would otherwise carry over into the next.
        platform::RemoveWorkFolder();
    }
}

TEST_F(StartupTest, RemovingTheWorkFolderKeepsTheDataFolder) {
    settings::SaveSetting(settings::kAppName, "Update", "FirstRun", "1");
    settings::SaveSetting(settings::kAppName, "Welcome", "Show", "0");
    ASSERT_TRUE(basThumbs::Main());
    // Copied first, so the checks do not depend on what the removal does to the globals.
    const std::string work = gWorkFolder;
    const std::string data = gDataFolder;
    // An extra file makes the removal deal with a folder that still has contents.
    testsupport::writeFile(work + "b1000.dat", "undo step");

    platform::RemoveWorkFolder();

    EXPECT_FALSE(fs::exists(work));
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_TRUE(fs::is_regular_file(data + "Corvel5/index.html"));
}

TEST_F(StartupTest, UndoTableKeepsRowZeroAndColumnsThreeAndNine) {
    // Fills every cell with a marker, so that a cleared cell can be told from an untouched one.
    for (auto& row : gUndoTable) row.fill("x");
    settings::SaveSetting(settings::kAppName, "Update", "FirstRun", "1");
    settings::SaveSetting(settings::kAppName, "Welcome", "Show", "0");

    ASSERT_TRUE(basThumbs::Main());

    for (int col = 0; col < 10; ++col) EXPECT_EQ(gUndoTable[0][col], "x");
    // Row 0 was checked whole above. In rows 1 to 25 eight of the ten columns are emptied, while
    // columns 3 and 9 keep the marker.
    for (int row = 1; row <= 25; ++row) {
        for (int col = 0; col < 10; ++col) {
            const bool kept = col == 3 || col == 9;
            EXPECT_EQ(gUndoTable[row][col], kept ? "x" : "") << row << "," << col;
        }
    }
}

TEST(VersionStamp, JoinsMinorAndRevisionButTheTextShowsAllThree) {
    // The stamp is 4, a point, then 5 and 10 run together: "4.510". The stamp is what gets stored
    // under Version, so it must not be mixed up with the display text.
    EXPECT_EQ(basThumbs::VersionStamp({4, 5, 10}), "4.510");
    EXPECT_EQ(basThumbs::VersionText({4, 5, 10}), "4.5.10");
    EXPECT_EQ(basThumbs::VersionText(basThumbs::ProgramVersion()), QString(LUMARIND_VERSION));
}

}  // namespace
