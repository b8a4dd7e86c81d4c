#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/EndLimit.h"
#include "app/XDisplay.h"
#include "platform/IniDocument.h"
#include "platform/PictureCodec.h"
#include "support/Joined.h"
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

// The last of the built-in quick sizes that the main window's load writes.
constexpr const char* kLastPreset = "Wall paper 1280x1024=";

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
    // The main window's load fills the quick sizes, which writes the built-in presets one by one;
    // the last of them is written near the end of the load.
    const bool loaded = WhileRunningUntil(program, [&] {
        return testsupport::readFile(config).find(kLastPreset) != std::string::npos &&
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
        {SIGHUP, "SIGHUP", "[Update]\nFirstRun=1\n", kLastPreset},
        {SIGINT, "SIGINT", "[Update]\nFirstRun=1\n", kLastPreset},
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

namespace {

struct WindowCase {
    const char* window;  // the driver's name of the window
    int signal;
    const char* signalName;
};

// A stand-in for the disc writer that writes half an image, tells its process id, and then
// waits for ten minutes as a slow writer would.
void WriteSlowDiscWriter(const fs::path& bin) {
    fs::create_directories(bin);
    testsupport::writeFile(bin / "xorriso",
                           "#!/bin/sh\n"
                           "out=; prev=\n"
                           "for a in \"$@\"; do [ \"$prev\" = -o ] && out=$a; prev=$a; done\n"
                           "echo $$ > \"$HOME/xorriso.pid\"\n"
                           "printf half > \"$out\"\n"
                           "echo 'xorriso : UPDATE :  50.00% done' >&2\n"
                           "exec sleep 600\n");
    fs::permissions(bin / "xorriso", fs::perms::owner_all);
}

// Settings of an earlier run: no first run, no welcome window, and a key of the user's own.
fs::path WriteStartingSettings(const testsupport::TempDir& home) {
    const fs::path config = home.path() / "config" / "Halvick Dare" / "Lumarind.ini";
    fs::create_directories(config.parent_path());
    testsupport::writeFile(config, "[Update]\nFirstRun=1\n[Welcome]\nShow=0\n[Kept]\nA key=its value\n");
    return config;
}

// Starts the window driver with `window` open, in the user folders of `home` (its bin folder
// first on the path), its message boxes answered with the buttons captioned `answers` in turn
// (then with their default buttons); false, with the reason in `out`, when it could not start.
bool StartDriver(QProcess& driver, const testsupport::TempDir& home, const char* window, QByteArray& out,
                 const QStringList& answers = {}) {
    QProcessEnvironment env = Environment(home);
    env.insert("PATH", QString::fromStdString((home.path() / "bin").string()) + ":" + env.value("PATH"));
    env.insert("LUMARIND_DRIVER_ANSWERS", answers.join(','));
    driver.setProcessEnvironment(env);
    driver.start(LUMARIND_WINDOW_DRIVER, QStringList{window});
    if (driver.waitForStarted(30000)) return true;
    out += driver.errorString().toUtf8();
    return false;
}

// Starts the driver as StartDriver does and gathers its lines into `out` up to the one that
// says the window is open. A driver that never says so is stopped, its errors added to `out`.
bool StartWithWindowOpen(QProcess& driver, const testsupport::TempDir& home, const char* window,
                         QByteArray& out, const QStringList& answers = {}) {
    if (!StartDriver(driver, home, window, out, answers)) return false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!out.contains("READY\n") && driver.state() == QProcess::Running &&
           std::chrono::steady_clock::now() < giveUp) {
        driver.waitForReadyRead(1000);
        out += driver.readAllStandardOutput();
    }
    if (out.contains("READY\n")) return true;
    driver.kill();
    driver.waitForFinished(5000);
    out += driver.readAllStandardError();
    return false;
}

// Another instance of the program: it holds the lock every settings write takes, until it goes.
class OtherInstanceHoldingTheStore {
public:
    explicit OtherInstanceHoldingTheStore(const fs::path& config) {
        const std::string lockPath = config.string() + ".lock";
        fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        struct stat lockFile {};
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) == 0 && ::fstat(fd_, &lockFile) == 0) inode_ = lockFile.st_ino;
    }
    ~OtherInstanceHoldingTheStore() { LetGo(); }
    OtherInstanceHoldingTheStore(const OtherInstanceHoldingTheStore&) = delete;
    OtherInstanceHoldingTheStore& operator=(const OtherInstanceHoldingTheStore&) = delete;

    bool holding() const { return inode_ != 0; }
    ino_t inode() const { return inode_; }
    void LetGo() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    ino_t inode_ = 0;
};

// Whether /proc/locks shows `pid` waiting for a lock on the file of inode `inode`.
bool WaitsForLock(pid_t pid, ino_t inode) {
    std::istringstream locks(testsupport::readFile("/proc/locks"));
    const std::string device = testsupport::Joined(":", inode);
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, arrow, kind, advisory, mode, owner, file;
        fields >> number >> arrow >> kind >> advisory >> mode >> owner >> file;
        if (arrow == "->" && owner == std::to_string(pid) && file.size() > device.size() &&
            file.compare(file.size() - device.size(), device.size(), device) == 0)
            return true;
    }
    return false;
}

long long MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.window << " with " << c.signalName;
}

class TerminationWithAWindowOpen : public ::testing::TestWithParam<WindowCase> {};

}  // namespace

