#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace filelock {

ExclusiveLock::ExclusiveLock(const std::string& path, On on) {
    // A lock file must stay: removing it would let two writers lock two different files.
    fd_ = on == On::LockFile ? ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)
                             : ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    int rc;
    do {
        rc = ::flock(fd_, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

ExclusiveLock::~ExclusiveLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace filelock
