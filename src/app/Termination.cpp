#include "app/Termination.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "platform/ChildProcess.h"
#include "platform/EndHold.h"
#include "platform/Globals.h"
#include "platform/Paths.h"
#include "shell/MainWindowServices.h"
#include "shell/basThumbsMain.h"

namespace termination {

namespace {

// How long after the request the window thread has to take it up before the watcher ends the
// process without it. Once taken up, the window thread ends the process itself, when its
// settings are stored: nothing cuts a store short, however long another process keeps the
// settings file locked.
constexpr std::chrono::milliseconds kTakeUpLimit{1200};

// Who carries out the request: decided once, by whichever of the two threads comes first.
enum class Ending { Undecided, ByWindowThread, ByWatcher };
std::atomic<Ending> gEnding{Ending::Undecided};

bool Claim(Ending by) {
    Ending undecided = Ending::Undecided;
    return gEnding.compare_exchange_strong(undecided, by);
}

// The signal handler writes one byte here; the watcher reads it.
int gRequestPipe[2] = {-1, -1};
QApplication* gApp = nullptr;

// Guards the hand-over to the window thread against the normal end of the event loop.
std::mutex gHandOver;
bool gEndingNormally = false;

// Whoever takes it ends the process; it is never released.
std::mutex gFinalStep;

void OnTerminate(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gRequestPipe[1], &byte, 1);
    errno = saved;
}

// Stops the outside programs, removes their half output and the work folder, and ends the
// process. The window thread first lets the work files it discarded go and flushes its output;
// the watcher does neither, as the window thread may be halfway through either.
[[noreturn]] void EndProcess(bool onWindowThread) {
    gFinalStep.lock();
    childprocess::EndAll();
    if (onWindowThread) paths::SettleDiscards();
    if (const std::string work = gWorkFolder; !work.empty()) {
        // A file a worker thread adds meanwhile makes the removal fail: it is tried again.
        for (int attempt = 0; attempt < 5; ++attempt) {
            std::error_code ec;
            std::filesystem::remove_all(work, ec);
            if (!ec) break;
        }
    }
    if (onWindowThread) std::fflush(nullptr);
    ::_exit(0);
}

bool MainWindowOpen() {
    MainWindowServices* window = mainwindow_services::IfLoaded();
    return window && window->window() && window->window()->isVisible();
}

// The process ends once the main window has closed and the work it stopped (a batch run
// finishing the picture it writes) no longer holds the end.
bool MayEnd() {
    return !MainWindowOpen() && !endhold::Held();
}

// Runs in whatever event loop the window thread is in, a modal window's own too.
void EndOnWindowThread() {
    // The watcher is ending the process without the settings already.
    if (!Claim(Ending::ByWindowThread)) return;
    // The main window stores its settings and closes; no question is shown from here on.
    basThumbs::EndWithoutQuestions();
    if (MayEnd()) EndProcess(true);
    // A main window still loading ends once it is loaded (which lets events run meanwhile), and
    // a run stops once its picture is written: the process ends as soon as both are done.
    auto* wait = new QTimer(gApp);
    QObject::connect(wait, &QTimer::timeout, [] {
        if (MayEnd()) EndProcess(true);
    });
    wait->start(5);
}

void Watcher() {
    char byte;
    for (;;) {
        const ssize_t n = ::read(gRequestPipe[0], &byte, 1);
        if (n == 1) break;
        if (n < 0 && errno == EINTR) continue;
        return;
    }
    const auto requested = std::chrono::steady_clock::now();
    {
        const std::lock_guard lock(gHandOver);
        if (gEndingNormally) return;
        QMetaObject::invokeMethod(gApp, &EndOnWindowThread, Qt::QueuedConnection);
    }
    std::this_thread::sleep_until(requested + kTakeUpLimit);
    {
        const std::lock_guard lock(gHandOver);
        if (gEndingNormally) return;
    }
    // The window thread lets no events run: the process ends without its settings.
    if (Claim(Ending::ByWatcher)) EndProcess(false);
}

}  // namespace

void Watch(QApplication& app) {
    if (::pipe2(gRequestPipe, O_CLOEXEC) != 0) return;
    // Requests nobody reads any more never block the handler.
    ::fcntl(gRequestPipe[1], F_SETFL, ::fcntl(gRequestPipe[1], F_GETFL) | O_NONBLOCK);
    gApp = &app;
    std::thread(Watcher).detach();
    struct sigaction action = {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

void ProgramEnding() {
    const std::lock_guard lock(gHandOver);
    gEndingNormally = true;
}

}  // namespace termination
