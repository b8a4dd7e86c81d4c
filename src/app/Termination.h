#pragma once
// A termination request (SIGTERM from a logout or a shutdown, SIGINT from Ctrl+C, SIGHUP from a
// closed terminal) ends the process whatever window is open, as the main window's close does
// without a question: the main window stores its settings, outside programs still running (the
// disc writer) are stopped and their half output removed, the work folder goes, and the process
// ends there. It ends at once rather than by unwinding the event
// loops: a modal window's loop would otherwise go on after the request, and the code after it
// could show a window again or ask a question nobody is there to answer.
//
// The request reaches the window thread as a queued call, which runs in whatever event loop is
// running, a modal one too. A computation that lets no events run for a while cannot keep the
// process alive: a watcher thread does the clean-up without the settings and ends the process
// itself when the window thread has not taken the request up soon after it. Once taken up, the
// settings are stored however long that takes (another instance may hold the settings file),
// and the window thread ends the process then.
class QApplication;

namespace termination {

// Installs the handlers of the three signals and starts the watcher; `app` is the program's
// application object, which must outlive the event loop.
void Watch(QApplication& app);

// Called once the event loop has ended by itself: a request from then on leaves the ending to
// the code under way.
void ProgramEnding();

}  // namespace termination
