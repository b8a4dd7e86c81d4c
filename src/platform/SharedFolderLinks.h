#pragma once
// Symbolic links in shared folders. Anyone may put a link in a sticky folder everyone may write
// (as /tmp), where it could steer a file the program writes, or a mode it changes, onto one of
// the user's own files. The kernel's protection for such links (fs.protected_symlinks) follows a
// link there only when the following user or the folder's owner owns it; the program applies that
// rule itself to every link a name walks, whether or not the system's own protection is on.
#include <string>

namespace sharedlinks {

// Sets `target` to the name `path` finally stands for, every symbolic link on it followed, the
// last part's included: the folders on the way are named without links, "." and ".." are gone,
// and a link to a file that does not exist yet names that file. From a part that is missing, or
// that is not a folder with more parts after it, the rest stays as written, for the system to
// refuse; a loop of links leaves `target` as `path`, on which the system then fails. Returns 0,
// or EACCES, with `target` unset, at a link another user planted in a shared folder that the
// rule does not follow.
int FollowLinks(const std::string& path, std::string& target);

// Makes the one folder `path` names, through the links on its name as a save is written through
// them: never through a link the rule above does not follow. Returns 0 once made, EEXIST when
// something is there already, EACCES at a link the rule refuses (nothing is made), or the
// system's reason.
int MakeFolder(const std::string& path);

// Makes the folder `path` names and every folder missing on the way to it, each level taking
// the rule as MakeFolder does, so that a refused link stops the chain before anything is made.
// Returns 0 once `path` is a folder, made or already there; else as MakeFolder, for the level
// that failed (EEXIST when `path` itself is something other than a folder).
int MakeFolders(const std::string& path);

}  // namespace sharedlinks
