#include "platform/Settings.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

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

// One SaveSetting or DeleteSetting, kept until it is applied to the re-read store.
struct Change {
    enum class Kind { Set, RemoveKey, RemoveSection };
    Kind kind;
    std::string section;
    std::string key;
    std::string value;
};

// Returns whether the change altered the document.
bool apply(ini::Document& doc, const Change& change) {
    switch (change.kind) {
        case Change::Kind::Set: {
            const auto old = doc.Get(change.section, change.key);
            if (old && *old == change.value) return false;
            doc.Set(change.section, change.key, change.value);
            return true;
        }
        case Change::Kind::RemoveKey:
            return doc.RemoveKey(change.section, change.key);
        case Change::Kind::RemoveSection:
            return doc.RemoveSection(change.section);
    }
    return false;
}

bool applyAll(ini::Document& doc, const std::vector<Change>& changes) {
    bool changed = false;
    for (const Change& change : changes) changed = apply(doc, change) || changed;
    return changed;
}

// The changes the open Transactions of this thread have gathered, per application name.
struct Gathered {
    int open = 0;
    std::vector<std::pair<std::string, std::vector<Change>>> stores;

    std::vector<Change>* of(const std::string& app) {
        for (auto& [name, changes] : stores)
            if (name == app) return &changes;
        return nullptr;
    }
};
thread_local Gathered tGathered;

std::atomic<std::int64_t> gLocks{0};
std::atomic<std::int64_t> gReplacements{0};

// What this process stored that its store's file did not take, per file, in order: read back for
// the rest of the run, as a store that was written would be, and written with the next update
// that succeeds. Updates of one process go one at a time, so that each writes what the one
// before it left.
std::mutex gUpdateMutex;
std::mutex gUnwrittenMutex;
std::map<std::string, std::vector<Change>> gUnwritten;

ini::Document read(const std::string& app) {
    const std::string path = SettingsFilePath(app);
    std::string bytes;
    fileaccess::ReadWholeFile(path, bytes, kMaxStoreBytes);
    ini::Document doc = ini::Document::Parse(bytes, ini::Mode::Settings);
    {
        const std::lock_guard lock(gUnwrittenMutex);
        if (const auto unwritten = gUnwritten.find(path); unwritten != gUnwritten.end())
            applyAll(doc, unwritten->second);
    }
    if (const std::vector<Change>* pending = tGathered.of(app)) applyAll(doc, *pending);
    return doc;
}

std::mutex gListenerMutex;
std::function<void(const StoreFailure&)> gListener;

// The system's reason for the step that just failed; a step that left none is an I/O error.
int lastError() {
    return errno != 0 ? errno : EIO;
}

// Re-reads the store at `path` under the lock, applies `changes` and replaces the file when they
// changed anything. 0, or why the store could not be read or written (an errno value).
int tryUpdate(const std::string& path, const std::vector<Change>& changes) {
    std::error_code ec;
    std::filesystem::create_directories(folderOf(path), ec);
    errno = 0;
    filelock::ExclusiveLock lock(path + ".lock", filelock::ExclusiveLock::On::LockFile);
    if (!lock.locked()) return lastError();
    ++gLocks;
    if (const int refusal = fileaccess::ReplaceRefusal(path)) return refusal;
    std::string bytes;
    errno = 0;
    if (fileaccess::ReadWholeFile(path, bytes, kMaxStoreBytes) == fileaccess::ReadStatus::Unreadable)
        return lastError();
    ini::Document doc = ini::Document::Parse(bytes, ini::Mode::Settings);
    if (!applyAll(doc, changes)) return 0;
    errno = 0;
    if (!atomicfile::WriteBytes(path, doc.Serialize())) return lastError();
    ++gReplacements;
    return 0;
}

// Updates the store with what it did not take before and `changes`, and tells the listener when
// that failed. False when it failed.
bool update(const std::string& app, const std::vector<Change>& changes) {
    StoreFailure failure{SettingsFilePath(app), 0};
    {
        const std::lock_guard updating(gUpdateMutex);
        std::vector<Change> all;
        {
            // The changes count as the run's before the write: a read meanwhile sees them
            // whether the file has taken them yet or not.
            const std::lock_guard lock(gUnwrittenMutex);
            std::vector<Change>& unwritten = gUnwritten[failure.path];
            unwritten.insert(unwritten.end(), changes.begin(), changes.end());
            all = unwritten;
        }
        failure.error = tryUpdate(failure.path, all);
        if (failure.error == 0) {
            const std::lock_guard lock(gUnwrittenMutex);
            gUnwritten.erase(failure.path);
        }
    }
    if (failure.error == 0) return true;
    std::function<void(const StoreFailure&)> listener;
    {
        const std::lock_guard lock(gListenerMutex);
        listener = gListener;
    }
    if (listener) listener(failure);
    return false;
}

// Gathers the change inside a Transaction, or writes it at once.
bool store(const std::string& app, Change change) {
    if (tGathered.open == 0) return update(app, {std::move(change)});
    if (std::vector<Change>* pending = tGathered.of(app)) {
        pending->push_back(std::move(change));
    } else {
        tGathered.stores.push_back({app, {std::move(change)}});
    }
    return true;
}

}  // namespace

std::string StoreFailure::reason() const {
    return fileaccess::ErrorText(error);
}

void SetFailureListener(std::function<void(const StoreFailure&)> listener) {
    const std::lock_guard lock(gListenerMutex);
    gListener = std::move(listener);
}

std::string SettingsFilePath(const std::string& app) {
    return configFolder() + "/Halvick Dare/" + app + ".ini";
}

std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                       const std::string& defaultValue) {
    auto value = read(app).Get(section, key);
    return value ? *value : defaultValue;
}

bool SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                 const std::string& value) {
    return store(app, {Change::Kind::Set, section, key, value});
}

bool DeleteSetting(const std::string& app, const std::string& section, const std::string& key) {
    return store(app,
                 {key.empty() ? Change::Kind::RemoveSection : Change::Kind::RemoveKey, section, key, {}});
}

std::vector<std::pair<std::string, std::string>> GetAllSettings(const std::string& app,
                                                                const std::string& section) {
    return read(app).Entries(section);
}

bool WriteGathered() {
    // Taken out first: what failed to be written is dropped, not written again by a later end.
    const auto stores = std::move(tGathered.stores);
    tGathered.stores.clear();
    bool ok = true;
    for (const auto& [app, changes] : stores) ok = update(app, changes) && ok;
    return ok;
}

Transaction::Transaction() {
    ++tGathered.open;
}

Transaction::~Transaction() {
    if (open_) commit();
}

bool Transaction::commit() {
    if (!open_) return true;
    open_ = false;
    if (--tGathered.open > 0) return true;
    return WriteGathered();
}

StoreCounts Counts() {
    return {gLocks.load(), gReplacements.load()};
}

}  // namespace settings
