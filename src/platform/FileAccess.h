#pragma once
// Stand-in for the Windows file checks the INI and settings writers rely on (CreateFile with
// read or write access, the read-only attribute): whole-file reads that tell a missing file
// from one that cannot be read, and the read-only test that a rename-based write would skip.
#include <string>

namespace fileaccess {

enum class ReadStatus { Ok, Missing, Unreadable };

// Reads the whole file into `out` (cleared otherwise).
ReadStatus ReadWholeFile(const std::string& path, std::string& out);

// False when `path` exists and may not be replaced: it is a folder, it has no write
// permission bit (the read-only attribute here), or this user may not write it.
bool MayReplace(const std::string& path);
// Why `path` may not be replaced, as an errno value (EISDIR, EACCES, ...); 0 when it may,
// including when it does not exist.
int ReplaceRefusal(const std::string& path);

}  // namespace fileaccess
