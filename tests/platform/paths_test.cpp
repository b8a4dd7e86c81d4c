#include "platform/Paths.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Globals.h"
#include "platform/ProgramFolder.h"
#include "platform/RunFolders.h"
#include "platform/Settings.h"
#include "support/PlantedLinks.h"
#include "support/TestSupport.h"

using testsupport::TempDir;
using testsupport::writeFile;

namespace fs = std::filesystem;

namespace {

// A fresh XDG_DATA_HOME and clean globals for each test.
class FoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_DATA_HOME")) saved_ = old;
        setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);
        savedData_ = gDataFolder;
        savedWork_ = gWorkFolder;
        savedIni_ = gIniPath;
    }
    void TearDown() override {
        gDataFolder = savedData_;
        gWorkFolder = savedWork_;
        gIniPath = savedIni_;
        if (saved_.empty()) {
            unsetenv("XDG_DATA_HOME");
        } else {
            setenv("XDG_DATA_HOME", saved_.c_str(), 1);
        }
    }
    // The id of a process that has ended.
    static long deadPid() {
        pid_t pid = fork();
        if (pid == 0) _exit(0);
        waitpid(pid, nullptr, 0);
        return pid;
    }
    TempDir dir_;
    std::string saved_, savedData_, savedWork_, savedIni_;
};

}  // namespace

TEST(Paths, FolderTexts) {
    struct Case {
        const char* in;
        const char* with;
        const char* without;
    } cases[] = {{"/a/b", "/a/b/", "/a/b"}, {"/a/b/", "/a/b/", "/a/b"}, {"/", "/", "/"}, {"", "/", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(paths::WithSlash(c.in), c.with) << c.in;
        EXPECT_EQ(paths::WithoutSlash(c.in), c.without) << c.in;
    }
    EXPECT_EQ(paths::Join("/a", "b.jpg"), "/a/b.jpg");
    EXPECT_EQ(paths::Join("/a/", "/cursors/pick.cur"), "/a/cursors/pick.cur");
}

TEST_F(FoldersTest, DataFolderFollowsXdgDataHome) {
    EXPECT_EQ(paths::DataFolder(), dir_.path().string() + "/Halvick Dare/Lumarind/");
    setenv("XDG_DATA_HOME", "relative", 1);  // ignored, as the XDG rules say
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(paths::DataFolder(), "/home/someone/.local/share/Halvick Dare/Lumarind/");
    setenv("HOME", home.c_str(), 1);
}

TEST_F(FoldersTest, StartCreatesFoldersAndRemovesOnlyStaleWorkFolders) {
    const std::string data = dir_.path().string() + "/Halvick Dare/Lumarind/";
    fs::create_directories(data);
    const std::string stale = paths::WorkFolderFor(data, deadPid());
    const std::string live = paths::WorkFolderFor(data, static_cast<long>(getppid()));
    fs::create_directories(stale + "undo");
    writeFile(stale + "b1001.dat", "x");
    fs::create_directories(live);
    fs::create_directories(data + "work-notapid");
    writeFile(data + "work-1.txt", "not a folder");
    fs::create_directories(dir_.path() / "elsewhere");
    fs::create_directory_symlink(dir_.path() / "elsewhere", data + "work-999999");
    writeFile(data + "Lumarind.ini", "[Main]\n");

    ASSERT_TRUE(platform::StartFolders());
    EXPECT_EQ(gDataFolder, data);
    EXPECT_EQ(gIniPath, data + "Lumarind.ini");
    EXPECT_EQ(gWorkFolder, paths::WorkFolderFor(data, static_cast<long>(getpid())));
    EXPECT_TRUE(fs::is_directory(gWorkFolder));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(data + "work-notapid"));
    EXPECT_TRUE(fs::exists(data + "work-1.txt"));
    EXPECT_TRUE(fs::exists(dir_.path() / "elsewhere"));
    EXPECT_TRUE(fs::exists(data + "Lumarind.ini"));

    writeFile(gWorkFolder + "tmp.jpg", "x");
    const std::string work = gWorkFolder;
    platform::RemoveWorkFolder();
    EXPECT_FALSE(fs::exists(work));
    EXPECT_TRUE(fs::exists(data + "Lumarind.ini"));
}

