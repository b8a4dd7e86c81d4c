#pragma once
// Stand-in for the per-user settings store (GetSetting, SaveSetting, DeleteSetting,
// GetAllSettings): one INI-format file per application name,
// $XDG_CONFIG_HOME/Halvick Dare/<application>.ini. Sections and keys keep their spelling and
// the order in which they were first written. Each write re-reads the file under an advisory
// lock, applies the changes of one action (one key, or every key a Transaction gathered) and
// replaces the file atomically, so processes running side by side never lose each other's
// keys. What a write could not put in the file stays this run's: it is read back for the rest of
// the run and goes with the next write that succeeds, while the file keeps what it held. What is
// kept is folded as it comes, one change a key, so that a run storing over a file that refuses
// every write keeps no more than the keys it stored.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileAccess.h"

namespace settings {

// The application name the program uses: the executable's base name.
inline constexpr const char* kAppName = "Lumarind";

std::string SettingsFilePath(const std::string& app);

// A settings file that holds more is refused as an unreadable one: far above any real settings
// file, and a bound for a file of the system's that reads without end. A store that would make
// the file larger fails with EFBIG and leaves it as it was.
inline constexpr std::uint64_t kMaxStoreBytes = fileaccess::kMaxWholeFileBytes;

// Reads see the changes the thread's open Transaction has gathered.
std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                       const std::string& defaultValue = "");
// Returns false (and leaves the file as it was) when the store cannot be written; the value is
// read back all the same. Inside a Transaction the change is gathered and true returned; the
// Transaction's commit tells whether it was written.
bool SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                 const std::string& value);
// Deletes one key, or the whole section when `key` is empty.
bool DeleteSetting(const std::string& app, const std::string& section, const std::string& key = "");
// The keys and values of a section in their stored order; empty when there is none.
std::vector<std::pair<std::string, std::string>> GetAllSettings(const std::string& app,
                                                                const std::string& section);

// The settings one action stores, written in one update. While a Transaction lives, every
// SaveSetting and DeleteSetting of the thread that made it is gathered in order; when the last
// open Transaction of that thread ends (commit() or the destructor), the store is locked,
// read, changed and replaced once. A Transaction made inside another one writes nothing of its
// own. A failed write leaves the file as it was and keeps what was gathered as this run's.
class Transaction {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Ends this Transaction; false when it was the last one open and its write failed.
    bool commit();

private:
    bool open_ = true;
};

// Writes at once what the thread's open Transactions have gathered so far, leaving them open:
// the program's end calls it so that nothing gathered is lost when the process ends inside an
// action. False when the write failed.
bool WriteGathered();

// A write of the store that failed: the store's file and the system's reason, an errno value
// ("No space left on device", "Read-only file system", "Permission denied"; kNotRegularFile for
// a pipe, a socket or a device in the file's place, EFBIG for a file past kMaxStoreBytes or a
// change that would take it past).
struct StoreFailure {
    std::string path;
    int error = 0;
    // The file itself could not be read (not a regular file, past kMaxStoreBytes, a read error):
    // the reads give the defaults, with what the run stored.
    bool unreadable = false;
    std::string reason() const;
};
// Sets the one listener told of every failed write (a SaveSetting or DeleteSetting outside a
// Transaction, a Transaction's commit, WriteGathered), on the thread that wrote, once the store's
// lock is let go; empty for none. Reads tell it nothing.
void SetFailureListener(std::function<void(const StoreFailure&)> listener);

// The last failed write of each store whose file still lacks something this process stored (a
// write failed and none succeeded after it); empty when every file holds all it was given.
std::vector<StoreFailure> UnwrittenFailures();

// How often this process locked the store for an update and how often it replaced the store's
// file, and how many changes it keeps that their files have not taken; the tests and the
// benchmark count the writes of one action with them.
struct StoreCounts {
    std::int64_t locks = 0;
    std::int64_t replacements = 0;
    std::int64_t kept = 0;
};
StoreCounts Counts();

// Tests: forgets what the stores of this process did not take, as a fresh process has it.
void ResetForTests();

}  // namespace settings
