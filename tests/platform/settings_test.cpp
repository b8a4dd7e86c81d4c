#include "platform/Settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileAccess.h"
#include "support/Joined.h"
#include "support/NodeFiles.h"
#include "support/PlantedLinks.h"
#include "support/StoreBound.h"
#include "support/TestSupport.h"

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Points XDG_CONFIG_HOME at a fresh folder for one test.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        if (old) saved_ = old;
        hadOld_ = old != nullptr;
        if (const char* home = std::getenv("HOME")) home_ = home;
        setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
    }
    void TearDown() override {
        setenv("HOME", home_.c_str(), 1);
        if (hadOld_) {
            setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
    }
    std::string storePath() const { return dir_.path().string() + "/Halvick Dare/App.ini"; }

    TempDir dir_;
    std::string saved_;
    std::string home_;
    bool hadOld_ = false;
};

// The store's failures the one failure listener hears while it stands; a test that stops early
// leaves no listener behind.
struct HeardFailures {
    std::vector<settings::StoreFailure> heard;
    HeardFailures() {
        settings::SetFailureListener(
            [this](const settings::StoreFailure& failure) { heard.push_back(failure); });
    }
    ~HeardFailures() { settings::SetFailureListener({}); }
    HeardFailures(const HeardFailures&) = delete;
    HeardFailures& operator=(const HeardFailures&) = delete;
};

}  // namespace

TEST_F(SettingsTest, FileLivesUnderConfigHome) {
    EXPECT_EQ(settings::SettingsFilePath("Lumarind"), dir_.path().string() + "/Halvick Dare/Lumarind.ini");
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    setenv("HOME", dir_.path().c_str(), 1);
    EXPECT_EQ(settings::SettingsFilePath("X"), dir_.path().string() + "/.config/Halvick Dare/X.ini");
}

TEST_F(SettingsTest, KeepsFirstWrittenOrderAndSpelling) {
    ASSERT_TRUE(settings::SaveSetting("App", "Custom Sizes", "Zeta", "z;Pixels;1;2"));
    ASSERT_TRUE(settings::SaveSetting("App", "Options", "Scale", "Inches"));
    ASSERT_TRUE(settings::SaveSetting("App", "Custom Sizes", "Alpha", "a;Pixels;3;4"));
    ASSERT_TRUE(settings::SaveSetting("App", "custom sizes", "ZETA", "z2"));  // same key, new value
    auto all = settings::GetAllSettings("App", "Custom Sizes");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], (std::pair<std::string, std::string>{"Zeta", "z2"}));
    EXPECT_EQ(all[1], (std::pair<std::string, std::string>{"Alpha", "a;Pixels;3;4"}));
    EXPECT_EQ(readFile(storePath()),
              "[Custom Sizes]\nZeta=z2\nAlpha=a;Pixels;3;4\n[Options]\nScale=Inches\n");
}

TEST_F(SettingsTest, ValuesAndNamesRoundTripExactly) {
    const std::string odd[] = {"  spaces kept  ",  "\"quoted\"",      "a=b",
                               "line1\nline2\r\n", "back\\slash\\",   "",
                               "[not a section]",  "; not a comment", "\xC3\xA9t\xC3\xA9"};
    int i = 0;
    for (const auto& v : odd) {
        std::string key = "key " + std::to_string(i++) + " " + v;  // names may hold the same
        ASSERT_TRUE(settings::SaveSetting("App", "S]x[", key, v));
        EXPECT_EQ(settings::GetSetting("App", "S]x[", key, "DEF"), v) << v;
    }
    EXPECT_EQ(settings::GetAllSettings("App", "S]x[").size(), std::size(odd));
}

TEST_F(SettingsTest, DefaultsAndDeletes) {
    EXPECT_EQ(settings::GetSetting("App", "Options", "Scale", "Pixels"), "Pixels");  // no file yet
    ASSERT_TRUE(settings::SaveSetting("App", "A", "k1", "1"));
    ASSERT_TRUE(settings::SaveSetting("App", "A", "k2", "2"));
    ASSERT_TRUE(settings::SaveSetting("App", "B", "k", "3"));
    ASSERT_TRUE(settings::DeleteSetting("App", "A", "K1"));
    EXPECT_EQ(settings::GetSetting("App", "A", "k1", "gone"), "gone");
    EXPECT_EQ(settings::GetSetting("App", "A", "k2"), "2");
    ASSERT_TRUE(settings::DeleteSetting("App", "a"));
    EXPECT_TRUE(settings::GetAllSettings("App", "A").empty());
    EXPECT_EQ(settings::GetSetting("App", "B", "k"), "3");
}

