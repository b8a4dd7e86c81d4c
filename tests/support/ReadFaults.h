#pragma once
// Reads of a picture file that fail as the system fails them (EIO on a failing disk), or during
// which the program's end is asked for, for the tests of what a load then does and says.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/PictureCodec.h"
#include "platform/ReadStop.h"

namespace testsupport {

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
                std::error_code ec;
                if (std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec) != name)
                    return 0;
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

}  // namespace testsupport
