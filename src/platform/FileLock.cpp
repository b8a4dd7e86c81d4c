#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/SharedFolderLinks.h"

namespace filelock {

ExclusiveLock::ExclusiveLock(const std::string& path, On on, int from) {
    if (on == On::LockFile) {
        // The lock file is made through a link as a save is written through one, and never through
        // another user's link in a shared folder: it is opened in the folder the walk holds,
        // without following a link put at its name since.
        sharedlinks::Place at;
        if (const int refusal = sharedlinks::Walk(path, at, sharedlinks::Last::Follow, from)) {
            errno = refusal;
            return;
        }
        // A lock file must stay: removing it would let two writers lock two different files.
        fd_ = ::openat(at.folder.get(), at.name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    } else {
        sharedlinks::Fd folder;
        if (const int refusal = sharedlinks::OpenFolder(path, folder, from)) {
            errno = refusal;
            return;
        }
        fd_ = folder.release();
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