TEST_F(SettingsTest, UnreadableOrUnwritableStoreChangesNothing) {
    ASSERT_TRUE(settings::SaveSetting("App", "A", "k", "1"));
    const std::string before = readFile(storePath());
    ::chmod(storePath().c_str(), 0444);
    EXPECT_FALSE(settings::SaveSetting("App", "A", "k", "2"));
    EXPECT_FALSE(settings::SaveSetting("App", "A", "new", "2"));
    EXPECT_FALSE(settings::DeleteSetting("App", "A"));
    EXPECT_EQ(readFile(storePath()), before);

    // A folder where the store should be: reads give the default, writes fail.
    std::filesystem::create_directories(dir_.path() / "Halvick Dare" / "Dir.ini");
    EXPECT_EQ(settings::GetSetting("Dir", "A", "k", "DEF"), "DEF");
    EXPECT_FALSE(settings::SaveSetting("Dir", "A", "k", "1"));
    // The configuration folder itself is a file: nothing can be created.
    writeFile(dir_.path() / "blocked", "x");
    setenv("XDG_CONFIG_HOME", (dir_.path() / "blocked").c_str(), 1);
    EXPECT_FALSE(settings::SaveSetting("App", "A", "k", "1"));
    EXPECT_FALSE(std::filesystem::exists(settings::SettingsFilePath("App")));
}

TEST_F(SettingsTest, KeepsOtherLinesOfAHandEditedStore) {
    std::filesystem::create_directories(dir_.path() / "Halvick Dare");
    writeFile(storePath(), "# hand note\r\n[A]\r\nk=1\r\nno equals here\r\n");
    ASSERT_TRUE(settings::SaveSetting("App", "A", "k", "2"));
    EXPECT_EQ(readFile(storePath()), "# hand note\r\n[A]\r\nk=2\r\nno equals here\r\n");
}

// Two processes write different keys into one store at the same time, key by key and in
// transactions of several keys; the lock and the re-read before each write keep every key of
// both.
TEST_F(SettingsTest, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kKeys = 40;
    for (const int perWrite : {1, 8}) {
        SCOPED_TRACE(perWrite);
        const std::string section = testsupport::Joined("Custom Sizes ", perWrite);
        pid_t children[2];
        for (int c = 0; c < 2; ++c) {
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                bool ok = true;
                for (int first = 0; first < kKeys; first += perWrite) {
                    std::optional<settings::Transaction> action;
                    if (perWrite > 1) action.emplace();
                    for (int i = first; i < first + perWrite; ++i) {
                        std::string n = std::to_string(i);
                        ok = settings::SaveSetting("App", section, testsupport::Joined("p", c, "-", n), n) &&
                             ok;
                    }
                    if (action) ok = action->commit() && ok;
                }
                _exit(ok ? 0 : 1);
            }
            children[c] = pid;
        }
        for (pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
        auto all = settings::GetAllSettings("App", section);
        ASSERT_EQ(all.size(), 2u * kKeys);
        for (int c = 0; c < 2; ++c) {
            for (int i = 0; i < kKeys; ++i) {
                std::string n = std::to_string(i);
                EXPECT_EQ(settings::GetSetting("App", section, testsupport::Joined("p", c, "-", n)), n);
            }
        }
    }
}

