#pragma once
// An exclusive advisory lock (flock) that processes take before they read, change and replace
// a shared file, so that two of them never both write a copy made from the same old content.
// The lock is held on a file or a folder whose identity survives the atomic replace of the file
// it guards: a lock file beside it, or the folder it lives in.
#include <fcntl.h>

#include <string>

namespace filelock {

class ExclusiveLock {
public:
    enum class On {
        // `path` is a lock file, created when missing and left in place; a link to it is
        // followed as a save follows one, and another user's link in a shared folder is not:
        // the lock then fails with errno EACCES.
        LockFile,
        Folder,  // `path` is an existing folder, its links taken as for a lock file
    };
    // Waits until the lock is held; locked() tells whether it could be taken. The name is walked
    // once (sharedlinks::Walk), from the folder `from` holds when it is relative, and the file
    // locked is the one that walk reached.
    ExclusiveLock(const std::string& path, On on, int from = AT_FDCWD);
    ~ExclusiveLock();
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

    bool locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace filelock
