// The name a path stands for once its links are followed: the same file the system finds, with
// ".." taken after the link before it, and what the system refuses left for it to refuse.
#include "platform/SharedFolderLinks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

}  // namespace
