#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>

#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/frmVesk.h"
#include "shell/basThumbsMain.h"

namespace {

// A termination request (SIGTERM, SIGINT) is handed from the signal handler to the event loop
// through a socket pair, so that the program ends the normal way: the main window closes and
// the clean-up runs.
int gSignalSockets[2] = {-1, -1};
// A request that arrives while start-up still runs waits until start-up is through.
bool gStarted = false;
bool gTerminatePending = false;

void Terminate() {
    // The window's own close: the save-changes question when the picture changed, then the
    // end of the program. Without a window the program just ends.
    if (frmVesk* window = frmVesk::Instance())
        window->close();
    else
        basThumbs::End();
}

void OnTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gSignalSockets[0], &byte, 1);
}

void WatchTermination(QApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalSockets) != 0) return;
    auto* notifier = new QSocketNotifier(gSignalSockets[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        notifier->setEnabled(false);
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(gSignalSockets[1], &byte, 1);
        if (gStarted)
            Terminate();
        else
            gTerminatePending = true;
        notifier->setEnabled(true);
    });
    struct sigaction action = {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

// Lumarind reads no command line: start-up builds its state from the settings store.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Lumarind");
    // The program ends through its own commands (the main window's close, Exit), not when its
    // last window happens to close.
    QApplication::setQuitOnLastWindowClosed(false);
    WatchTermination(app);
    InstallMainWindow();
    const bool started = basThumbs::Main();
    gStarted = true;
    if (started && gTerminatePending) Terminate();
    const int rc = started ? app.exec() : 0;
    basThumbs::Shutdown();
    return rc;
}
