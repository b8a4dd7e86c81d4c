/*
 * Makes per-run folders named after the process that made them, and later clears out the aged
 * ones. The name is the only record of the owner: Make writes the process id into it and PidIn
 * reads it back, so both must keep the same form. RemoveOld opens the data folder once and hands
 * the descriptor to RemoveOldIn, which judges and removes every entry relative to it.
 */
#include "platform/RunFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <vector>

#include "platform/Paths.h"
#include "platform/SharedFolderLinks.h"

namespace fs = std::filesystem;

namespace runfolders {

namespace {

bool Digits(const std::string& text) {
    // Eighteen digits always fit a 64-bit long, so std::stol in PidIn cannot throw on a long run
    // of digits.
    return !text.empty() && text.size() <= 18 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The process id in "<kind>-<pid>-<n>" or "<kind>-<pid>-<n>.<ext>" (`isFolder` tells which
// form), or -1 when the name is not one of ours.
long PidIn(const std::string& name, const std::string& kind, bool isFolder) {
    const std::string prefix = kind + "-";
    if (name.rfind(prefix, 0) != 0) return -1;
    std::string rest = name.substr(prefix.size());
    const size_t dot = rest.find('.');
    // A folder must have no dot and a file must have one. With kind "disc", "disc-812-3.iso"
    // leaves "812-3" and gives 812.
    if (isFolder == (dot != std::string::npos)) return -1;
    if (dot != std::string::npos) rest.resize(dot);
    const size_t dash = rest.find('-');
    if (dash == std::string::npos || !Digits(rest.substr(0, dash)) || !Digits(rest.substr(dash + 1)))
        return -1;
    return std::stol(rest.substr(0, dash));
}

}  // namespace

std::string Make(const std::string& dataFolder, const std::string& kind) {
    // Shared by all kinds and threads. It restarts with the process, so a leftover from an earlier
    // process with the same id may hold a name; EEXIST then moves on to the next number.
    static std::atomic<int> serial{0};
    sharedlinks::Place data;
    if (sharedlinks::Walk(dataFolder, data) != 0 || !data.found || !S_ISDIR(data.st.st_mode)) return {};
    for (int tries = 0; tries < 1000; ++tries) {
        const std::string name = kind + "-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
        if (::mkdirat(data.found.get(), name.c_str(), 0777) == 0)
            return paths::WithSlash(dataFolder) + name + "/";
        if (errno != EEXIST) return {};
    }
    return {};
}

int RemoveOld(const std::string& dataFolder, const std::string& kind, bool keepWhileRunning,
              fs::file_time_type now) {
    sharedlinks::Fd folder;
    if (sharedlinks::OpenFolder(dataFolder, folder) != 0) return 0;
    return RemoveOldIn(folder.get(), kind, keepWhileRunning, now);
}

int RemoveOldIn(int dataFolder, const std::string& kind, bool keepWhileRunning, fs::file_time_type now) {
    using namespace std::chrono;
    int removed = 0;
    std::vector<std::string> names;
    sharedlinks::ListFolder(dataFolder, names);
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(dataFolder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const bool isFolder = S_ISDIR(st.st_mode);
        if (!isFolder && !S_ISREG(st.st_mode)) continue;
        const long pid = PidIn(name, kind, isFolder);
        if (pid < 0) continue;
        const auto since = seconds(st.st_mtim.tv_sec) + nanoseconds(st.st_mtim.tv_nsec);
        const fs::file_time_type changed =
            file_clock::from_sys(system_clock::time_point(duration_cast<system_clock::duration>(since)));
        // A time of change in the future gives a negative age, so the entry stays.
        if (now - changed < kKept) continue;
        // Image files and this process's own folders go by age alone.
        if (isFolder && keepWhileRunning && pid != ::getpid() && platform::ProcessRuns(pid)) continue;
        if (sharedlinks::RemoveTreeAt(dataFolder, name) == 0) ++removed;
    }
    return removed;
}

}  // namespace runfolders