// The program with one of its windows open (modal or not, busy or idle) gets a termination
// request: it ends within 2 s with no window shown after the request, its work folder gone,
// its settings file whole with the keys it held and the setting the main window stores on
// closing, no half written file beside it, and a disc writer it started stopped with its half
// image removed.
TEST_P(TerminationWithAWindowOpen, EndsAtOnceAndCleanly) {
    const WindowCase c = GetParam();
    testsupport::TempDir home;
    const fs::path data = home.path() / "data" / "Halvick Dare" / "Lumarind";
    const fs::path config = WriteStartingSettings(home);
    WriteSlowDiscWriter(home.path() / "bin");

    QProcess driver;
    QByteArray out;
    const bool ready = StartWithWindowOpen(driver, home, c.window, out);
    const pid_t pid = static_cast<pid_t>(driver.processId());
    const fs::path writerPid = home.path() / "xorriso.pid";
    const auto stopWriter = [&] {
        if (fs::exists(writerPid)) ::kill(std::stoi(testsupport::readFile(writerPid)), SIGKILL);
    };
    if (!ready) {
        stopWriter();
        FAIL() << "the window did not open\n" << out.toStdString();
    }
    ASSERT_TRUE(fs::exists(data / ("work-" + std::to_string(pid))));

    const long long sent = MonotonicNs();
    ::kill(pid, c.signal);
    const bool endedInTime = driver.waitForFinished(kEndLimitMs);
    const double seconds = double(MonotonicNs() - sent) / 1e9;
    if (!endedInTime) {
        const bool ended = driver.waitForFinished(20000);
        if (!ended) {
            driver.kill();
            driver.waitForFinished(5000);
        }
        stopWriter();
        FAIL() << "Lumarind did not end within " << kEndLimitMs / 1000 << " s of " << c.signalName
               << " with the window open: "
               << (ended ? "it ended after " + std::to_string(MonotonicNs() - sent) + " ns"
                         : "it did not end")
               << "\n"
               << driver.readAllStandardError().toStdString();
    }
    out += driver.readAllStandardOutput();
    const std::string err = driver.readAllStandardError().toStdString();
    EXPECT_LT(seconds, kEndLimitMs / 1000.0);
    EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit) << err;
    EXPECT_EQ(driver.exitCode(), 0) << err;

    // No window showed after the request.
    QStringList late;
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 3 && parts[0] == "SHOWN" && parts[2].toLongLong() > sent) late << parts[1];
    }
    EXPECT_TRUE(late.isEmpty()) << "shown after the request: " << late.join(", ").toStdString();

    EXPECT_FALSE(HasWorkFolder(data));
    const ini::Document settings = ini::Document::Parse(testsupport::readFile(config), ini::Mode::Settings);
    EXPECT_EQ(settings.Get("Kept", "A key"), "its value");
    EXPECT_EQ(settings.Get("Update", "FirstRun"), "1");
    EXPECT_EQ(settings.Get("Welcome", "Show"), "0");
    EXPECT_EQ(settings.Get("Options", "Quick Size"), "Original Size");
    for (const auto& entry : fs::directory_iterator(config.parent_path()))
        EXPECT_EQ(entry.path().filename().string().rfind(".lumarind-", 0), std::string::npos) << entry.path();

    // A burn under way: the writer is stopped and its half image gone.
    const int part = out.indexOf("PART ");
    if (part >= 0) {
        const std::string image = out.mid(part + 5, out.indexOf('\n', part) - part - 5).toStdString();
        EXPECT_FALSE(fs::exists(image)) << image;
        ASSERT_TRUE(fs::exists(writerPid));
        const pid_t writer = std::stoi(testsupport::readFile(writerPid));
        EXPECT_NE(::kill(writer, 0), 0) << "the disc writer still runs";
        stopWriter();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Smoke, TerminationWithAWindowOpen,
    ::testing::Values(
        WindowCase{"editor", SIGTERM, "SIGTERM"}, WindowCase{"editor-changed", SIGTERM, "SIGTERM"},
        WindowCase{"editor-changed", SIGINT, "SIGINT"}, WindowCase{"editor-changed", SIGHUP, "SIGHUP"},
        WindowCase{"editor-warping", SIGTERM, "SIGTERM"}, WindowCase{"crop", SIGTERM, "SIGTERM"},
        WindowCase{"zoom", SIGTERM, "SIGTERM"}, WindowCase{"filter-browser", SIGTERM, "SIGTERM"},
        WindowCase{"colour-balance", SIGTERM, "SIGTERM"}, WindowCase{"contrast", SIGTERM, "SIGTERM"},
        WindowCase{"fish-eye", SIGTERM, "SIGTERM"}, WindowCase{"warp", SIGTERM, "SIGTERM"},
        WindowCase{"make-it-fit", SIGTERM, "SIGTERM"}, WindowCase{"icon-creator", SIGTERM, "SIGTERM"},
        WindowCase{"wizard", SIGTERM, "SIGTERM"}, WindowCase{"wizard-running", SIGTERM, "SIGTERM"},
        WindowCase{"wizard-running", SIGINT, "SIGINT"}, WindowCase{"wizard-running", SIGHUP, "SIGHUP"},
        WindowCase{"wizard-burning", SIGTERM, "SIGTERM"}, WindowCase{"wizard-burning", SIGINT, "SIGINT"},
        WindowCase{"wizard-burning", SIGHUP, "SIGHUP"}, WindowCase{"step-window", SIGTERM, "SIGTERM"},
        WindowCase{"loading-window", SIGTERM, "SIGTERM"}, WindowCase{"folder-browser", SIGTERM, "SIGTERM"},
        WindowCase{"picture-browser", SIGTERM, "SIGTERM"}, WindowCase{"open-dialog", SIGTERM, "SIGTERM"},
        WindowCase{"save-dialog", SIGTERM, "SIGTERM"}),
    [](const ::testing::TestParamInfo<WindowCase>& info) {
        std::string name;
        for (const char* p = info.param.window; *p; ++p)
            if (*p != '-') name += *p;
        return name + "_" + info.param.signalName;
    });

