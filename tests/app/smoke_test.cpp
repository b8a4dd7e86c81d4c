#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <csignal>
#include <filesystem>
#include <functional>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The program's environment: headless, with its user folders in `home`.
QProcessEnvironment Environment(const testsupport::TempDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", QString::fromStdString(home.path().string()));
    env.insert("XDG_DATA_HOME", QString::fromStdString((home.path() / "data").string()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((home.path() / "config").string()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home.path().string()));
    return env;
}

// Whether `data` still holds a work folder.
bool HasWorkFolder(const fs::path& data) {
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().filename().string().rfind("work-", 0) == 0) return true;
    return false;
}

// Polls `done` while the program runs, for at most a minute.
bool WhileRunningUntil(const QProcess& program, const std::function<bool()>& done) {
    for (int i = 0; i < 600 && program.state() == QProcess::Running; ++i) {
        if (done()) return true;
        QThread::msleep(100);
    }
    return false;
}

}  // namespace

// Starts the real program headless with its own user folders, waits until its main window has
// loaded, asks it to end with SIGTERM and checks that it closed its window the normal way and
// ended cleanly, leaving its data folder and no work folder behind.
TEST(Smoke, ProgramStartsAndEndsCleanly) {
    testsupport::TempDir home;
    const fs::path data = home.path() / "data" / "Halvick Dare" / "Lumarind";
    // A work folder left by a process that has ended: start-up removes it.
    pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    fs::create_directories(data / ("work-" + std::to_string(dead)));

    // Not a first run, and no welcome window: both would wait for an answer.
    const fs::path config = home.path() / "config" / "Halvick Dare" / "Lumarind.ini";
    fs::create_directories(config.parent_path());
    testsupport::writeFile(config, "[Update]\nFirstRun=1\n[Welcome]\nShow=0\n");

    QProcess program;
    program.setProcessEnvironment(Environment(home));
    program.start(LUMARIND_EXECUTABLE, QStringList{});
    ASSERT_TRUE(program.waitForStarted(30000)) << program.errorString().toStdString();
    // The main window's load fills the quick sizes, which writes the built-in presets.
    const bool loaded = WhileRunningUntil(program, [&] {
        return testsupport::readFile(config).find("[Custom Sizes]") != std::string::npos &&
               fs::exists(data / ("work-" + std::to_string(program.processId())));
    });
    ASSERT_TRUE(loaded) << "the main window did not load";
    ASSERT_EQ(program.state(), QProcess::Running) << "Lumarind ended by itself";
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(60000)) << "Lumarind did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    // Closing the window stored the selected quick size.
    EXPECT_NE(testsupport::readFile(config).find("Quick Size=Original Size"), std::string::npos);
    ASSERT_TRUE(fs::is_directory(data));
    EXPECT_FALSE(HasWorkFolder(data));
}

// A logout, a Ctrl+C or a closed terminal while start-up waits on a modal window (the first
// run's update question, the welcome window): the program ends at once as closing its window
// does, asking nothing, with its settings written and its work folder gone.
TEST(Smoke, TerminationRequestsEndTheProgramWhateverWindowIsOpen) {
    const struct {
        int signal;
        const char* name;
        const char* settings;
        const char* open;  // a line start-up writes just before the window opens
    } cases[] = {
        {SIGTERM, "SIGTERM", "", "FirstRun=1"},
        {SIGHUP, "SIGHUP", "[Update]\nFirstRun=1\n", "[Custom Sizes]"},
        {SIGINT, "SIGINT", "[Update]\nFirstRun=1\n", "[Custom Sizes]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir home;
        const fs::path data = home.path() / "data" / "Halvick Dare" / "Lumarind";
        const fs::path config = home.path() / "config" / "Halvick Dare" / "Lumarind.ini";
        fs::create_directories(config.parent_path());
        testsupport::writeFile(config, c.settings);

        QProcess program;
        program.setProcessEnvironment(Environment(home));
        program.start(LUMARIND_EXECUTABLE, QStringList{});
        ASSERT_TRUE(program.waitForStarted(30000)) << program.errorString().toStdString();
        // Start-up's last write before the window: from here on the next events the program
        // handles are those of that window.
        const bool asking = WhileRunningUntil(program, [&] {
            return testsupport::readFile(config).find(c.open) != std::string::npos && fs::exists(data) &&
                   HasWorkFolder(data);
        });
        ASSERT_TRUE(asking) << "start-up did not reach its window";
        ASSERT_EQ(program.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(program.processId()), c.signal);
        if (!program.waitForFinished(30000)) {
            program.kill();
            program.waitForFinished(5000);
            FAIL() << "Lumarind did not end while its window was open";
        }
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << program.readAllStandardError().toStdString();
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        EXPECT_NE(testsupport::readFile(config).find("Quick Size=Original Size"), std::string::npos);
        EXPECT_FALSE(HasWorkFolder(data));
    }
}
