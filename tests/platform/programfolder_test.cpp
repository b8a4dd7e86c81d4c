#include "platform/ProgramFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/TestSupport.h"

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace fs = std::filesystem;

TEST(ProgramFolder, AppPathIsTheSourceResourcesForTests) {
    // A test executable has no resources/ beside it and nothing is installed.
    const std::string p = platform::AppPath();
    EXPECT_EQ(p.back(), '/');
    EXPECT_TRUE(fs::is_directory(p)) << p;
}

TEST(ProgramFolder, SeedingCopiesOnlyWhatIsMissing) {
    TempDir from, to;
    writeFile(from.path() / "Skins.INI", "shipped");
    fs::create_directories(from.path() / "Corvel5");
    writeFile(from.path() / "Corvel5" / "index.html", "help");
    writeFile(from.path() / "autorun.inf", "shipped");
    writeFile(to.path() / "Skins.INI", "the user's own");
    writeFile(to.path() / "outside", "x");

    EXPECT_EQ(platform::SeedShippedFiles(
                  {"Skins.INI", "Corvel5/index.html", "missing.txt", "../outside", "/etc/passwd"},
                  from.folder(), to.folder()),
              1);
    EXPECT_EQ(readFile(to.path() / "Skins.INI"), "the user's own");
    EXPECT_EQ(readFile(to.path() / "Corvel5" / "index.html"), "help");
    EXPECT_FALSE(fs::exists(to.path() / "autorun.inf"));

    EXPECT_EQ(platform::SeedShippedTree(from.folder(), to.folder()), 1);
    EXPECT_EQ(readFile(to.path() / "autorun.inf"), "shipped");
    EXPECT_EQ(platform::SeedShippedTree(from.folder(), to.folder()), 0);  // second start
    // Source and target the same folder: nothing is touched.
    EXPECT_EQ(platform::SeedShippedTree(from.folder(), from.folder()), 0);
    EXPECT_EQ(readFile(from.path() / "Skins.INI"), "shipped");
}

// A shipped file longer than the program's own files ever are is refused by its length before a
// byte is read: a sparse file of 10 GB in the resources costs the start nothing.
TEST(ProgramFolder, AFileLongerThanAnyShippedOneIsNotCopied) {
    TempDir from, to;
    const auto sparse = [&from](const char* name, off_t length) {
        const int fd = ::open((from.path() / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::ftruncate(fd, length), 0);
        ::close(fd);
    };
    sparse("at-the-bound.bin", off_t(platform::kMaxShippedFileBytes));
    sparse("past-the-bound.bin", off_t(platform::kMaxShippedFileBytes) + 1);
    sparse("huge.bin", off_t(10) << 30);
    writeFile(from.path() / "Skins.INI", "shipped");

    EXPECT_EQ(platform::SeedShippedTree(from.folder(), to.folder()), 2);
    EXPECT_EQ(readFile(to.path() / "Skins.INI"), "shipped");
    EXPECT_EQ(fs::file_size(to.path() / "at-the-bound.bin"), platform::kMaxShippedFileBytes);
    EXPECT_FALSE(fs::exists(to.path() / "past-the-bound.bin"));
    EXPECT_FALSE(fs::exists(to.path() / "huge.bin"));
    // Nothing was begun for them either.
    for (const auto& entry : fs::directory_iterator(to.path()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}
