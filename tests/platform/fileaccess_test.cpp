// Whole-file reads and copies stop near the length a file stated when it was opened, whatever
// bound their caller gives: a file of the system's states no length and reads on without end.
#include "platform/FileAccess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "support/MemoryCap.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kGenerous = uint64_t(64) << 20;

// A stream that counts what is written to it and refuses what would take it past kGenerous, so
// that a copy that would not end stops there.
ssize_t countWrite(void* cookie, const char*, size_t n) {
    auto& written = *static_cast<uint64_t*>(cookie);
    if (written + n > kGenerous) return -1;
    written += n;
    return ssize_t(n);
}

// How a read of the rest of an open file ended: well or not, why not, and the bytes it gave.
struct Taken {
    bool ok = false;
    int error = 0;
    uint64_t bytes = 0;
};

const struct {
    const char* name;
    std::function<Taken(fileaccess::ReadableFile&)> read;
} kReaders[] = {
    {"ReadAll",
     [](fileaccess::ReadableFile& file) {
         std::string out;
         errno = 0;
         const bool ok = file.ReadAll(out, kGenerous);
         return Taken{ok, ok ? 0 : errno, out.size()};
     }},
    {"CopyTo",
     [](fileaccess::ReadableFile& file) {
         uint64_t written = 0;
         std::FILE* to = ::fopencookie(&written, "w", {nullptr, countWrite, nullptr, nullptr});
         errno = 0;
         const bool ok = file.CopyTo(to);
         const int error = ok ? 0 : errno;
         const bool flushed = std::fclose(to) == 0;
         return Taken{ok && flushed, error, written};
     }},
};

// A file that grew after it was opened is read whole while it grew by no more than the allowance;
// one that gives more is refused there as too large.
TEST(FileAccess, AFileIsReadUpToItsAllowancePastTheLengthItStated) {
    testsupport::TempDir dir;
    const std::string path = dir.file("growing.ini");
    const std::string stated = "[S]\nk=1\n";
    for (const auto& reader : kReaders) {
        for (const uint64_t growth : {fileaccess::kMaxReadPastSize, fileaccess::kMaxReadPastSize + 1}) {
            SCOPED_TRACE(std::string(reader.name) + " after growing by " + std::to_string(growth));
            testsupport::writeFile(path, stated);
            fileaccess::ReadableFile file(path);
            ASSERT_TRUE(file.isOpen());
            ASSERT_EQ(file.size(), stated.size());
            fs::resize_file(path, stated.size() + growth);
            const Taken taken = reader.read(file);
            if (growth <= fileaccess::kMaxReadPastSize) {
                EXPECT_TRUE(taken.ok);
                EXPECT_EQ(taken.bytes, stated.size() + growth);
            } else {
                EXPECT_FALSE(taken.ok);
                EXPECT_EQ(taken.error, EFBIG);
                EXPECT_LE(taken.bytes, stated.size() + growth);
            }
        }
    }
}

// A read whose caller names no bound has one all the same.
TEST(FileAccess, AWholeFileReadIsBoundedByDefault) {
    testsupport::TempDir dir;
    const std::string path = dir.file("data.txt");
    testsupport::writeFile(path, "text");
    std::string bytes;
    fs::resize_file(path, fileaccess::kMaxWholeFileBytes);
    EXPECT_EQ(fileaccess::ReadWholeFile(path, bytes), fileaccess::ReadStatus::Ok);
    EXPECT_EQ(bytes.size(), fileaccess::kMaxWholeFileBytes);
    fs::resize_file(path, fileaccess::kMaxWholeFileBytes + 1);
    errno = 0;
    EXPECT_EQ(fileaccess::ReadWholeFile(path, bytes), fileaccess::ReadStatus::Unreadable);
    EXPECT_EQ(errno, EFBIG);
    EXPECT_TRUE(bytes.empty());
}

// /proc/self/pagemap states no length and reads on for gigabytes: even the largest bound refuses
// it as too large once it passes the allowance. The read runs in a child whose memory is capped,
// so that a read that does not stop fails the test at the cap.
TEST(FileAccess, AFileOfTheSystemsThatReadsOnIsRefusedNearItsStart) {
    testsupport::TempDir dir;
    const std::string link = dir.file("Local.Ini");
    fs::create_symlink("/proc/self/pagemap", link);
    EXPECT_TRUE(testsupport::WithinMemory(uint64_t(256) << 20, [&link] {
        std::string bytes = "before";
        errno = 0;
        return fileaccess::ReadWholeFile(link, bytes, UINT64_MAX) == fileaccess::ReadStatus::Unreadable &&
               errno == EFBIG && bytes.empty();
    }));
}

}  // namespace