// A termination request while another instance holds the settings store (as one writing on a
// busy disk does): the main window waits for the store, stores the setting it stores on
// closing, and only then does the program end, cleanly and with success.
TEST(Smoke, ATerminationRequestEndsOnlyOnceTheSettingsAreStored) {
    testsupport::TempDir home;
    const fs::path data = home.path() / "data" / "Halvick Dare" / "Lumarind";
    const fs::path config = WriteStartingSettings(home);
    QProcess driver;
    QByteArray out;
    ASSERT_TRUE(StartWithWindowOpen(driver, home, "zoom", out)) << "the window did not open\n"
                                                                << out.toStdString();
    const pid_t pid = static_cast<pid_t>(driver.processId());

    OtherInstanceHoldingTheStore other(config);
    ASSERT_TRUE(other.holding());
    ::kill(pid, SIGTERM);
    const bool storing = WhileRunningUntil(driver, [&] { return WaitsForLock(pid, other.inode()); });
    // The other instance takes its time; the program keeps waiting meanwhile.
    const bool endedWhileHeld = driver.waitForFinished(3000);
    other.LetGo();
    ASSERT_TRUE(storing) << "the main window did not come to store its settings";
    EXPECT_FALSE(endedWhileHeld) << "the program ended while its settings waited to be stored";
    if (!endedWhileHeld && !driver.waitForFinished(30000)) {
        driver.kill();
        driver.waitForFinished(5000);
        FAIL() << "Lumarind did not end once the settings store was free";
    }
    const std::string err = driver.readAllStandardError().toStdString();
    EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit) << err;
    EXPECT_EQ(driver.exitCode(), 0) << err;

    const ini::Document settings = ini::Document::Parse(testsupport::readFile(config), ini::Mode::Settings);
    EXPECT_EQ(settings.Get("Options", "Quick Size"), "Original Size");
    EXPECT_EQ(settings.Get("Kept", "A key"), "its value");
    EXPECT_FALSE(HasWorkFolder(data));
    for (const fs::path& folder : {data, config.parent_path()})
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().rfind(".lumarind-", 0), std::string::npos)
                << entry.path();
}

namespace {

// Waits for the driver to end, for at most `ms`; one that has not ended by then is stopped.
bool EndsWithin(QProcess& driver, int ms) {
    if (driver.waitForFinished(ms)) return true;
    driver.kill();
    driver.waitForFinished(5000);
    return false;
}

// The lines of `out` that start with `prefix`.
std::vector<std::string> LinesStartingWith(const QByteArray& out, const char* prefix) {
    std::vector<std::string> lines;
    for (const QByteArray& line : out.split('\n'))
        if (line.startsWith(prefix)) lines.push_back(line.toStdString());
    return lines;
}

// A program that ended on its own without storing its settings: it said so on standard error,
// ended with a status other than 0, left the settings file as it was and removed its work folder.
void ExpectEndedWithoutTheSettings(QProcess& driver, const fs::path& config, const std::string& before,
                                   const fs::path& data) {
    const std::string err = driver.readAllStandardError().toStdString();
    EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit) << err;
    EXPECT_NE(driver.exitCode(), 0) << err;
    EXPECT_NE(err.find("Lumarind:"), std::string::npos) << err;
    EXPECT_EQ(testsupport::readFile(config), before);
    EXPECT_FALSE(HasWorkFolder(data));
}

}  // namespace

// A window thread busy with a long command (3.5 s, as a filter on a large photo) when the request
// comes is not a hung one: the program waits for the command, stores its settings and ends with
// success. A logout's SIGTERM and the SIGHUP right after it are one request.
TEST(Smoke, ATerminationRequestWaitsForABusyWindowThreadAndStoresTheSettings) {
    const struct {
        const char* name;
        std::vector<int> requests;
    } cases[] = {{"SIGTERM", {SIGTERM}}, {"SIGTERM then SIGHUP", {SIGTERM, SIGHUP}}, {"SIGINT", {SIGINT}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir home;
        const fs::path data = home.path() / "data" / "Halvick Dare" / "Lumarind";
        const fs::path config = WriteStartingSettings(home);
        QProcess driver;
        QByteArray out;
        ASSERT_TRUE(StartWithWindowOpen(driver, home, "window-thread-busy-briefly", out))
            << out.toStdString();
        // The window thread is computing from its READY on.
        for (int request : c.requests) ::kill(static_cast<pid_t>(driver.processId()), request);
        ASSERT_TRUE(EndsWithin(driver, 60000)) << "Lumarind did not end";
        const std::string err = driver.readAllStandardError().toStdString();
        EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit) << err;
        EXPECT_EQ(driver.exitCode(), 0) << err;
        EXPECT_EQ(err.find("Lumarind:"), std::string::npos) << err;
        const ini::Document settings =
            ini::Document::Parse(testsupport::readFile(config), ini::Mode::Settings);
        EXPECT_EQ(settings.Get("Options", "Quick Size"), "Original Size");
        EXPECT_EQ(settings.Get("Kept", "A key"), "its value");
        EXPECT_FALSE(HasWorkFolder(data));
    }
}

// A second Ctrl+C while the program waits to store its settings (another instance holds the
// store and keeps it) ends the program at once without them: it says so on standard error, ends
// with a status other than 0 and leaves the settings file as it was.
TEST(Smoke, ASecondCtrlCEndsAtOnceWithoutTheSettingsAndSaysSo) {
    testsupport::TempDir home;
    const fs::path data = home.path() / "data" / "Halvick Dare" / "Lumarind";
    const fs::path config = WriteStartingSettings(home);
    QProcess driver;
    QByteArray out;
    ASSERT_TRUE(StartWithWindowOpen(driver, home, "zoom", out)) << out.toStdString();
    const pid_t pid = static_cast<pid_t>(driver.processId());

    const std::string before = testsupport::readFile(config);
    OtherInstanceHoldingTheStore other(config);
    ASSERT_TRUE(other.holding());
    ::kill(pid, SIGINT);
    const bool storing = WhileRunningUntil(driver, [&] { return WaitsForLock(pid, other.inode()); });
    ASSERT_TRUE(storing) << "the main window did not come to store its settings";
    ::kill(pid, SIGINT);
    // The other instance still holds the store meanwhile.
    const bool ended = EndsWithin(driver, 10000);
    other.LetGo();
    ASSERT_TRUE(ended) << "Lumarind did not end at the second Ctrl+C";
    ExpectEndedWithoutTheSettings(driver, config, before, data);
}

