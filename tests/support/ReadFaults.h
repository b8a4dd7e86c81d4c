#pragma once
// Reads of a picture file that fail as the system fails them (EIO on a failing disk), or during
// which the program's end is asked for, for the tests of what a load then does and says.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/PictureCodec.h"
#include "platform/ReadStop.h"

namespace testsupport {

// Whether the descriptor `fd` reads the file `name` (a canonical path).
inline bool ReadsFile(int fd, const std::filesystem::path& name) {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec) == name;
}

// While it lives, every read of `path`'s bytes that takes the byte at `at` fails with `error`; or,
// with EndOfProgram as the error, the program's end is asked for (the mark a termination request
// sets) as that read begins, and the read goes ahead. The mark is let go with the fault.
class ReadFault {
public:
    static constexpr int EndOfProgram = 0;

    ReadFault(const std::filesystem::path& path, uint64_t at, int error) {
        codec::SetReadFaultForTests(
            [name = std::filesystem::weakly_canonical(path), at, error](int fd, uint64_t offset, size_t n) {
                if (at < offset || at - offset >= n) return 0;
                if (!ReadsFile(fd, name)) return 0;
                if (error == EndOfProgram) readstop::EndRequested();
                return error;
            });
    }
    ~ReadFault() {
        codec::SetReadFaultForTests({});
        readstop::ResetForTests();
    }
    ReadFault(const ReadFault&) = delete;
    ReadFault& operator=(const ReadFault&) = delete;
};

// While it lives, the reads of `path`'s bytes are numbered from 0 as they reach the file, and the
// one numbered `number` fails with `error`; with ReadFault::EndOfProgram, the program's end is
// asked for just before it (as the read before it goes ahead, or at once for the first), so that
// it is the first read the end refuses. With Never as the number the reads are only counted. The
// mark is let go with the fault.
class NumberedReadFault {
public:
    static constexpr uint64_t Never = UINT64_MAX;

    NumberedReadFault(const std::filesystem::path& path, uint64_t number, int error) {
        if (error == ReadFault::EndOfProgram && number == 0) readstop::EndRequested();
        codec::SetReadFaultForTests([name = std::filesystem::weakly_canonical(path), number, error,
                                     reads = reads_](int fd, uint64_t, size_t) {
            if (!ReadsFile(fd, name)) return 0;
            const uint64_t made = reads->fetch_add(1);
            if (error != ReadFault::EndOfProgram) return made == number ? error : 0;
            if (made + 1 == number) readstop::EndRequested();
            return 0;
        });
    }
    ~NumberedReadFault() {
        codec::SetReadFaultForTests({});
        readstop::ResetForTests();
    }
    NumberedReadFault(const NumberedReadFault&) = delete;
    NumberedReadFault& operator=(const NumberedReadFault&) = delete;

    // How many reads reached the file so far: a read the system failed among them, none that the
    // end refused.
    uint64_t Reads() const { return reads_->load(); }

private:
    std::shared_ptr<std::atomic<uint64_t>> reads_ = std::make_shared<std::atomic<uint64_t>>(0);
};

}  // namespace testsupport
