// Feeds arbitrary bytes to the picture readers through the file interface the program uses:
// whole load, size read-out and reduced load. Any crash, leak, hang or sanitizer report is a
// fault; failures to load are expected.
//
// What else a run does is decided from the input's own bytes, so that a run is reproduced from
// its input alone: in some runs the file goes on past the input in zeros (a sparse tail, which
// takes no disk), past the next edge of a read block, to 16 MiB or to 100 MB, so that the
// readers' refills, skips and bounds meet bytes a decoder may not have asked for; and in some
// runs the program's end is asked for after the size read, before one of the loads' reads, which
// every load then gives way to.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/PictureCodec.h"
#include "platform/ReadStop.h"
#include "support/ReadFaults.h"

namespace {

constexpr int64_t kMaxFuzzPixels = 4096 * 4096;

std::string TempPath() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/lumarind-fuzz-" + std::to_string(::getpid()) + ".pic";
}

// FNV-1a: every byte of the input has its say in what the run does, so that a mutation of the
// input draws the run's tail and stop afresh.
uint64_t Hash(const uint8_t* data, size_t size) {
    uint64_t h = 0xcbf29ce484222325u;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 0x100000001b3u;
    return h;
}

// The file's length: in one run of 8 the input is followed by zeros up to a point past the next
// block edge, and in one run of 256 each to 16 MiB and to 100 MB; else the input's alone. A
// reader may walk the zeros before a bound stops it, a walk the fuzzer's instrumentation makes
// costly (a run with a tail past the block edge takes twice as long, one with a long tail ten
// times), so the tails are drawn only as often as keeps the runs many.
uint64_t FileLength(uint64_t size, uint64_t dice) {
    const uint64_t block = codec::kReadBlock;
    const uint64_t kind = dice % 256;
    if (kind == 0) return 100'000'000;
    if (kind == 1) return uint64_t(16) << 20;
    if (kind < 34) return (size / block + 1) * block + (dice >> 13) % block;
    return size;
}

bool WriteInput(const std::string& path, const uint8_t* data, size_t size, uint64_t length) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = true;
    for (size_t done = 0; ok && done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    ok = ok && ::ftruncate(fd, off_t(length)) == 0;
    return ::close(fd) == 0 && ok;
}

// A picture reported whole must be whole.
void CheckWhole(const Picture& pic) {
    if (pic.bits.size() != size_t(pic.width) * size_t(pic.height) * 4) std::abort();
    if (pic.isPaletted()) {
        if (pic.indices.size() != size_t(pic.width) * size_t(pic.height)) std::abort();
        for (uint8_t i : pic.indices) {
            if (i >= pic.palette.size()) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = TempPath();
    const uint64_t dice = Hash(data, size);
    if (!WriteInput(path, data, size, FileLength(size, dice))) return 0;

    // A few header bytes may claim any size up to the load limit (a gigabyte of pixels); the
    // memory that takes is allowed, but filling it would spend the run on page faults.
    int w = 0, h = 0;
    bool sized = codec::ReadPictureSize(path, w, h) == GpStatus::Ok;
    if (sized && int64_t(w) * h > kMaxFuzzPixels) return 0;

    // A quarter of the runs ask for the end just before one of the loads' first eight reads,
    // counted over both loads (before the first: as they begin).
    std::optional<testsupport::NumberedReadFault> end;
    if ((dice >> 8) % 4 == 0) end.emplace(path, (dice >> 10) % 8, testsupport::ReadFault::EndOfProgram);
    // A load that fails makes nothing; one that starts once the end was asked for fails with
    // Aborted.
    const auto check = [](bool endedBefore, GpStatus st, const Picture& made) {
        if (st != GpStatus::Ok && !made.isNull()) std::abort();
        if (endedBefore && st != GpStatus::Aborted) std::abort();
    };

    Picture pic;
    bool endedBefore = readstop::Stopped();
    const GpStatus whole = codec::LoadPicture(path, pic);
    check(endedBefore, whole, pic);
    if (whole == GpStatus::Ok) CheckWhole(pic);
    if (!pic.isNull() && (!sized || w != pic.width || h != pic.height)) std::abort();
    Picture small;
    int fw = 0, fh = 0;
    endedBefore = readstop::Stopped();
    const GpStatus reduced = codec::LoadPictureScaled(path, 16, 16, small, &fw, &fh);
    check(endedBefore, reduced, small);
    if (reduced == GpStatus::Ok) {
        if (small.bits.size() != size_t(small.width) * size_t(small.height) * 4) std::abort();
        if (!pic.isNull() && (fw != pic.width || fh != pic.height)) std::abort();
    }
    return 0;
}
