#include "platform/Settings.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <map>
#include <mutex>
#include <optional>

#include "platform/AtomicFile.h"
#include "platform/FileAccess.h"
#include "platform/FileLock.h"
#include "platform/IniDocument.h"
#include "platform/SharedFolderLinks.h"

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

// One SaveSetting or DeleteSetting, or what several of them on one key or section come to, kept
// until it is applied to the re-read store.
struct Change {
    enum class Kind {
        Set,
        RemoveKey,
        RemoveSection,
        // The section is made, empty, where the document has none: what remains of a Set that
        // began the section once its key has gone or moved.
        Section,
    };
    Kind kind;
    std::string section;
    std::string key;
    std::string value;
    // Set: the key's line is written even when it holds the value already (the changes it stands
    // for gave the key another value first, which rewrote the line).
    bool rewrite = false;
    // Set: the key is removed first, so that it lands at the end of its section (the changes it
    // stands for removed it first).
    bool anew = false;
};

// Returns whether the change altered the document.
bool apply(ini::Document& doc, const Change& change) {
    switch (change.kind) {
        case Change::Kind::Set: {
            if (change.anew) {
                doc.RemoveKey(change.section, change.key);
            } else if (!change.rewrite) {
                const auto old = doc.Get(change.section, change.key);
                if (old && *old == change.value) return false;
            }
            doc.Set(change.section, change.key, change.value);
            return true;
        }
        case Change::Kind::RemoveKey:
            return doc.RemoveKey(change.section, change.key);
        case Change::Kind::RemoveSection:
            return doc.RemoveSection(change.section);
        case Change::Kind::Section:
            if (doc.HasSection(change.section)) return false;
            // As the Set that began the section made it, its key then removed.
            doc.Set(change.section, change.key, change.value);
            doc.RemoveKey(change.section, change.key);
            return true;
    }
    return false;
}

