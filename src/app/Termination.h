#pragma once
// A termination request (SIGTERM from a logout or a shutdown, SIGINT from Ctrl+C, SIGHUP from a
// closed terminal) ends the process whatever window is open, as the main window's close does
// without a question: the main window stores its settings, outside programs still running (the
// disc writer) are stopped and their half output removed, the work folder goes, and the process
// ends there. It ends at once rather than by unwinding the event loops: a modal window's loop
// would otherwise go on after the request, and the code after it could show a window again or
// ask a question nobody is there to answer.
//
// The request reaches the window thread as a queued call, which runs in whatever event loop is
// running, a modal one too, as soon as the command under way lets events run. The window thread
// then stores the settings however long that takes (another instance may hold the settings file)
// and ends the process once they are stored. Further requests of a logout (its SIGHUP after the
// SIGTERM) are the same request. A watcher thread ends the process without the settings only at
// a second Ctrl+C, or when the window thread has not taken the request up for 30 s (a hang).
// Such an end, and the end of a run whose settings could not all be stored, says so on standard
// error and ends with a status other than 0.
class QApplication;

namespace termination {

// Installs the handlers of the three signals and starts the watcher; `app` is the program's
// application object, which must outlive the event loop.
void Watch(QApplication& app);

// Called once the event loop has ended by itself, with the status it ended with: a request from
// then on leaves the ending to the code under way. Removes the work folder and returns the
// process's exit status, which is not 0 when the run's settings could not all be stored (said on
// standard error).
int EndOfProgram(int loopStatus);

}  // namespace termination
