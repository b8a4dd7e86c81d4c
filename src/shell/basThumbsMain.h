#pragma once
// The program's start-up and the roads into its end: basThumbs::Main prepares the process-wide
// state, shows the main window, makes the first-run update offer and shows the welcome window;
// End and EndWithoutQuestions hand the end to its one owner (platform/qt/ProgramEnd.h), which
// waits for what the end waits for, removes the work folder and ends the process.
#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace basThumbs {

// Runs start-up. Returns false when the program cannot start (the picture codecs failed their
// check, after "Error loading GDI+!") or was asked to end meanwhile: the caller then ends without
// entering the event loop. From Main on, a settings store that fails is said once a run, in a
// message from the window thread that names the settings file and the system's reason, outside
// any other question, unless the end is under way by then; the program goes on. The end, where
// no window may ask anything, writes the reason of the last failed store to standard error and
// ends with a status other than 0.
bool Main();

// The program closes itself (the main window's close, File > Exit, the update's close): what the
// action under way has gathered is stored now, and the end goes ahead once nothing holds it (a
// batch run's picture under way). The caller has stored what it stores at the end.
void End();

// Ends the program on a termination request (SIGTERM, SIGINT, SIGHUP): as closing the main
// window does, but without a question. Open questions and modal windows are dismissed, none is
// shown from now on, and the main window stores its settings and closes (one still loading does
// so once it is loaded). The process then ends at once, so that no modal loop runs on. Nothing
// happens when the watcher of termination requests is ending the process already.
void EndWithoutQuestions();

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
    // Handing the end to its owner once End has stored what was gathered. Empty: the program's
    // end goes ahead (ProgramEnd.h).
    std::function<void()> end;
};
Hooks& hooks();

}  // namespace basThumbs
