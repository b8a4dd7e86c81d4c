#include "platform/ChildProcess.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "platform/DiscBurner.h"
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
    childprocess::RemoveWhenAbandoned(half.string());
    childprocess::RemoveWhenAbandoned((dir.path() / "never written.part").string());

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
