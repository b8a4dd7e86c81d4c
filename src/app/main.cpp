#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>

#include "mainwindow/MainWindowStartup.h"
#include "shell/basThumbsMain.h"

namespace {

// A termination request (SIGTERM from a logout or a shutdown, SIGINT, SIGHUP from a closed
// terminal) is handed from the signal handler to the event loop through a socket pair. The
// program then ends as closing its window does, without a question, whatever window is open,
// also while start-up still shows its windows.
int gSignalSockets[2] = {-1, -1};

void OnTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gSignalSockets[0], &byte, 1);
}

void WatchTermination(QApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalSockets) != 0) return;
    auto* notifier = new QSocketNotifier(gSignalSockets[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(gSignalSockets[1], &byte, 1);
        // One request is enough: the program is ending.
        notifier->setEnabled(false);
        basThumbs::EndWithoutQuestions();
    });
    struct sigaction action = {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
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
    // Start-up returns false when the program cannot start or was asked to end meanwhile.
    const bool started = basThumbs::Main();
    const int rc = started ? app.exec() : 0;
    basThumbs::Shutdown();
    return rc;
}
