#pragma once
// Files that are not regular files, as anyone who may write into a folder can put them in a
// picture's place: a named pipe with no writer, a device node, a local socket. And a watchdog for
// work that must never wait on such a pipe: it tells a reader that would wait, and lets it go, so
// that a test of a reader that waits fails instead of hanging.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>

namespace testsupport {

// A named pipe at `path` that no one writes to; false when it cannot be made.
inline bool MakePipe(const std::string& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

// A character device node major:minor with permission bits `mode` (the umask left aside); false
// where this process may not make one (without CAP_MKNOD).
inline bool MakeDevice(const std::string& path, unsigned major, unsigned minor, mode_t mode = 0666) {
    if (::mknod(path.c_str(), S_IFCHR | 0600, ::makedev(major, minor)) != 0) return false;
    return ::chmod(path.c_str(), mode) == 0;
}

// A local socket bound at `path`; its node stays once the socket is closed.
inline bool MakeSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// What a node is, taken from the node itself (a link is not followed): its kind and permission
// bits, its device number and its inode. Equal before and after means it stayed as it was.
struct Node {
    mode_t mode = 0;
    dev_t rdev = 0;
    ino_t inode = 0;
    bool operator==(const Node&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Node& node) {
    return out << "mode 0" << std::oct << node.mode << std::dec << ", device " << major(node.rdev) << ":"
               << minor(node.rdev) << ", inode " << node.inode;
}

inline Node NodeAt(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {};
    return {st.st_mode, st.st_rdev, st.st_ino};
}

// Guards work that must never wait on a named pipe, and tells a reader that would wait from one that
// would not by how it opened the pipe, never by how long the work takes. The pipe is taken by its
// node at construction, so it is watched under whatever name it has later. The watchdog's thread
// stands in an open of the pipe for writing, which returns exactly when someone opens the pipe for
// reading; it then finds that reader among the process's descriptors. A reader that opened the
// pipe without O_NONBLOCK would wait for a writer for good: that fires the watchdog, and closing the
// write end lets the reader go on at once to an empty file. A reader that opened it non-blocking
// never waits, and does not fire. Done tells whether no reader would have waited.
//
// A reader that opens the pipe blocking and closes it again unread before the watchdog's thread has
// looked leaves no trace, and goes unseen; one that reads stays until the watchdog lets it go, and
// is always seen. A writer that waits for a reader is not watched.
class PipeWatchdog {
public:
    explicit PipeWatchdog(const std::string& pipe) {
        node_ = ::open(pipe.c_str(), O_PATH | O_CLOEXEC);
        if (node_ < 0 || ::fstat(node_, &pipe_) != 0 || !S_ISFIFO(pipe_.st_mode)) {
            ADD_FAILURE() << "no named pipe to watch at " << pipe;
            return;
        }
        reopen_ = "/proc/self/fd/" + std::to_string(node_);
        thread_ = std::thread([this] { watch(); });
    }
    ~PipeWatchdog() {
        Done();
        if (node_ >= 0) ::close(node_);
    }
    PipeWatchdog(const PipeWatchdog&) = delete;
    PipeWatchdog& operator=(const PipeWatchdog&) = delete;

    // The guarded work has ended: true when no reader of the pipe would have waited.
    bool Done() {
        if (thread_.joinable()) {
            done_ = true;
            // A reader that does not wait takes the thread out of its open, and keeps any later
            // open of it from waiting, until the thread has ended.
            const int reader = ::open(reopen_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            thread_.join();
            if (reader >= 0) ::close(reader);
        }
        return !fired_;
    }

private:
    void watch() {
        while (!done_) {
            const int writer = ::open(reopen_.c_str(), O_WRONLY | O_CLOEXEC);
            if (writer < 0) {
                if (errno == EINTR) continue;
                ADD_FAILURE() << "the watchdog cannot open its pipe: " << std::strerror(errno);
                return;
            }
            // Until a reader that would wait is found, the write end stays open while any reader
            // is there, so that none is let go before it has been looked at: the reader that took
            // the thread out of its open may not be in the table of descriptors yet. Once Done has
            // been called the work has ended, and one look finds every reader it left open.
            while (!fired_) {
                const bool ending = done_;
                lookAtReaders(writer);
                pollfd end{writer, 0, 0};
                const bool gone = ::poll(&end, 1, 0) == 1 && (end.revents & POLLERR) != 0;
                if (fired_ || gone || ending) break;
                std::this_thread::yield();
            }
            ::close(writer);
        }
    }

    // Looks at every descriptor of the pipe open for reading but the watchdog's own, and fires at one
    // opened without O_NONBLOCK. The descriptors of other threads are looked at through their names
    // in /proc/self/fd, never used themselves: another thread may close one at any moment and open
    // another under its number, which a use of it here would race with.
    void lookAtReaders(int writer) {
        DIR* fds = ::opendir("/proc/self/fd");
        if (fds == nullptr) return;
        while (const dirent* entry = ::readdir(fds)) {
            const int fd = std::atoi(entry->d_name);
            struct stat st {};
            if (entry->d_name[0] == '.' || fd == node_ || fd == writer || fd == ::dirfd(fds) ||
                ::fstatat(::dirfd(fds), entry->d_name, &st, 0) != 0 || st.st_dev != pipe_.st_dev ||
                st.st_ino != pipe_.st_ino)
                continue;
            // The descriptor may have been closed and its number taken again since; the flags and
            // the node that fdinfo gives are those of one open file.
            unsigned long flags = 0;
            unsigned long long inode = 0;
            if (!OpenFileOf(fd, flags, inode) || inode != pipe_.st_ino || (flags & O_PATH) != 0 ||
                (flags & O_ACCMODE) == O_WRONLY)
                continue;
            if ((flags & O_NONBLOCK) == 0) fired_ = true;
        }
        ::closedir(fds);
    }

    // The status flags and the inode of the open file behind descriptor `fd`.
    static bool OpenFileOf(int fd, unsigned long& flags, unsigned long long& inode) {
        const std::string info = "/proc/self/fdinfo/" + std::to_string(fd);
        const int in = ::open(info.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) return false;
        char text[512];
        const ssize_t got = ::read(in, text, sizeof text - 1);
        ::close(in);
        if (got <= 0) return false;
        text[got] = '\0';
        const char* f = std::strstr(text, "flags:");
        const char* i = std::strstr(text, "ino:");
        if (f == nullptr || i == nullptr) return false;
        flags = std::strtoul(f + 6, nullptr, 8);
        inode = std::strtoull(i + 4, nullptr, 10);
        return true;
    }

    int node_ = -1;
    struct stat pipe_ {};
    std::string reopen_;
    std::atomic<bool> done_{false};
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

}  // namespace testsupport
