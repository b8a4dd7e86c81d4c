#pragma once
// Symbolic links in shared folders. Anyone may put a link in a sticky folder everyone may write
// (as /tmp), where it could steer a file the program writes, or a mode it changes, onto one of
// the user's own files. The kernel's protection for such links (fs.protected_symlinks) follows a
// link there only when the following user or the folder's owner owns it; the program applies that
// rule itself to every link a name walks, whether or not the system's own protection is on.
//
// A name is judged and used in one walk: Walk resolves it a part at a time from folders it holds
// open, judges each link against the held folder it stands in, and ends with the folder that
// holds the last part held open, so that whatever is then made, written, linked, renamed, locked,
// removed or changed is done relative to that folder. The name is never looked up again: a link
// swapped in on the way after the walk passed steers nothing.
#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace sharedlinks {

// A descriptor, closed with the object.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// Where a walk ended: the folder that holds the last part of the name, held open (O_PATH), and
// the last part's name in it, "." when the name stands for that folder itself ("/", "a/.."). What
// stood at the name when the walk looked is held open too (O_PATH, so that no device or pipe is
// opened), with its status; `found` is empty when nothing stood there.
struct Place {
    Fd folder;
    std::string name;
    Fd found;
    struct stat st {};
};

// Whether a link that is the last part of a name is followed (as a save, a lock or a mode change
// follows it) or stands for itself (as a removal or a rename takes it).
enum class Last { Follow, Keep };

// Walks `path` a part at a time from "/" for an absolute name, else from the folder `from` holds
// (the working folder for AT_FDCWD). Each link on the way, and the last part's under Last::Follow,
// is judged by the rule against the folder it stands in and followed from there; ".." is the
// parent of the folder reached, links followed. Returns 0, EACCES at a link another user planted in
// a shared folder that the rule does not follow, ELOOP past 40 links, ENOENT for a folder missing on
// the way, ENOTDIR for a file on the way or a name ending in '/' that is no folder, or the system's
// reason. A last part that does not exist is no failure: `found` stays empty; but where the name
// (or the text of a link that is its last part) ends in '/', only a folder may be made there, and
// the walk refuses it as the system refuses a file there: EISDIR under Last::Follow (as an open
// that would make the file), ENOENT under Last::Keep (nothing to remove or to link).
int Walk(const std::string& path, Place& at, Last last = Last::Follow, int from = AT_FDCWD);

// Sets `target` to the name `path` finally stands for, every symbolic link on it followed, the
// last part's included: the folders on the way are named without links, "." and ".." are gone,
// and a link to a file that does not exist yet names that file. From a part that is missing, or
// that is not a folder with more parts after it, the rest stays as written, for the system to
// refuse; a loop of links leaves `target` as `path`, on which the system then fails. Returns 0,
// or EACCES, with `target` unset, at a link another user planted in a shared folder that the
// rule does not follow. A judgement only, for a question asked before a save: nothing acts on
// the name it gives.
int FollowLinks(const std::string& path, std::string& target);

// Makes the one folder `path` names, through the links on its name as a save is written through
// them: never through a link the rule above does not follow. Returns 0 once made, EEXIST when
// something is there already, EACCES at a link the rule refuses (nothing is made), or the
// system's reason.
int MakeFolder(const std::string& path);

// Makes the folder `path` names and every folder missing on the way to it in one walk, each level
// made in the folder held before it and opened without following a link to go on, so that a
// refused link stops the chain before anything is made. Returns 0 once `path` is a folder, made
// or already there, with the folder held open in `folder` when given; else as MakeFolder, for the
// level that failed (EEXIST when `path` itself is something other than a folder).
int MakeFolders(const std::string& path, Fd* folder = nullptr);

// Opens the folder `path` names (relative to `from`) for listing and as the folder of the calls
// that act in it, links taken as Walk takes them. 0, ENOTDIR when it is no folder, or as Walk.
int OpenFolder(const std::string& path, Fd& folder, int from = AT_FDCWD);

// The names in the folder `folder` holds, "." and ".." left out; false when it cannot be listed.
bool ListFolder(int folder, std::vector<std::string>& names);

// The name of a descriptor in /proc, for the calls that reach a file held open without an open
// for reading or writing (its mode, its extended attributes).
std::string DescriptorName(int fd);

// Opens what a walk found again with `flags` (O_RDONLY, O_RDWR ...): the very file the walk held,
// never one put at its name since. 0, or why not (ESTALE where the name now holds another file).
int Reopen(const Place& at, int flags, Fd& file);

// Removes the one file or link `path` names (a link itself, never what it leads to); EISDIR for
// a folder. 0, or why not.
int RemoveFile(const std::string& path);
// Removes the empty folder `path` names. 0, or why not.
int RemoveFolder(const std::string& path);
// Removes what `path` names, a folder with everything in it; a link itself. 0, or the first
// reason something stayed.
int RemoveTree(const std::string& path);
// The same for `name` in the folder `folder` holds: every level is listed and emptied through its
// own descriptor, and no link is followed.
int RemoveTreeAt(int folder, const std::string& name);

// Gives the file `from` names (a link itself) the name `to` as well, or instead (Rename). 0, or
// the system's reason, EACCES at a link the rule refuses on either name. A `to` ending in '/' is
// taken as the system takes it: a new name for a folder only.
int Link(const std::string& from, const std::string& to);
int Rename(const std::string& from, const std::string& to);

}  // namespace sharedlinks