// A window thread that never lets events run again (a hang): 30 s after the request the program
// ends without its settings, says so on standard error and ends with a status other than 0.
TEST(Smoke, AHungWindowThreadEndsThirtySecondsAfterTheRequestWithoutTheSettings) {
    testsupport::TempDir home;
    const fs::path data = home.path() / "data" / "Halvick Dare" / "Lumarind";
    const fs::path config = WriteStartingSettings(home);
    QProcess driver;
    QByteArray out;
    ASSERT_TRUE(StartWithWindowOpen(driver, home, "window-thread-busy", out)) << out.toStdString();
    const std::string before = testsupport::readFile(config);
    const long long sent = MonotonicNs();
    ::kill(static_cast<pid_t>(driver.processId()), SIGTERM);
    ASSERT_TRUE(EndsWithin(driver, 90000)) << "Lumarind did not end";
    EXPECT_GE(double(MonotonicNs() - sent) / 1e9, 29.0);
    ExpectEndedWithoutTheSettings(driver, config, before, data);
}

// A settings store that fails (the settings file made read-only, which binds root too): the
// program says so once, in a message naming the file and the system's reason, and goes on; its
// end, whichever road it takes, writes the reason on standard error, where no window may ask
// anything, and ends with a status other than 0. The settings file stays as it was.
TEST(Smoke, AFailedSettingsStoreIsSaidOnceAndTheEndSaysWhyAndFails) {
    for (const char* road : {"SIGTERM", "close", "exit"}) {
        SCOPED_TRACE(road);
        testsupport::TempDir home;
        const fs::path data = home.path() / "data" / "Halvick Dare" / "Lumarind";
        const fs::path config = WriteStartingSettings(home);
        const std::string before = testsupport::readFile(config);
        fs::permissions(config, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        QProcess driver;
        QByteArray out;
        if (std::string(road) == "SIGTERM") {
            ASSERT_TRUE(StartWithWindowOpen(driver, home, "zoom", out)) << out.toStdString();
            ::kill(static_cast<pid_t>(driver.processId()), SIGTERM);
        } else {
            ASSERT_TRUE(StartDriver(driver, home, road, out)) << out.toStdString();
        }
        ASSERT_TRUE(EndsWithin(driver, 60000)) << "Lumarind did not end";
        out += driver.readAllStandardOutput();
        const std::string err = driver.readAllStandardError().toStdString();
        EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit) << err;
        EXPECT_NE(driver.exitCode(), 0) << err;
        EXPECT_NE(err.find(config.string()), std::string::npos) << err;
        EXPECT_NE(err.find("Permission denied"), std::string::npos) << err;
        const std::vector<std::string> messages = LinesStartingWith(out, "MESSAGE ");
        ASSERT_EQ(messages.size(), 1u) << out.toStdString();
        EXPECT_NE(messages[0].find(config.string()), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find("Permission denied"), std::string::npos) << messages[0];
        EXPECT_EQ(testsupport::readFile(config), before);
        EXPECT_FALSE(HasWorkFolder(data));
    }
}

namespace {

// The width and height of each picture a run of the driver wrote, each checked to load.
std::vector<std::pair<int, int>> RunPicturesWritten(const testsupport::TempDir& home) {
    std::vector<std::pair<int, int>> written;
    for (const auto& entry : fs::directory_iterator(home.path() / "run-out")) {
        Picture picture;
        EXPECT_EQ(codec::LoadPicture(entry.path().string(), picture), GpStatus::Ok) << entry.path();
        written.emplace_back(picture.width, picture.height);
    }
    return written;
}

}  // namespace

// A termination request while a run writes a picture stops the run as Cancel does: the picture
// being written is finished and kept, no other picture begins, and the program then ends with
// its settings stored.
TEST(Smoke, ATerminationRequestStopsARunAsCancelDoesThenTheProgramEnds) {
    testsupport::TempDir home;
    const fs::path config = WriteStartingSettings(home);
    QProcess driver;
    QByteArray out;
    ASSERT_TRUE(StartWithWindowOpen(driver, home, "wizard-writing", out)) << "the run did not start\n"
                                                                          << out.toStdString();
    ::kill(static_cast<pid_t>(driver.processId()), SIGTERM);
    ASSERT_TRUE(EndsWithin(driver, 30000)) << "Lumarind did not end once its run had stopped";
    out += driver.readAllStandardOutput();
    const std::string err = driver.readAllStandardError().toStdString();
    EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit) << err;
    EXPECT_EQ(driver.exitCode(), 0) << err;
    EXPECT_FALSE(out.contains("BEGUN")) << out.toStdString();

    // The two pictures before the held one and the held one, each whole; nothing else.
    const std::vector<std::pair<int, int>> written = RunPicturesWritten(home);
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0], std::make_pair(150, 112));
    EXPECT_EQ(written[1], written[0]);
    EXPECT_EQ(written[2], written[0]);
    const ini::Document settings = ini::Document::Parse(testsupport::readFile(config), ini::Mode::Settings);
    EXPECT_EQ(settings.Get("Options", "Quick Size"), "Original Size");
}

