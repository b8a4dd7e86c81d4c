// Picture files that go on long after their picture (a photo followed by a gigabyte of zeros, which
// a sparse file holds without disk): each decodes as the picture alone does, reads no further than
// a block past the picture's end, and costs on the picture budget what the picture alone costs.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/PictureCodec.h"
#include "support/BytesRead.h"
#include "support/TestSupport.h"

namespace {

using testsupport::TempDir;

constexpr int kWidth = 1600, kHeight = 1200;
constexpr uint64_t kTail = uint64_t(1) << 30;

// A picture with detail everywhere, so a photo's file is hundreds of kilobytes.
Picture Photo() {
    Picture p;
    p.width = kWidth, p.height = kHeight, p.bitsPerPixel = 24;
    p.bits.resize(size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* px = &p.bits[(size_t(y) * kWidth + x) * 4];
            px[0] = uint8_t(x * 7 + y * 3), px[1] = uint8_t((x ^ y) * 5), px[2] = uint8_t(y * 11 + x / 3);
        }
    return p;
}

// Writes the picture as `format` to `path`.
GpStatus Write(const std::string& format, const std::string& path, const Picture& p) {
    const PixelView view{p.width, p.height, p.bits.data()};
    if (format == "JPEG") return codec::SaveJpeg(path, view, 90);
    if (format == "PNG") return codec::SavePng(path, view);
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < 256; ++i) palette.push_back(i * 0x010101u);
    std::vector<uint8_t> indices(size_t(p.width) * p.height);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = p.bits[i * 4 + 1];
    return codec::SaveGif(path, p.width, p.height, palette, indices);
}

TEST(CodecLongFiles, APictureFollowedByAGigabyteCostsWhatThePictureAloneCosts) {
    TempDir dir;
    const Picture photo = Photo();
    for (const std::string format : {"JPEG", "PNG", "GIF"}) {
        SCOPED_TRACE(format);
        const std::string plain = dir.file("plain"), tailed = dir.file("tailed");
        ASSERT_EQ(Write(format, plain, photo), GpStatus::Ok);
        std::filesystem::copy_file(plain, tailed, std::filesystem::copy_options::overwrite_existing);
        const uint64_t picture = std::filesystem::file_size(plain);
        std::filesystem::resize_file(tailed, picture + kTail);

        // Whole and reduced, the same pixels as the plain file gives.
        Picture whole, wholeTailed, small, smallTailed;
        ASSERT_EQ(codec::LoadPicture(plain, whole), GpStatus::Ok);
        ASSERT_EQ(codec::LoadPictureScaled(plain, 200, 150, small), GpStatus::Ok);
        const uint64_t before = testsupport::BytesRead();
        int w = 0, h = 0;
        ASSERT_EQ(codec::ReadPictureSize(tailed, w, h), GpStatus::Ok);
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
        ASSERT_EQ(codec::LoadPicture(tailed, wholeTailed), GpStatus::Ok);
        ASSERT_EQ(codec::LoadPictureScaled(tailed, 200, 150, smallTailed), GpStatus::Ok);
        // Each read goes at most a block past the picture's end.
        EXPECT_LT(testsupport::BytesRead() - before, 4 * (picture + codec::kReadBlock));
        EXPECT_EQ(wholeTailed.width, kWidth);
        EXPECT_TRUE(wholeTailed.bits == whole.bits);
        EXPECT_EQ(smallTailed.width, small.width);
        EXPECT_TRUE(smallTailed.bits == small.bits);

        // The memory a load claims is the plain file's: a block of the file, never its length.
        EXPECT_EQ(codec::LoadBytes(tailed, w, h), codec::LoadBytes(plain, w, h));
        EXPECT_EQ(codec::LoadBytes(tailed, w, h, 200, 150), codec::LoadBytes(plain, w, h, 200, 150));
        EXPECT_LT(codec::LoadBytes(tailed, w, h), uint64_t(w) * h * 4 + codec::kReadBlock + picture);
    }
}

}  // namespace
