#include "platform/qt/ProgramEnd.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ChildProcess.h"
#include "platform/EndHold.h"
#include "platform/Paths.h"
#include "platform/ReadStop.h"
#include "platform/Settings.h"
#include "platform/qt/QuestionService.h"
#include "platform/qt/QueuedCall.h"

namespace programend {

namespace {

// A run that ends with something it stored not in its settings file ends with this status.
constexpr int kFailedStatus = 1;

// How often the window thread looks whether the end may go ahead, once it waits for it.
constexpr int kEndCheckMs = 5;

// Who ends the process: the window thread once it has taken up an end, or the watcher of
// termination requests (a hang, a second Ctrl+C).
enum class Taker { Nobody, WindowThread, Watcher };

struct State {
    std::atomic<Road> road{Road::None};
    std::atomic<Taker> taker{Taker::Nobody};
    std::atomic<bool> questionsClosed{false};
    std::atomic<bool> stored{false};
    // Guards the watcher's calls to the window thread against the final step, after which the
    // application object may go.
    std::mutex handOver;
    bool finalStepBegun = false;
    // Whoever takes it ends the process; it is never let go.
    std::mutex finalStep;
};

// Never destroyed: the watcher may still ask while the process ends.
State& state() {
    static State* s = new State;
    return *s;
}

// Stops the outside programs and removes their half output and the work folder. The window
// thread first lets the work files it discarded go; the watcher does not, as the window thread
// may be halfway through that.
void RemoveWhatTheProcessLeaves(bool onWindowThread) {
    childprocess::EndAll();
    platform::RemoveWorkFolder(onWindowThread);
}

// Writes to standard error why a settings file lacks something the run stored, with the reason
// of that file's last failed store; false when every file holds all the run stored (a failed
// store that a later one made good leaves nothing to say).
bool SayStoreFailure() {
    const std::vector<settings::StoreFailure> failures = settings::UnwrittenFailures();
    for (const settings::StoreFailure& failure : failures) {
        if (failure.unreadable) {
            std::fprintf(stderr,
                         "Lumarind: the settings could not be stored in the file \"%s\", which could not "
                         "be read: %s\n",
                         failure.path.c_str(), failure.reason().c_str());
        } else {
            std::fprintf(stderr, "Lumarind: the settings could not be stored in the file \"%s\": %s\n",
                         failure.path.c_str(), failure.reason().c_str());
        }
    }
    std::fflush(stderr);
    return !failures.empty();
}

// The final step on the window thread: returns the exit status.
int Finish() {
    State& s = state();
    {
        const std::lock_guard lock(s.handOver);
        s.finalStepBegun = true;
    }
    // A watcher already ending the process without the settings finishes that.
    s.finalStep.lock();
    RemoveWhatTheProcessLeaves(true);
    return SayStoreFailure() ? kFailedStatus : 0;
}

// Runs in whatever event loop the window thread is in, once the settings are stored.
void EndIfFree() {
    const State& s = state();
    if (s.taker == Taker::Watcher || endhold::Held()) return;
    if (s.road == Road::TerminationRequest) {
        const int status = Finish();
        std::fflush(nullptr);
        ::_exit(status);
    }
    // The event loop ends, the loops inside it too, and main ends the process through
    // EndOfProgram. Before the loop runs this does nothing: start-up then returns false.
    QCoreApplication::exit(0);
}

}  // namespace

bool Request(Road road) {
    State& s = state();
    Taker nobody = Taker::Nobody;
    if (!s.taker.compare_exchange_strong(nobody, Taker::WindowThread) && nobody == Taker::Watcher)
        return false;
    if (road == Road::TerminationRequest) {
        s.road = road;
        // Menus and modal windows open now give the answer of a dismissal.
        if (!s.questionsClosed.exchange(true)) QuestionService::instance().dismissOpen();
    } else {
        Road none = Road::None;
        s.road.compare_exchange_strong(none, road);
    }
    return true;
}

void SettingsStored() {
    if (state().stored.exchange(true)) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // What the end waits for lets events run meanwhile (a run stops once its picture is written):
    // the process ends as soon as it may.
    auto* wait = new QTimer(app);
    QObject::connect(wait, &QTimer::timeout, wait, &EndIfFree);
    wait->start(kEndCheckMs);
}

bool Requested() {
    return state().road != Road::None;
}

bool QuestionsClosed() {
    return state().questionsClosed || readstop::Stopped();
}

void StopPictureReads() {
    readstop::EndRequested();
}

int EndOfProgram() {
    Request(Road::WithoutLoop);
    return Finish();
}

bool PostToWindowThread(std::function<void()> call) {
    State& s = state();
    const std::lock_guard lock(s.handOver);
    QCoreApplication* app = QCoreApplication::instance();
    if (s.finalStepBegun || !app) return false;
    queuedcall::Post(app, std::move(call));
    return true;
}

void EndWithoutSettings(const char* why, int status) {
    State& s = state();
    s.taker = Taker::Watcher;
    s.finalStep.lock();
    const std::string line = std::string("Lumarind: ended without storing its settings: ") + why + "\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
    RemoveWhatTheProcessLeaves(false);
    ::_exit(status);
}

void EndUntakenWithoutSettings(const char* why, int status) {
    Taker nobody = Taker::Nobody;
    if (state().taker.compare_exchange_strong(nobody, Taker::Watcher)) EndWithoutSettings(why, status);
}

void ResetForTests() {
    State& s = state();
    s.road = Road::None;
    s.taker = Taker::Nobody;
    s.questionsClosed = false;
    s.stored = false;
    readstop::ResetForTests();
}

}  // namespace programend