// The main window's close box, or File > Exit, at once after Cancel while the run writes a
// picture, and File > Exit without Cancel: the program ends once that picture is written whole,
// with no other picture begun, with success and without its work folder, whatever window the run
// left open while it stopped.
TEST(Smoke, ACloseOrExitWhileARunWritesEndsTheProgramOnceThePictureIsWritten) {
    for (const char* road : {"wizard-cancelled-close", "wizard-cancelled-exit", "wizard-writing-exit"}) {
        SCOPED_TRACE(road);
        testsupport::TempDir home;
        const fs::path data = home.path() / "data" / "Halvick Dare" / "Lumarind";
        WriteStartingSettings(home);
        QProcess driver;
        QByteArray out;
        ASSERT_TRUE(StartWithWindowOpen(driver, home, road, out)) << "the run did not start\n"
                                                                  << out.toStdString();
        ASSERT_TRUE(EndsWithin(driver, 30000)) << "Lumarind did not end once its run had stopped";
        const std::string err = driver.readAllStandardError().toStdString();
        EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit) << err;
        EXPECT_EQ(driver.exitCode(), 0) << err;
        EXPECT_FALSE(HasWorkFolder(data));
        EXPECT_EQ(RunPicturesWritten(home).size(), 3u);
    }
}

// The program's own close (the close box, File > Exit) while the paint editor holds a stroke asks
// the editor's save question: Cancel keeps the program with both windows and the stroke, and a
// termination request then still ends it at once, asking nothing, with 0; No lets the stroke go
// and the program ends with 0.
TEST(Smoke, TheProgramsCloseAsksBeforeItDropsTheEditorsDrawing) {
    for (const char* road : {"editor-changed-close", "editor-changed-exit"}) {
        for (const char* answer : {"Cancel", "No"}) {
            SCOPED_TRACE(std::string(road) + ", " + answer);
            const bool cancel = std::string(answer) == "Cancel";
            testsupport::TempDir home;
            const fs::path data = home.path() / "data" / "Halvick Dare" / "Lumarind";
            WriteStartingSettings(home);
            QProcess driver;
            QByteArray out;
            if (cancel) {
                ASSERT_TRUE(StartWithWindowOpen(driver, home, road, out, {answer})) << out.toStdString();
                EXPECT_EQ(LinesStartingWith(out, "KEPT "),
                          std::vector<std::string>{"KEPT main=1 editor=1 changed=1 stroke=1"})
                    << out.toStdString();
                ::kill(static_cast<pid_t>(driver.processId()), SIGTERM);
            } else {
                ASSERT_TRUE(StartDriver(driver, home, road, out, {answer})) << out.toStdString();
            }
            ASSERT_TRUE(EndsWithin(driver, 60000)) << "Lumarind did not end";
            out += driver.readAllStandardOutput();
            const std::string err = driver.readAllStandardError().toStdString();
            EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit) << err;
            EXPECT_EQ(driver.exitCode(), 0) << err;
            // The close asked once; the termination request asked nothing.
            EXPECT_EQ(LinesStartingWith(out, "MESSAGE "),
                      std::vector<std::string>{"MESSAGE Do you want to save the changes?"})
                << out.toStdString();
            EXPECT_EQ(out.contains("KEPT"), cancel) << out.toStdString();
            EXPECT_FALSE(HasWorkFolder(data));
        }
    }
}

// A stroke in the paint editor, a quarter turn of the main window's picture ("Left"), then the
// program's close (the close box, File > Exit) or the editor's own close: the turn leaves the
// drawing unsaved, so the editor still asks about it, first, and the program's close asks the main
// window's question about its turned picture after it. Cancel at the editor's, or Esc at the main
// window's, keeps both windows and the stroke, and a termination request then ends the program at
// once, asking nothing, with 0; No at both lets the work go and the program ends with 0.
TEST(Smoke, AQuarterTurnInTheMainWindowLeavesTheEditorsDrawingToBeAskedAbout) {
    const std::string editorAsks = "MESSAGE Do you want to save the changes?";
    const std::string mainAsks = "MESSAGE The picture appears to have changed.";
    const std::string handBack = "MESSAGE Open this picture in Lumarind?";
    struct Case {
        const char* road;
        QStringList answers;
        std::vector<std::string> asked;  // the start of each message, in order
        bool stays;
    };
    const Case cases[] = {
        {"editor-changed-turn-close", {"Cancel"}, {editorAsks}, true},
        {"editor-changed-turn-close", {"No", "Esc"}, {editorAsks, mainAsks}, true},
        {"editor-changed-turn-exit", {"Cancel"}, {editorAsks}, true},
        {"editor-changed-turn-exit", {"No", "No"}, {editorAsks, mainAsks}, false},
        {"editor-changed-turn-editor-close", {"No", "Cancel"}, {handBack, editorAsks}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.road) + ", " + c.answers.join(", ").toStdString());
        testsupport::TempDir home;
        const fs::path data = home.path() / "data" / "Halvick Dare" / "Lumarind";
        WriteStartingSettings(home);
        QProcess driver;
        QByteArray out;
        if (c.stays) {
            ASSERT_TRUE(StartWithWindowOpen(driver, home, c.road, out, c.answers)) << out.toStdString();
            EXPECT_EQ(LinesStartingWith(out, "KEPT "),
                      std::vector<std::string>{"KEPT main=1 editor=1 changed=1 stroke=1"})
                << out.toStdString();
            ::kill(static_cast<pid_t>(driver.processId()), SIGTERM);
        } else {
            ASSERT_TRUE(StartDriver(driver, home, c.road, out, c.answers)) << out.toStdString();
        }
        ASSERT_TRUE(EndsWithin(driver, 60000)) << "Lumarind did not end";
        out += driver.readAllStandardOutput();
        const std::string err = driver.readAllStandardError().toStdString();
        EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit) << err;
        EXPECT_EQ(driver.exitCode(), 0) << err;
        const std::vector<std::string> asked = LinesStartingWith(out, "MESSAGE ");
        ASSERT_EQ(asked.size(), c.asked.size()) << out.toStdString();
        for (size_t i = 0; i < asked.size(); ++i) EXPECT_EQ(asked[i].rfind(c.asked[i], 0), 0u) << asked[i];
        EXPECT_EQ(out.contains("KEPT"), c.stays) << out.toStdString();
        EXPECT_FALSE(HasWorkFolder(data));
    }
}

