/*
 * Checks the INI reading and writing, the path helpers and the creation of the data folder against
 * real files in a temporary folder. A call that names no INI file uses gIniPath, which is built
 * from gDataFolder on first use and then kept, so the fixture saves, resets and restores both
 * globals around each test. Writes are judged by the whole text of the file afterwards, which also
 * shows that the other lines were left alone. Messages go to the shared QuestionService, whose
 * history is cleared before and after.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Globals.h"
#include "platform/qt/QuestionService.h"
#include "shell/GlobalFunctions.h"
#include "shell/basInitEntry.h"
#include "support/TestSupport.h"

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace fs = std::filesystem;

namespace {

// The program INI file in a fresh data folder; the globals are put back afterwards.
class IniEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedData_ = gDataFolder;
        savedIni_ = gIniPath;
        gDataFolder = dir_.folder();
        // Emptied so that the first call without a file name has to build the path again; a path
        // left by another test would be used as it is.
        gIniPath.clear();
        QuestionService::instance().clear();
    }
    void TearDown() override {
        gDataFolder = savedData_;
        gIniPath = savedIni_;
        QuestionService::instance().clear();
    }
    TempDir dir_;
    std::string savedData_, savedIni_;
};

}  // namespace

TEST_F(IniEntryTest, ProgramIniFileIsBuiltOnceFromTheDataFolder) {
    // The empty last argument means the program's own INI file. The result is 1 for a write that
    // worked and 0 for one that failed.
    EXPECT_EQ(basInitEntry::WriteIniEntry("Recent Files", "File1", "/p/a.jpg", ""), 1);
    EXPECT_EQ(gIniPath, dir_.folder() + "Lumarind.ini");
    EXPECT_EQ(readFile(gIniPath), "[Recent Files]\nFile1=/p/a.jpg\n");
    // The path is already held in gIniPath, so moving the data folder now must not matter; a path
    // built anew would find no file and give "none".
    gDataFolder = "/elsewhere/";
    EXPECT_EQ(basInitEntry::ReadIniEntry("Recent Files", "File1", "none"), "/p/a.jpg");
}

TEST_F(IniEntryTest, ReadGivesDefaultOnlyForAMissingKeyAndCutsAt2047) {
    // 3000 characters exceed both limits tested below: 2047 for ReadIniEntry and 254 for ReadINI.
    writeFile(dir_.path() / "o.ini", "[S]\nempty=\nlong=" + std::string(3000, 'x') + "\n");
    const std::string f = dir_.file("o.ini");
    EXPECT_EQ(basInitEntry::ReadIniEntry("S", "missing", "dflt", f), "dflt");
    // A key that is present with nothing after "=" counts as found, so the default is not used.
    EXPECT_EQ(basInitEntry::ReadIniEntry("S", "empty", "dflt", f), "");
    EXPECT_EQ(basInitEntry::ReadIniEntry("S", "long", "", f), std::string(2047, 'x'));
    EXPECT_EQ(basInitEntry::ReadIniEntry("S", "k", "dflt", dir_.file("missing.ini")), "dflt");
    EXPECT_EQ(GlobalFunctions::ReadINI("S", "long", f), std::string(254, 'x'));
    EXPECT_EQ(GlobalFunctions::ReadINI("S", "missing", f), "");
    EXPECT_EQ(GlobalFunctions::ReadINI("S", "k", dir_.file("missing.ini")), "");
}

TEST_F(IniEntryTest, EmptyValueDeletesKeyEmptyKeyDeletesSection) {
    const std::string f = dir_.file("o.ini");
    writeFile(f, "; kept\n[Main]\nLeft=1\nTop=2\n[Recent Files]\nFile1=/a\n");
    EXPECT_EQ(basInitEntry::WriteIniEntry("Main", "Left", "", f), 1);
    EXPECT_EQ(readFile(f), "; kept\n[Main]\nTop=2\n[Recent Files]\nFile1=/a\n");
    // With an empty key the whole section goes, heading included, and the value passed plays no
    // part.
    EXPECT_EQ(basInitEntry::WriteIniEntry("Recent Files", "", "ignored", f), 1);
    EXPECT_EQ(readFile(f), "; kept\n[Main]\nTop=2\n");
}

TEST_F(IniEntryTest, UnwritableFileReturnsZeroAndStaysAsItWas) {
    const std::string f = dir_.file("ro.ini");
    writeFile(f, "[Main]\nLeft=1\n");
    ::chmod(f.c_str(), 0444);
    EXPECT_EQ(basInitEntry::WriteIniEntry("Main", "Left", "2", f), 0);
    // Deleting a section has to rewrite the file too, so it fails in the same way as changing a
    // value.
    EXPECT_EQ(basInitEntry::WriteIniEntry("Main", "", "", f), 0);
    EXPECT_EQ(readFile(f), "[Main]\nLeft=1\n");
    // The folder "no" does not exist, and the write reports 0 for that as well.
    EXPECT_EQ(basInitEntry::WriteIniEntry("Main", "Left", "2", dir_.file("no/such.ini")), 0);
}

TEST_F(IniEntryTest, PathExists) {
    writeFile(dir_.path() / ".hidden", "x");
    EXPECT_FALSE(basInitEntry::PathExists(""));
    EXPECT_FALSE(basInitEntry::PathExists("   "));
    EXPECT_TRUE(basInitEntry::PathExists(dir_.folder()));
    EXPECT_TRUE(basInitEntry::PathExists(dir_.file(".hidden")));
    EXPECT_FALSE(basInitEntry::PathExists(dir_.file("missing")));
}

TEST_F(IniEntryTest, ShortenPath) {
    // Whole folders are dropped from the left until the rest fits behind "...". The holiday path
    // has 30 characters: at 25, ".../Pictures/holiday.jpg" fits with 24, while at 20 just
    // ".../holiday.jpg" with 15 does. If even the file name is too long, its end is kept: a
    // maximum of 10 leaves 7 characters, "all.jpg". Lengths count characters, not bytes, so a
    // two-byte letter is not split.
    struct Case {
        const char* path;
        short max;
        const char* want;
    } cases[] = {
        {"/home/ann/Pictures/holiday.jpg", 20, ".../holiday.jpg"},
        {"/home/ann/Pictures/holiday.jpg", 30, "/home/ann/Pictures/holiday.jpg"},  // exactly m
        {"/home/ann/Pictures/holiday.jpg", 25, ".../Pictures/holiday.jpg"},
        {"/home/ann/a-very-long-file-name.jpg", 12, "...-name.jpg"},  // last m - 3 characters
        {"no-separator-at-all.jpg", 10, "...all.jpg"},
        {"abc", 3, "abc"},
        {"abcd", 3, "..."},
        {"/h/\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 6,
         "...\xC3\xA9\xC3\xA9\xC3\xA9"},  // whole characters
    };
    for (const auto& c : cases) {
        std::string got = basInitEntry::ShortenPath(c.path, c.max);
        EXPECT_EQ(got, c.want) << c.path << " " << c.max;
    }
    // A maximum of 3 still has room for "...", so none of the cases above gave a message.
    EXPECT_TRUE(QuestionService::instance().history().empty());
    // Too small a maximum for "...": a message, then an empty text.
    EXPECT_EQ(basInitEntry::ShortenPath("/a/b", 2), "");
    ASSERT_EQ(QuestionService::instance().history().size(), 1u);
    EXPECT_EQ(QuestionService::instance().history()[0].buttons, vb::vbExclamation);
}

TEST_F(IniEntryTest, GetAppDataFolderCreatesBothLevels) {
    // Copied into a string before setenv, which may make the pointer from getenv invalid.
    std::string old = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);
    const std::string want = dir_.path().string() + "/Halvick Dare/Lumarind";
    // This result has no closing slash, unlike the folder texts used elsewhere in these tests.
    EXPECT_EQ(GlobalFunctions::GetAppDataFolder(), want);
    EXPECT_TRUE(fs::is_directory(want));
    EXPECT_EQ(GlobalFunctions::GetAppDataFolder(), want);  // second start: nothing to create
    EXPECT_TRUE(QuestionService::instance().history().empty());
    if (old.empty()) {
        unsetenv("XDG_DATA_HOME");
    } else {
        setenv("XDG_DATA_HOME", old.c_str(), 1);
    }
}