// One action's keys: gathered in order, seen by the reads made meanwhile, and written with one
// lock and one replaced file when the outermost transaction ends.
TEST_F(SettingsTest, TransactionWritesAllItGatheredOnceAndReadsItsOwnChanges) {
    ASSERT_TRUE(settings::SaveSetting("App", "Custom Sizes", "Old", "o"));
    ASSERT_TRUE(settings::SaveSetting("App", "Options", "Scale", "Inches"));
    ASSERT_TRUE(settings::SaveSetting("App", "Options", "Gone", "g"));
    const std::string before = readFile(storePath());
    const settings::StoreCounts start = settings::Counts();
    {
        settings::Transaction action;
        EXPECT_TRUE(settings::DeleteSetting("App", "Custom Sizes"));
        EXPECT_TRUE(settings::SaveSetting("App", "Custom Sizes", "B", "2"));
        EXPECT_TRUE(settings::SaveSetting("App", "Custom Sizes", "A", "1"));
        EXPECT_TRUE(settings::DeleteSetting("App", "Options", "gone"));
        {
            settings::Transaction inner;
            EXPECT_TRUE(settings::SaveSetting("App", "Options", "Scale", "Pixels"));
            EXPECT_TRUE(inner.commit());
        }
        EXPECT_EQ(settings::GetSetting("App", "Options", "Scale"), "Pixels");
        EXPECT_EQ(settings::GetSetting("App", "Options", "Gone", "none"), "none");
        EXPECT_EQ(settings::GetSetting("App", "Custom Sizes", "Old", "none"), "none");
        EXPECT_EQ(settings::GetAllSettings("App", "Custom Sizes"),
                  (std::vector<std::pair<std::string, std::string>>{{"B", "2"}, {"A", "1"}}));
        // Nothing is written before the outermost transaction ends, not even by the inner one.
        EXPECT_EQ(readFile(storePath()), before);
        EXPECT_EQ(settings::Counts().locks, start.locks);
    }
    EXPECT_EQ(settings::Counts().locks, start.locks + 1);
    EXPECT_EQ(settings::Counts().replacements, start.replacements + 1);
    EXPECT_EQ(readFile(storePath()), "[Options]\nScale=Pixels\n[Custom Sizes]\nB=2\nA=1\n");

    // A transaction that changes nothing replaces nothing; one that ends early writes then.
    {
        settings::Transaction action;
        settings::SaveSetting("App", "Options", "Scale", "Pixels");
        EXPECT_TRUE(action.commit());
        EXPECT_EQ(settings::Counts().replacements, start.replacements + 1);
        settings::SaveSetting("App", "Options", "Scale", "Points");
        EXPECT_EQ(settings::Counts().replacements, start.replacements + 2);
    }
    EXPECT_EQ(settings::Counts().locks, start.locks + 3);
}