namespace {

// Reads the driver's lines into `out` until a message holds `text`, for at most two minutes;
// false when the driver ended or never showed one.
bool UntilMessageWith(QProcess& driver, QByteArray& out, const std::string& text) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < giveUp) {
        for (const std::string& line : LinesStartingWith(out, "MESSAGE "))
            if (line.find(text) != std::string::npos) return true;
        if (driver.state() != QProcess::Running) return false;
        driver.waitForReadyRead(1000);
        out += driver.readAllStandardOutput();
    }
    return false;
}

// The driver's messages that name `file`.
std::vector<std::string> MessagesNaming(const QByteArray& out, const fs::path& file) {
    std::vector<std::string> naming;
    for (const std::string& line : LinesStartingWith(out, "MESSAGE "))
        if (line.find(file.string()) != std::string::npos) naming.push_back(line);
    return naming;
}

// Writes into `file` until its disk is full.
void FillDisk(const fs::path& file) {
    std::FILE* filler = std::fopen(file.c_str(), "wb");
    const std::string block(1024, 'f');
    while (filler && std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
           std::fflush(filler) == 0) {
    }
    if (filler) std::fclose(filler);
}

}  // namespace

// The settings folder cannot take a store from the start (a full disk; its path taken by a
// regular file, which binds root too): the failure is said once. Once the folder takes stores
// again, the end's store writes everything the run stored, and the program ends with success
// and says nothing.
TEST(Smoke, WhatAFailedStoreKeptIsWrittenOnceTheFolderTakesItAndTheEndSucceeds) {
    testsupport::SmallDisk disk(64);
    const fs::path filler = disk.path() / "filler";
    const struct {
        const char* name;
        bool possible;
        const char* reason;
        std::function<void(const fs::path& configHome)> block;  // before the start
        std::function<void(const fs::path& configHome)> free;
    } cases[] = {
        {"a full disk", disk.mounted(), "No space left on device",
         [&](const fs::path& configHome) {
             fs::create_directory_symlink(disk.path(), configHome);
             fs::create_directories(configHome / "Halvick Dare");
             testsupport::writeFile(configHome / "Halvick Dare" / "Lumarind.ini",
                                    "[Update]\nFirstRun=1\n[Welcome]\nShow=0\n[Kept]\nA key=its value\n");
             FillDisk(filler);
         },
         [&](const fs::path&) { fs::remove(filler); }},
        {"a settings folder path that is a regular file", true, "Not a directory",
         [](const fs::path& configHome) {
             fs::create_directories(configHome);
             testsupport::writeFile(configHome / "Halvick Dare", "a file, not a folder");
         },
         [](const fs::path& configHome) { fs::remove(configHome / "Halvick Dare"); }},
    };
    for (const auto& c : cases) {
        if (!c.possible) continue;
        SCOPED_TRACE(c.name);
        testsupport::TempDir home;
        const fs::path configHome = home.path() / "config";
        const fs::path config = configHome / "Halvick Dare" / "Lumarind.ini";
        c.block(configHome);
        QProcess driver;
        QByteArray out;
        ASSERT_TRUE(StartWithWindowOpen(driver, home, "zoom", out)) << out.toStdString();
        ASSERT_TRUE(UntilMessageWith(driver, out, config.string())) << out.toStdString();
        c.free(configHome);
        ::kill(static_cast<pid_t>(driver.processId()), SIGTERM);
        ASSERT_TRUE(EndsWithin(driver, 60000)) << "Lumarind did not end";
        out += driver.readAllStandardOutput();
        const std::string err = driver.readAllStandardError().toStdString();
        EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit) << err;
        EXPECT_EQ(driver.exitCode(), 0) << err;
        // Only Qt's own notes may be there: the program says nothing.
        EXPECT_EQ(err.find("Lumarind:"), std::string::npos) << err;
        EXPECT_EQ(err.find(config.string()), std::string::npos) << err;

        const std::vector<std::string> messages = MessagesNaming(out, config);
        ASSERT_EQ(messages.size(), 1u) << out.toStdString();
        EXPECT_NE(messages[0].find("could not be stored"), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find(c.reason), std::string::npos) << messages[0];
        const std::string held = testsupport::readFile(config);
        const ini::Document settings = ini::Document::Parse(held, ini::Mode::Settings);
        EXPECT_EQ(settings.Get("Options", "Quick Size"), "Original Size") << held;
        EXPECT_NE(held.find(kLastPreset), std::string::npos) << held;
        EXPECT_EQ(settings.Get("Version", "Ver"), "0") << held;
        EXPECT_EQ(settings.Get("Update", "FirstRun"), "1") << held;
    }
}

