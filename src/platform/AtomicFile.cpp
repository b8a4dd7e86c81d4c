#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "platform/FileAccess.h"
#include "platform/Paths.h"
#include "platform/SharedFolderLinks.h"

namespace atomicfile {

namespace {

thread_local std::string tLastReason;

std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The reason a write onto a pipe, a socket or a device is refused, in the form of the system's.
constexpr char kNotRegularReason[] = "Not a picture file";

// Records a failure: the message for the caller, the reason for the message box (the system's,
// or `reason` where the program refused on its own), and errno for callers that map it themselves.
bool fail(std::string* error, const std::string& what, int err, const char* reason = nullptr) {
    tLastReason = reason ? reason : err ? std::strerror(err) : "";
    if (error) *error = tLastReason.empty() ? what : what + ": " + tLastReason;
    errno = err;
    return false;
}

// The temporary file is reached through stdio for the encoders, and through its descriptor for
// the rest. The stream keeps the error of a failed write, which stdio itself forgets.
struct Sink {
    int fd = -1;
    int writeError = 0;
};

ssize_t sinkRead(void* cookie, char* buf, size_t n) {
    auto* s = static_cast<Sink*>(cookie);
    for (;;) {
        ssize_t got = ::read(s->fd, buf, n);
        if (got >= 0 || errno != EINTR) return got;
    }
}

ssize_t sinkWrite(void* cookie, const char* buf, size_t n) {
    auto* s = static_cast<Sink*>(cookie);
    size_t done = 0;
    while (done < n) {
        ssize_t put = ::write(s->fd, buf + done, n - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            if (!s->writeError) s->writeError = put < 0 ? errno : ENOSPC;
            // A failed write is told by the count alone: glibc takes the result as unsigned, and
            // -1 would make fwrite copy past the end of the caller's buffer.
            return ssize_t(done);
        }
        done += size_t(put);
    }
    return ssize_t(done);
}

int sinkSeek(void* cookie, off64_t* offset, int whence) {
    auto* s = static_cast<Sink*>(cookie);
    off64_t at = ::lseek64(s->fd, *offset, whence);
    if (at < 0) return -1;
    *offset = at;
    return 0;
}

int sinkClose(void*) {
    return 0;  // the descriptor outlives the stream: it is linked and synced afterwards
}

// The mode a new file gets: what the process's umask leaves of 0666. The umask is read, never
// set: it belongs to the whole process, and setting it, even only to learn it, would hand it to
// another thread writing at the same moment. Without /proc the file stays its owner's alone.
mode_t newFileMode() {
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (!status) return 0600;
    mode_t mask = 0077;
    char line[256];
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "Umask:", 6) == 0) {
            mask = mode_t(std::strtoul(line + 6, nullptr, 8)) & 0777;
            break;
        }
    std::fclose(status);
    return 0666 & ~mask;
}

constexpr char kHiddenPrefix[] = ".lumarind-write-";
// The letters a hidden name ends in: hiddenName's ten, or the six of the mkostemp pattern.
constexpr size_t kRandomLetters = 10;
constexpr size_t kPatternLetters = 6;

// The start of a hidden name beside the target: the prefix and the writer's process id, by
// which a file left behind by a writer that died is told from one still being written.
std::string hiddenStem() {
    return kHiddenPrefix + std::to_string(::getpid()) + "-";
}

// A hidden name beside the target that nothing uses yet.
std::string hiddenName() {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::string name = hiddenStem();
    for (size_t i = 0; i < kRandomLetters; ++i) name += kChars[random() % (sizeof kChars - 1)];
    return name;
}

// Linux never gives a process an id above this.
constexpr long kLargestPid = 4194304;