// Another process's keys written while a transaction gathers are kept: the transaction's
// changes go on top of the store as it is when it ends.
TEST_F(SettingsTest, TransactionKeepsWhatAnotherProcessWroteMeanwhile) {
    ASSERT_TRUE(settings::SaveSetting("App", "Options", "Shared", "before"));
    // The other process starts before the transaction (a child would inherit it) and writes
    // when the pipe tells it to.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        char byte;
        const bool ok = ::read(go[0], &byte, 1) == 1 &&
                        settings::SaveSetting("App", "Options", "Theirs", "2") &&
                        settings::SaveSetting("App", "Options", "Shared", "theirs");
        _exit(ok ? 0 : 1);
    }
    settings::Transaction action;
    settings::SaveSetting("App", "Options", "Mine", "1");
    settings::SaveSetting("App", "Options", "Shared", "mine");
    ASSERT_EQ(::write(go[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ::close(go[0]);
    ::close(go[1]);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(action.commit());
    EXPECT_EQ(readFile(storePath()), "[Options]\nShared=mine\nTheirs=2\nMine=1\n");
}

// Only the thread that made the transaction gathers; another thread's key is written at once.
TEST_F(SettingsTest, TransactionGathersOnlyItsOwnThread) {
    settings::Transaction action;
    settings::SaveSetting("App", "A", "mine", "1");
    bool written = false;
    std::thread([&] { written = settings::SaveSetting("App", "A", "other", "2"); }).join();
    EXPECT_TRUE(written);
    EXPECT_EQ(readFile(storePath()), "[A]\nother=2\n");
    ASSERT_TRUE(action.commit());
    EXPECT_EQ(readFile(storePath()), "[A]\nother=2\nmine=1\n");
}

// A store that cannot be written: the commit says so and the file stays as it was; what was
// gathered is read back and goes with the next write that succeeds. WriteGathered writes what
// open transactions hold so far, and they go on gathering.
TEST_F(SettingsTest, TransactionThatCannotWriteSaysSoAndWriteGatheredWritesEarly) {
    ASSERT_TRUE(settings::SaveSetting("App", "A", "k", "1"));
    const std::string before = readFile(storePath());
    ::chmod(storePath().c_str(), 0444);
    {
        settings::Transaction action;
        settings::SaveSetting("App", "A", "k", "2");
        settings::SaveSetting("App", "A", "new", "3");
        EXPECT_FALSE(action.commit());
    }
    EXPECT_EQ(readFile(storePath()), before);
    EXPECT_EQ(settings::GetSetting("App", "A", "new", "none"), "3");
    ::chmod(storePath().c_str(), 0644);

    const settings::StoreCounts start = settings::Counts();
    settings::Transaction outer;
    settings::Transaction inner;
    settings::SaveSetting("App", "A", "k", "4");
    ASSERT_TRUE(settings::WriteGathered());
    EXPECT_EQ(readFile(storePath()), "[A]\nk=4\nnew=3\n");
    settings::SaveSetting("App", "A", "k", "5");
    EXPECT_TRUE(inner.commit());
    EXPECT_EQ(settings::GetSetting("App", "A", "k"), "5");
    EXPECT_TRUE(outer.commit());
    EXPECT_EQ(readFile(storePath()), "[A]\nk=5\nnew=3\n");
    EXPECT_EQ(settings::Counts().replacements, start.replacements + 2);
}

// A write of the store that fails tells the one failure listener the store's file and the
// system's reason, once a failed write (a Transaction's once, at its commit), on the thread that
// wrote; reads and writes that succeed tell nothing, and the old file stays whole. A refused file
// that is not a regular file is said to be one, and a file that cannot be read is said to be
// unreadable.
TEST_F(SettingsTest, AFailedWriteTellsTheListenerTheFileAndTheSystemsReason) {
    HeardFailures failures;
    std::vector<settings::StoreFailure>& heard = failures.heard;
    writeFile(dir_.path() / "blocked", "a file, not a folder");
    testsupport::SmallDisk disk(16);
    const auto fillDisk = [&disk] {
        std::FILE* filler = std::fopen((disk.path() / "filler").c_str(), "wb");
        const std::string block(1024, 'f');
        while (filler && std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
               std::fflush(filler) == 0) {
        }
        if (filler) std::fclose(filler);
    };
    const struct {
        const char* name;
        std::filesystem::path config;
        int error;
        const char* reason;  // nullptr: the system's words for the error
        bool unreadable;     // the file itself could not be read
        bool possible;
        std::function<void()> block;
    } cases[] = {
        {"a read-only settings file", dir_.path(), EACCES, nullptr, false, true,
         [this] { ::chmod(storePath().c_str(), 0444); }},
        {"a folder that is a file", dir_.path() / "blocked", ENOTDIR, nullptr, false, true, [] {}},
        {"a pipe in the file's place", dir_.path() / "pipe", fileaccess::kNotRegularFile,
         "not a regular file", true, true,
         [] {
             std::filesystem::remove(settings::SettingsFilePath("App"));
             ASSERT_TRUE(testsupport::MakePipe(settings::SettingsFilePath("App")));
         }},
        {"a file past the bound", dir_.path() / "huge", EFBIG, "File too large", true, true,
         [] {
             std::filesystem::resize_file(settings::SettingsFilePath("App"), settings::kMaxStoreBytes + 1);
         }},
        {"a full disk", disk.path(), ENOSPC, nullptr, false, disk.mounted(), fillDisk},
    };
    for (const auto& c : cases) {
        if (!c.possible) continue;
        SCOPED_TRACE(c.name);
        setenv("XDG_CONFIG_HOME", c.config.c_str(), 1);
        const std::string path = settings::SettingsFilePath("App");
        settings::SaveSetting("App", "A", "k", "1");
        c.block();
        const testsupport::Node node = testsupport::NodeAt(path);
        const std::string before = node.mode != 0 && S_ISREG(node.mode) ? readFile(path) : "";
        heard.clear();

        EXPECT_FALSE(settings::SaveSetting("App", "A", "k", std::string(8000, 'x')));
        {
            settings::Transaction action;
            settings::SaveSetting("App", "A", "k", "2");
            settings::SaveSetting("App", "B", "k", "3");
            EXPECT_EQ(heard.size(), 1u);
            EXPECT_FALSE(action.commit());
        }
        settings::GetSetting("App", "A", "k");
        ASSERT_EQ(heard.size(), 2u);
        for (const settings::StoreFailure& failure : heard) {
            EXPECT_EQ(failure.path, path);
            EXPECT_EQ(failure.error, c.error) << failure.reason();
            EXPECT_EQ(failure.reason(), c.reason ? c.reason : std::strerror(c.error));
            EXPECT_EQ(failure.unreadable, c.unreadable);
        }
        EXPECT_EQ(testsupport::NodeAt(path), node);
        if (S_ISREG(node.mode)) {
            EXPECT_EQ(readFile(path), before);
        }
    }
    heard.clear();
    setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
    ::chmod(storePath().c_str(), 0644);
    EXPECT_TRUE(settings::SaveSetting("App", "A", "k", "4"));
    EXPECT_TRUE(heard.empty());
}

// The store's folder is made through a link as a save is written through one: behind another
// user's link in a shared folder ("/tmp/planted/cfg"), the store fails with "Permission denied"
// and no folder of the program is made at the link's far end.
TEST_F(SettingsTest, NoFolderIsMadeBehindAnotherUsersLinkInASharedFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can hand a link to another user";
    HeardFailures failures;
    std::vector<settings::StoreFailure>& heard = failures.heard;
    const testsupport::SharedFolders folders(dir_.path());
    ASSERT_TRUE(folders.made);
    const std::vector<testsupport::LinkCase> cases = testsupport::PlantLinkCases(folders, "");
    ASSERT_FALSE(cases.empty());
    for (const testsupport::LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("XDG_CONFIG_HOME", (c.at / "cfg").c_str(), 1);
        heard.clear();
        EXPECT_EQ(settings::SaveSetting("App", "A", "k", "1"), c.followed);
        EXPECT_EQ(std::filesystem::exists(c.far), c.followed);
        if (!c.followed) {
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0].error, EACCES);
        }
    }
}

