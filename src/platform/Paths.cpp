#include "platform/Paths.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Globals.h"
#include "platform/RunFolders.h"
#include "platform/Settings.h"
#include "platform/SharedFolderLinks.h"
#include "platform/WorkerPool.h"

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
    sharedlinks::Place at;
    if (sharedlinks::Walk(path, at, sharedlinks::Last::Keep) != 0 || !at.found || S_ISDIR(at.st.st_mode))
        return false;
    return DiscardWorkFileIn(at.folder.get(), at.name);
}

bool DiscardWorkFileIn(int folder, const std::string& name) {
    static std::atomic<unsigned long> counter{0};
    const std::string hidden =
        ".lumarind-gone-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    if (::renameat(folder, name.c_str(), folder, hidden.c_str()) != 0)
        return ::unlinkat(folder, name.c_str(), 0) == 0;
    // The worker removes it from the same folder, held for it.
    auto held = std::make_shared<sharedlinks::Fd>(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    const auto unlink = [held, hidden] { ::unlinkat(held->get(), hidden.c_str(), 0); };
    if (!*held) {
        ::unlinkat(folder, hidden.c_str(), 0);
    } else if (!reaper().pool.Post(unlink)) {
        unlink();
    }
    return true;
}

void SettleDiscards() {
    reaper().pool.Wait();
}

int DeleteWorkFiles(WorkFiles pattern) {
    if (gWorkFolder.empty()) return 0;
    const char* glob = pattern == WorkFiles::Dat ? "*.dat" : "*.tmp";
    sharedlinks::Fd folder;
    std::vector<std::string> names;
    if (sharedlinks::OpenFolder(gWorkFolder, folder) != 0 || !sharedlinks::ListFolder(folder.get(), names))
        return 0;
    int count = 0;
    for (const std::string& name : names) {
        if (::fnmatch(glob, name.c_str(), FNM_PERIOD | FNM_CASEFOLD) != 0) continue;
        struct stat st {};
        if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
            continue;
        if (DiscardWorkFileIn(folder.get(), name)) ++count;
    }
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
    sharedlinks::Fd folder;
    if (sharedlinks::OpenFolder(dataFolder, folder) != 0) return 0;
    return RemoveStaleWorkFoldersIn(folder.get());
}

int RemoveStaleWorkFoldersIn(int dataFolder) {
    int count = 0;
    long self = static_cast<long>(::getpid());
    std::vector<std::string> names;
    sharedlinks::ListFolder(dataFolder, names);
    for (const std::string& name : names) {
        long pid = pidOfWorkFolder(name);
        if (pid <= 0) continue;
        struct stat st {};
        // A link of that name is not ours to follow; a folder named after this process is
        // left over from an earlier process that had the same id.
        if (::fstatat(dataFolder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
            continue;
        if (pid != self && ProcessRuns(pid)) continue;
        if (sharedlinks::RemoveTreeAt(dataFolder, name) == 0) ++count;
    }
    return count;
}

bool StartFolders() {
    std::string data = paths::DataFolder();
    // The data folder is made through links as a save is written through them, none behind
    // another user's link in a shared folder, and held: the work folder is made in it and what
    // earlier runs left is removed from it, never through its name again. What lies in a folder
    // behind a link the rule refuses is not this program's: nothing there is removed as left over
    // by an earlier run. Making the work folder tells whether the start failed.
    sharedlinks::Fd dataFolder;
    const bool dataOurs = sharedlinks::MakeFolders(data, &dataFolder) == 0;
    gDataFolder = data;
    gIniPath = data + "Lumarind.ini";
    if (dataOurs) {
        RemoveStaleWorkFoldersIn(dataFolder.get());
        // The mail program and the user's disc writer have had a day for the files of earlier runs.
        runfolders::RemoveOldIn(dataFolder.get(), "mail", false);
        runfolders::RemoveOldIn(dataFolder.get(), "disc", true);
        // Files of writers killed between naming and renaming them, beside the data folder's ini.
        atomicfile::RemoveLeftoversIn(dataFolder.get());
    }
    // And beside the settings.
    const std::string settingsFile = settings::SettingsFilePath(settings::kAppName);
    sharedlinks::Fd settingsFolder;
    if (sharedlinks::OpenFolder(settingsFile.substr(0, settingsFile.find_last_of('/')), settingsFolder) == 0)
        atomicfile::RemoveLeftoversIn(settingsFolder.get());
    const std::string name = "work-" + std::to_string(::getpid());
    struct stat st {};
    if (!dataOurs ||
        (::mkdirat(dataFolder.get(), name.c_str(), 0777) != 0 &&
         (errno != EEXIST || ::fstatat(dataFolder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
          !S_ISDIR(st.st_mode)))) {
        gWorkFolder.clear();
        return false;
    }
    gWorkFolder = paths::WorkFolderFor(data, static_cast<long>(::getpid()));
    return true;
}

void RemoveWorkFolder(bool fromWindowThread) {
    if (fromWindowThread) paths::SettleDiscards();
    const std::string work = gWorkFolder;
    if (work.empty()) return;
    // A file a worker thread adds meanwhile makes the removal fail: it is tried again.
    for (int attempt = 0; attempt < 5; ++attempt)
        if (sharedlinks::RemoveTree(work) == 0) break;
    if (fromWindowThread) gWorkFolder.clear();
}

}  // namespace platform
