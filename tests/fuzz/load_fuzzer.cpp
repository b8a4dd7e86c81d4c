// Feeds arbitrary bytes to the picture readers through the file interface the program uses:
// size read-out, whole load, reduced load and load for a box (the road of the strip, the browsers
// and the batch run, its memory claimed on a budget). Any crash, leak, hang or sanitizer report
// is a fault; failures to load are expected.
//
// What else a run does is decided from the input's own bytes, so that a run is reproduced from
// its input alone: in some runs the file goes on past the input in zeros (a sparse tail, which
// takes no disk), past the next edge of a read block, to 16 MiB or to 100 MB, so that the
// readers' refills, skips and bounds meet bytes a decoder may not have asked for; the size the
// reduced loads must cover, and whether a box load follows and for what; and in some runs one
// of the loads' reads after the size read fails as a failing disk fails it (EIO), or the
// program's end is asked for before it, which every load then gives way to.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/PictureBudget.h"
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

// The same pixels: a picture read twice from one file, on two roads, reads the same.
bool SamePixels(const Picture& a, const Picture& b) {
    return a.width == b.width && a.height == b.height && a.bits.size() == b.bits.size() &&
           std::memcmp(a.bits.data(), b.bits.data(), a.bits.size()) == 0;
}

// The read a run fails, if any: counted over the loads after the size read, the one numbered
// `number` fails with EIO, or the program's end is asked for just before it.
class RunFault {
public:
    RunFault(const std::string& path, uint64_t dice) : number_((dice >> 10) % 8) {
        const uint64_t kind = (dice >> 8) % 4;
        if (kind == 0) fault_.emplace(path, number_, testsupport::ReadFault::EndOfProgram);
        if (kind == 1) fault_.emplace(path, number_, EIO);
        eio_ = kind == 1;
    }

    // Checks a load that began with `before` reads made and ended with `st`, having made a
    // picture or not, against what the codecs promise: a load that fails makes nothing; one that
    // starts once the end was asked for fails with Aborted; one whose read the system failed
    // fails with Win32Error and says why, and only such a load fails so or says a reason.
    void Check(uint64_t before, bool endedBefore, GpStatus st, bool made) const {
        if (st != GpStatus::Ok && made) std::abort();
        if (endedBefore && st != GpStatus::Aborted) std::abort();
        const bool failedRead = eio_ && before <= number_ && number_ < Reads();
        if (failedRead != (st == GpStatus::Win32Error)) std::abort();
        if (codec::LastReadError() != (failedRead ? "Input/output error" : "")) std::abort();
    }
    uint64_t Reads() const { return fault_ ? fault_->Reads() : 0; }

private:
    std::optional<testsupport::NumberedReadFault> fault_;
    uint64_t number_;
    bool eio_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = TempPath();
    // The box loads claim their memory here: a budget smaller than the program's, as when the
    // other pools hold most of it, so that decodes that need more than they counted top up past it.
    static platform::PictureBudget budget(uint64_t(64) << 20);
    const uint64_t dice = Hash(data, size);
    if (!WriteInput(path, data, size, FileLength(size, dice))) return 0;

    // A few header bytes may claim any size up to the load limit (a gigabyte of pixels); the
    // memory that takes is allowed, but filling it would spend the run on page faults.
    int w = 0, h = 0;
    bool sized = codec::ReadPictureSize(path, w, h) == GpStatus::Ok;
    if (sized && int64_t(w) * h > kMaxFuzzPixels) return 0;

    // Half the runs fail one of the loads' first eight reads, or ask for the end just before it
    // (before the first: as they begin).
    const RunFault fault(path, dice);
    // The reduced loads cover 1 to 256 pixels a side; a quarter of the runs load the picture for
    // a box as well, half of them whole.
    const int side = 1 << ((dice >> 29) % 9);
    const uint64_t box = (dice >> 40) % 8;

    Picture pic;
    uint64_t before = fault.Reads();
    bool endedBefore = readstop::Stopped();
    const GpStatus whole = codec::LoadPicture(path, pic);
    fault.Check(before, endedBefore, whole, !pic.isNull());
    if (whole == GpStatus::Ok) CheckWhole(pic);
    if (!pic.isNull() && (!sized || w != pic.width || h != pic.height)) std::abort();

    Picture small;
    int fw = 0, fh = 0;
    before = fault.Reads();
    endedBefore = readstop::Stopped();
    const GpStatus reduced = codec::LoadPictureScaled(path, side, side, small, &fw, &fh);
    fault.Check(before, endedBefore, reduced, !small.isNull());
    if (reduced == GpStatus::Ok) {
        if (small.bits.size() != size_t(small.width) * size_t(small.height) * 4) std::abort();
        if (!pic.isNull() && (fw != pic.width || fh != pic.height)) std::abort();
    }
    if (box >= 2) return 0;

    // The box load reads the header again and decodes as the load of its size does, so a picture
    // both give has the same pixels.
    const bool boxWhole = box == 0;
    const Picture& same = boxWhole ? pic : small;
    bool used = false;
    before = fault.Reads();
    endedBefore = readstop::Stopped();
    const codec::BoxLoad load = codec::LoadForBox(
        path,
        [&](int, int) {
            return boxWhole ? codec::BoxPlan{} : codec::BoxPlan{side, side};
        },
        platform::Claim(budget),
        [&](Picture& decoded) {
            used = true;
            if (decoded.bits.size() != size_t(decoded.width) * size_t(decoded.height) * 4) std::abort();
            if (!same.isNull() && !SamePixels(decoded, same)) std::abort();
        });
    fault.Check(before, endedBefore, load.status, used);
    if (load.stopped != (load.status == GpStatus::Aborted)) std::abort();
    if (load.status == GpStatus::Ok && (!used || !sized || load.width != w || load.height != h)) std::abort();
    return 0;
}