// A store whose file cannot take a change, whoever runs: what the run stores, alone or in a
// Transaction, is read back for the rest of the run, what the file held stays readable, and the
// file stays as it was, for the next start to read. Once the file takes changes again, the next
// write stores them all.
TEST_F(SettingsTest, WhatARunStoresIsReadBackWhenTheFileCannotTakeIt) {
    const std::string held = "[A]\nkept=file\nk=old\n[Gone]\nx=1\n";
    writeFile(dir_.path() / "blocked", "a file, not a folder");
    const auto seed = [&held](mode_t mode) {
        std::filesystem::create_directories(
            std::filesystem::path(settings::SettingsFilePath("App")).parent_path());
        writeFile(settings::SettingsFilePath("App"), held);
        ::chmod(settings::SettingsFilePath("App").c_str(), mode);
    };
    // What this run reads back, checked where the run is; false and said on standard error when
    // any of it fails (a child process has no test to fail).
    const auto readsBack = [](bool fileHeld) {
        const std::string path = settings::SettingsFilePath("App");
        const std::string before = std::filesystem::exists(path) ? readFile(path) : "";
        std::vector<std::string> faults;
        const auto expect = [&faults](bool holds, const std::string& what) {
            if (!holds) faults.push_back(what);
        };
        expect(!settings::SaveSetting("App", "A", "k", "run"), "a stored value was written");
        expect(settings::GetSetting("App", "A", "k") == "run", "a stored value is not read back");
        {
            settings::Transaction action;
            settings::SaveSetting("App", "B", "one", "1");
            settings::SaveSetting("App", "B", "two", "2");
            settings::DeleteSetting("App", "Gone");
            expect(!action.commit(), "a Transaction was written");
        }
        expect(settings::GetAllSettings("App", "B") ==
                   std::vector<std::pair<std::string, std::string>>{{"one", "1"}, {"two", "2"}},
               "a Transaction's values are not read back");
        expect(settings::GetSetting("App", "Gone", "x", "none") == "none", "a deleted section is read back");
        expect(settings::GetSetting("App", "A", "kept", "none") == (fileHeld ? "file" : "none"),
               "what the file held is not read as it was");
        expect((std::filesystem::exists(path) ? readFile(path) : "") == before, "the file changed");
        for (const std::string& fault : faults) std::fprintf(stderr, "%s\n", fault.c_str());
        return faults.empty();
    };

    const struct {
        const char* name;
        std::filesystem::path config;
        std::function<void()> block;
        bool asAnotherUser;
        bool fileHeld;
    } cases[] = {
        {"a read-only settings file", dir_.path() / "read-only", [&seed] { seed(0444); }, false, true},
        // The file and its folder are root's, and the run is another user's: only a test run as
        // root can make them so.
        {"another user's settings file", dir_.path() / "theirs",
         [&seed, this] {
             seed(0644);
             ::chmod(dir_.path().c_str(), 0755);
         },
         true, true},
        {"a settings folder path that is a regular file", dir_.path() / "blocked", [] {}, false, false},
    };
    for (const auto& c : cases) {
        if (c.asAnotherUser && ::geteuid() != 0) continue;
        SCOPED_TRACE(c.name);
        setenv("XDG_CONFIG_HOME", c.config.c_str(), 1);
        c.block();
        if (c.asAnotherUser) {
            EXPECT_TRUE(testsupport::AsUnprivilegedUser([&] { return readsBack(c.fileHeld); }));
        } else {
            EXPECT_TRUE(readsBack(c.fileHeld));
        }
    }

    setenv("XDG_CONFIG_HOME", (dir_.path() / "read-only").c_str(), 1);
    ::chmod(settings::SettingsFilePath("App").c_str(), 0644);
    EXPECT_TRUE(settings::SaveSetting("App", "A", "z", "3"));
    EXPECT_EQ(readFile(settings::SettingsFilePath("App")), "[A]\nkept=file\nk=run\nz=3\n[B]\none=1\ntwo=2\n");
}