// The data folder, its work and run folders and the shipped files' folders are made through a
// link as a save is written through one: behind another user's link in a shared folder
// ("/tmp/planted/data") the start makes nothing at the link's far end and says it failed.
TEST_F(FoldersTest, NoFolderIsMadeBehindAnotherUsersLinkInASharedFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can hand a link to another user";
    const testsupport::SharedFolders folders(dir_.path());
    ASSERT_TRUE(folders.made);
    const std::vector<testsupport::LinkCase> cases = testsupport::PlantLinkCases(folders, "");
    ASSERT_FALSE(cases.empty());
    TempDir shipped;
    fs::create_directories(shipped.path() / "skins" / "schemes");
    writeFile(shipped.path() / "skins" / "schemes" / "Blue.ini", "shipped");
    for (const testsupport::LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("XDG_DATA_HOME", (c.at / "data").c_str(), 1);
        EXPECT_EQ(platform::StartFolders(), c.followed);
        EXPECT_EQ(platform::SeedShippedTree(shipped.folder(), gDataFolder), c.followed ? 1 : 0);
        EXPECT_EQ(runfolders::Make(gDataFolder, "mail").empty(), !c.followed);
        EXPECT_EQ(fs::exists(c.far), c.followed);
        platform::RemoveWorkFolder();
    }
    // A data folder that is there at the far end already takes nothing through the link either.
    const testsupport::LinkCase& refused = cases.front();
    ASSERT_FALSE(refused.followed);
    const std::string data = (refused.far / "data" / "Halvick Dare" / "Lumarind").string() + "/";
    fs::create_directories(data);
    // What an earlier run there would have left is not this run's to remove through the link.
    const std::string stale = paths::WorkFolderFor(data, deadPid());
    fs::create_directories(stale);
    setenv("XDG_DATA_HOME", (refused.at / "data").c_str(), 1);
    EXPECT_FALSE(platform::StartFolders());
    EXPECT_EQ(platform::SeedShippedTree(shipped.folder(), gDataFolder), 0);
    EXPECT_EQ(runfolders::Make(gDataFolder, "mail"), "");
    EXPECT_TRUE(fs::is_directory(stale));
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 1);
}

TEST_F(FoldersTest, PatternDeleteStaysInsideTheWorkFolder) {
    ASSERT_TRUE(platform::StartFolders());
    for (const char* name : {"b1001.dat", "b1002.DAT", "x.dat.keep", "corveloriginal.tmp", ".hidden.dat"}) {
        writeFile(gWorkFolder + name, "x");
    }
    fs::create_directories(gWorkFolder + "sub.dat");
    writeFile(gDataFolder + "shared.dat", "x");
    EXPECT_EQ(paths::DeleteWorkFiles(paths::WorkFiles::Dat), 2);  // extensions without regard to case
    EXPECT_FALSE(fs::exists(gWorkFolder + "b1001.dat"));
    EXPECT_FALSE(fs::exists(gWorkFolder + "b1002.DAT"));
    EXPECT_TRUE(fs::exists(gWorkFolder + "x.dat.keep"));
    EXPECT_TRUE(fs::exists(gWorkFolder + ".hidden.dat"));
    EXPECT_TRUE(fs::exists(gWorkFolder + "sub.dat"));
    EXPECT_TRUE(fs::exists(gDataFolder + "shared.dat"));
    EXPECT_EQ(paths::DeleteWorkFiles(paths::WorkFiles::Tmp), 1);
    EXPECT_FALSE(fs::exists(gWorkFolder + "corveloriginal.tmp"));
    platform::RemoveWorkFolder();
    EXPECT_EQ(paths::DeleteWorkFiles(paths::WorkFiles::Dat), 0);  // no work folder: nothing
    EXPECT_TRUE(fs::exists(gDataFolder + "shared.dat"));
}

