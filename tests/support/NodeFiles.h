#pragma once
// Files that are not regular files, as anyone who may write into a folder can put them in a
// picture's place: a named pipe with no writer, a device node, a local socket. And a watchdog for
// work that must never wait on such a pipe: past its bound it fails the test and lets the waiting
// reader go, so that a test of a reader that waits fails instead of hanging.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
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

// Guards work that must not wait on the named pipe `pipe`. Once `bound` has passed without Done,
// it opens the pipe for writing and closes it again, over and over until Done: each time, a
// reader waiting in its open goes on and reads an empty file. Done tells whether the work ended
// by itself.
class PipeWatchdog {
public:
    explicit PipeWatchdog(std::string pipe, std::chrono::seconds bound = std::chrono::seconds(10))
        : pipe_(std::move(pipe)), thread_([this, bound] { watch(bound); }) {}
    ~PipeWatchdog() {
        Done();
        thread_.join();
    }
    PipeWatchdog(const PipeWatchdog&) = delete;
    PipeWatchdog& operator=(const PipeWatchdog&) = delete;

    // The guarded work has ended: true when the watchdog never had to let a reader go.
    bool Done() {
        std::lock_guard lock(mutex_);
        done_ = true;
        ended_.notify_all();
        return !fired_;
    }

private:
    void watch(std::chrono::seconds bound) {
        std::unique_lock lock(mutex_);
        if (ended_.wait_for(lock, bound, [this] { return done_; })) return;
        fired_ = true;
        // The work has already failed; a reader that waits now is let go at once.
        while (!ended_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; })) {
            const int fd = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
        }
    }

    std::string pipe_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    bool fired_ = false;
    std::thread thread_;
};

}  // namespace testsupport
