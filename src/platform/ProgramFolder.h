#pragma once
// Stand-in for the program folder (App.Path) and for the installer that put the shipped files
// (help pages, skins, schemes, templates, cursors) into the user's data folder.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The longest shipped file copied: the largest the program ships is a few dozen kilobytes, and a
// longer file in their place (a huge or endless one) is no file of the program's.
inline constexpr uint64_t kMaxShippedFileBytes = uint64_t(16) << 20;

// The folder holding the shipped files, ending in '/': "resources/" beside the executable when
// it is there (the build tree), else the installed share folder, else the source tree's
// "resources/" (tests).
std::string AppPath();

// Copies each of the shipped files `relativePaths` (relative to `from`) that is missing under
// `to` into it, creating its folders. A file already there is never overwritten, a path that
// leaves `from` ("..", absolute) is ignored, and a file longer than kMaxShippedFileBytes is not
// copied: it is refused by its length, before anything is read. Returns how many files were
// copied.
int SeedShippedFiles(const std::vector<std::string>& relativePaths, const std::string& from,
                     const std::string& to);
// The same for every file below `from`.
int SeedShippedTree(const std::string& from, const std::string& to);

}  // namespace platform