TEST_F(FoldersTest, StartRemovesTheHiddenFilesOfDeadWritersOnly) {
    // A writer killed between naming its finished file and renaming it over the settings (or
    // the data folder's ini) leaves the file under its hidden name. Start-up removes those whose
    // writer has ended, once an hour has passed; any other file, a live writer's, a recent one,
    // a folder or a link of that name stays.
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = oldConfig ? oldConfig : "";
    setenv("XDG_CONFIG_HOME", (dir_.path() / "config").c_str(), 1);
    const std::string data = dir_.path().string() + "/Halvick Dare/Lumarind/";
    const std::string settingsFile = settings::SettingsFilePath(settings::kAppName);
    const std::string config = settingsFile.substr(0, settingsFile.find_last_of('/') + 1);
    const std::string dead = std::to_string(deadPid()), live = std::to_string(getppid());
    struct Case {
        std::string name;
        bool old;
        bool removed;
    };
    const Case cases[] = {
        {".lumarind-write-" + dead + "-Ab3dEfGh1j", true, true},
        // An earlier process's id.
        {".lumarind-write-" + std::to_string(getpid()) + "-Ab3dEfGh1k", true, true},
        {".lumarind-write-Ab3dEfGh1j", true, true},  // named by an earlier version
        {".lumarind-write-x7Yq2Z", true, true},      // the named fallback of an earlier version
        {".lumarind-write-" + live + "-Ab3dEfGh1j", true, false},
        {".lumarind-write-" + dead + "-Ab3dEfGh1m", false, false},
        {".lumarind-write-" + dead + "-k2Lm9Q", true, true},  // the named fallback of this version
        {".lumarind-write", true, false},
        {".lumarind-writer-Ab3dEfGh1j", true, false},
        {"Lumarind.ini", true, false},
        // The settings folder is the maker's and may hold other programs' files: a name this
        // program does not write stays, whatever its age.
        {".lumarind-write-notes.txt", true, false},
        {".lumarind-write-..", true, false},
        {".lumarind-write-4000000-abc", true, false},
        {".lumarind-write-12345678901-x", true, false},
        {".lumarind-write-" + dead + "-Ab3dEfGh1", true, false},    // nine letters
        {".lumarind-write-" + dead + "-Ab3dEfGh1jk", true, false},  // eleven
        {".lumarind-write-" + dead + "-Ab3dEf.h1j", true, false},   // not a letter or digit
        {".lumarind-write-" + dead + "-Ab3dEfGh1j.bak", true, false},
        {".lumarind-write-0" + dead + "-Ab3dEfGh1j", true, false},  // no process id starts with 0
        {".lumarind-write-0-Ab3dEfGh1j", true, false},
        {".lumarind-write-99999999-Ab3dEfGh1j", true, false},  // past the largest process id
        {".lumarind-write-Ab3dEfGh1", true, false},
        {".lumarind-write-x7Yq2Z9", true, false},
        {".lumarind-write-x7Yq2-", true, false},
    };
    const auto hoursAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
    for (const std::string& folder : {data, config}) {
        fs::create_directories(folder);
        for (const Case& c : cases) {
            writeFile(folder + c.name, "[Main]\n");
            if (c.old) fs::last_write_time(folder + c.name, hoursAgo);
        }
        fs::create_directories(folder + ".lumarind-write-" + dead + "-folder");
        fs::last_write_time(folder + ".lumarind-write-" + dead + "-folder", hoursAgo);
        writeFile(dir_.path() / "target", "elsewhere");
        fs::create_symlink(dir_.path() / "target", folder + ".lumarind-write-" + dead + "-link");
    }

    ASSERT_TRUE(platform::StartFolders());
    for (const std::string& folder : {data, config}) {
        SCOPED_TRACE(folder);
        for (const Case& c : cases) EXPECT_EQ(fs::exists(folder + c.name), !c.removed) << c.name;
        EXPECT_TRUE(fs::is_directory(folder + ".lumarind-write-" + dead + "-folder"));
        EXPECT_TRUE(fs::is_symlink(folder + ".lumarind-write-" + dead + "-link"));
    }
    EXPECT_TRUE(fs::exists(dir_.path() / "target"));
    platform::RemoveWorkFolder();
    if (oldConfig) {
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}
