#pragma once
// Stand-in for the shell's application-data folder (SHGetFolderPathA with CSIDL_APPDATA) and
// for the backslash the program puts between folder and file names: '/' here, through these
// helpers. Also the process's own work folder inside the data folder, where every work,
// temporary and undo file goes so that instances running side by side never share one.
#include <string>

namespace paths {

inline constexpr char kSeparator = '/';

// The folder text ending in the separator ("" becomes "/", as the program's own code does).
std::string WithSlash(const std::string& folder);
// The folder text without a trailing separator (the root stays "/").
std::string WithoutSlash(const std::string& folder);
// folder + separator + name, with exactly one separator between them.
std::string Join(const std::string& folder, const std::string& name);

// $XDG_DATA_HOME (an absolute path), else ~/.local/share; without a trailing separator.
std::string UserDataHome();
// $XDG_DATA_HOME/Halvick Dare/Lumarind/ (ends in the separator).
std::string DataFolder();
// The work folder of the process `pid` inside `dataFolder`: dataFolder + "work-" + pid + "/".
std::string WorkFolderFor(const std::string& dataFolder, long pid);

// The fixed patterns the program deletes by: its undo files and its temporary files.
enum class WorkFiles { Dat, Tmp };
// Deletes the files of that pattern ("*.dat", "*.tmp") directly in gWorkFolder, and nowhere
// else. Returns how many were deleted. Their names are free on return; the files themselves go
// in the background (DiscardWorkFile).
int DeleteWorkFiles(WorkFiles pattern);
// Deletes the work file `path` (a link itself, never a folder): its name is free on return and
// the file goes on a background thread, from the folder the walk of its name held. False when it
// could not be deleted.
bool DiscardWorkFile(const std::string& path);
// The same for `name` in the folder `folder` holds.
bool DiscardWorkFileIn(int folder, const std::string& name);
// Waits until the discarded work files are gone.
void SettleDiscards();

}  // namespace paths

namespace platform {

// Start-up: creates the data folder (both levels) and this process's work folder, removes
// the work folders of processes that no longer run and the e-mail and disc files of runs a day
// old or older (RunFolders.h), and the hidden files that writers killed halfway left beside the
// data folder's ini and beside the settings (atomicfile::RemoveLeftovers); sets gDataFolder,
// gWorkFolder and gIniPath (Globals.h). The data folder is made and held in one walk, and the work
// folder is made and everything removed from the folder held. Returns false when the work folder
// could not be created.
bool StartFolders();
// Shut-down: removes this process's work folder with everything in it. From the window thread it
// first lets the work files it discarded go and then forgets the folder; from another thread (an
// end while the window thread may still run) it leaves both alone.
void RemoveWorkFolder(bool fromWindowThread = true);
// Removes the work folders under `dataFolder` whose process no longer runs; returns how many.
int RemoveStaleWorkFolders(const std::string& dataFolder);
// The same in the data folder `dataFolder` holds.
int RemoveStaleWorkFoldersIn(int dataFolder);
// True while the process `pid` runs (also when it is another user's).
bool ProcessRuns(long pid);

}  // namespace platform
