#include "platform/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace fileaccess {

namespace {

// Why a file of `mode` is not read or replaced; 0 for a regular file.
int KindRefusal(mode_t mode) {
    if (S_ISREG(mode)) return 0;
    return S_ISDIR(mode) ? EISDIR : kNotRegularFile;
}

// One read, taken up again when a signal cut it short.
ssize_t ReadSome(int fd, char* buffer, size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0 || errno != EINTR) return got;
    }
}

}  // namespace

ReadableFile::ReadableFile(const std::string& path) {
    // What the name is gets told before the open, so that no device is opened at all; the open
    // itself does not wait (a pipe without a writer would hold it for good), and what it opened
    // is checked again, since the name may have changed hands meanwhile.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error_ = errno;
        return;
    }
    if ((error_ = KindRefusal(st.st_mode)) != 0) return;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error_ = errno;
        return;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || flags < 0) {
        error_ = errno;
    } else if ((error_ = KindRefusal(st.st_mode)) == 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error_ = errno;
    }
    if (error_ != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    size_ = uint64_t(st.st_size);
}

ReadableFile::~ReadableFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool ReadableFile::ReadAll(std::string& out, uint64_t limit) {
    if (fd_ < 0) return false;
    char buffer[65536];
    while (limit > 0) {
        const ssize_t got = ReadSome(fd_, buffer, size_t(std::min<uint64_t>(limit, sizeof buffer)));
        if (got < 0) return false;
        if (got == 0) break;
        out.append(buffer, size_t(got));
        limit -= uint64_t(got);
    }
    return true;
}

bool ReadableFile::CopyTo(std::FILE* to) {
    if (fd_ < 0) return false;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ReadSome(fd_, buffer, sizeof buffer);
        if (got < 0) return false;
        if (got == 0) return true;
        if (std::fwrite(buffer, 1, size_t(got), to) != size_t(got)) return false;
    }
}

std::string ErrorText(int error) {
    return error == kNotRegularFile ? "not a regular file" : std::strerror(error);
}

ReadStatus ReadWholeFile(const std::string& path, std::string& out, uint64_t limit) {
    out.clear();
    const auto unreadable = [&out](int error) {
        out.clear();
        errno = error;
        return ReadStatus::Unreadable;
    };
    ReadableFile file(path);
    if (!file.isOpen()) {
        if (file.error() == ENOENT || file.error() == ENOTDIR) return ReadStatus::Missing;
        return unreadable(file.error());
    }
    if (file.size() > limit) return unreadable(EFBIG);
    // One byte past the bound tells a file that holds more from one that holds just as much.
    if (!file.ReadAll(out, limit == UINT64_MAX ? limit : limit + 1)) return unreadable(errno);
    if (out.size() > limit) return unreadable(EFBIG);
    return ReadStatus::Ok;
}

int ReplaceRefusal(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (int refusal = KindRefusal(st.st_mode)) return refusal;
    // The write bits are the read-only attribute; they count even for a user who could
    // write anyway.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
    return ::access(path.c_str(), W_OK) == 0 ? 0 : errno;
}

bool MayReplace(const std::string& path) {
    return ReplaceRefusal(path) == 0;
}

}  // namespace fileaccess
