#include "platform/Settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/AtomicFile.h"
#include "platform/FileAccess.h"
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

// Holds an exclusive advisory lock on the lock file beside the store while it lives. The lock
// file stays: removing it would let two writers lock two different files.
class StoreLock {
public:
    explicit StoreLock(const std::string& storePath) {
        fd_ = ::open((storePath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) return;
        int rc;
        do {
            rc = ::flock(fd_, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~StoreLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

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
    StoreLock lock(path);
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
