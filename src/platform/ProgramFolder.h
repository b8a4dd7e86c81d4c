#pragma once
// Stand-in for the program folder (App.Path) and for the installer that put the shipped files
// (help pages, skins, schemes, templates, cursors) into the user's data folder.
#include <string>
#include <vector>

namespace platform {

// The folder holding the shipped files, ending in '/': "resources/" beside the executable when
// it is there (the build tree), else the installed share folder, else the source tree's
// "resources/" (tests).
std::string AppPath();

// Copies each of the shipped files `relativePaths` (relative to `from`) that is missing under
// `to` into it, creating its folders. A file already there is never overwritten, a path that
// leaves `from` ("..", absolute) is ignored. Returns how many files were copied.
int SeedShippedFiles(const std::vector<std::string>& relativePaths, const std::string& from,
                     const std::string& to);
// The same for every file below `from`.
int SeedShippedTree(const std::string& from, const std::string& to);

}  // namespace platform
