// The lock a settings file is written under: its lock file, created through a symbolic link as a
// save is written through one, under the same rule for links in shared folders.
#include "platform/FileLock.h"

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

// A lock file is made at the far end of a link the user or a shared folder's owner planted, and
// never through another user's link in a shared folder, wherever on the name the link stands: that
// lock fails with "Permission denied" and makes nothing.
TEST(FileLock, ALockFileIsMadeThroughALinkAsASaveIsWritten) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can hand a link to another user";
    testsupport::TempDir dir;
    const testsupport::SharedFolders folders(dir.path());
    ASSERT_TRUE(folders.made);
    const std::vector<testsupport::LinkCase> cases = testsupport::PlantLinkCases(folders, ".lock");
    ASSERT_FALSE(cases.empty());
    for (const testsupport::LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        errno = 0;
        const filelock::ExclusiveLock lock(c.at.string(), filelock::ExclusiveLock::On::LockFile);
        const int error = errno;
        EXPECT_EQ(lock.locked(), c.followed);
        EXPECT_EQ(fs::exists(fs::symlink_status(c.far)), c.followed);
        if (!c.followed) {
            EXPECT_EQ(error, EACCES);
        }
    }
}

}  // namespace
