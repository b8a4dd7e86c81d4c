#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/DiscBurner.h"
#include "platform/SharedFolderLinks.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

// A program's exit status comes back whether it is waited for or looked at as it ends.
TEST(ChildProcess, GivesTheExitStatusWaitedForOrLookedAt) {
    const std::string sh = DiscBurner::FindProgram("sh");
    ASSERT_FALSE(sh.empty());
    childprocess::Child waited;
    ASSERT_TRUE(childprocess::Start(sh, {"-c", "exit 3"}, waited));
    EXPECT_EQ(childprocess::WaitForEnd(waited), 3);
    EXPECT_EQ(childprocess::Finished(waited), 3);
    childprocess::Close(waited);

    childprocess::Child looked;
    ASSERT_TRUE(childprocess::Start(sh, {"-c", "exit 5"}, looked));
    // Its process descriptor turns readable as it ends.
    ASSERT_GE(looked.endFd, 0);
    pollfd end{looked.endFd, POLLIN, 0};
    ASSERT_EQ(::poll(&end, 1, 30000), 1);
    EXPECT_EQ(childprocess::Finished(looked), 5);
    childprocess::Close(looked);
}

// At the end of the process the programs still running are stopped and collected, and the half
// outputs registered are removed; a program already collected and a file not registered stay
// as they are.
TEST(ChildProcess, EndAllStopsTheProgramsStillRunningAndRemovesTheirHalfOutput) {
    testsupport::TempDir dir;
    const std::string sleep = DiscBurner::FindProgram("sleep");
    const std::string sh = DiscBurner::FindProgram("sh");
    ASSERT_FALSE(sleep.empty());
    childprocess::Child first, second, done;
    ASSERT_TRUE(childprocess::Start(sleep, {"600"}, first));
    ASSERT_TRUE(childprocess::Start(sleep, {"600"}, second));
    ASSERT_TRUE(childprocess::Start(sh, {"-c", "exit 0"}, done));
    EXPECT_EQ(childprocess::WaitForEnd(done), 0);
    const fs::path half = dir.path() / "disc.iso.part";
    const fs::path other = dir.path() / "disc.iso";
    testsupport::writeFile(half, "half");
    testsupport::writeFile(other, "a whole image");
    {
        const sharedlinks::Fd folder(::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(folder);
        childprocess::RemoveWhenAbandoned(folder.get(), half.filename());
        childprocess::RemoveWhenAbandoned(folder.get(), "never written.part");
    }

    childprocess::EndAll();
    // Collected already: the process ids are free, and no signal reaches them.
    EXPECT_NE(::kill(first.pid, 0), 0);
    EXPECT_NE(::kill(second.pid, 0), 0);
    EXPECT_EQ(childprocess::Finished(first), -1);
    EXPECT_EQ(childprocess::Finished(second), -1);
    EXPECT_FALSE(fs::exists(half));
    EXPECT_TRUE(fs::exists(other));
    for (childprocess::Child* c : {&first, &second, &done}) childprocess::Close(*c);
}

// The end removes a half disc image from the folder held since the image began, never from where
// the folder's name leads by then: a swap of that name for a link to another folder holding a file
// of the same name steers the removal nowhere.
TEST(ChildProcess, EndAllRemovesAHalfImageFromTheFolderItBeganIn) {
    testsupport::TempDir dir, bin;
    // A disc writer to be found; the test writes the half image itself.
    testsupport::writeFile(bin.path() / "xorriso", "#!/bin/sh\n");
    ::chmod(bin.file("xorriso").c_str(), 0755);
    const testsupport::ScopedEnv path("PATH", bin.folder());
    const fs::path images = dir.path() / "images", moved = dir.path() / "moved", other = dir.path() / "other";
    fs::create_directories(images);
    fs::create_directories(other);
    DiscBurner::Job job;
    std::string message;
    ASSERT_TRUE(DiscBurner().Begin((images / "show/").string(), job, message)) << message;
    const auto output = std::find(job.args.begin(), job.args.end(), "-o");
    ASSERT_NE(output, job.args.end());
    testsupport::writeFile(*(output + 1), "half an image");
    ASSERT_TRUE(fs::exists(images / "show.iso.part"));
    testsupport::writeFile(other / "show.iso.part", "another file of that name");

    fs::rename(images, moved);
    fs::create_directory_symlink(other, images);
    childprocess::EndAll();
    EXPECT_FALSE(fs::exists(moved / "show.iso.part"));
    EXPECT_EQ(testsupport::readFile(other / "show.iso.part"), "another file of that name");
}
