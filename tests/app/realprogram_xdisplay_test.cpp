#include <gtest/gtest.h>
#include <time.h>

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "app/EndLimit.h"
#include "app/XDisplay.h"
#include "platform/IniDocument.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Polls `done` every 50 ms until it holds or `limit` has passed.
bool Until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto giveUp = Clock::now() + limit;
    for (;;) {
        if (done()) return true;
        if (Clock::now() >= giveUp) return false;
        QThread::msleep(50);
    }
}

long long MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// The real program on a private X display, driven with xdotool as a user drives it.
class Session {
public:
    Session(const testsupport::XDisplay& x, const fs::path& home) : env_(x.Environment()) {
        env_.insert("QT_QPA_PLATFORM", "xcb");
        env_.insert("HOME", QString::fromStdString(home.string()));
        env_.insert("XDG_DATA_HOME", QString::fromStdString((home / "data").string()));
        env_.insert("XDG_CONFIG_HOME", QString::fromStdString((home / "config").string()));
        env_.insert("XDG_RUNTIME_DIR", QString::fromStdString(home.string()));
    }

    // Runs a tool to its end (at most `ms`) and returns its output.
    QString Run(const QString& tool, const QStringList& args, int ms = 15000) const {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(tool, args);
        if (!p.waitForFinished(ms)) {
            p.kill();
            p.waitForFinished(2000);
        }
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // The id of the first window whose title matches `name` and is mapped, once there (at most
    // 15 s), or empty.
    QString WindowNamed(const QString& name) const {
        return Run("xdotool", {"search", "--sync", "--onlyvisible", "--name", name}).section('\n', 0, 0);
    }

    void Xdo(const QStringList& args) const { Run("xdotool", args); }

    // Sets a property of the root window, which the event watcher reports: a mark in its log.
    void Mark(const QString& name) const { Run("xprop", {"-root", "-f", name, "8s", "-set", name, "1"}); }

    const QProcessEnvironment& Environment() const { return env_; }

private:
    QProcessEnvironment env_;
};

// The colour of one pixel of a window's contents, as ImageMagick names it.
QString PixelOf(const Session& s, const QString& window, int x, int y) {
    return s.Run("import", {"-window", window, "-crop", QString("1x1+%1+%2").arg(x).arg(y), "txt:-"})
        .section('\n', 1)
        .section(' ', -1);
}

struct RealCase {
    const char* window;  // the window the user opens: editor-drawn, editor, wizard
    int signal;
    const char* signalName;
};

void PrintTo(const RealCase& c, std::ostream* os) {
    *os << c.window << " with " << c.signalName;
}

class RealProgramTermination : public ::testing::TestWithParam<RealCase> {};

}  // namespace

