#include "app/Termination.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include "platform/qt/ProgramEnd.h"
#include "shell/basThumbsMain.h"

namespace termination {

namespace {

// How long the window thread has to take a request up before it is taken for hung and the
// watcher ends the process without the settings. A command that keeps the window thread busy
// for a while (a filter on a large photo) ends well within it; the desktop's own forced end
// usually follows a logout's request at 90 s.
constexpr std::chrono::seconds kTakeUpLimit{30};

// An end without the settings at a second Ctrl+C ends as an interrupted program does; a hang
// ends with 1.
constexpr int kInterruptedStatus = 128 + SIGINT;
constexpr int kHungStatus = 1;

// The signal handler writes the signal's number here, so that the watcher can tell a second
// Ctrl+C from the SIGHUP that follows a logout's SIGTERM.
int gRequestPipe[2] = {-1, -1};

void OnTerminate(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(gRequestPipe[1], &byte, 1);
    errno = saved;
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

void Watcher() {
    int request = 0;
    while ((request = NextRequest(-1)) == 0) {
    }
    if (request < 0) return;
    // A picture read on the window thread would keep the request waiting for as long as its file
    // takes: every read gives way first.
    programend::StopPictureReads();
    // The program's end has begun its final step already: it ends by itself.
    if (!programend::PostToWindowThread(&basThumbs::EndWithoutQuestions)) return;
    bool interrupted = request == SIGINT;
    const auto giveUp = std::chrono::steady_clock::now() + kTakeUpLimit;
    for (;;) {
        // The time counts until the window thread takes the request up or is ending the program
        // its own way (a close storing its settings); after that only a second Ctrl+C ends it.
        const bool waiting = !programend::Requested();
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
        request = NextRequest(waiting ? static_cast<int>(std::max<long long>(left.count(), 0)) : -1);
        if (request < 0) return;
        if (request == SIGINT) {
            if (interrupted) programend::EndWithoutSettings("a second Ctrl+C", kInterruptedStatus);
            interrupted = true;
        }
        if (request == 0 && waiting && std::chrono::steady_clock::now() >= giveUp)
            programend::EndUntakenWithoutSettings("the window did not take the request up within 30 s",
                                                  kHungStatus);
    }
}

}  // namespace

void Watch() {
    if (::pipe2(gRequestPipe, O_CLOEXEC) != 0) return;
    // Requests nobody reads any more never block the handler.
    ::fcntl(gRequestPipe[1], F_SETFL, ::fcntl(gRequestPipe[1], F_GETFL) | O_NONBLOCK);
    std::thread(Watcher).detach();
    struct sigaction action = {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

}  // namespace termination