// A settings file that reads without end, or holds far more than any settings file, is refused
// at the bound as an unreadable one: the run goes on with the defaults and what it stores.
TEST_F(SettingsTest, AStoreThatReadsWithoutEndIsRefusedAtTheBound) {
    std::filesystem::create_directories(dir_.path() / "Halvick Dare");
    std::filesystem::create_symlink("/proc/self/pagemap", storePath());
    EXPECT_EQ(settings::GetSetting("App", "Options", "Scale", "Inches"), "Inches");
    EXPECT_FALSE(settings::SaveSetting("App", "Options", "Scale", "Pixels"));
    EXPECT_EQ(settings::GetSetting("App", "Options", "Scale", "Inches"), "Pixels");
    EXPECT_TRUE(std::filesystem::is_symlink(storePath()));

    std::string bytes;
    const std::string huge = dir_.file("huge.ini");
    writeFile(huge, "[Options]\nScale=Pixels\n");
    std::filesystem::resize_file(huge, settings::kMaxStoreBytes + 1);
    EXPECT_EQ(fileaccess::ReadWholeFile(huge, bytes, settings::kMaxStoreBytes),
              fileaccess::ReadStatus::Unreadable);
    EXPECT_EQ(errno, EFBIG);
    std::filesystem::resize_file(huge, settings::kMaxStoreBytes);
    EXPECT_EQ(fileaccess::ReadWholeFile(huge, bytes, settings::kMaxStoreBytes), fileaccess::ReadStatus::Ok);
    EXPECT_EQ(bytes.size(), settings::kMaxStoreBytes);
}