// The real program on a real X display, driven with the keyboard and the mouse: a picture opened
// through the Open dialog and the paint editor opened by a double-click on it, with or without
// a line drawn by a drag, or the multi-resize wizard opened with its key. A termination request
// then ends the process within 2 s, cleanly, with no window mapped after the request, its work
// folder gone, its settings file whole with the keys it held and the setting the main window
// stores on closing, and the picture on disc untouched.
TEST_P(RealProgramTermination, EndsAtOnceAndCleanly) {
    const RealCase c = GetParam();
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop", "xev", "import"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is not installed";
    testsupport::XDisplay x;
    ASSERT_TRUE(x.ready()) << x.Why();

    testsupport::TempDir home;
    const fs::path data = home.path() / "data" / "Halvick Dare" / "Lumarind";
    const fs::path config = home.path() / "config" / "Halvick Dare" / "Lumarind.ini";
    fs::create_directories(config.parent_path());
    // Not a first run, and no welcome window.
    testsupport::writeFile(config, "[Update]\nFirstRun=1\n[Welcome]\nShow=0\n[Kept]\nA key=its value\n");
    const fs::path picture = home.path() / "pictures" / "green.png";
    fs::create_directories(picture.parent_path());
    QImage green(800, 600, QImage::Format_RGB32);
    green.fill(QColor(48, 160, 80));
    ASSERT_TRUE(green.save(QString::fromStdString(picture.string())));
    const std::string pictureBytes = testsupport::readFile(picture);

    Session s(x, home.path());
    // Every window mapped on the display, in order, with the marks set around the request.
    QProcess events;
    events.setProcessEnvironment(s.Environment());
    events.start("xev", {"-root", "-event", "substructure", "-event", "property"});
    ASSERT_TRUE(events.waitForStarted(10000));

    QProcess program;
    program.setProcessEnvironment(s.Environment());
    program.start(LUMARIND_EXECUTABLE, QStringList{});
    ASSERT_TRUE(program.waitForStarted(30000)) << program.errorString().toStdString();
    const pid_t pid = static_cast<pid_t>(program.processId());
    const auto stop = [&] {
        program.kill();
        program.waitForFinished(5000);
        events.kill();
        events.waitForFinished(5000);
    };
    const auto fail = [&](const std::string& what) {
        stop();
        return what + "\n" + program.readAllStandardError().toStdString();
    };

    // The main window has loaded once it has written the last of the built-in quick sizes.
    const QString main = s.WindowNamed("^Free Lumarind");
    const bool loaded = !main.isEmpty() && Until([&] {
        return program.state() == QProcess::Running &&
               testsupport::readFile(config).find("Wall paper 1280x1024=") != std::string::npos &&
               fs::exists(data / ("work-" + std::to_string(pid)));
    });
    ASSERT_TRUE(loaded) << fail("the main window did not load");
    s.Xdo({"windowactivate", "--sync", main});

    QString front;  // the window open when the request comes
    if (std::string(c.window).rfind("editor", 0) == 0) {
        // Ctrl+O, the picture's full path in the Open dialog's name box, Enter.
        s.Xdo({"key", "ctrl+o"});
        ASSERT_FALSE(s.WindowNamed("^Open$").isEmpty()) << fail("the Open dialog did not open");
        s.Xdo({"type", "--delay", "5", QString::fromStdString(picture.string())});
        s.Xdo({"key", "Return"});
        const bool opened = Until([&] {
            return testsupport::readFile(config).find("Last Opened=" + picture.string()) != std::string::npos;
        });
        ASSERT_TRUE(opened) << fail("the picture did not open");
        // A double-click on the picture, which fills the middle of the view, once it is shown.
        const bool shown = Until([&] { return PixelOf(s, main, 585, 405) == "srgb(48,160,80)"; });
        ASSERT_TRUE(shown) << fail("the picture is not in the view: " +
                                   PixelOf(s, main, 585, 405).toStdString());
        s.Xdo({"mousemove", "--window", main, "--sync", "585", "405", "click", "--repeat", "2", "--delay",
               "80", "1"});
        front = s.WindowNamed("^Lumarind Editor$");
        ASSERT_FALSE(front.isEmpty()) << fail("the paint editor did not open");
        if (std::string(c.window) == "editor-drawn") {
            // A line with the pen the editor starts with: a drag across the picture.
            s.Xdo({"mousemove", "--window", front, "--sync", "150",     "200", "mousedown", "1",
                   "mousemove", "--window", front, "--sync", "250",     "200", "mousemove", "--window",
                   front,       "--sync",   "400", "200",    "mouseup", "1"});
            const bool drawn = Until([&] { return PixelOf(s, front, 275, 200) == "black"; });
            ASSERT_TRUE(drawn) << fail("no line was drawn: " + PixelOf(s, front, 275, 200).toStdString());
        }
    } else {
        s.Xdo({"key", "F9"});
        front = s.WindowNamed("^Lumarind Wizard$");
        ASSERT_FALSE(front.isEmpty()) << fail("the wizard did not open");
    }
    ASSERT_EQ(program.state(), QProcess::Running) << fail("Lumarind ended by itself");

    s.Mark("LUMARIND_REQUEST_SENT");
    const long long sent = MonotonicNs();
    ::kill(pid, c.signal);
    const bool endedInTime = program.waitForFinished(kEndLimitMs);
    const double seconds = double(MonotonicNs() - sent) / 1e9;
    if (!endedInTime) {
        const bool ended = program.waitForFinished(10000);
        FAIL() << fail("Lumarind did not end within " + std::to_string(kEndLimitMs / 1000) + " s of " +
                       c.signalName + " with " + c.window + " open: " +
                       (ended ? "it ended after " + std::to_string(seconds) + " s" : "it did not end"));
    }
    const std::string err = program.readAllStandardError().toStdString();
    EXPECT_LT(seconds, kEndLimitMs / 1000.0);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << err;
    EXPECT_EQ(program.exitCode(), 0) << err;

    // The windows mapped between the request and the program's end.
    s.Mark("LUMARIND_PROGRAM_GONE");
    QByteArray log;
    const bool logged = Until([&] {
        events.waitForReadyRead(100);
        log += events.readAllStandardOutput();
        return log.contains("LUMARIND_PROGRAM_GONE");
    });
    events.kill();
    events.waitForFinished(5000);
    ASSERT_TRUE(logged) << "the event watcher did not see the marks";
    const qsizetype from = log.indexOf("LUMARIND_REQUEST_SENT");
    ASSERT_GE(from, 0);
    // The watcher saw the program's windows map before the request.
    EXPECT_TRUE(log.left(from).contains("MapNotify")) << "the event watcher saw no window map";
    const QByteArray after = log.mid(from, log.indexOf("LUMARIND_PROGRAM_GONE") - from);
    EXPECT_FALSE(after.contains("MapNotify")) << "a window was mapped after the request:\n"
                                              << after.toStdString();

    EXPECT_FALSE(fs::exists(data / ("work-" + std::to_string(pid))));
    const ini::Document settings = ini::Document::Parse(testsupport::readFile(config), ini::Mode::Settings);
    EXPECT_EQ(settings.Get("Kept", "A key"), "its value");
    EXPECT_EQ(settings.Get("Update", "FirstRun"), "1");
    EXPECT_EQ(settings.Get("Welcome", "Show"), "0");
    EXPECT_EQ(settings.Get("Options", "Quick Size"), "Original Size");
    for (const auto& entry : fs::directory_iterator(config.parent_path()))
        EXPECT_EQ(entry.path().filename().string().rfind(".lumarind-", 0), std::string::npos) << entry.path();
    // The drawing was never saved into the picture.
    EXPECT_EQ(testsupport::readFile(picture), pictureBytes);
}

INSTANTIATE_TEST_SUITE_P(RealProgram, RealProgramTermination,
                         ::testing::Values(RealCase{"editor-drawn", SIGTERM, "SIGTERM"},
                                           RealCase{"editor", SIGTERM, "SIGTERM"},
                                           RealCase{"wizard", SIGINT, "SIGINT"}),
                         [](const ::testing::TestParamInfo<RealCase>& info) {
                             std::string name;
                             for (const char* p = info.param.window; *p; ++p)
                                 if (*p != '-') name += *p;
                             return name + "_" + info.param.signalName;
                         });
