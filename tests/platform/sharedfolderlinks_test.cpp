// The name a path stands for once its links are followed: the same file the system finds, with
// ".." taken after the link before it, and what the system refuses left for it to refuse; folders
// made through links under the same rule; and every road that acts on a name holding while
// another user races the links on it.
#include "platform/SharedFolderLinks.h"

#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/DiscBurner.h"
#include "platform/FileLock.h"
#include "platform/Globals.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/ProgramFolder.h"
#include "platform/RunFolders.h"
#include "platform/Settings.h"
#include "support/PlantedLinks.h"
#include "support/RacingLink.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

TEST(SharedFolderLinks, FollowsEveryLinkOnTheNameAsTheSystemDoes) {
    testsupport::TempDir dir;
    const fs::path base = fs::canonical(dir.path());
    fs::create_directories(base / "photos" / "sub");
    testsupport::writeFile(base / "photos" / "real.jpg", "x");
    testsupport::writeFile(base / "file.jpg", "x");
    fs::create_symlink("photos", base / "ln");
    fs::create_symlink(base / "photos" / "sub", base / "absolute");
    fs::create_symlink("../real.jpg", base / "photos" / "sub" / "up.jpg");
    fs::create_symlink("ln/sub/../new.jpg", base / "later.jpg");
    fs::create_symlink("loop2", base / "loop1");
    fs::create_symlink("loop1", base / "loop2");
    const std::string b = base.string();
    // A relative name, from the working folder (named without links, as the system keeps it).
    const std::string relative = base.lexically_relative(fs::current_path()).string();
    struct Case {
        std::string name;
        std::string found;
    };
    const Case cases[] = {
        {b + "/ln/real.jpg", b + "/photos/real.jpg"},
        {b + "/./ln//sub/../real.jpg", b + "/photos/real.jpg"},
        // ".." after a link leaves the folder the link leads to, not the one it stands in.
        {b + "/absolute/../real.jpg", b + "/photos/real.jpg"},
        {b + "/ln/../ln/new.jpg", b + "/photos/new.jpg"},
        {b + "/photos/sub/up.jpg", b + "/photos/real.jpg"},
        {b + "/later.jpg", b + "/photos/new.jpg"},
        {relative + "/ln/real.jpg", relative + "/photos/real.jpg"},
        {b + "/ln/", b + "/photos/"},
        // What the system refuses stays as written from there on.
        {b + "/file.jpg/../ln/x.jpg", b + "/file.jpg/../ln/x.jpg"},
        {b + "/file.jpg/", b + "/file.jpg/"},
        {b + "/ln/missing/../x.jpg", b + "/photos/missing/../x.jpg"},
        {b + "/ln/../loop1/x.jpg", b + "/ln/../loop1/x.jpg"},
        {b + "/loop1", b + "/loop1"},
        {"/..", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string found;
        EXPECT_EQ(sharedlinks::FollowLinks(c.name, found), 0);
        EXPECT_EQ(found, c.found);
        // The walk reaches what the system reaches, or fails as it fails; a missing last part is
        // no failure of the walk, which holds the folder it would be made in.
        sharedlinks::Place at;
        const int walked = sharedlinks::Walk(c.name, at);
        struct stat system {};
        if (::stat(c.name.c_str(), &system) == 0) {
            ASSERT_EQ(walked, 0);
            ASSERT_TRUE(at.found);
            EXPECT_EQ(at.st.st_ino, system.st_ino);
        } else if (errno == ENOENT && walked == 0) {
            EXPECT_FALSE(at.found);
            struct stat folder {
            }, expected{};
            ASSERT_EQ(::fstat(at.folder.get(), &folder), 0);
            ASSERT_EQ(::stat(fs::path(c.found).parent_path().c_str(), &expected), 0);
            EXPECT_EQ(folder.st_ino, expected.st_ino);
        } else {
            EXPECT_EQ(walked, errno);
        }
    }
}

// A name ending in '/' names a folder: where none stands, a save, a work file, a lock file and an
// INI change are refused as the system refuses to make a file there, with its reason, and make
// nothing, whether the slash ends the name or the text of a link at its end; a missing folder
// followed by "." is missing on the way. Making a folder there, or renaming one to it, still does.
TEST(SharedFolderLinks, ANameEndingInASlashTakesOnlyAFolder) {
    testsupport::TempDir dir;
    const fs::path base = dir.path();
    fs::create_symlink("newdir/", base / "slashed");
    fs::create_symlink("newdir", base / "plain");
    const auto names = [&base] {
        std::vector<std::string> listed;
        for (const auto& entry : fs::directory_iterator(base)) listed.push_back(entry.path().filename());
        std::sort(listed.begin(), listed.end());
        return listed;
    };
    const std::vector<std::string> before = names();
    struct Name {
        std::string path;
        int reason;
    };
    const Name cases[] = {
        {(base / "newdir/").string(), EISDIR},  {(base / "newdir//").string(), EISDIR},
        {(base / "slashed").string(), EISDIR},  {(base / "plain/").string(), EISDIR},
        {(base / "newdir/.").string(), ENOENT},
    };
    struct Road {
        const char* name;
        std::function<int(const std::string&)> act;  // 0, or the reason the act gives
    };
    const Road roads[] = {
        {"a save",
         [](const std::string& name) {
             std::string error;
             if (atomicfile::WriteBytes(name, "picture", &error)) return 0;
             const int reason = errno;
             EXPECT_EQ(atomicfile::LastFailureReason(), std::strerror(reason));
             EXPECT_NE(error.find(std::strerror(reason)), std::string::npos) << error;
             return reason;
         }},
        {"a work file",
         [](const std::string& name) {
             return atomicfile::WriteWorkFile(name, [](std::FILE* f) { return std::fputs("x", f) >= 0; })
                        ? 0
                        : errno;
         }},
        {"a lock file",
         [](const std::string& name) {
             errno = 0;
             const filelock::ExclusiveLock lock(name, filelock::ExclusiveLock::On::LockFile);
             return lock.locked() ? 0 : errno;
         }},
        {"an INI change",
         [](const std::string& name) {
             std::string error;
             if (profile::WritePrivateProfileString("S", "k", "v", name, &error)) return 0;
             const int reason = errno;
             EXPECT_NE(error.find(std::strerror(reason)), std::string::npos) << error;
             return reason;
         }},
    };
    for (const Name& c : cases) {
        // The reason the system gives an open that would make the file.
        const int made = ::open(c.path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        const int system = errno;
        ASSERT_LT(made, 0) << c.path;
        ASSERT_EQ(system, c.reason) << c.path;
        for (const Road& road : roads) {
            SCOPED_TRACE(c.path + " by " + road.name);
            EXPECT_EQ(road.act(c.path), c.reason) << std::strerror(c.reason);
            EXPECT_EQ(names(), before);
            // What a faulty road made there, gone before the next.
            std::error_code ec;
            fs::remove(base / "newdir", ec);
        }
    }

    // A folder is made there, and a folder takes the name, as the system makes and renames one.
    for (const char* name : {"newdir/", "slashed"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(sharedlinks::MakeFolder((base / name).string()), 0);
        EXPECT_TRUE(fs::is_directory(base / "newdir"));
        fs::remove(base / "newdir");
    }
    testsupport::writeFile(base / "file", "x");
    fs::create_directories(base / "folder");
    EXPECT_EQ(sharedlinks::Rename((base / "file").string(), (base / "newdir/").string()), ENOTDIR);
    EXPECT_EQ(sharedlinks::Rename((base / "folder").string(), (base / "newdir/").string()), 0);
    EXPECT_TRUE(fs::is_directory(base / "newdir"));
}

// A folder is made through a link as a save is written through one: at the far end of a link the
// user or a shared folder's owner planted, and never through another user's link in a shared
// folder, wherever on the name it stands. That make fails with "Permission denied" and makes
// nothing, a chain of folders included.
TEST(SharedFolderLinks, AFolderIsMadeThroughALinkAsASaveIsWritten) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can hand a link to another user";
    testsupport::TempDir dir;
    const testsupport::SharedFolders folders(dir.path());
    ASSERT_TRUE(folders.made);
    const std::vector<testsupport::LinkCase> cases = testsupport::PlantLinkCases(folders, "");
    ASSERT_FALSE(cases.empty());
    for (const testsupport::LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sharedlinks::MakeFolders((c.at / "a" / "b").string()), c.followed ? 0 : EACCES);
        EXPECT_EQ(fs::is_directory(c.far / "a" / "b"), c.followed);
        EXPECT_EQ(sharedlinks::MakeFolder(c.at.string()), c.followed ? EEXIST : EACCES);
        EXPECT_EQ(sharedlinks::MakeFolder((c.at / "c").string()), c.followed ? 0 : EACCES);
        EXPECT_EQ(fs::exists(fs::symlink_status(c.far)), c.followed);
        // Made already, or no folder: told as the system tells it.
        EXPECT_EQ(sharedlinks::MakeFolders(c.at.string()), c.followed ? 0 : EACCES);
    }
    testsupport::writeFile(dir.path() / "file", "x");
    EXPECT_EQ(sharedlinks::MakeFolders((dir.path() / "file").string()), EEXIST);
    EXPECT_EQ(sharedlinks::MakeFolders((dir.path() / "file" / "sub").string()), ENOTDIR);
    EXPECT_EQ(sharedlinks::MakeFolders("/"), 0);
}

// A racer that stops swapping fails the race with its reason, whatever the acts tell: one whose
// swaps fail once it began (its link moved away by root) as soon as it has ended, one that pauses
// once the race has waited as long as it waits for a swap.
TEST(RacingLink, ARacerThatStopsSwappingFailsTheRaceWithItsReason) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can race as another user";
    struct Case {
        const char* how;
        std::function<void(testsupport::RacingLink&)> stop;
        std::chrono::milliseconds silence;
        const char* reason;
    };
    const Case cases[] = {
        {"its swaps fail",
         [](testsupport::RacingLink& racing) {
             fs::rename(racing.at().parent_path() / "x-link", racing.at().parent_path() / "moved");
         },
         std::chrono::seconds(10), "the racer's swaps failed: No such file or directory"},
        {"it pauses", [](testsupport::RacingLink& racing) { racing.Pause(); }, std::chrono::milliseconds(100),
         "the racer made no swap for 100 ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        testsupport::TempDir dir;
        fs::create_directories(dir.path() / "far");
        testsupport::RacingLink racing(dir.path(), dir.path() / "far", c.silence);
        if (racing.cannotExchange()) GTEST_SKIP() << testsupport::kNoExchange;
        ASSERT_TRUE(racing.running()) << racing.failure();
        c.stop(racing);
        EXPECT_NONFATAL_FAILURE(testsupport::ExpectRaced(testsupport::Race(
                                    racing, 10, [](int) { return std::optional<int>(0); })),
                                c.reason);
    }
}

// Every road that makes, writes, links, renames, locks or removes by a name walks the name once and
// acts from the folders it holds. Another user swaps its own folder on the name in a shared folder
// for a link of its own to a private folder of root's, again and again, while root acts below that
// name many times: each act lands in the racer's folder or fails with "Permission denied", some
// acts of each road do each, and nothing in the private folder is made, changed or removed, what
// earlier runs left there included. A road whose act gives no reason of the system's tells its
// outcome by what it says it did (a count, a name, a success) and what the racer's folder shows
// of it: done there, or nothing done there as the act met the link.
TEST(SharedFolderLinks, EveryRoadHoldsWhileAnotherUserRacesTheLink) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can race as another user";
    namespace ts = testsupport;
    ts::TempDir dir;
    const fs::path secret = dir.path() / "secret";
    fs::create_directories(secret);
    ::chmod(secret.c_str(), 0700);
    ts::RacingLink racing(dir.path(), secret);
    if (racing.cannotExchange()) GTEST_SKIP() << ts::kNoExchange;
    ASSERT_TRUE(racing.running()) << racing.failure();
    const std::string at = racing.at().string();
    const fs::path theirs = racing.folder();

    // The same files in both folders: those the roads replace or remove, and in a data and a
    // settings folder what earlier runs would have left for the start to remove: the work folder
    // of a process that ended, an e-mail folder a day old, the hidden files of writers killed
    // halfway.
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const std::string data = "/data/Halvick Dare/Lumarind/", config = "/cfg/Halvick Dare/";
    const auto hiddenIn = [dead](const std::string& kept) {
        return kept.substr(1) + ".lumarind-write-" + std::to_string(dead) + "-Ab3dEfGh1j";
    };
    const std::string staleWork = data.substr(1) + "work-" + std::to_string(dead),
                      oldMail = data.substr(1) + "mail-" + std::to_string(dead) + "-1", leftover = hiddenIn(config);
    const auto aged = [](const fs::path& name, std::chrono::hours age) {
        fs::last_write_time(name, fs::file_time_type::clock::now() - age);
    };
    const auto leaveEarlierRuns = [&](const fs::path& folder) {
        fs::create_directories(folder / staleWork);
        ts::writeFile(folder / staleWork / "b1.dat", "root's");
        fs::create_directories(folder / oldMail);
        aged(folder / oldMail, std::chrono::hours(25));
        for (const std::string& kept : {data, config}) {
            ts::writeFile(folder / hiddenIn(kept), "root's");
            aged(folder / hiddenIn(kept), std::chrono::hours(2));
        }
    };
    for (const fs::path& folder : {secret, theirs}) {
        fs::create_directories(folder / "tree" / "sub");
        fs::create_directories(folder / config.substr(1));
        for (const char* name :
             {"pic.jpg", "x.dat", "gone.jpg", "ren.jpg", "linked.jpg", "disc-1-1.iso", "disc-1-1.iso.part"})
            ts::writeFile(folder / name, "root's");
        ts::writeFile(folder / "tree" / "sub" / "f", "root's");
        ts::writeFile(folder / "Local.Ini", "[Root]\nsecret=root's\n");
        leaveEarlierRuns(folder);
    }
    // Whether the racer's folder no longer holds `name`.
    const auto goneFromTheirs = [&theirs](const std::string& name) {
        return !fs::exists(fs::symlink_status(theirs / name));
    };
    // A disc writer to be found; the road writes what it is told to write itself.
    ts::TempDir bin;
    ts::writeFile(bin.path() / "xorriso", "#!/bin/sh\n");
    ::chmod(bin.file("xorriso").c_str(), 0755);
    const ts::ScopedEnv path("PATH", bin.folder());
    ts::TempDir shipped;
    fs::create_directories(shipped.path() / "skins");
    ts::writeFile(shipped.path() / "skins" / "Blue.ini", "shipped");

    const ts::ScopedEnv dataHome("XDG_DATA_HOME", at + "/data");
    const ts::ScopedEnv configHome("XDG_CONFIG_HOME", at + "/cfg");
    const std::string savedData = gDataFolder, savedWork = gWorkFolder, savedIni = gIniPath;
    int storeError = 0;
    settings::SetFailureListener([&storeError](const settings::StoreFailure& f) { storeError = f.error; });
    const auto reason = [](bool ok) { return std::optional<int>(ok ? 0 : errno); };
    int iniLeaks = 0;
    struct Road {
        const char* name;
        // The act's outcome, 0 or the system's reason.
        std::function<std::optional<int>(const std::string& n)> act;
        // What the act takes, put in the racer's folder again before each act.
        std::function<void()> prepare = {};
    };
    const Road roads[] = {
        {"a save over a file", [&](auto&) { return reason(atomicfile::WriteBytes(at + "/pic.jpg", "new")); }},
        {"a save of a new file",
         [&](auto& n) { return reason(atomicfile::WriteBytes(at + "/new" + n, "new")); }},
        {"a work file",
         [&](auto&) {
             return reason(atomicfile::WriteWorkFile(at + "/x.dat",
                                                     [](std::FILE* f) { return std::fputs("new", f) >= 0; }));
         }},
        {"a copy",
         [&](auto&) { return reason(atomicfile::CopyFile(shipped.file("skins/Blue.ini"), at + "/copy")); }},
        {"a folder", [&](auto& n) { return std::optional<int>(sharedlinks::MakeFolder(at + "/made" + n)); }},
        {"folders",
         [&](auto& n) { return std::optional<int>(sharedlinks::MakeFolders(at + "/deep" + n + "/a")); }},
        {"a lock file",
         [&](auto&) {
             errno = 0;
             const filelock::ExclusiveLock lock(at + "/store.lock", filelock::ExclusiveLock::On::LockFile);
             return reason(lock.locked());
         }},
        {"the settings store",
         [&](auto& n) {
             storeError = 0;
             settings::SaveSetting("Raced", "A", "k", n);
             return std::optional<int>(storeError);
         }},
        {"old run folders",
         [&](auto&) {
             const int removed = runfolders::RemoveOld(at + data, "mail", false);
             return ts::Shown(removed == 1, goneFromTheirs(oldMail));
         },
         [&] { leaveEarlierRuns(theirs); }},
        {"stale work folders",
         [&](auto&) {
             const int removed = platform::RemoveStaleWorkFolders(at + data);
             return ts::Shown(removed == 1, goneFromTheirs(staleWork));
         },
         [&] { leaveEarlierRuns(theirs); }},
        {"leftovers",
         [&](auto&) {
             const int removed = atomicfile::RemoveLeftovers(at + config);
             return ts::Shown(removed == 1, goneFromTheirs(leftover));
         },
         [&] { leaveEarlierRuns(theirs); }},
        {"the data and work folders at the start, and what it removes",
         [&](auto&) {
             // Its data folder's walk tells both: the work folder made there, what was left removed.
             const bool started = platform::StartFolders();
             const bool removed = goneFromTheirs(staleWork);
             platform::RemoveWorkFolder();
             return ts::Shown(started, removed);
         },
         [&] { leaveEarlierRuns(theirs); }},
        {"a run folder",
         [&](auto&) {
             const std::string made = runfolders::Make(at + data, "disc");
             return ts::Shown(!made.empty(),
                              made.starts_with(at + "/") && fs::is_directory(theirs / made.substr(at.size() + 1)));
         }},
        {"shipped copies",
         [&](auto& n) {
             const int copied = platform::SeedShippedFiles({"skins/Blue.ini"}, shipped.folder(), at + "/seed" + n);
             return ts::Shown(copied == 1, fs::exists(theirs / ("seed" + n) / "skins" / "Blue.ini"));
         }},
        {"a disc image",
         [&](auto&) -> std::optional<int> {
             DiscBurner::Job job;
             std::string message;
             // A refused image's message ends in the system's reason.
             if (!DiscBurner().Begin(at + "/disc-1-1/", job, message))
                 return message.ends_with(std::string(": ") + std::strerror(EACCES)) ? EACCES : -1;
             const auto output = std::find(job.args.begin(), job.args.end(), "-o");
             if (output != job.args.end()) ts::writeFile(*(output + 1), "image");
             return DiscBurner::Finish(job, 0).ok ? 0 : -1;
         }},
        {"a discarded work file",
         [&](auto&) {
             const bool discarded = paths::DiscardWorkFile(at + "/x.dat");
             return ts::Shown(discarded, goneFromTheirs("x.dat"));
         },
         [&] { ts::writeFile(theirs / "x.dat", "theirs"); }},
        {"the work files deleted by pattern",
         [&](auto&) {
             gWorkFolder = at + "/";
             const int deleted = paths::DeleteWorkFiles(paths::WorkFiles::Dat);
             return ts::Shown(deleted == 1, goneFromTheirs("x.dat"));
         },
         [&] { ts::writeFile(theirs / "x.dat", "theirs"); }},
        {"a removed file",
         [&](auto&) { return std::optional<int>(sharedlinks::RemoveFile(at + "/gone.jpg")); },
         [&] { ts::writeFile(theirs / "gone.jpg", "theirs"); }},
        {"a removed tree", [&](auto&) { return std::optional<int>(sharedlinks::RemoveTree(at + "/tree")); },
         [&] { ts::writeFile(theirs / "tree" / "sub" / "f", "theirs"); }},
        {"a rename",
         [&](auto&) { return std::optional<int>(sharedlinks::Rename(at + "/ren.jpg", at + "/ren2.jpg")); },
         [&] { ts::writeFile(theirs / "ren.jpg", "theirs"); }},
        {"a second name",
         [&](auto&) {
             return std::optional<int>(sharedlinks::Link(at + "/linked.jpg", at + "/linked2.jpg"));
         },
         [&] { fs::remove(theirs / "linked2.jpg"); }},
        {"an INI file's change, which reads the file it replaces",
         [&](auto& n) {
             errno = 0;
             const bool written = profile::WritePrivateProfileString("S", "k", n, at + "/Local.Ini");
             // What root's file holds must not reach theirs through a read of root's file.
             if (ts::readFile(theirs / "Local.Ini").find("root's") != std::string::npos) ++iniLeaks;
             return reason(written);
         },
         [&] { ts::writeFile(theirs / "Local.Ini", "[S]\nk=theirs\n"); }},
    };
    constexpr int kActs = 100;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const ts::Tree before = ts::TreeOf(secret);
        ts::ExpectRaced(ts::Race(racing, kActs, [&road](int i) {
            if (road.prepare) road.prepare();
            return road.act(std::to_string(i));
        }));
        EXPECT_EQ(ts::Changed(before, ts::TreeOf(secret)), std::vector<std::string>{});
    }
    EXPECT_EQ(iniLeaks, 0) << "times root's INI file was read into theirs";
    settings::SetFailureListener({});
    settings::ResetForTests();
    gDataFolder = savedData;
    gWorkFolder = savedWork;
    gIniPath = savedIni;
}

}  // namespace
