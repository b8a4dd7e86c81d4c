#include "platform/SharedFolderLinks.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace sharedlinks {

namespace {

// As many links as the system follows on one name before it gives up (ELOOP).
constexpr int kMostLinks = 40;
// As many folders as one walk makes: a level removed again as soon as it is made is made anew only
// so often.
constexpr int kMostMade = 256;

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

// How a name ends: in a name of its own, or in a way that only a folder can end it: in '/' after
// a name, or in "." or ".." (with or without a '/' after it).
enum class Ending { Name, Slash, Dot };

Ending endingOf(const std::string& path) {
    const std::size_t end = path.find_last_not_of('/');
    if (end == std::string::npos) return Ending::Slash;
    const std::size_t slash = path.rfind('/', end);
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::string last = path.substr(start, end + 1 - start);
    if (last == "." || last == "..") return Ending::Dot;
    return end + 1 < path.size() ? Ending::Slash : Ending::Name;
}

std::string joined(bool absolute, const std::vector<std::string>& parts) {
    std::string text = absolute ? "/" : "";
    for (const std::string& part : parts) {
        if (!text.empty() && text.back() != '/') text += '/';
        text += part;
    }
    return text.empty() ? "." : text;
}

// The rule: the link of status `link`, standing in the folder of status `folder`, is followed in
// a sticky folder everyone may write only when this user or the folder's owner owns it.
bool mayFollow(const struct stat& folder, const struct stat& link) {
    constexpr mode_t kShared = S_ISVTX | S_IWOTH;
    return (folder.st_mode & kShared) != kShared || folder.st_uid == link.st_uid;
}

int openPath(int folder, const char* name, int flags) {
    return ::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC | flags);
}