// A store never writes a settings file its own read would refuse: a change that would take the
// file past the bound fails as any failed store does, with "File too large", and leaves the file
// as it was, so that the next start still reads it; a change that takes it to the bound exactly is
// written and read. The file is sparse: its keys, then a last line of NULs up to its size.
TEST_F(SettingsTest, AStoreThatWouldTakeTheFilePastTheBoundFailsAndLeavesItReadable) {
    HeardFailures failures;
    std::vector<settings::StoreFailure>& heard = failures.heard;
    std::filesystem::create_directories(dir_.path() / "Halvick Dare");
    for (const testsupport::StoreBoundCase& c : testsupport::StoreBoundCases(settings::kMaxStoreBytes)) {
        SCOPED_TRACE(c.name);
        writeFile(storePath(), testsupport::Keys("A", "1"));
        std::filesystem::resize_file(storePath(), c.size);
        heard.clear();

        EXPECT_EQ(settings::SaveSetting("App", "A", "k", c.value), c.written);
        // Compared whole without printing them: they are megabytes long.
        EXPECT_TRUE(readFile(storePath()) == testsupport::KeysPaddedAfter("A", c));
        if (c.written) {
            EXPECT_TRUE(heard.empty());
        } else {
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0].path, storePath());
            EXPECT_EQ(heard[0].error, EFBIG);
            EXPECT_EQ(heard[0].reason(), "File too large");
            EXPECT_FALSE(heard[0].unreadable);
            // The end names the file as one that lacks what the run stored.
            int named = 0;
            for (const settings::StoreFailure& failure : settings::UnwrittenFailures()) {
                if (failure.path != storePath()) continue;
                ++named;
                EXPECT_EQ(failure.error, EFBIG);
            }
            EXPECT_EQ(named, 1);
        }
        EXPECT_EQ(settings::GetSetting("App", "A", "k"), c.value);

        // The next start reads the file as it was left.
        settings::ResetForTests();
        EXPECT_EQ(settings::GetSetting("App", "A", "k"), c.written ? c.value : "1");
        EXPECT_EQ(settings::GetSetting("App", "A", "kept"), "file");
    }
}

// A store that succeeds after failed ones takes all they kept: nothing of the run is left
// unwritten, and the failure is no longer told as that of a file that lacks something.
TEST_F(SettingsTest, AStoreThatSucceedsAfterFailedOnesLeavesNothingUnwritten) {
    const auto failureHere = [this]() -> std::optional<settings::StoreFailure> {
        for (const settings::StoreFailure& failure : settings::UnwrittenFailures())
            if (failure.path == storePath()) return failure;
        return std::nullopt;
    };
    // The settings folder's path is a regular file, which binds root too.
    writeFile(dir_.path() / "Halvick Dare", "a file, not a folder");
    const std::int64_t before = settings::Counts().kept;
    EXPECT_FALSE(settings::SaveSetting("App", "A", "k", "1"));
    {
        settings::Transaction action;
        settings::SaveSetting("App", "B", "j", "2");
        EXPECT_FALSE(action.commit());
    }
    const std::optional<settings::StoreFailure> failure = failureHere();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->error, ENOTDIR);
    EXPECT_FALSE(failure->unreadable);
    EXPECT_EQ(settings::Counts().kept - before, 2);

    std::filesystem::remove(dir_.path() / "Halvick Dare");
    EXPECT_TRUE(settings::SaveSetting("App", "C", "i", "3"));
    EXPECT_FALSE(failureHere());
    EXPECT_EQ(settings::Counts().kept, before);
    EXPECT_EQ(readFile(storePath()), "[A]\nk=1\n[B]\nj=2\n[C]\ni=3\n");
}