// Section and key names compare without regard to ASCII case, as in the file.
std::string folded(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Changes in the order they came, folded as they come: a key has one change, and a section at
// most its removal and the mark of where it began besides. Applied to a store, they give what
// applying every change as it came would have given, sections, keys and their order included
// (for a store that holds each section and each key once, as this store writes them):
// - a Set after a Set of the same key gives it the later value where the first one put it;
// - a key's removal takes its Set out; a Set after it lands at the end of its section, as the
//   later Set did;
// - a section's removal takes out every earlier change of that section;
// - where a Set that began a section (made it, when the store had none) is taken out or moves,
//   a mark stays in its place that makes the section there, so that it keeps its place among
//   the sections made after it.
// Adding one change costs a look-up, and applying them all one step a kept change.
class Changes {
public:
    Changes() = default;
    Changes(const Changes&) = delete;
    Changes& operator=(const Changes&) = delete;
    // A move keeps the iterators into the order valid.
    Changes(Changes&&) = default;
    Changes& operator=(Changes&&) = default;

    void add(Change change) {
        SectionState& section = sections_[folded(change.section)];
        switch (change.kind) {
            case Change::Kind::RemoveSection:
                // A Set that began the section is among its keys; a mark is not.
                if (section.start && (*section.start)->kind == Change::Kind::Section)
                    entries_.erase(*section.start);
                for (const auto& [name, entry] : section.keys) entries_.erase(entry);
                if (section.removal) entries_.erase(*section.removal);
                section = SectionState{};
                section.removal = append(std::move(change));
                return;
            case Change::Kind::Section:
                // A section begun before is there already.
                if (!section.start) section.start = append(std::move(change));
                return;
            case Change::Kind::RemoveKey: {
                const std::string name = folded(change.key);
                if (const auto key = section.keys.find(name); key != section.keys.end()) {
                    if (key->second->kind == Change::Kind::RemoveKey) return;
                    takeOut(section, key);
                }
                section.keys[name] = append(std::move(change));
                return;
            }
            case Change::Kind::Set: {
                const std::string name = folded(change.key);
                if (const auto key = section.keys.find(name); key != section.keys.end()) {
                    Change& earlier = *key->second;
                    if (earlier.kind == Change::Kind::Set && !change.anew) {
                        earlier.rewrite = earlier.rewrite || change.rewrite || earlier.value != change.value;
                        earlier.value = std::move(change.value);
                        return;
                    }
                    // The key was removed before this Set, or this Set removes it first: it lands
                    // at the end of its section.
                    change.anew = true;
                    takeOut(section, key);
                }
                const Entry entry = append(std::move(change));
                section.keys[name] = entry;
                if (!section.start) section.start = entry;
                return;
            }
        }
    }

    // Adds the changes of `later`, in their order, after these.
    void add(const Changes& later) {
        for (const Change& change : later.entries_) add(change);
    }

    // Returns whether the changes altered the document.
    bool applyTo(ini::Document& doc) const {
        bool changed = false;
        for (const Change& change : entries_) changed = apply(doc, change) || changed;
        return changed;
    }

    std::size_t size() const { return entries_.size(); }

private:
    using Entry = std::list<Change>::iterator;
    struct SectionState {
        std::optional<Entry> removal;       // comes before every other change of the section
        std::optional<Entry> start;         // the Set that began the section, or its mark
        std::map<std::string, Entry> keys;  // each key's change, by its folded name
    };

    Entry append(Change change) { return entries_.insert(entries_.end(), std::move(change)); }

    // Takes a key's change out of the order; a Set that began its section leaves its mark.
    void takeOut(SectionState& section, std::map<std::string, Entry>::iterator key) {
        if (section.start == key->second) {
            Change& mark = *key->second;
            mark.kind = Change::Kind::Section;
            mark.value.clear();
            mark.rewrite = mark.anew = false;
        } else {
            entries_.erase(key->second);
        }
        section.keys.erase(key);
    }

    std::list<Change> entries_;
    std::map<std::string, SectionState> sections_;  // by folded name
};

// The changes the open Transactions of this thread have gathered, per application name.
struct Gathered {
    int open = 0;
    std::vector<std::pair<std::string, Changes>> stores;

    Changes* of(const std::string& app) {
        for (auto& [name, changes] : stores)
            if (name == app) return &changes;
        return nullptr;
    }
};
thread_local Gathered tGathered;

std::atomic<std::int64_t> gLocks{0};
std::atomic<std::int64_t> gReplacements{0};

// What this process stored that its store's file did not take, per file, with the last failure
// of its writes: read back for the rest of the run, as a store that was written would be, and
// written with the next update that succeeds. Updates of one process go one at a time, so that
// each writes what the one before it left; only an update changes what is kept, holding both
// locks, so that the update reads it holding only its own while reads read it meanwhile.
std::mutex gUpdateMutex;
std::mutex gUnwrittenMutex;
struct Kept {
    Changes changes;
    StoreFailure failure;  // error 0 until a write failed
};
std::map<std::string, Kept> gUnwritten;

ini::Document read(const std::string& app) {
    const std::string path = SettingsFilePath(app);
    std::string bytes;
    fileaccess::ReadWholeFile(path, bytes, kMaxStoreBytes);
    ini::Document doc = ini::Document::Parse(bytes, ini::Mode::Settings);
    {
        const std::lock_guard lock(gUnwrittenMutex);
        if (const auto unwritten = gUnwritten.find(path); unwritten != gUnwritten.end())
            unwritten->second.changes.applyTo(doc);
    }
    if (const Changes* pending = tGathered.of(app)) pending->applyTo(doc);
    return doc;
}

std::mutex gListenerMutex;
std::function<void(const StoreFailure&)> gListener;

// The system's reason for the step that just failed; a step that left none is an I/O error.
int lastError() {
    return errno != 0 ? errno : EIO;
}

// Re-reads the store at `failure.path` under the lock, applies `changes` and replaces the file
// when they changed anything. Sets why the store could not be read or written in `failure`.
void tryUpdate(const Changes& changes, StoreFailure& failure) {
    const std::string& path = failure.path;
    // The folder is made and held in one walk, its links taken as a save takes them; the lock,
    // the read and the write then go from the folder held, never through its name again.
    sharedlinks::Fd folder;
    if (const int refusal = sharedlinks::MakeFolders(folderOf(path), &folder)) {
        // Something other than a folder in its place: the system's reason for a file in it.
        failure.error = refusal == EEXIST ? ENOTDIR : refusal;
        return;
    }
    const std::string name = path.substr(path.find_last_of('/') + 1);
    errno = 0;
    filelock::ExclusiveLock lock(name + ".lock", filelock::ExclusiveLock::On::LockFile, folder.get());
    if (!lock.locked()) {
        failure.error = lastError();
        return;
    }
    ++gLocks;
    sharedlinks::Place file;
    if (const int refusal = sharedlinks::Walk(name, file, sharedlinks::Last::Follow, folder.get())) {
        failure.error = refusal;
        return;
    }
    std::string bytes;
    errno = 0;
    if (fileaccess::ReadWholeFile(file, bytes, kMaxStoreBytes) == fileaccess::ReadStatus::Unreadable) {
        failure.error = lastError();
        failure.unreadable = true;
        return;
    }
    if (const int refusal = fileaccess::ReplaceRefusal(file)) {
        failure.error = refusal;
        return;
    }
    ini::Document doc = ini::Document::Parse(bytes, ini::Mode::Settings);
    if (!changes.applyTo(doc)) return;
    const std::string text = doc.Serialize();
    if (!fileaccess::FitsReadBound(text.size(), kMaxStoreBytes)) {
        failure.error = EFBIG;
        return;
    }
    errno = 0;
    if (!atomicfile::WriteFileAt(file, path, [&text](std::FILE* f) {
            return std::fwrite(text.data(), 1, text.size(), f) == text.size();
        })) {
        failure.error = lastError();
        return;
    }
    ++gReplacements;
}

// Updates the store with what it did not take before and `changes`, and tells the listener when
// that failed. False when it failed.
bool update(const std::string& app, const Changes& changes) {
    StoreFailure failure{SettingsFilePath(app)};
    {
        const std::lock_guard updating(gUpdateMutex);
        Kept* kept = nullptr;
        {
            // The changes count as the run's before the write: a read meanwhile sees them
            // whether the file has taken them yet or not.
            const std::lock_guard lock(gUnwrittenMutex);
            kept = &gUnwritten[failure.path];
            kept->changes.add(changes);
        }
        tryUpdate(kept->changes, failure);
        const std::lock_guard lock(gUnwrittenMutex);
        if (failure.error == 0) {
            gUnwritten.erase(failure.path);
        } else {
            kept->failure = failure;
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
    if (tGathered.open == 0) {
        Changes one;
        one.add(std::move(change));
        return update(app, one);
    }
    Changes* pending = tGathered.of(app);
    if (!pending) pending = &tGathered.stores.emplace_back(app, Changes{}).second;
    pending->add(std::move(change));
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

std::vector<StoreFailure> UnwrittenFailures() {
    std::vector<StoreFailure> failures;
    const std::lock_guard lock(gUnwrittenMutex);
    for (const auto& [path, kept] : gUnwritten)
        if (kept.failure.error != 0) failures.push_back(kept.failure);
    return failures;
}

StoreCounts Counts() {
    std::int64_t kept = 0;
    {
        const std::lock_guard lock(gUnwrittenMutex);
        for (const auto& [path, unwritten] : gUnwritten)
            kept += static_cast<std::int64_t>(unwritten.changes.size());
    }
    return {gLocks.load(), gReplacements.load(), kept};
}

void ResetForTests() {
    const std::lock_guard updating(gUpdateMutex);
    const std::lock_guard lock(gUnwrittenMutex);
    gUnwritten.clear();
}

}  // namespace settings
