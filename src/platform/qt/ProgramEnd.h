#pragma once
// The program's end, in one place. Every road to it goes through here: the program closing itself
// (the main window's close box, File > Exit, the update's close), a termination request (SIGTERM,
// SIGINT, SIGHUP) and an end before the event loop runs (start-up failed or was ended). Whatever
// the road, the end waits for the same thing: the program has stored what it stores at its end
// (the main window closed with its settings stored), and no work holds the end (EndHold.h: a
// batch run's picture under way is finished and kept). It then stops the outside programs still
// running (the disc writer), removes the work folder, and ends with the one exit status: 0, or 1
// when a settings file lacks something the run stored (a store failed and none succeeded after
// it), which it names on standard error with the reason of that file's last failed store.
//
// The program's own close leaves the event loop then (QCoreApplication::exit, which no window
// can refuse, where a quit would ask each window to close and be dropped by one that refuses),
// and main ends the process through EndOfProgram. A termination request ends the process at once
// instead of unwinding the event loops: a modal window's loop would otherwise go on after the
// request, and the code after it could show a window again. From a termination request on, no
// question is shown (QuestionService gives each the answer Esc gives) and the questions and modal
// windows open then are closed.
//
// The watcher of termination requests ends the process without the settings when the window
// thread hangs or at a second Ctrl+C; whichever of the two threads ends the process does so
// alone.
#include <functional>

namespace programend {

enum class Road {
    None,                // the program runs
    Close,               // the program closes itself: the close box, File > Exit, the update's close
    TerminationRequest,  // SIGTERM, SIGINT or SIGHUP, taken up by the window thread
    WithoutLoop,         // start-up could not start the program or was ended before the event loop
};

// Window thread. Asks for the end by `road`: the first road is the end's road, but a termination
// request overrides a close, so that the process then ends at once; from a termination request on
// no question is shown. False when the watcher is ending the process already: the caller then
// does nothing more.
bool Request(Road road);

// Window thread. What the program stores at its end is stored (the main window closed with its
// settings stored, or a caller ended the program without that window): the end goes ahead as
// soon as nothing holds it.
void SettingsStored();

// Any thread. Whether an end has been asked for.
bool Requested();

// Any thread. Whether questions are closed: no question is shown any more. They close as soon as
// a termination request arrives (StopPictureReads), before the window thread takes it up.
bool QuestionsClosed();

// The watcher, as soon as a termination request arrives, before it hands the request to the
// window thread: every picture read under way, on any thread, gives way (platform/ReadStop.h), so
// that the window thread takes the request up within moments whatever file it reads, and no
// question is shown any more. The program's own close does not stop reads: it never interrupts a
// command.
void StopPictureReads();

// After the event loop, or instead of it: ends by the road taken (WithoutLoop when none was),
// stops the outside programs, removes the work folder and returns the process's exit status.
int EndOfProgram();

// The watcher: queues `call` to the window thread, unless the process's final step has begun
// (then false). The application object lives as long as the call may come.
bool PostToWindowThread(std::function<void()> call);

// The watcher: ends the process without the settings, says why on standard error (with write()
// alone: the window thread may hold the locks of the C library's streams) and exits with
// `status`. EndUntakenWithoutSettings does so only when the window thread has not taken up an end
// (a hang), and returns otherwise.
[[noreturn]] void EndWithoutSettings(const char* why, int status);
void EndUntakenWithoutSettings(const char* why, int status);

// Tests: forgets the end asked for, and lets picture reads go on, as a fresh process has it.
void ResetForTests();

}  // namespace programend
