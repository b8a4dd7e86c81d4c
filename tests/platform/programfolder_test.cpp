#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>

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
