#include "platform/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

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
    take(fd);
}

ReadableFile::ReadableFile(const sharedlinks::Place& at) {
    if (!at.found) {
        error_ = ENOENT;
        return;
    }
    if ((error_ = KindRefusal(at.st.st_mode)) != 0) return;
    sharedlinks::Fd file;
    if ((error_ = sharedlinks::Reopen(at, O_RDONLY | O_NONBLOCK, file)) != 0) return;
    take(file.release());
}

void ReadableFile::take(int fd) {
    struct stat st {};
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

template <class Take>
bool ReadableFile::readRest(uint64_t limit, Take take) {
    if (fd_ < 0) return false;
    const off_t start = ::lseek(fd_, 0, SEEK_CUR);
    uint64_t at = start > 0 ? uint64_t(start) : 0;
    const uint64_t ceiling = size_ > UINT64_MAX - kMaxReadPastSize ? UINT64_MAX : size_ + kMaxReadPastSize;
    // Whole buffers are asked for even near the end: a file of the system's may refuse a read of
    // a length it does not expect (pagemap gives whole entries of 8 bytes), and what goes past the
    // limit is not taken.
    char buffer[65536];
    while (limit > 0) {
        const ssize_t got = ReadSome(fd_, buffer, sizeof buffer);
        if (got < 0) return false;
        if (got == 0) break;
        at += uint64_t(got);
        if (at > ceiling) {
            errno = EFBIG;
            return false;
        }
        const size_t kept = size_t(std::min(limit, uint64_t(got)));
        if (!take(buffer, kept)) return false;
        limit -= kept;
    }
    return true;
}

bool ReadableFile::ReadAll(std::string& out, uint64_t limit) {
    if (fd_ < 0) return false;
    // Room for what the file states is taken at once, so that a large file is never held twice
    // while the string grows; a large one has room for the allowance as well, which costs nothing
    // until a file that grows fills it.
    const off_t start = ::lseek(fd_, 0, SEEK_CUR);
    const uint64_t at = start > 0 ? uint64_t(start) : 0;
    const uint64_t stated = size_ > at ? size_ - at : 0;
    const uint64_t room = stated < kMaxReadPastSize ? stated + 1 : stated + kMaxReadPastSize + 1;
    try {
        out.reserve(out.size() + size_t(std::min(limit, room)));
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    } catch (const std::length_error&) {
        errno = ENOMEM;
        return false;
    }
    return readRest(limit, [&out](const char* bytes, size_t count) {
        out.append(bytes, count);
        return true;
    });
}

bool ReadableFile::CopyTo(std::FILE* to) {
    return readRest(UINT64_MAX, [to](const char* bytes, size_t count) {
        return std::fwrite(bytes, 1, count, to) == count;
    });
}

std::string ErrorText(int error) {
    return error == kNotRegularFile ? "not a regular file" : std::strerror(error);
}

namespace {

ReadStatus readWhole(ReadableFile& file, std::string& out, uint64_t limit) {
    out.clear();
    const auto unreadable = [&out](int error) {
        out.clear();
        errno = error;
        return ReadStatus::Unreadable;
    };
    if (!file.isOpen()) {
        if (file.error() == ENOENT || file.error() == ENOTDIR) return ReadStatus::Missing;
        return unreadable(file.error());
    }
    if (!FitsReadBound(file.size(), limit)) return unreadable(EFBIG);
    // One byte past the bound tells a file that holds more from one that holds just as much.
    if (!file.ReadAll(out, limit == UINT64_MAX ? limit : limit + 1)) return unreadable(errno);
    if (!FitsReadBound(out.size(), limit)) return unreadable(EFBIG);
    return ReadStatus::Ok;
}

}  // namespace

ReadStatus ReadWholeFile(const std::string& path, std::string& out, uint64_t limit) {
    ReadableFile file(path);
    return readWhole(file, out, limit);
}

ReadStatus ReadWholeFile(const sharedlinks::Place& at, std::string& out, uint64_t limit) {
    ReadableFile file(at);
    return readWhole(file, out, limit);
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

int ReplaceRefusal(const sharedlinks::Place& at) {
    if (!at.found) return 0;
    if (int refusal = KindRefusal(at.st.st_mode)) return refusal;
    if ((at.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
    // Asked of the file held, not of its name.
    if (::faccessat(at.found.get(), "", W_OK, AT_EMPTY_PATH) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    return ::access(sharedlinks::DescriptorName(at.found.get()).c_str(), W_OK) == 0 ? 0 : errno;
}

bool MayReplace(const std::string& path) {
    return ReplaceRefusal(path) == 0;
}

}  // namespace fileaccess