bool lettersOrDigits(std::string_view text) {
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// The rest of a name after the hidden prefix, when this program wrote it: "<pid>-<letters>", or
// "<letters>" alone as earlier versions named their files, with ten letters or digits, or six
// from the mkostemp pattern. The writer's process id, 0 for a name without one; nothing for a
// name of anyone else's, which the folder (shared with the maker's other programs) may hold.
std::optional<long> writerIn(std::string_view rest) {
    const auto ours = [](std::string_view letters) {
        return (letters.size() == kRandomLetters || letters.size() == kPatternLetters) &&
               lettersOrDigits(letters);
    };
    const size_t dash = rest.find('-');
    if (dash == std::string_view::npos) return ours(rest) ? std::optional<long>(0) : std::nullopt;
    const std::string_view pid = rest.substr(0, dash);
    if (pid.empty() || pid.size() > 7 || pid[0] == '0' || !ours(rest.substr(dash + 1))) return std::nullopt;
    long writer = 0;
    for (char c : pid) {
        if (c < '0' || c > '9') return std::nullopt;
        writer = writer * 10 + (c - '0');
    }
    if (writer > kLargestPid) return std::nullopt;
    return writer;
}

// Gives the complete unnamed file a hidden name in the folder `folder` holds; errno on failure.
bool linkUnnamed(int fd, int folder, std::string& named) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        named = hiddenName();
        // The descriptor itself needs a privilege; its /proc entry does not.
        if (::linkat(fd, "", folder, named.c_str(), AT_EMPTY_PATH) == 0) return true;
        if (errno == EEXIST) continue;
        if (::linkat(AT_FDCWD, sharedlinks::DescriptorName(fd).c_str(), folder, named.c_str(),
                     AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

// A file of mode `mode` under a hidden name in the folder `folder` holds, for a file system that
// makes no unnamed files; -1 and errno on failure.
int makeNamed(int folder, mode_t mode, std::string& named) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        named = hiddenName();
        const int fd =
            ::openat(folder, named.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

constexpr char kAccessList[] = "system.posix_acl_access";
constexpr char kDefaultList[] = "system.posix_acl_default";

// Whether the folder `folder` holds hands its new files a default access list.
bool handsOnAList(int folder) {
    return ::getxattr(sharedlinks::DescriptorName(folder).c_str(), kDefaultList, nullptr, 0) > 0;
}

// Gives the new file `fd` the POSIX access list of the file `former` holds, or none when it has
// none (a folder's default list hands the new file one of its own). Where the file system keeps
// no access lists, or refuses one, nothing is done: the permission bits carry what there is.
void keepAccessList(int former, int fd) {
    std::vector<char> list(256);
    const std::string name = sharedlinks::DescriptorName(former);
    ssize_t size = ::getxattr(name.c_str(), kAccessList, list.data(), list.size());
    if (size < 0 && errno == ERANGE) {
        size = ::getxattr(name.c_str(), kAccessList, nullptr, 0);
        if (size > 0) {
            list.resize(size_t(size));
            size = ::getxattr(name.c_str(), kAccessList, list.data(), list.size());
        }
    }
    if (size > 0) {
        ::fsetxattr(fd, kAccessList, list.data(), size_t(size), 0);
    } else if (size == 0 || errno == ENODATA) {
        ::fremovexattr(fd, kAccessList);
    }
}

}  // namespace

const std::string& LastFailureReason() {
    return tLastReason;
}

void ClearFailureReason() {
    tLastReason.clear();
}

std::string FailureInWords(const std::string& systemReason) {
    const auto is = [&systemReason](int error) { return systemReason == std::strerror(error); };
    if (is(ENOSPC) || is(EDQUOT)) return "disk full (" + systemReason + ")";
    if (is(EACCES) || is(EPERM)) return "permission denied";
    if (is(EISDIR)) return "is a folder";
    if (systemReason == kNotRegularReason) return "not a picture file";
    // A write makes its file in the target's folder: a name that is missing, or not a folder,
    // on the way there.
    if (is(ENOENT) || is(ENOTDIR)) return "folder not found";
    return systemReason;
}

std::string NonPictureFailureInWords(const std::string& systemReason) {
    if (systemReason == kNotRegularReason) return fileaccess::ErrorText(fileaccess::kNotRegularFile);
    return FailureInWords(systemReason);
}

namespace {

bool writeReplacing(const sharedlinks::Place& at, const std::string& path,
                    const std::function<bool(std::FILE*)>& write, std::string* error, bool waitForDisk) {
    tLastReason.clear();
    if (error) error->clear();
    if (int refusal = fileaccess::ReplaceRefusal(at))
        return fail(error, "cannot replace " + path, refusal,
                    refusal == fileaccess::kNotRegularFile ? kNotRegularReason : nullptr);
    const std::string folderText = folderOf(path);
    const int folder = at.folder.get();
    const bool replaces = bool(at.found);
    const struct stat& former = at.st;
    // A new file in a folder with a default access list gets what the system gives every program's
    // new file there: the list, masked by the mode it is made with and not by the umask.
    const bool listed = !replaces && handsOnAList(folder);
    // The mode set once the file is written, none where the system's stands. Only the permission
    // bits: a set-user-ID, set-group-ID or sticky bit is never handed on, as root replacing another
    // user's file would otherwise make a root-owned set-ID program.
    std::optional<mode_t> mode;
    if (replaces) {
        mode = former.st_mode & 0777;
    } else if (!listed) {
        mode = newFileMode();
    }
    const mode_t made = listed ? 0666 : 0600;

    std::string named;  // the temporary file's name, once it has one
    int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, made);
    // This file system makes no unnamed files: name it now.
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        fd = makeNamed(folder, made, named);
    if (fd < 0) return fail(error, "cannot create a file in " + folderText, errno);
    auto abandon = [&](const std::string& what, int err) {
        if (!named.empty()) ::unlinkat(folder, named.c_str(), 0);
        ::close(fd);
        return fail(error, what, err);
    };

    Sink sink{fd, 0};
    std::FILE* f = ::fopencookie(&sink, "w+b", {sinkRead, sinkWrite, sinkSeek, sinkClose});
    if (!f) return abandon("cannot open a file in " + folderText, errno);
    bool ok = write(f);
    bool flushed = std::fflush(f) == 0 && !std::ferror(f);
    std::fclose(f);
    if (!flushed || sink.writeError)
        return abandon("cannot write " + path, sink.writeError ? sink.writeError : EIO);
    // The writer gave up on its content: no system reason.
    if (!ok) return abandon("cannot write " + path, 0);
    if (waitForDisk && ::fsync(fd) != 0 && errno != EINVAL) return abandon("cannot write " + path, errno);
    if (replaces) {
        // The replaced file's owner and group, where this process may hand them on: root
        // replacing another user's picture leaves it theirs to write, and anyone else keeps at
        // least the group when it is one of theirs.
        if (::fchown(fd, former.st_uid, former.st_gid) != 0 && ::fchown(fd, uid_t(-1), former.st_gid) != 0) {
            // Neither may be handed on: the file is this user's, as any file they write.
        }
        // Its access list before its mode: setting the list sets the group bits to its mask, and
        // the mode then taken from the replaced file gives the mask it had.
        keepAccessList(at.found.get(), fd);
    }
    if (mode && ::fchmod(fd, *mode) != 0) return abandon("cannot write " + path, errno);
    if (named.empty() && !linkUnnamed(fd, folder, named)) {
        named.clear();
        return abandon("cannot create a file in " + folderText, errno);
    }
    // A work file swaps names with the file it replaces, and the former file goes in the
    // background. A plain rename over a file makes ext4 allocate and start writing the new file's
    // data at once, and the next fsync anywhere on the disk (a settings write) then waits for
    // all of it; a large work file need not reach the disk before the process ends.
    if (!waitForDisk && replaces &&
        ::renameat2(folder, named.c_str(), folder, at.name.c_str(), RENAME_EXCHANGE) == 0) {
        ::close(fd);
        if (!paths::DiscardWorkFileIn(folder, named)) ::unlinkat(folder, named.c_str(), 0);
        return true;
    }
    if (::renameat(folder, named.c_str(), folder, at.name.c_str()) != 0)
        return abandon("cannot replace " + path, errno);
    ::close(fd);
    return true;
}

bool writeReplacing(const std::string& path, const std::function<bool(std::FILE*)>& write, std::string* error,
                    bool waitForDisk) {
    sharedlinks::Place at;
    if (const int refusal = sharedlinks::Walk(path, at)) {
        tLastReason.clear();
        return fail(error, "cannot write " + path, refusal);
    }
    return writeReplacing(at, path, write, error, waitForDisk);
}

// The time of a file's last change, on the clock the leftovers' age is told by.
std::filesystem::file_time_type changedAt(const struct stat& st) {
    using namespace std::chrono;
    const auto since = seconds(st.st_mtim.tv_sec) + nanoseconds(st.st_mtim.tv_nsec);
    return file_clock::from_sys(system_clock::time_point(duration_cast<system_clock::duration>(since)));
}

}  // namespace

int RemoveLeftovers(const std::string& folder, std::filesystem::file_time_type now) {
    sharedlinks::Fd held;
    if (sharedlinks::OpenFolder(folder, held) != 0) return 0;
    return RemoveLeftoversIn(held.get(), now);
}

int RemoveLeftoversIn(int folder, std::filesystem::file_time_type now) {
    const long self = long(::getpid());
    int removed = 0;
    std::vector<std::string> names;
    sharedlinks::ListFolder(folder, names);
    for (const std::string& name : names) {
        if (name.rfind(kHiddenPrefix, 0) != 0) continue;
        const std::optional<long> writer = writerIn(std::string_view(name).substr(sizeof kHiddenPrefix - 1));
        if (!writer) continue;
        struct stat st {};
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        // A file of this process's id is an earlier process's: this one is only starting.
        if (*writer > 0 && *writer != self && platform::ProcessRuns(*writer)) continue;
        if (now - changedAt(st) < kLeftoverAge) continue;
        if (::unlinkat(folder, name.c_str(), 0) == 0) ++removed;
    }
    return removed;
}

bool WriteFile(const std::string& path, const std::function<bool(std::FILE*)>& write, std::string* error) {
    return writeReplacing(path, write, error, true);
}

bool WriteWorkFile(const std::string& path, const std::function<bool(std::FILE*)>& write,
                   std::string* error) {
    return writeReplacing(path, write, error, false);
}

bool WriteFileAt(const sharedlinks::Place& at, const std::string& shown,
                 const std::function<bool(std::FILE*)>& write, std::string* error) {
    return writeReplacing(at, shown, write, error, true);
}

bool CopyFile(const std::string& source, const std::string& target, uint64_t maxBytes) {
    tLastReason.clear();
    fileaccess::ReadableFile in(source);
    if (!in.isOpen()) return fail(nullptr, "", in.error(), fileaccess::ErrorText(in.error()).c_str());
    if (in.size() > maxBytes) return fail(nullptr, "", EFBIG);
    return WriteFile(target, [&in](std::FILE* f) { return in.CopyTo(f); });
}

bool CopyFileAt(const std::string& source, const sharedlinks::Place& target, const std::string& shown,
                uint64_t maxBytes) {
    tLastReason.clear();
    fileaccess::ReadableFile in(source);
    if (!in.isOpen()) return fail(nullptr, "", in.error(), fileaccess::ErrorText(in.error()).c_str());
    if (in.size() > maxBytes) return fail(nullptr, "", EFBIG);
    return WriteFileAt(target, shown, [&in](std::FILE* f) { return in.CopyTo(f); });
}

bool WriteBytes(const std::string& path, const std::string& bytes, std::string* error) {
    return WriteFile(
        path, [&](std::FILE* f) { return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(); },
        error);
}

}  // namespace atomicfile
