#include "platform/RunFolders.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>

#include "platform/Paths.h"
#include "platform/SharedFolderLinks.h"

namespace fs = std::filesystem;

namespace runfolders {

namespace {

bool Digits(const std::string& text) {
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
    if (isFolder == (dot != std::string::npos)) return -1;
    if (dot != std::string::npos) rest.resize(dot);
    const size_t dash = rest.find('-');
    if (dash == std::string::npos || !Digits(rest.substr(0, dash)) || !Digits(rest.substr(dash + 1)))
        return -1;
    return std::stol(rest.substr(0, dash));
}

}  // namespace

std::string Make(const std::string& dataFolder, const std::string& kind) {
    static std::atomic<int> serial{0};
    for (int tries = 0; tries < 1000; ++tries) {
        const std::string folder = paths::WithSlash(dataFolder) + kind + "-" + std::to_string(::getpid()) +
                                   "-" + std::to_string(++serial) + "/";
        const int made = sharedlinks::MakeFolder(folder);
        if (made == 0) return folder;
        if (made != EEXIST) return {};
    }
    return {};
}

int RemoveOld(const std::string& dataFolder, const std::string& kind, bool keepWhileRunning,
              fs::file_time_type now) {
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(dataFolder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        const fs::file_status status = it->symlink_status(entryError);
        const bool isFolder = fs::is_directory(status);
        if (!isFolder && !fs::is_regular_file(status)) continue;
        const long pid = PidIn(it->path().filename().string(), kind, isFolder);
        if (pid < 0) continue;
        const fs::file_time_type changed = fs::last_write_time(it->path(), entryError);
        if (entryError || now - changed < kKept) continue;
        if (isFolder && keepWhileRunning && pid != ::getpid() && platform::ProcessRuns(pid)) continue;
        if (fs::remove_all(it->path(), entryError) != static_cast<std::uintmax_t>(-1) && !entryError)
            ++removed;
    }
    return removed;
}

}  // namespace runfolders
