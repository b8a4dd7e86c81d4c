// Files the load fuzzer found troublesome, kept under tests/platform/data/ and named after
// what they show.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/PictureCodec.h"

namespace {

// The source tree's own path, not __FILE__, which a compiler cache may rewrite as relative.
std::string DataFile(const std::string& name) {
    return (std::filesystem::path(LUMARIND_SOURCE_RESOURCES) / ".." / "tests" / "platform" /
            "data" / name)
        .string();
}

// 64 bytes whose logical screen is 16391 x 9733: within the limits, so it is measured from
// its header alone and, when loaded, takes the memory of the whole screen (not loaded here:
// 800 MB). The fuzzer spent a whole time-out filling that memory under the sanitizers.
TEST(CodecRegression, TinyGifWithHugeScreenIsMeasuredFromItsHeader) {
    int w = 0, h = 0;
    ASSERT_EQ(codec::ReadPictureSize(DataFile("gif_64_bytes_claiming_16391x9733_screen.gif"), w, h),
              GpStatus::Ok);
    EXPECT_EQ(w, 16391);
    EXPECT_EQ(h, 9733);
}

}  // namespace
