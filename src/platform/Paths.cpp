#include "platform/Paths.h"

#include <fnmatch.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Globals.h"
#include "platform/RunFolders.h"
#include "platform/Settings.h"
#include "platform/SharedFolderLinks.h"
#include "platform/WorkerPool.h"

namespace fs = std::filesystem;

namespace paths {

std::string WithSlash(const std::string& folder) {
    if (!folder.empty() && folder.back() == kSeparator) return folder;
    return folder + kSeparator;
}

std::string WithoutSlash(const std::string& folder) {
    std::string s = folder;
    while (s.size() > 1 && s.back() == kSeparator) s.pop_back();
    return s;
}

std::string Join(const std::string& folder, const std::string& name) {
    std::size_t skip = 0;
    while (skip < name.size() && name[skip] == kSeparator) ++skip;
    return WithSlash(folder) + name.substr(skip);
}

std::string UserDataHome() {
    // The XDG rules ignore a relative XDG_DATA_HOME.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return WithoutSlash(xdg);
    const char* home = std::getenv("HOME");
    std::string h = (home && *home) ? home : "";
    if (h.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) h = pw->pw_dir;
    }
    return WithoutSlash(h) + "/.local/share";
}

std::string DataFolder() {
    return UserDataHome() + "/Halvick Dare/Lumarind/";
}

std::string WorkFolderFor(const std::string& dataFolder, long pid) {
    return WithSlash(dataFolder) + "work-" + std::to_string(pid) + "/";
}

namespace {

// Deletes discarded work files on a worker of its own: dropping the cached pages of a large
// picture file can take longer than the command that no longer needs it. The files are hidden
// names in the work folder by then, so nothing can reach them. Those still waiting when the
// program ends are deleted before it does.
struct Reaper {
    ~Reaper() { pool.Wait(); }
    platform::WorkerPool pool{1};
};

Reaper& reaper() {
    static Reaper r;
    return r;
}

}  // namespace

bool DiscardWorkFile(const std::string& path) {
    static unsigned long counter = 0;
    const std::string folder = fs::path(path).parent_path().string();
    const std::string hidden =
        folder + "/.lumarind-gone-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    if (::rename(path.c_str(), hidden.c_str()) != 0) {
        std::error_code ec;
        return fs::remove(path, ec);
    }
    const auto unlink = [hidden] { ::unlink(hidden.c_str()); };
    if (!reaper().pool.Post(unlink)) unlink();
    return true;
}

void SettleDiscards() {
    reaper().pool.Wait();
}

int DeleteWorkFiles(WorkFiles pattern) {
    if (gWorkFolder.empty()) return 0;
    const char* glob = pattern == WorkFiles::Dat ? "*.dat" : "*.tmp";
    std::vector<fs::path> matches;
    std::error_code ec;
    for (fs::directory_iterator it(gWorkFolder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (::fnmatch(glob, name.c_str(), FNM_PERIOD | FNM_CASEFOLD) != 0) continue;
        std::error_code rec;
        if (!fs::is_directory(it->symlink_status(rec))) matches.push_back(it->path());
    }
    int count = 0;
    for (const fs::path& file : matches)
        if (DiscardWorkFile(file.string())) ++count;
    return count;
}

}  // namespace paths

namespace platform {

namespace {

// The process id in a work folder's name, or -1 when the name is not "work-<digits>".
long pidOfWorkFolder(const std::string& name) {
    if (name.rfind("work-", 0) != 0 || name.size() == 5 || name.size() > 15) return -1;
    for (std::size_t i = 5; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
    }
    return std::stol(name.substr(5));
}

}  // namespace

bool ProcessRuns(long pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

int RemoveStaleWorkFolders(const std::string& dataFolder) {
    int count = 0;
    long self = static_cast<long>(::getpid());
    std::error_code ec;
    for (fs::directory_iterator it(dataFolder, ec), end; !ec && it != end; it.increment(ec)) {
        long pid = pidOfWorkFolder(it->path().filename().string());
        if (pid <= 0) continue;
        std::error_code rec;
        // A link of that name is not ours to follow; a folder named after this process is
        // left over from an earlier process that had the same id.
        if (!fs::is_directory(it->symlink_status(rec))) continue;
        if (pid != self && ProcessRuns(pid)) continue;
        if (fs::remove_all(it->path(), rec) != static_cast<std::uintmax_t>(-1) && !rec) ++count;
    }
    return count;
}

bool StartFolders() {
    std::string data = paths::DataFolder();
    // Each folder is made through links as a save is written through them: none behind another
    // user's link in a shared folder. Making the work folder tells whether the start failed.
    // What lies in a folder behind a link the rule refuses is not this program's: nothing there
    // is removed as left over by an earlier run.
    const bool dataOurs = sharedlinks::MakeFolders(data) == 0;
    gDataFolder = data;
    gIniPath = data + "Lumarind.ini";
    if (dataOurs) {
        RemoveStaleWorkFolders(data);
        // The mail program and the user's disc writer have had a day for the files of earlier runs.
        runfolders::RemoveOld(data, "mail", false);
        runfolders::RemoveOld(data, "disc", true);
        // Files of writers killed between naming and renaming them, beside the data folder's ini.
        atomicfile::RemoveLeftovers(paths::WithoutSlash(data));
    }
    // And beside the settings.
    const std::string settingsFile = settings::SettingsFilePath(settings::kAppName);
    const std::string settingsFolder = settingsFile.substr(0, settingsFile.find_last_of('/'));
    std::string settingsTarget;
    if (sharedlinks::FollowLinks(settingsFolder, settingsTarget) == 0)
        atomicfile::RemoveLeftovers(settingsFolder);
    std::string work = paths::WorkFolderFor(data, static_cast<long>(::getpid()));
    if (sharedlinks::MakeFolders(work) != 0) {
        gWorkFolder.clear();
        return false;
    }
    gWorkFolder = work;
    return true;
}

void RemoveWorkFolder(bool fromWindowThread) {
    if (fromWindowThread) paths::SettleDiscards();
    const std::string work = gWorkFolder;
    if (work.empty()) return;
    // A file a worker thread adds meanwhile makes the removal fail: it is tried again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::error_code ec;
        fs::remove_all(work, ec);
        if (!ec) break;
    }
    if (fromWindowThread) gWorkFolder.clear();
}

}  // namespace platform
