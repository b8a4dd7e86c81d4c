/*
 * Gives access to the program's INI file through the profile functions, and offers two path
 * helpers for menus. An empty file argument means the program INI file, whose path is worked out
 * once and kept in gIniPath.
 */
#include "shell/basInitEntry.h"

#include <QString>
#include <filesystem>

#include "platform/Globals.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Settings.h"
#include "platform/qt/QuestionService.h"

namespace basInitEntry {

namespace {

std::string fileOrProgramIni(const std::string& file) {
    return file.empty() ? ProgramIniPath() : file;
}

}  // namespace

std::string ProgramIniPath() {
    // Once gIniPath is set, a later change of gDataFolder no longer moves the file, so gDataFolder
    // must be set before the first use.
    if (gIniPath.empty()) gIniPath = paths::WithSlash(gDataFolder) + settings::kAppName + ".ini";
    return gIniPath;
}

std::string ReadIniEntry(const std::string& section, const std::string& key, const std::string& defaultValue,
                         const std::string& file) {
    return profile::GetPrivateProfileString(section, key, defaultValue, kIniValueLength,
                                            fileOrProgramIni(file));
}

long WriteIniEntry(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& file) {
    std::string path = fileOrProgramIni(file);
    bool ok;
    if (key.empty()) {
        // A missing key and value stand for the whole section, and a missing value alone stands
        // for one key. An empty value therefore cannot be stored through this function.
        ok = profile::WritePrivateProfileString(section, std::nullopt, std::nullopt, path);
    } else if (value.empty()) {
        ok = profile::WritePrivateProfileString(section, key, std::nullopt, path);
    } else {
        ok = profile::WritePrivateProfileString(section, key, value, path);
    }
    return ok ? 1 : 0;
}

bool PathExists(const std::string& path) {
    if (path.find_first_not_of(' ') == std::string::npos) return false;
    std::error_code ec;
    // The link itself is tested and not its target, so a link that points nowhere still counts as
    // existing. With the error code passed, a failed lookup gives false and throws nothing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::string ShortenPath(const std::string& path, short maxLength) {
    // Counted in characters, not bytes, so a name is never cut inside a character.
    QString p = QString::fromStdString(path);
    if (p.size() <= maxLength) return path;
    // Three characters are set aside for the dots.
    const int k = maxLength - 3;
    if (k < 0) {
        // Not even "..." fits: the same complaint the run time made about a negative length.
        MsgBox("Invalid procedure call or argument", vb::vbExclamation);
        return {};
    }
    qsizetype slash = p.indexOf('/');
    // With maxLength 15, k is 12 and "/home/me/photos/cat.jpg" loses a leading folder per pass
    // until "/cat.jpg" is left, giving ".../cat.jpg". The search restarts at 1 to step over the
    // slash that now leads the text.
    while (p.size() > k && slash >= 0) {
        p = p.mid(slash);
        slash = p.indexOf('/', 1);
    }
    // A last name that is still too long loses its front, so the extension stays visible.
    if (p.size() > k) p = p.right(k);
    return ("..." + p).toStdString();
}

}  // namespace basInitEntry