// What a file that refuses the writes keeps is folded, and still reads back and is written as a
// file that took every change would be: a Set after a Set leaves the key where the first put it, a
// Set after the key's removal lands at the end of its section, a section's removal drops what came
// before it in that section, a section begun by a key removed later keeps its place, and a value
// set back to the one the file holds is written as a Set writes it. The same holds for changes a
// Transaction gathers, alone or after changes kept before it.
TEST_F(SettingsTest, KeptChangesAreFoldedAndGiveWhatEveryChangeWouldHave) {
    struct Step {
        const char* section;
        const char* key;    // "" with no value: the section is removed
        const char* value;  // nullptr: removed
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } sequences[] = {
        {"sets and re-sets across two sections",
         {{"A", "k", "1"},
          {"B", "j", "1"},
          {"A", "m", "1"},
          {"a", "K", "2"},
          {"B", "j", "2"},
          {"A", "k", "3"}}},
        {"a key removed, then set again",
         {{"A", "k", "1"},
          {"A", "m", "1"},
          {"A", "k", nullptr},
          {"B", "j", "1"},
          {"A", "k", "2"},
          {"A", "m", "2"}}},
        {"a section begun by a key that is removed",
         {{"A", "k", "1"},
          {"B", "j", "1"},
          {"A", "k", nullptr},
          {"B", "i", "1"},
          {"A", "m", "1"},
          {"A", "k", "2"},
          {"A", "k", nullptr}}},
        {"a section removed, then set again",
         {{"A", "k", "1"},
          {"B", "j", "1"},
          {"A", "", nullptr},
          {"B", "j", "2"},
          {"A", "m", "1"},
          {"A", "k", "2"},
          {"a", "", nullptr},
          {"A", "k", "3"}}},
        {"a value set back to the one the file holds",
         {{"A", "x", "5"}, {"A", "x", "0"}, {"A", "y", "7"}, {"A", "y", "7"}, {"B", "y", nullptr}}},
    };
    // No section yet; both sections there, with a value the file spells otherwise than a Set does.
    const std::string bases[] = {"", "[A]\nx=\\0\nk=0\n[B]\ny=2\n"};
    std::filesystem::create_directories(dir_.path() / "Halvick Dare");
    int run = 0;
    for (const std::string& base : bases) {
        for (const auto& sequence : sequences) {
            const std::size_t count = sequence.steps.size();
            // How many steps are stored alone before a Transaction gathers the rest.
            for (const std::size_t alone : {count, std::size_t{0}, count / 2}) {
                SCOPED_TRACE(testsupport::Joined(sequence.name, ", ", alone, " alone, over \"", base, "\""));
                const std::string took = testsupport::Joined("Took", run);
                const std::string kept = testsupport::Joined("Kept", run++);
                writeFile(settings::SettingsFilePath(took), base);
                writeFile(settings::SettingsFilePath(kept), base);
                ::chmod(settings::SettingsFilePath(kept).c_str(), 0444);
                std::optional<settings::Transaction> action;
                for (std::size_t i = 0; i < count; ++i) {
                    if (i == alone) action.emplace();
                    const Step& step = sequence.steps[i];
                    const auto change = [&step](const std::string& app) {
                        if (step.value) {
                            settings::SaveSetting(app, step.section, step.key, step.value);
                        } else {
                            settings::DeleteSetting(app, step.section, step.key);
                        }
                    };
                    // On a thread of its own, the store that takes every change is written at
                    // once, whatever this thread gathers.
                    std::thread([&] { change(took); }).join();
                    change(kept);
                    for (const char* section : {"A", "B"})
                        EXPECT_EQ(settings::GetAllSettings(kept, section),
                                  settings::GetAllSettings(took, section))
                            << "section " << section << " after step " << i;
                }
                if (action) {
                    EXPECT_FALSE(action->commit());
                }
                for (const char* section : {"A", "B"})
                    EXPECT_EQ(settings::GetAllSettings(kept, section),
                              settings::GetAllSettings(took, section))
                        << "section " << section;
                // The next store that succeeds writes what was kept.
                ::chmod(settings::SettingsFilePath(kept).c_str(), 0644);
                for (const std::string& app : {took, kept})
                    ASSERT_TRUE(settings::SaveSetting(app, "Z", "last", "1"));
                EXPECT_EQ(readFile(settings::SettingsFilePath(kept)),
                          readFile(settings::SettingsFilePath(took)));
            }
        }
    }
}

// A key stored again and again over a file that refuses the writes, alone or in a Transaction, is
// kept as one change, which reads back as the last value stored.
TEST_F(SettingsTest, AKeyStoredManyTimesOverARefusingFileIsKeptAsOneChange) {
    std::filesystem::create_directories(dir_.path() / "Halvick Dare");
    writeFile(storePath(), "[A]\nk=file\n");
    ::chmod(storePath().c_str(), 0444);
    const std::int64_t before = settings::Counts().kept;
    for (int i = 0; i < 1000; ++i) settings::SaveSetting("App", "A", "k", std::to_string(i));
    EXPECT_EQ(settings::Counts().kept - before, 1);
    {
        settings::Transaction action;
        for (int i = 1000; i < 2000; ++i) settings::SaveSetting("App", "A", "k", std::to_string(i));
    }
    EXPECT_EQ(settings::Counts().kept - before, 1);
    EXPECT_EQ(settings::GetSetting("App", "A", "k"), "1999");
}
