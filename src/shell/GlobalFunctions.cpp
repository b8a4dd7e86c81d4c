/*
 * Builds the user's data folder path level by level and passes INI reads on to the profile layer.
 */
#include "shell/GlobalFunctions.h"

#include "platform/Paths.h"
#include "platform/Profile.h"
#include "shell/clsFileSystem.h"

namespace GlobalFunctions {

std::string GetAppDataFolder() {
    clsFileSystem fso;
    std::string folder = paths::WithSlash(paths::UserDataHome()) + "Halvick Dare";
    // The outer folder is checked and made before the inner one, which needs its parent to stand.
    if (!fso.FileExist(folder)) fso.MakeDIR(folder);
    folder += "/Lumarind";
    if (!fso.FileExist(folder)) fso.MakeDIR(folder);
    return folder;
}

std::string ReadINI(const std::string& section, const std::string& key, const std::string& file) {
    return profile::GetPrivateProfileString(section, key, "", 255, file);
}

}  // namespace GlobalFunctions
