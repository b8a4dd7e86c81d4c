#pragma once
// A private X display for the tests that run the program's windows on a real X server.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <csignal>
#include <string>

namespace testsupport {

// A private X server (Xvfb, 1600 x 1000 unless told) with the openbox window manager, ended
// with the test.
class XDisplay {
public:
    explicit XDisplay(int width = 1600, int height = 1000) {
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        int fds[2];
        if (::pipe(fds) != 0) return;
        server_ = ::fork();
        if (server_ == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
                     "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(fds[1]);
        // Xvfb writes its display number once it accepts connections.
        pollfd p{fds[0], POLLIN, 0};
        std::string number;
        char c;
        while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) return;
        display_ = ":" + number;

        wm_.setProcessEnvironment(Environment());
        wm_.start("openbox", {"--sm-disable"});
        if (!wm_.waitForStarted(5000)) return;
        // The window manager is running once it has announced itself on the root window.
        for (int i = 0; i < 100; ++i) {
            QProcess xprop;
            xprop.setProcessEnvironment(Environment());
            xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
            xprop.waitForFinished(2000);
            if (xprop.readAllStandardOutput().contains("window id")) {
                ready_ = true;
                return;
            }
            QThread::msleep(100);
        }
    }
    ~XDisplay() {
        if (wm_.state() != QProcess::NotRunning) {
            wm_.terminate();
            if (!wm_.waitForFinished(3000)) wm_.kill();
            wm_.waitForFinished(1000);
        }
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            ::waitpid(server_, nullptr, 0);
        }
    }
    bool ready() const { return ready_; }

    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromStdString(display_));
        env.remove("WAYLAND_DISPLAY");
        return env;
    }

private:
    pid_t server_ = -1;
    std::string display_;
    QProcess wm_;
    bool ready_ = false;
};

}  // namespace testsupport
