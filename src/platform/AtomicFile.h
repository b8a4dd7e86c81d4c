#pragma once
// Every file the program writes over replaces its target only once the new content is
// complete: the content goes to a temporary file in the target's folder, which is renamed
// over the target after a successful write. A failed write leaves the former file as it was.
//
// On Linux the temporary file has no name while it is written (O_TMPFILE), so a crash or a
// kill halfway leaves nothing behind; it is linked under a hidden name in the target's folder
// only when complete and then renamed over the target. Where the file system cannot make an
// unnamed file, the hidden name is given at once and removed on failure. The hidden name holds
// the writer's process id, so that a file left by a writer killed between naming and renaming
// it can be told from one still being written (RemoveLeftovers).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/SharedFolderLinks.h"

namespace atomicfile {

// Calls `write` with an open temporary file beside `path`; when it returns true and the data
// reached the disk, renames the temporary file to `path`. A symbolic link is written through:
// the temporary file goes beside the link's final target, which it replaces, and the link
// stays; but a link in a sticky folder everyone may write (as /tmp) that neither the user nor
// the folder's owner owns is refused (EACCES), wherever on the name it stands, as the system's
// protection for such links refuses it. The name is walked once (sharedlinks::Walk), and the file
// is made, linked and renamed in the folder that walk holds, so a link swapped in on the way
// meanwhile steers nothing. A replaced file keeps its owner and group where the process may hand
// them on (root replacing another user's file leaves it theirs), its POSIX access list (none when
// it had none), and its permission bits, never a set-ID or sticky bit; a new file gets what the
// umask leaves of 0666, or in a folder with a default access list that list, masked by 0666, as
// the system gives any program's new file there. A file without write permission (the read-only
// attribute), a folder, a named pipe, a socket or a device is not replaced. On failure the
// temporary file is gone, `path` is untouched, `error` (when given) says why, and errno and
// LastFailureReason() hold the reason.
bool WriteFile(const std::string& path, const std::function<bool(std::FILE*)>& write,
               std::string* error = nullptr);

// The same for a work file, which dies with the process: the file is renamed over `path` once
// written, without waiting for the data to reach the disk (a crash loses the work folder anyway).
bool WriteWorkFile(const std::string& path, const std::function<bool(std::FILE*)>& write,
                   std::string* error = nullptr);

// WriteFile to the name a walk found: into the folder it holds, onto what it found there, never
// looking the name up again. `shown` names the file in the error.
bool WriteFileAt(const sharedlinks::Place& at, const std::string& shown,
                 const std::function<bool(std::FILE*)>& write, std::string* error = nullptr);

// How long a hidden file of a writer that ended stays before RemoveLeftovers takes it: long past
// any write, so a writer on another machine sharing the folder is never cut short.
inline constexpr std::chrono::hours kLeftoverAge{1};

// Removes from `folder` the hidden files ".lumarind-write-<pid>-<letters>" whose writer no
// longer runs (or is this process's id, or is not named, as earlier versions named them), once
// they last changed kLeftoverAge or more before `now`. Only names this program writes count:
// the letters are ten letters or digits, or six from the pattern of a named temporary file; any
// other file of that prefix stays, whatever its age. Folders and links are never removed, and
// the files go from the folder as the walk of its name holds it. Returns how many went.
int RemoveLeftovers(const std::string& folder,
                    std::filesystem::file_time_type now = std::filesystem::file_time_type::clock::now());
// The same in the folder `folder` holds.
int RemoveLeftoversIn(int folder,
                      std::filesystem::file_time_type now = std::filesystem::file_time_type::clock::now());

// Copies the regular file `source` to `target` as WriteFile writes it. A source that cannot be read,
// that is not a regular file, or whose length is more than `maxBytes` (refused with EFBIG, "File too
// large", before a byte of it is read) writes nothing.
bool CopyFile(const std::string& source, const std::string& target, uint64_t maxBytes = UINT64_MAX);
// The same to the name a walk found, as WriteFileAt writes.
bool CopyFileAt(const std::string& source, const sharedlinks::Place& target, const std::string& shown,
                uint64_t maxBytes = UINT64_MAX);

// Convenience for content already in memory.
bool WriteBytes(const std::string& path, const std::string& bytes, std::string* error = nullptr);

// The system's reason for the last write of this thread that failed ("No space left on
// device", "Permission denied"), or "Not a picture file" for a pipe, a socket or a device it
// would have replaced; empty when the last write succeeded, when it failed in its content rather
// than on the disk, or when this thread has written nothing.
const std::string& LastFailureReason();
// Forgets the reason, before a step that may fail without writing.
void ClearFailureReason();

// A reason for a failed write in the words the program's messages use: "folder not found",
// "permission denied", "disk full (No space left on device)", "is a folder", "not a picture
// file"; any other reason as it is ("" for none).
std::string FailureInWords(const std::string& systemReason);
// The same for a file that is no picture (a web page, a script, a disc's files): a named pipe, a
// socket or a device it would have replaced is "not a regular file".
std::string NonPictureFailureInWords(const std::string& systemReason);

}  // namespace atomicfile