// A settings file that cannot be read (a named pipe; a file past the store's bound of 16 MiB,
// made sparse): the start says once that the file could not be read, why, and that the program
// works with the default settings. Nothing the run stores can go into that file, so the end says
// why on standard error and fails; the file stays as it was.
TEST(Smoke, ASettingsFileThatCannotBeReadIsSaidWithTheDefaultsInUse) {
    constexpr std::uintmax_t kPastTheBound = (std::uintmax_t{16} << 20) + 1;
    const struct {
        const char* name;
        const char* reason;
        std::function<void(const fs::path& config)> make;
        std::function<bool(const fs::path& config)> asItWas;
    } cases[] = {
        {"a named pipe", "not a regular file",
         [](const fs::path& config) { ASSERT_EQ(::mkfifo(config.c_str(), 0644), 0); },
         [](const fs::path& config) { return fs::is_fifo(config); }},
        {"a file past 16 MiB", "File too large",
         [&](const fs::path& config) {
             testsupport::writeFile(config, "[Update]\nFirstRun=1\n[Welcome]\nShow=0\n");
             fs::resize_file(config, kPastTheBound);
         },
         [&](const fs::path& config) {
             return fs::is_regular_file(config) && fs::file_size(config) == kPastTheBound;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir home;
        const fs::path config = home.path() / "config" / "Halvick Dare" / "Lumarind.ini";
        fs::create_directories(config.parent_path());
        c.make(config);
        QProcess driver;
        QByteArray out;
        ASSERT_TRUE(StartWithWindowOpen(driver, home, "zoom", out)) << out.toStdString();
        ASSERT_TRUE(UntilMessageWith(driver, out, config.string())) << out.toStdString();
        ::kill(static_cast<pid_t>(driver.processId()), SIGTERM);
        ASSERT_TRUE(EndsWithin(driver, 60000)) << "Lumarind did not end";
        out += driver.readAllStandardOutput();
        const std::string err = driver.readAllStandardError().toStdString();

        const std::vector<std::string> messages = MessagesNaming(out, config);
        ASSERT_EQ(messages.size(), 1u) << out.toStdString();
        for (const char* said : {"could not be read", c.reason, "default settings"})
            EXPECT_NE(messages[0].find(said), std::string::npos) << said << "\n" << messages[0];
        EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit) << err;
        EXPECT_NE(driver.exitCode(), 0) << err;
        for (const std::string& said :
             {config.string(), std::string("could not be read"), std::string(c.reason)})
            EXPECT_NE(err.find(said), std::string::npos) << said << "\n" << err;
        EXPECT_TRUE(c.asItWas(config));
    }
}

namespace {

// The bytes the process `pid` has read from files so far, as the kernel counts them (rchar of
// its /proc/<pid>/io); 0 once it is gone.
uint64_t BytesReadBy(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

// An uncompressed 24-bit BMP of width x height black pixels: its headers, then rows of zeros that
// the file holds as holes. Every row is read to load it.
void WriteLongBmp(const fs::path& path, uint32_t width, uint32_t height) {
    const uint32_t stride = (width * 3 + 3) / 4 * 4;
    const uint64_t length = 54 + uint64_t(stride) * height;
    std::string head = "BM";
    const auto le = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) head += char((v >> (8 * i)) & 255);
    };
    le(uint32_t(length), 4), le(0, 4), le(54, 4);
    le(40, 4), le(width, 4), le(height, 4), le(1, 2), le(24, 2), le(0, 4), le(stride * height, 4);
    le(2835, 4), le(2835, 4), le(0, 4), le(0, 4);
    testsupport::writeFile(path, head);
    fs::resize_file(path, length);
}

// Runs a tool of the X display to its end (at most 15 s) and returns what it printed.
QString RunTool(const QProcessEnvironment& env, const QString& tool, const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(tool, args);
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished(2000);
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The first mapped window whose title matches `name`, once there (at most 15 s), or empty.
QString WindowNamed(const QProcessEnvironment& env, const QString& name) {
    return RunTool(env, "xdotool", {"search", "--sync", "--onlyvisible", "--name", name}).section('\n', 0, 0);
}

// Whether the process `pid` holds a descriptor open on `file`.
bool HoldsOpen(pid_t pid, const fs::path& file) {
    struct stat wanted {};
    DIR* fds = ::opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    if (fds == nullptr || ::stat(file.c_str(), &wanted) != 0) {
        if (fds != nullptr) ::closedir(fds);
        return false;
    }
    bool holds = false;
    while (const dirent* entry = ::readdir(fds)) {
        struct stat st {};
        holds = holds || (entry->d_name[0] != '.' && ::fstatat(::dirfd(fds), entry->d_name, &st, 0) == 0 &&
                          st.st_dev == wanted.st_dev && st.st_ino == wanted.st_ino);
    }
    ::closedir(fds);
    return holds;
}

// Stops the test's child `pid` and waits until every thread of it has stopped; false when it
// ended instead.
bool Stop(pid_t pid) {
    siginfo_t info{};
    return ::kill(pid, SIGSTOP) == 0 &&
           ::waitid(P_PID, id_t(pid), &info, WSTOPPED | WEXITED | WNOWAIT) == 0 &&
           info.si_code == CLD_STOPPED;
}

// Waits for the test's child `pid` to end, for at most `limit`, and leaves it to be reaped: what
// it had read by its end, which the kernel keeps until then; nothing when it did not end.
std::optional<uint64_t> ReadByItsEnd(pid_t pid, std::chrono::milliseconds limit) {
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (process < 0) return std::nullopt;
    pollfd end{process, POLLIN, 0};
    int ready = 0;
    for (const auto giveUp = std::chrono::steady_clock::now() + limit; ready <= 0;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        ready = ::poll(&end, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) break;
    }
    ::close(process);
    if (ready <= 0) return std::nullopt;
    return BytesReadBy(pid);
}

// The reads of a file by a program, as inotify's access events tell of them.
class ReadsOf {
public:
    explicit ReadsOf(const fs::path& file) : watch_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
        if (watch_ >= 0 && ::inotify_add_watch(watch_, file.c_str(), IN_ACCESS) < 0) {
            ::close(watch_);
            watch_ = -1;
        }
    }
    ~ReadsOf() {
        if (watch_ >= 0) ::close(watch_);
    }
    ReadsOf(const ReadsOf&) = delete;
    ReadsOf& operator=(const ReadsOf&) = delete;

    // Lets the stopped program go on and waits for its first read of the file from then on.
    bool GoOn(const QProcess& program) {
        char drained[4096];
        while (watch_ >= 0 && ::read(watch_, drained, sizeof drained) > 0) {
        }
        return watch_ >= 0 && ::kill(static_cast<pid_t>(program.processId()), SIGCONT) == 0 && Next(program);
    }
    // Waits for the program's next read of the file; false when none came within a minute.
    bool Next(const QProcess& program) {
        char drained[4096];
        for (const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
             watch_ >= 0 && program.state() == QProcess::Running &&
             std::chrono::steady_clock::now() < giveUp;) {
            pollfd events{watch_, POLLIN, 0};
            // The time-out only looks at the program again when no read comes.
            if (::poll(&events, 1, 100) > 0 && ::read(watch_, drained, sizeof drained) > 0) return true;
        }
        return false;
    }

private:
    int watch_;
};

}  // namespace

