#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/SharedFolderLinks.h"

namespace filelock {

ExclusiveLock::ExclusiveLock(const std::string& path, On on) {
    if (on == On::LockFile) {
        // The lock file is made through a link as a save is written through one, and never through
        // another user's link in a shared folder. The name found is opened without following a
        // link at its end, so that one put there since it was looked at steers nothing.
        std::string target;
        if (const int refusal = sharedlinks::FollowLinks(path, target)) {
            errno = refusal;
            return;
        }
        // A lock file must stay: removing it would let two writers lock two different files.
        fd_ = ::open(target.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    } else {
        fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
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
