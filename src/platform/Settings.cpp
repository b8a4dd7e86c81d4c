#include "platform/Settings.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/AtomicFile.h"
#include "platform/FileAccess.h"
#include "platform/FileLock.h"
#include "platform/IniDocument.h"

namespace settings {

namespace {

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

std::string configFolder() {
    // The XDG rules ignore a relative XDG_CONFIG_HOME.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    return homeFolder() + "/.config";
}

std::string folderOf(const std::string& path) {
    return path.substr(0, path.find_last_of('/'));
}

ini::Document read(const std::string& path) {
    std::string bytes;
    fileaccess::ReadWholeFile(path, bytes);
    return ini::Document::Parse(bytes, ini::Mode::Settings);
}

// Re-reads the store under the lock, lets `change` edit it and replaces the file when the
// edit changed anything. False when the store could not be read or written.
bool update(const std::string& app, const std::function<bool(ini::Document&)>& change) {
    std::string path = SettingsFilePath(app);
    std::error_code ec;
    std::filesystem::create_directories(folderOf(path), ec);
    filelock::ExclusiveLock lock(path + ".lock", filelock::ExclusiveLock::On::LockFile);
    if (!lock.locked()) return false;
    std::string bytes;
    auto status = fileaccess::ReadWholeFile(path, bytes);
    if (status == fileaccess::ReadStatus::Unreadable) return false;
    if (!fileaccess::MayReplace(path)) return false;
    ini::Document doc = ini::Document::Parse(bytes, ini::Mode::Settings);
    if (!change(doc)) return true;
    return atomicfile::WriteBytes(path, doc.Serialize());
}

}  // namespace

std::string SettingsFilePath(const std::string& app) {
    return configFolder() + "/Halvick Dare/" + app + ".ini";
}

std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                       const std::string& defaultValue) {
    auto value = read(SettingsFilePath(app)).Get(section, key);
    return value ? *value : defaultValue;
}

bool SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                 const std::string& value) {
    return update(app, [&](ini::Document& doc) {
        auto old = doc.Get(section, key);
        if (old && *old == value) return false;
        doc.Set(section, key, value);
        return true;
    });
}

bool DeleteSetting(const std::string& app, const std::string& section, const std::string& key) {
    return update(app, [&](ini::Document& doc) {
        return key.empty() ? doc.RemoveSection(section) : doc.RemoveKey(section, key);
    });
}

std::vector<std::pair<std::string, std::string>> GetAllSettings(const std::string& app,
                                                                const std::string& section) {
    return read(SettingsFilePath(app)).Entries(section);
}

}  // namespace settings
