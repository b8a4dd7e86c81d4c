#pragma once
// Stand-in for the Windows file checks the INI and settings writers rely on (CreateFile with
// read or write access, the read-only attribute): whole-file reads that tell a missing file
// from one that cannot be read, and the read-only test that a rename-based write would skip.
//
// Only a regular file is read or replaced. A named pipe, a socket or a device, named directly or
// through a link, is refused as a folder is: opening a pipe for reading would wait for a writer
// that may never come, a device may read without end, and replacing any of them would put a
// file in the place of something that is not the user's picture.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/SharedFolderLinks.h"

namespace fileaccess {

// The errno value that refuses a named pipe, a socket or a device where a regular file is read or
// replaced: the one the system itself gives when a socket is opened.
inline constexpr int kNotRegularFile = ENXIO;

// What a read may take past the length a file stated when it was opened. A regular file that grows
// while it is read is still read whole; a file of the system's that states no length and reads on
// without end (/proc/self/pagemap) is refused as too large once it has given this much more, so it
// costs no more memory or time than this whatever bound its caller gives.
inline constexpr uint64_t kMaxReadPastSize = uint64_t(1) << 20;

// The words for an errno value a read, a copy or a store failed with: the system's ("Permission
// denied", "No space left on device"), and "not a regular file" for kNotRegularFile, whose own
// text would speak of a missing device.
std::string ErrorText(int error);

// A regular file opened for reading, closed with the object. The open never waits: what the
// path names is checked before the open and again on what was opened, and anything but a
// regular file is refused. Reads then wait as they do on any regular file.
class ReadableFile {
public:
    explicit ReadableFile(const std::string& path);
    // The regular file a walk found, opened again from what the walk holds: never another file
    // put at its name since.
    explicit ReadableFile(const sharedlinks::Place& at);
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // The descriptor, -1 when the open was refused.
    int fd() const { return fd_; }
    // Why the open was refused, as an errno value: ENOENT, EACCES ..., EISDIR for a folder,
    // kNotRegularFile for a pipe, a socket or a device; 0 once open.
    int error() const { return error_; }
    // The file's length when it was opened.
    uint64_t size() const { return size_; }
    // Appends the rest of the file to `out`, up to `limit` bytes. False on a read error, with errno
    // ENOMEM when the bytes the file states cannot be held, and EFBIG when the file gives more
    // than kMaxReadPastSize bytes past the length it stated.
    bool ReadAll(std::string& out, uint64_t limit = UINT64_MAX);
    // Writes the rest of the file to `to`. False when a read or a write fails, and with errno EFBIG
    // when the file gives more than kMaxReadPastSize bytes past the length it stated.
    bool CopyTo(std::FILE* to);

private:
    // Hands the rest of the file to `take`, up to `limit` bytes and never past the allowance.
    template <class Take>
    bool readRest(uint64_t limit, Take take);
    // Keeps `fd`, opened without waiting, when it is a regular file; closes it otherwise.
    void take(int fd);

    int fd_ = -1;
    int error_ = 0;
    uint64_t size_ = 0;
};

enum class ReadStatus { Ok, Missing, Unreadable };

// The bound of a whole-file read whose caller names none, as large as the settings store may be.
// Each caller names the bound that fits its file.
inline constexpr uint64_t kMaxWholeFileBytes = uint64_t(16) << 20;

// Whether a whole-file read bounded by `limit` takes a file of `bytes` bytes: one of just `limit`
// bytes is read, one a byte longer is refused. A writer checks what it would write against the
// bound its own read uses, so that it never writes a file that read would then refuse.
inline constexpr bool FitsReadBound(uint64_t bytes, uint64_t limit) {
    return bytes <= limit;
}

// Reads the whole file into `out` (cleared otherwise). A file that holds more than `limit` bytes is
// Unreadable whatever length it tells, and so is one that reads on past the allowance beyond the
// length it tells (a file of the system's may read without end). On Unreadable, errno holds why:
// EFBIG past the bound or the allowance, ENOMEM when the file's bytes cannot be held, as
// ReadableFile::error() for a refused open.
ReadStatus ReadWholeFile(const std::string& path, std::string& out, uint64_t limit = kMaxWholeFileBytes);
// The same for the file a walk found (Missing when it found none).
ReadStatus ReadWholeFile(const sharedlinks::Place& at, std::string& out, uint64_t limit = kMaxWholeFileBytes);

// False when `path` exists and may not be replaced: it is a folder, a pipe, a socket or a device,
// it has no write permission bit (the read-only attribute here), or this user may not write it.
bool MayReplace(const std::string& path);
// Why `path` may not be replaced, as an errno value (EISDIR, kNotRegularFile, EACCES, ...); 0 when
// it may, including when it does not exist. A link is followed.
int ReplaceRefusal(const std::string& path);
// The same for what a walk found at a name.
int ReplaceRefusal(const sharedlinks::Place& at);

}  // namespace fileaccess
