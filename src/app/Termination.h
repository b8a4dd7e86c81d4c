#pragma once
// A termination request (SIGTERM from a logout or a shutdown, SIGINT from Ctrl+C, SIGHUP from a
// closed terminal) ends the process whatever window is open, as the main window's close does
// without a question (basThumbs::EndWithoutQuestions): the main window stores its settings, and
// the program's end (platform/qt/ProgramEnd.h) waits, as on every road, for nothing to hold it,
// then stops the outside programs still running (the disc writer) and removes their half output
// and the work folder, and ends the process at once.
//
// The request reaches the window thread as a queued call, which runs in whatever event loop is
// running, a modal one too, as soon as the command under way lets events run; a picture read
// under way gives way to it at once (programend::StopPictureReads). The window thread
// then stores the settings however long that takes (another instance may hold the settings file)
// and ends the process once they are stored. Further requests of a logout (its SIGHUP after the
// SIGTERM) are the same request. The watcher thread here ends the process without the settings
// only at a second Ctrl+C (status 130), or when the window thread has not taken up the request,
// nor an end of its own, for 30 s (a hang, status 1); it says so on standard error.

namespace termination {

// Installs the handlers of the three signals and starts the watcher. The application object must
// exist and live until the program's end.
void Watch();

}  // namespace termination
