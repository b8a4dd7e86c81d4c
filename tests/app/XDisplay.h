#pragma once
// A private X display for the tests that run the program's windows on a real X server.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>

namespace testsupport {

// A private X server (Xvfb, 1600 x 1000 unless told) with the openbox window manager, ended
// with the test. It starts on a display number that no other server holds; when another server
// takes that number at the same moment (tests run side by side, each starting its own), it starts
// again on another one, a few times before it gives up.
class XDisplay {
public:
    // Called with each display number just before a server is started on it.
    using BeforeStart = std::function<void(int number)>;

    explicit XDisplay(int width = 1600, int height = 1000, const BeforeStart& beforeStart = {}) {
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        const QDeadlineTimer limit(120000);
        std::set<int> tried;
        for (int attempt = 0; attempt < kAttempts && !ready_ && !limit.hasExpired(); ++attempt) {
            const int number = FreeNumber(tried);
            if (number < 0) {
                why_ += "no free display number; ";
                break;
            }
            tried.insert(number);
            if (beforeStart) beforeStart(number);
            std::string why;
            server_ = StartServer(number, screen, why, limit);
            if (server_ > 0) {
                display_ = ":" + std::to_string(number);
                ready_ = StartWindowManager(limit, why);
                if (!ready_) Stop();
            }
            if (!ready_) why_ += why + "; ";
        }
    }
    ~XDisplay() { Stop(); }
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool ready() const { return ready_; }
    // What went wrong at each attempt, for a display that did not start.
    std::string Why() const { return "Xvfb with openbox did not start: " + why_; }

    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromStdString(display_));
        env.remove("WAYLAND_DISPLAY");
        return env;
    }

    // Starts Xvfb on display `number` with a screen of `screen` (as "1024x768x24") and returns its
    // process once it accepts connections, or -1 with `why` when it ended first (as it does when
    // another server holds the number) or did not answer by `limit`.
    static pid_t StartServer(int number, const std::string& screen, std::string& why,
                             const QDeadlineTimer& limit = QDeadlineTimer(60000)) {
        const std::string name = ":" + std::to_string(number);
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            why = "no pipe for Xvfb";
            return -1;
        }
        // Everything the child needs is made before the fork: it only execs.
        const std::string fd = std::to_string(fds[1]);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::fcntl(fds[1], F_SETFD, 0);  // the one end Xvfb keeps, to write its number to
            ::execlp("Xvfb", "Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(fds[1]);
        if (pid < 0) {
            ::close(fds[0]);
            why = "no process for Xvfb";
            return -1;
        }
        // Xvfb writes the display number once it accepts connections; the pipe ends without it
        // when Xvfb ends, as it does when another server holds the number.
        std::string written;
        char c = 0;
        for (;;) {
            pollfd p{fds[0], POLLIN, 0};
            const int ready = ::poll(&p, 1, int(std::max<qint64>(0, limit.remainingTime())));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0 || ::read(fds[0], &c, 1) != 1 || c == '\n') break;
            written += c;
        }
        ::close(fds[0]);
        if (c == '\n' && written == std::to_string(number)) return pid;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        why = "Xvfb " + name +
              (c == '\n'            ? " wrote \"" + written + "\""
               : limit.hasExpired() ? " did not start in time"
               : WIFEXITED(status)  ? " ended with status " + std::to_string(WEXITSTATUS(status))
                                    : " ended by signal " + std::to_string(WTERMSIG(status)));
        return -1;
    }

private:
    static constexpr int kAttempts = 8;

    // A display number, from a random place in a range that the usual tools (xvfb-run starts at
    // 99) seldom reach, that no server holds: neither its lock file nor its socket is there.
    static int FreeNumber(const std::set<int>& tried) {
        constexpr int first = 200, count = 700;
        std::random_device random;
        const int start = int(random() % count);
        for (int i = 0; i < count; ++i) {
            const int number = first + (start + i) % count;
            struct stat st;
            if (tried.count(number) ||
                ::stat(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), &st) == 0 ||
                ::stat(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), &st) == 0)
                continue;
            return number;
        }
        return -1;
    }

    // Starts openbox and waits (until `limit`) for it to announce itself on the root window, as it
    // does once it manages the windows mapped from then on; `why` tells why not.
    bool StartWindowManager(const QDeadlineTimer& limit, std::string& why) {
        xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
        const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> closed(c, xcb_disconnect);
        if (xcb_connection_has_error(c)) {
            why = "no connection to " + display_;
            return false;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t check = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(atom);
        // Told of each change of the root window's properties from here on, so that the
        // announcement is either there at the first look or heard of after it.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        // The window that the root window names as the window manager's.
        const auto checkOf = [&](xcb_window_t w) {
            xcb_get_property_reply_t* reply =
                xcb_get_property_reply(c, xcb_get_property(c, 0, w, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
            const xcb_window_t named = reply && xcb_get_property_value_length(reply) == 4
                                           ? *static_cast<const xcb_window_t*>(xcb_get_property_value(reply))
                                           : xcb_window_t(XCB_NONE);
            std::free(reply);
            return named;
        };
        // The announcement is looked for again whenever a change came in meanwhile.
        const auto announced = [&] {
            for (;;) {
                const bool there = checkOf(root) != XCB_NONE;
                bool heard = false;
                while (xcb_generic_event_t* e = xcb_poll_for_queued_event(c)) {
                    std::free(e);
                    heard = true;
                }
                if (there || !heard) return there;
            }
        };

        wm_.setProcessEnvironment(Environment());
        QEventLoop loop;
        QObject::connect(&wm_, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&wm_, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        QSocketNotifier heard(xcb_get_file_descriptor(c), QSocketNotifier::Read);
        QObject::connect(&heard, &QSocketNotifier::activated, &loop, [&] {
            if (announced() || xcb_connection_has_error(c)) loop.quit();
        });
        QTimer late;
        QObject::connect(&late, &QTimer::timeout, &loop, &QEventLoop::quit);
        late.start(int(std::max<qint64>(0, limit.remainingTime())));
        wm_.start("openbox", {"--sm-disable"});
        if (!announced() && wm_.waitForStarted(int(std::max<qint64>(0, limit.remainingTime())))) loop.exec();
        if (announced() && wm_.state() == QProcess::Running) return true;
        why = "openbox on " + display_ +
              (wm_.state() != QProcess::Running ? " ended: " + wm_.errorString().toStdString() + " " +
                                                      wm_.readAllStandardError().toStdString()
                                                : std::string(" did not announce itself in time"));
        return false;
    }

    void Stop() {
        if (wm_.state() != QProcess::NotRunning) {
            wm_.terminate();
            if (!wm_.waitForFinished(3000)) wm_.kill();
            wm_.waitForFinished(1000);
        }
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            ::waitpid(server_, nullptr, 0);
            server_ = -1;
        }
    }

    pid_t server_ = -1;
    std::string display_;
    QProcess wm_;
    bool ready_ = false;
    std::string why_;
};

}  // namespace testsupport
