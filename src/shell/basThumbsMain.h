#pragma once
// The program's start-up and shut-down: basThumbs::Main prepares the process-wide state,
// shows the main window, makes the first-run update offer and shows the welcome window;
// basThumbs::Shutdown cleans up once the event loop has ended.
#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace basThumbs {

// Runs start-up. Returns false when the program cannot start (the picture codecs failed their
// check, after "Error loading GDI+!"): the caller then ends without entering the event loop.
bool Main();

// Ends the program: the event loop is asked to finish once the running handler returns (this
// also works before the loop has started). The clean-up itself runs in Shutdown.
void End();

// Ends the program on a termination request (SIGTERM, SIGINT, SIGHUP): as closing the main
// window does, but without a question. Open questions and modal windows are dismissed, none is
// shown from now on, the main window stores its settings and closes, and the event loop is asked
// to end. The process's handling of the request then removes the work files and ends the
// process at once, so that no modal loop runs on.
void EndWithoutQuestions();

// Whether the program's end is under way: End or EndWithoutQuestions has begun. Any thread may
// ask.
bool Ending();

// A settings store that fails is said once a run, in a message from the window thread that names
// the settings file and the system's reason, outside any other question, unless the end is under
// way by then; the program goes on. Main starts this. At the end, where no window may ask
// anything, a run whose settings could not all be stored says so: this writes the reason of the
// last failed store to standard error and returns true, and the process then ends with a status
// other than 0.
bool ReportStoreFailureAtEnd();

// The clean-up when the process really ends: removes this process's work folder.
void Shutdown();

// The program's version from the build, and the stamp start-up stores in "Version"/"Version":
// major, a full stop, then minor and revision written together (4.5.10 gives "4.510").
struct ProgramVersionParts {
    int major = 0;
    int minor = 0;
    int revision = 0;
};
ProgramVersionParts ProgramVersion();
std::string VersionStamp(const ProgramVersionParts& v);
// "major.minor.revision", each a plain decimal number.
QString VersionText(const ProgramVersionParts& v);

// What start-up and the shell's windows need from the layers above the shell (which the shell
// may not include). The layer that owns each service fills its hook in at start-up; a hook
// left empty does the plain thing named beside it.
struct Hooks {
    // gMainCommands.ToolBar_ButtonClick(key), the main window's command handler called by
    // name. Empty: the command is not available and nothing happens.
    std::function<void(const QString& key)> toolBarButtonClick;
    // SkinsAndColors.SetColors(window), run when a shell window loads. Empty: default colours.
    std::function<void(QWidget*)> setColors;
    // The check that stands in for starting GDI+: true when the picture codecs work.
    // Empty: a small JPEG is encoded in memory.
    std::function<bool()> startCodecs;
    // Ending the process. Empty: the application's event loop is asked to quit.
    std::function<void()> end;
};
Hooks& hooks();

}  // namespace basThumbs
