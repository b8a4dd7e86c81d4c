// The watchdog that guards work against waiting on a named pipe fires at a reader that would wait
// and lets it go at once, and never at readers that do not wait, however long the work takes.
#include <dirent.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "support/NodeFiles.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// True when a thread of this process other than the caller is asleep in an open for writing: the
// watchdog's thread, waiting for the next reader.
bool WatchdogWaitsForAReader() {
    const std::string self = std::to_string(::gettid());
    DIR* tasks = ::opendir("/proc/self/task");
    bool waits = false;
    while (const dirent* task = tasks ? ::readdir(tasks) : nullptr) {
        if (task->d_name[0] == '.' || task->d_name == self) continue;
        std::ifstream in(std::string("/proc/self/task/") + task->d_name + "/syscall");
        long number = -1;
        std::string dir, path, flags;
        // A thread that runs reads "running"; one asleep, its system call and its arguments.
        if (in >> number >> dir >> path >> flags && number == SYS_openat &&
            (std::stoul(flags, nullptr, 16) & O_ACCMODE) == O_WRONLY)
            waits = true;
    }
    if (tasks) ::closedir(tasks);
    return waits;
}

TEST(PipeWatchdog, AReaderThatWouldWaitFiresAndIsLetGoAtOnce) {
    const struct {
        const char* how;
        std::string (*reach)(const testsupport::TempDir& dir);
    } cases[] = {
        {"by its name", [](const testsupport::TempDir& dir) { return dir.file("pipe"); }},
        {"by the name it was given since",
         [](const testsupport::TempDir& dir) {
             fs::rename(dir.path() / "pipe", dir.path() / "moved");
             return dir.file("moved");
         }},
        {"through a link",
         [](const testsupport::TempDir& dir) {
             fs::create_symlink("pipe", dir.path() / "link");
             return dir.file("link");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        testsupport::TempDir dir;
        ASSERT_TRUE(testsupport::MakePipe(dir.file("pipe")));
        testsupport::PipeWatchdog watchdog(dir.file("pipe"));
        const std::string name = c.reach(dir);
        // Without a writer this open, and then this read, would wait for good.
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        char byte = 0;
        EXPECT_EQ(::read(fd, &byte, 1), 0) << "the reader reads an empty file";
        ::close(fd);
        EXPECT_FALSE(watchdog.Done());
    }
}

// Each read opens the pipe non-blocking, looks at what it opened and closes it, as the program's
// reads do. Before each, the work waits until another thread has seen the watchdog back waiting
// for a reader: the work is as slow as one likes, and every read is looked at. A watchdog that
// never gets back to waiting fails the test instead of holding the suite.
TEST(PipeWatchdog, ReadersThatDoNotWaitNeverFireHoweverSlowTheWork) {
    testsupport::TempDir dir;
    const std::string pipe = dir.file("pipe");
    ASSERT_TRUE(testsupport::MakePipe(pipe));
    constexpr int kReads = 200;
    // A failure guard only: a watchdog that works is back within microseconds.
    constexpr auto kStuck = std::chrono::seconds(30);
    std::mutex mutex;
    std::condition_variable changed;
    int allowed = 0, done = 0;
    bool stuck = false;
    testsupport::PipeWatchdog watchdog(pipe);
    std::thread releaser([&] {
        for (int read = 0; read < kReads; ++read) {
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return done == read; });
            }
            const auto giveUp = std::chrono::steady_clock::now() + kStuck;
            bool back = false;
            while (!(back = WatchdogWaitsForAReader()) && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::yield();
            std::lock_guard lock(mutex);
            if (!back) {
                stuck = true;
                changed.notify_all();
                return;
            }
            allowed = read + 1;
            changed.notify_all();
        }
    });
    for (int read = 0; read < kReads; ++read) {
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return allowed > read || stuck; });
            if (stuck) {
                lock.unlock();
                releaser.join();
                FAIL() << "the watchdog was not back waiting for a reader within 30 s, before read " << read;
            }
        }
        const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        struct stat st {};
        EXPECT_EQ(::fstat(fd, &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        ::close(fd);
        std::lock_guard lock(mutex);
        done = read + 1;
        changed.notify_all();
    }
    releaser.join();
    EXPECT_TRUE(watchdog.Done());
}

TEST(PipeWatchdog, WorkThatNeverOpensThePipeIsFine) {
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::MakePipe(dir.file("pipe")));
    testsupport::PipeWatchdog watchdog(dir.file("pipe"));
    EXPECT_TRUE(watchdog.Done());
    EXPECT_TRUE(watchdog.Done());
}

// A name that is not a pipe when the watch begins gives the watchdog nothing to watch: the test
// says so instead of passing on a watch that never was.
TEST(PipeWatchdog, ANameThatIsNoPipeFailsTheTest) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("plain"), "x");
    for (const std::string& name : {dir.file("plain"), dir.file("missing")})
        EXPECT_NONFATAL_FAILURE(testsupport::PipeWatchdog{name}, "no named pipe to watch at " + name);
}

}  // namespace
