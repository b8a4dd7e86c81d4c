// Feeds arbitrary bytes to the picture readers through the file interface the program uses:
// whole load, size read-out and reduced load. Any crash, leak, hang or sanitizer report is a
// fault; failures to load are expected.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/PictureCodec.h"

namespace {

constexpr int64_t kMaxFuzzPixels = 4096 * 4096;

std::string TempPath() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/lumarind-fuzz-" + std::to_string(::getpid()) + ".pic";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = TempPath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size && std::fwrite(data, 1, size, f) != size) {
        std::fclose(f);
        return 0;
    }
    std::fclose(f);

    // A few header bytes may claim any size up to the load limit (a gigabyte of pixels); the
    // memory that takes is allowed, but filling it would spend the run on page faults.
    int w = 0, h = 0;
    bool sized = codec::ReadPictureSize(path, w, h) == GpStatus::Ok;
    if (sized && int64_t(w) * h > kMaxFuzzPixels) return 0;

    Picture pic;
    if (codec::LoadPicture(path, pic) == GpStatus::Ok) {
        // A picture reported whole must be whole.
        if (pic.bits.size() != size_t(pic.width) * size_t(pic.height) * 4) std::abort();
        if (pic.isPaletted()) {
            if (pic.indices.size() != size_t(pic.width) * size_t(pic.height)) std::abort();
            for (uint8_t i : pic.indices) {
                if (i >= pic.palette.size()) std::abort();
            }
        }
    }
    if (!pic.isNull() && (!sized || w != pic.width || h != pic.height)) std::abort();
    Picture small;
    int fw = 0, fh = 0;
    if (codec::LoadPictureScaled(path, 16, 16, small, &fw, &fh) == GpStatus::Ok) {
        if (small.bits.size() != size_t(small.width) * size_t(small.height) * 4) std::abort();
        if (!pic.isNull() && (fw != pic.width || fh != pic.height)) std::abort();
    }
    return 0;
}