Fd openRoot() {
    return Fd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// What the caller takes where the walk ends: a file (to open, make, write, remove or link), a
// folder (to make, open or rename one there), or every folder missing on the way and at the end,
// made as the walk goes.
enum class Takes { File, Folder, Folders };

// Walk, for a caller that takes `takes` at the end; `endsInFolder`, when given, is set when the name
// can name only a folder.
int walk(const std::string& path, Place& at, Last last, int from, Takes takes, bool* endsInFolder = nullptr) {
    at = Place{};
    if (path.empty()) return ENOENT;
    Fd held = path[0] == '/' ? openRoot() : Fd(::openat(from, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!held) return errno;
    std::vector<std::string> ahead;  // the parts still to walk, the next one last
    appendParts(path, ahead);
    std::reverse(ahead.begin(), ahead.end());
    // A link that is the last part hands on how its text ends only where the name ends in a name.
    Ending ending = endingOf(path);
    if (endsInFolder) *endsInFolder = ending != Ending::Name;
    int links = 0, made = 0;
    while (!ahead.empty()) {
        std::string part = std::move(ahead.back());
        ahead.pop_back();
        const bool lastPart = ahead.empty();
        if (part == "..") {
            // The parent of the folder reached, whatever name it was reached by.
            Fd up(::openat(held.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!up) return errno;
            held = std::move(up);
            continue;
        }
        if (!lastPart) {
            // A folder on the way, the usual part, costs one call.
            Fd next(openPath(held.get(), part.c_str(), O_DIRECTORY));
            if (next) {
                held = std::move(next);
                continue;
            }
            if (errno != ENOTDIR && errno != ENOENT) return errno;
        }
        Fd node(openPath(held.get(), part.c_str(), 0));
        if (!node) {
            const int error = errno;
            if (error != ENOENT) return error;
            if (takes == Takes::Folders && made < kMostMade) {
                if (::mkdirat(held.get(), part.c_str(), 0777) != 0 && errno != EEXIST) return errno;
                ++made;
                // Taken again, as whatever stands there now.
                ahead.push_back(std::move(part));
                continue;
            }
            // A missing folder followed by "." or "..", as anything missing on the way.
            if (!lastPart || ending == Ending::Dot) return ENOENT;
            // Only a folder may be made at a name ending in '/': the system refuses to make a
            // file there, as an open that would make one ("Is a directory"), and finds nothing
            // to remove or to link.
            if (ending == Ending::Slash && takes == Takes::File)
                return last == Last::Follow ? EISDIR : ENOENT;
            at.folder = std::move(held);
            at.name = std::move(part);
            return 0;
        }
        struct stat st {};
        if (::fstat(node.get(), &st) != 0) return errno;
        if (S_ISLNK(st.st_mode) && (!lastPart || last == Last::Follow || ending != Ending::Name)) {
            if (++links > kMostLinks) return ELOOP;
            if (st.st_uid != ::geteuid()) {
                struct stat folder {};
                if (::fstat(held.get(), &folder) != 0) return errno;
                if (!mayFollow(folder, st)) return EACCES;
            }
            // The link held is the one judged: its text is read from it, not from its name.
            char to[PATH_MAX];
            const ssize_t n = ::readlinkat(node.get(), "", to, sizeof to - 1);
            if (n < 0) return errno;
            if (n == 0) return ENOENT;
            const std::string text(to, std::size_t(n));
            if (text[0] == '/') {
                held = openRoot();
                if (!held) return errno;
            }
            if (lastPart && ending == Ending::Name) {
                ending = endingOf(text);
                if (endsInFolder) *endsInFolder = ending != Ending::Name;
            }
            std::vector<std::string> inLink;
            appendParts(text, inLink);
            ahead.insert(ahead.end(), inLink.rbegin(), inLink.rend());
            continue;
        }
        if (lastPart) {
            if (ending != Ending::Name && !S_ISDIR(st.st_mode)) return ENOTDIR;
            at.folder = std::move(held);
            at.name = std::move(part);
            at.found = std::move(node);
            at.st = st;
            return 0;
        }
        if (!S_ISDIR(st.st_mode)) return ENOTDIR;
        held = std::move(node);
    }
    // The name stands for the folder reached itself.
    at.found = Fd(::openat(held.get(), ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!at.found || ::fstat(at.found.get(), &at.st) != 0) return errno;
    at.folder = std::move(held);
    at.name = ".";
    return 0;
}

std::string withoutSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

void Fd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

int Walk(const std::string& path, Place& at, Last last, int from) {
    return walk(path, at, last, from, Takes::File);
}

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
        if (st.st_uid != ::geteuid()) {
            struct stat folderStatus {};
            if (::stat(folder.c_str(), &folderStatus) != 0 || !mayFollow(folderStatus, st)) return EACCES;
        }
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
    Place at;
    if (const int refusal = walk(path, at, Last::Follow, AT_FDCWD, Takes::Folder)) return refusal;
    if (at.found) return EEXIST;
    return ::mkdirat(at.folder.get(), at.name.c_str(), 0777) == 0 ? 0 : errno;
}

int MakeFolders(const std::string& path, Fd* folder) {
    Place at;
    if (const int refusal = walk(path, at, Last::Follow, AT_FDCWD, Takes::Folders)) return refusal;
    if (!at.found) return ENOENT;
    if (!S_ISDIR(at.st.st_mode)) return EEXIST;
    if (folder) *folder = std::move(at.found);
    return 0;
}

int OpenFolder(const std::string& path, Fd& folder, int from) {
    Place at;
    if (const int refusal = walk(path, at, Last::Follow, from, Takes::Folder)) return refusal;
    if (!at.found) return ENOENT;
    if (!S_ISDIR(at.st.st_mode)) return ENOTDIR;
    Fd opened(::openat(at.found.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened) return errno;
    folder = std::move(opened);
    return 0;
}

bool ListFolder(int folder, std::vector<std::string>& names) {
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return true;
}

std::string DescriptorName(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

int Reopen(const Place& at, int flags, Fd& file) {
    if (!at.found) return ENOENT;
    Fd opened(::open(DescriptorName(at.found.get()).c_str(), flags | O_NOCTTY | O_CLOEXEC));
    if (!opened && errno == ENOENT) {
        // No /proc: the name in the held folder, while it holds the file the walk found.
        opened = Fd(::openat(at.folder.get(), at.name.c_str(), flags | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
        struct stat st {};
        if (opened &&
            (::fstat(opened.get(), &st) != 0 || st.st_dev != at.st.st_dev || st.st_ino != at.st.st_ino))
            return ESTALE;
    }
    if (!opened) return errno;
    file = std::move(opened);
    return 0;
}

int RemoveFile(const std::string& path) {
    Place at;
    if (const int refusal = Walk(path, at, Last::Keep)) return refusal;
    if (!at.found) return ENOENT;
    if (S_ISDIR(at.st.st_mode)) return EISDIR;
    return ::unlinkat(at.folder.get(), at.name.c_str(), 0) == 0 ? 0 : errno;
}

int RemoveFolder(const std::string& path) {
    Place at;
    if (const int refusal = Walk(withoutSlash(path), at, Last::Keep)) return refusal;
    if (!at.found) return ENOENT;
    if (at.name == ".") return EINVAL;
    return ::unlinkat(at.folder.get(), at.name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

int RemoveTree(const std::string& path) {
    Place at;
    if (const int refusal = Walk(withoutSlash(path), at, Last::Keep)) return refusal == ENOENT ? 0 : refusal;
    if (!at.found) return 0;
    if (at.name == ".") return EINVAL;
    return RemoveTreeAt(at.folder.get(), at.name);
}

int RemoveTreeAt(int folder, const std::string& name) {
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISDIR(st.st_mode)) return ::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT ? 0 : errno;
    int first = 0;
    {
        Fd level(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!level) return errno;
        std::vector<std::string> names;
        if (!ListFolder(level.get(), names)) return errno ? errno : EIO;
        for (const std::string& entry : names)
            if (const int error = RemoveTreeAt(level.get(), entry); error && !first) first = error;
    }
    if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT && !first) first = errno;
    return first;
}

int Link(const std::string& from, const std::string& to) {
    Place source, target;
    if (const int refusal = Walk(from, source, Last::Keep)) return refusal;
    if (const int refusal = Walk(to, target, Last::Keep)) return refusal;
    if (!source.found) return ENOENT;
    return ::linkat(source.folder.get(), source.name.c_str(), target.folder.get(), target.name.c_str(), 0) ==
                   0
               ? 0
               : errno;
}

int Rename(const std::string& from, const std::string& to) {
    Place source, target;
    if (const int refusal = Walk(from, source, Last::Keep)) return refusal;
    bool folderOnly = false;
    if (const int refusal = walk(to, target, Last::Keep, AT_FDCWD, Takes::Folder, &folderOnly))
        return refusal;
    if (!source.found) return ENOENT;
    // A name ending in '/' takes a folder only, as the system renames.
    if (folderOnly && !target.found && !S_ISDIR(source.st.st_mode)) return ENOTDIR;
    return ::renameat(source.folder.get(), source.name.c_str(), target.folder.get(), target.name.c_str()) == 0
               ? 0
               : errno;
}

}  // namespace sharedlinks
