#include "platform/SharedFolderLinks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

namespace sharedlinks {

namespace {

// As many links as the system follows on one name before it gives up (ELOOP).
constexpr int kMostLinks = 40;

// Appends the parts of `path` to `parts`, "" and "." left out.
void appendParts(const std::string& path, std::vector<std::string>& parts) {
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        if (slash > at && path.compare(at, slash - at, ".") != 0)
            parts.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
}

std::string joined(bool absolute, const std::vector<std::string>& parts) {
    std::string text = absolute ? "/" : "";
    for (const std::string& part : parts) {
        if (!text.empty() && text.back() != '/') text += '/';
        text += part;
    }
    return text.empty() ? "." : text;
}

// Whether the link of status `link`, standing in the folder `folder`, is followed: in a sticky
// folder everyone may write only when this user or the folder's owner owns it.
bool mayFollow(const std::string& folder, const struct stat& link) {
    if (link.st_uid == ::geteuid()) return true;
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return false;
    constexpr mode_t kShared = S_ISVTX | S_IWOTH;
    return (st.st_mode & kShared) != kShared || st.st_uid == link.st_uid;
}

}  // namespace

int FollowLinks(const std::string& path, std::string& target) {
    if (path.empty()) {
        target = path;
        return 0;
    }
    bool absolute = path[0] == '/';
    std::vector<std::string> done;   // the parts walked so far, none of them a link
    std::vector<std::string> ahead;  // the parts still to walk, the next one last
    appendParts(path, ahead);
    std::reverse(ahead.begin(), ahead.end());
    int links = 0;
    while (!ahead.empty()) {
        std::string part = std::move(ahead.back());
        ahead.pop_back();
        if (part == "..") {
            // No part done is a link, so its parent is the folder named without it.
            if (!done.empty() && done.back() != "..") {
                done.pop_back();
            } else if (!absolute) {
                done.push_back(part);
            }
            continue;
        }
        const std::string folder = joined(absolute, done);
        done.push_back(std::move(part));
        const std::string at = joined(absolute, done);
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) break;
        if (!S_ISLNK(st.st_mode)) {
            if (!S_ISDIR(st.st_mode) && !ahead.empty()) break;
            continue;
        }
        if (++links > kMostLinks) {
            target = path;
            return 0;
        }
        if (!mayFollow(folder, st)) return EACCES;
        char to[PATH_MAX];
        const ssize_t n = ::readlink(at.c_str(), to, sizeof to - 1);
        if (n <= 0) break;
        to[n] = '\0';
        done.pop_back();
        if (to[0] == '/') {
            absolute = true;
            done.clear();
        }
        std::vector<std::string> inLink;
        appendParts(to, inLink);
        ahead.insert(ahead.end(), inLink.rbegin(), inLink.rend());
    }
    done.insert(done.end(), ahead.rbegin(), ahead.rend());
    target = joined(absolute, done);
    // A name ending in a slash names a folder: the system refuses it for any other file.
    if (path.back() == '/' && target.back() != '/') target += '/';
    return 0;
}

int MakeFolder(const std::string& path) {
    std::string target;
    if (const int refusal = FollowLinks(path, target)) return refusal;
    // The name found is made as it stands: mkdir follows no link at its end.
    return ::mkdir(target.c_str(), 0777) == 0 ? 0 : errno;
}

int MakeFolders(const std::string& path) {
    if (path.empty()) return ENOENT;
    // 0 when the name stands for a folder, else why not.
    const auto folderAt = [&path] {
        std::string target;
        if (const int refusal = FollowLinks(path, target)) return refusal;
        struct stat st {};
        if (::stat(target.c_str(), &st) != 0) return errno;
        return S_ISDIR(st.st_mode) ? 0 : EEXIST;
    };
    // A folder there already, as on every store of the settings, costs one walk of the name.
    if (const int there = folderAt(); there != ENOENT) return there;
    // Each level from the first part on; those there already are passed over.
    for (std::size_t end = path.find_first_not_of('/'); end < path.size();
         end = path.find_first_not_of('/', end)) {
        end = std::min(path.find('/', end), path.size());
        const int made = MakeFolder(path.substr(0, end));
        if (made != 0 && made != EEXIST) return made;
    }
    return folderAt();
}

}  // namespace sharedlinks
