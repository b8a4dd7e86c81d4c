#include "app/Termination.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QApplication>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>
#include <algorithm>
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

// How long the window thread has to take a request up before it is taken for hung and the
// watcher ends the process without the settings. A command that keeps the window thread busy
// for a while (a filter on a large photo) ends well within it; the desktop's own forced end
// usually follows a logout's request at 90 s.
constexpr std::chrono::seconds kTakeUpLimit{30};

// An end without the settings at a second Ctrl+C ends as an interrupted program does; a hang and
// a store that failed end with 1.
constexpr int kInterruptedStatus = 128 + SIGINT;
constexpr int kFailedStatus = 1;

// Who carries out the request: decided once, by whichever of the two threads comes first. A
// second Ctrl+C overrules the window thread.
enum class Ending { Undecided, ByWindowThread, ByWatcher };
std::atomic<Ending> gEnding{Ending::Undecided};

bool Claim(Ending by) {
    Ending undecided = Ending::Undecided;
    return gEnding.compare_exchange_strong(undecided, by);
}

// The signal handler writes the signal's number here, so that the watcher can tell a second
// Ctrl+C from the SIGHUP that follows a logout's SIGTERM.
int gRequestPipe[2] = {-1, -1};
QApplication* gApp = nullptr;

// Guards the hand-over to the window thread against the normal end of the event loop.
std::mutex gHandOver;
bool gEndingNormally = false;

// Whoever takes it ends the process; it is never released.
std::mutex gFinalStep;

void OnTerminate(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(gRequestPipe[1], &byte, 1);
    errno = saved;
}

// Stops the outside programs and removes their half output and the work folder. The window
// thread first lets the work files it discarded go; the watcher does not, as the window thread
// may be halfway through that.
void RemoveWhatTheProcessLeaves(bool onWindowThread) {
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
}

// Ends the process on the window thread once the main window has stored the settings; a run
// whose settings could not all be stored says so on standard error and ends with a failure.
[[noreturn]] void EndStored() {
    gFinalStep.lock();
    RemoveWhatTheProcessLeaves(true);
    const bool storeFailed = basThumbs::ReportStoreFailureAtEnd();
    std::fflush(nullptr);
    ::_exit(storeFailed ? kFailedStatus : 0);
}

// Ends the process from the watcher without the settings and says so on standard error, with
// write() alone: the window thread may hold the locks of the C library's streams.
[[noreturn]] void EndUnstored(const char* why, int status) {
    gEnding = Ending::ByWatcher;
    gFinalStep.lock();
    const std::string line = std::string("Lumarind: ended without storing its settings: ") + why + "\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
    RemoveWhatTheProcessLeaves(false);
    ::_exit(status);
}

bool MainWindowOpen() {
    MainWindowServices* window = mainwindow_services::IfLoaded();
    return window && window->window() && window->window()->isVisible();
}

// The one test of whether the window thread, having taken the request up, may end the process
// now: once the main window has closed, which stores the settings, and the work it stopped (a
// batch run finishing the picture it writes) no longer holds the end.
bool MayEndNow() {
    return !MainWindowOpen() && !endhold::Held();
}

// Runs in whatever event loop the window thread is in, a modal window's own too.
void EndOnWindowThread() {
    // The watcher is ending the process without the settings already.
    if (!Claim(Ending::ByWindowThread)) return;
    // The main window stores its settings and closes; no question is shown from here on.
    basThumbs::EndWithoutQuestions();
    if (MayEndNow()) EndStored();
    // What the end waits for lets events run meanwhile (a main window still loading closes once
    // it is loaded, a run stops once its picture is written): the process ends as soon as it may.
    auto* wait = new QTimer(gApp);
    QObject::connect(wait, &QTimer::timeout, [] {
        if (MayEndNow()) EndStored();
    });
    wait->start(5);
}

// Waits at most `timeoutMs` (-1: for ever) for the next request. Its signal; 0 when none came
// (in time, or the wait was interrupted); -1 when none can come any more.
int NextRequest(int timeoutMs) {
    pollfd request{gRequestPipe[0], POLLIN, 0};
    const int ready = ::poll(&request, 1, timeoutMs);
    if (ready == 0 || (ready < 0 && errno == EINTR)) return 0;
    if (ready < 0) return -1;
    char byte = 0;
    const ssize_t n = ::read(gRequestPipe[0], &byte, 1);
    if (n == 1) return byte;
    return n < 0 && errno == EINTR ? 0 : -1;
}

bool EndingNormally() {
    const std::lock_guard lock(gHandOver);
    return gEndingNormally;
}

void Watcher() {
    int request = 0;
    while ((request = NextRequest(-1)) == 0) {
    }
    if (request < 0) return;
    {
        const std::lock_guard lock(gHandOver);
        if (gEndingNormally) return;
        QMetaObject::invokeMethod(gApp, &EndOnWindowThread, Qt::QueuedConnection);
    }
    bool interrupted = request == SIGINT;
    const auto giveUp = std::chrono::steady_clock::now() + kTakeUpLimit;
    for (;;) {
        // The time counts until the window thread takes the request up or is ending the program
        // its own way (a close storing its settings); after that only a second Ctrl+C ends it.
        const bool waiting = gEnding == Ending::Undecided && !basThumbs::Ending();
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
        request = NextRequest(waiting ? static_cast<int>(std::max<long long>(left.count(), 0)) : -1);
        if (request < 0 || EndingNormally()) return;
        if (request == SIGINT) {
            if (interrupted) EndUnstored("a second Ctrl+C", kInterruptedStatus);
            interrupted = true;
        }
        if (request == 0 && waiting && std::chrono::steady_clock::now() >= giveUp && !basThumbs::Ending() &&
            Claim(Ending::ByWatcher))
            EndUnstored("the window did not take the request up within 30 s", kFailedStatus);
    }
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

int EndOfProgram(int loopStatus) {
    {
        const std::lock_guard lock(gHandOver);
        gEndingNormally = true;
    }
    // A watcher already ending the process without the settings finishes that.
    gFinalStep.lock();
    basThumbs::Shutdown();
    return basThumbs::ReportStoreFailureAtEnd() ? kFailedStatus : loopStatus;
}

}  // namespace termination