// The real program on a real X display opens through File > Open a picture whose read is long
// because the picture needs it (a BMP of 30 megapixels, every row of which is read), and gets a
// termination request once that read has gone a few megabytes: the read gives way at once, and
// the program ends as a termination request ends it, within the time it has for that, with
// success, its settings stored and its work folder gone, having read less than half of what was
// left of the picture from the request to its end. The test stops the program while it looks
// where the read stands, so that the request comes in the middle of the read however long the
// test takes to look.
TEST(Smoke, ATerminationRequestEndsTheProgramWhileFileOpenReadsALongPicture) {
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is not installed";
    testsupport::XDisplay x;
    ASSERT_TRUE(x.ready()) << x.Why();
    testsupport::TempDir home;
    const fs::path data = home.path() / "data" / "Halvick Dare" / "Lumarind";
    const fs::path config = WriteStartingSettings(home);
    const fs::path picture = home.path() / "long.bmp";
    WriteLongBmp(picture, 6000, 5000);
    const uint64_t length = fs::file_size(picture);

    QProcessEnvironment env = x.Environment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("HOME", QString::fromStdString(home.path().string()));
    env.insert("XDG_DATA_HOME", QString::fromStdString((home.path() / "data").string()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((home.path() / "config").string()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home.path().string()));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(LUMARIND_EXECUTABLE, QStringList{});
    ASSERT_TRUE(program.waitForStarted(30000)) << program.errorString().toStdString();
    const pid_t pid = static_cast<pid_t>(program.processId());
    const auto fail = [&](const std::string& what) {
        program.kill();
        program.waitForFinished(5000);
        return what + "\n" + program.readAllStandardError().toStdString();
    };
    const QString main = WindowNamed(env, "^Free Lumarind");
    const bool loaded = !main.isEmpty() && WhileRunningUntil(program, [&] {
        return testsupport::readFile(config).find(kLastPreset) != std::string::npos &&
               fs::exists(data / ("work-" + std::to_string(pid)));
    });
    ASSERT_TRUE(loaded) << fail("the main window did not load");
    RunTool(env, "xdotool", {"windowactivate", "--sync", main});
    RunTool(env, "xdotool", {"key", "ctrl+o"});
    ASSERT_FALSE(WindowNamed(env, "^Open$").isEmpty()) << fail("the Open dialog did not open");
    RunTool(env, "xdotool", {"type", "--delay", "5", QString::fromStdString(picture.string())});
    // The program stands stopped while Return goes to the dialog, and goes on once the test
    // watches the picture's reads; when the read has gone 8 MiB the test stops it again, and the
    // picture is still open there and not read through.
    ASSERT_TRUE(Stop(pid)) << fail("Lumarind ended before the picture was opened");
    RunTool(env, "xdotool", {"key", "Return"});
    ReadsOf reads(picture);
    const uint64_t before = BytesReadBy(pid);
    bool reading = reads.GoOn(program);
    while (reading && BytesReadBy(pid) - before <= (8u << 20)) reading = reads.Next(program);
    ASSERT_TRUE(reading && Stop(pid) && HoldsOpen(pid, picture)) << fail("the picture's read did not go on");
    const uint64_t read = BytesReadBy(pid) - before;
    ASSERT_LT(read, length) << fail("the picture was read through");

    // The request comes as the program reads on, as it comes to a program at work (were it
    // stopped, any of its threads could take the request, and ThreadSanitizer holds a signal
    // back until the thread that took it leaves its system call). The wait for the end is
    // bounded only against a program that never ends.
    ASSERT_TRUE(reads.GoOn(program)) << fail("the picture's read did not go on");
    const uint64_t atRequest = BytesReadBy(pid);
    ::kill(pid, SIGTERM);
    const long long sent = MonotonicNs();
    const std::optional<uint64_t> atEnd = ReadByItsEnd(pid, std::chrono::minutes(1));
    const double seconds = double(MonotonicNs() - sent) / 1e9;
    ASSERT_TRUE(atEnd) << fail("Lumarind did not end");
    ASSERT_GE(*atEnd, atRequest) << "the count of what the program read was gone at its end";
    ASSERT_TRUE(program.waitForFinished(5000));
    const std::string err = program.readAllStandardError().toStdString();
    EXPECT_LT(seconds, kEndLimitMs / 1000.0);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << err;
    EXPECT_EQ(program.exitCode(), 0) << err;
    EXPECT_EQ(err.find("Lumarind:"), std::string::npos) << err;
    EXPECT_LT(*atEnd - atRequest, (length - read) / 2) << "the read went on after the request";
    const ini::Document settings = ini::Document::Parse(testsupport::readFile(config), ini::Mode::Settings);
    EXPECT_EQ(settings.Get("Options", "Quick Size"), "Original Size");
    EXPECT_EQ(settings.Get("Kept", "A key"), "its value");
    EXPECT_EQ(settings.Get("Images", "Last Opened"), std::nullopt);
    EXPECT_FALSE(HasWorkFolder(data));
}
