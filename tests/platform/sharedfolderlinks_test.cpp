// The name a path stands for once its links are followed: the same file the system finds, with
// ".." taken after the link before it, and what the system refuses left for it to refuse; and
// folders made through links under the same rule.
#include "platform/SharedFolderLinks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/PlantedLinks.h"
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
    }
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

}  // namespace
