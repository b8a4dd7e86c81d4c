// PNG reading (palette, grey, 16-bit, alpha, interlaced) and writing (8-bit RGB, no alpha).
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/PictureCodec.h"
#include "support/BytesRead.h"
#include "support/ChunkBombs.h"
#include "support/Joined.h"
#include "support/TestSupport.h"

namespace {

using testsupport::TempDir;

// Checks the codec's PNG reading and writing against libpng called directly, so a mistake shared
// by the codec's own writer and reader can't pass unnoticed. One helper writes files of a chosen
// shape for the codec to load, and another reads back what the codec saved. File rows run top-down
// while a loaded picture runs bottom-up, so the pixel checks flip the row. The last test splices
// raw chunks into a finished file and measures the load by the difference in a running count of
// bytes read.
constexpr uint64_t kMiB = uint64_t(1) << 20;

// The rows are given in plain order even when interlaced is set, since libpng splits them into
// passes itself. They must hold exactly height rows of equal length, because the writer works out
// the row length from their total size.
struct PngShape {
    int width = 0, height = 0, bitDepth = 8, colourType = PNG_COLOR_TYPE_RGB;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<uint8_t> alphas;  // tRNS of a palette
    std::vector<uint8_t> rows;    // top-down, packed as the file stores them
};

void WritePngFile(const std::string& path, const PngShape& s) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // ASSERT_NE leaves only this helper, which is why it returns void; the calling test carries on
    // and fails at its load.
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colourType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
    if (!s.alphas.empty()) png_set_tRNS(png, info, s.alphas.data(), int(s.alphas.size()), nullptr);
    png_write_info(png, info);
    // The stride comes from the data, so it is right only if the rows are packed as the bit depth
    // requires: nine 2-bit pixels take 3 bytes, two 16-bit greys take 4. The height must not be
    // zero.
    size_t stride = s.rows.size() / size_t(s.height);
    std::vector<png_bytep> rows(size_t(s.height));
    for (int y = 0; y < s.height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(s.rows.data() + size_t(y) * stride);
    // This call runs all seven passes of an Adam7 file from the same full rows, so it needs every
    // row pointer set beforehand.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

struct PngRead {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    std::vector<uint8_t> rows;  // top-down as stored
};

PngRead ReadPngFile(const std::string& path) {
    PngRead r;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    // An ASSERT can't be used in a function that returns a value, so a file that won't open gives
    // a 0 x 0 result, which the caller's size checks catch.
    if (!f) return r;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_read_info(png, info);
    png_get_IHDR(png, info, &r.width, &r.height, &r.bitDepth, &r.colourType, &r.interlace, nullptr, nullptr);
    // No transforms are asked for, so this is the stored row length: 21 bytes for 7 pixels of
    // 8-bit RGB.
    size_t stride = png_get_rowbytes(png, info);
    r.rows.resize(stride * r.height);
    std::vector<png_bytep> rows(r.height);
    for (png_uint_32 y = 0; y < r.height; ++y) rows[y] = r.rows.data() + y * stride;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return r;
}

// 0x00RRGGBB of the shown pixel (x, yFromTop), fourth byte included above bit 24.
uint32_t PixelAt(const Picture& p, int x, int y) {
    // Row 0 in memory is the bottom one. In a 9 x 2 picture the shown pixel (1, 0) is in memory
    // row 1, at byte (1 * 9 + 1) * 4 = 40.
    const uint8_t* q = p.bits.data() + (size_t(p.height - 1 - y) * p.width + x) * 4;
    return uint32_t(q[0]) | (uint32_t(q[1]) << 8) | (uint32_t(q[2]) << 16) | (uint32_t(q[3]) << 24);
}

TEST(CodecPng, SaveWritesEightBitRgbWithoutAlphaAndExactPixels) {
    TempDir dir;
    const int w = 7, h = 3;
    std::vector<uint8_t> bits(size_t(w) * h * 4);
    // The fourth bytes get values too (byte 3 is 98), so the load below can show that they were
    // dropped and come back as 0.
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = uint8_t(i * 31 + 5);
    std::string path = dir.file("out.png");
    ASSERT_EQ(codec::SavePng(path, PixelView{w, h, bits.data()}), GpStatus::Ok);

    PngRead r = ReadPngFile(path);
    EXPECT_EQ(r.width, png_uint_32(w));
    EXPECT_EQ(r.height, png_uint_32(h));
    EXPECT_EQ(r.bitDepth, 8);
    EXPECT_EQ(r.colourType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(r.interlace, PNG_INTERLACE_NONE);
    // This must stop the test on a mismatch, as the loops below index the rows by this size.
    ASSERT_EQ(r.rows.size(), size_t(w) * h * 3);
    // File rows are top-down RGB; memory rows bottom-up BGRX.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* s = bits.data() + (size_t(h - 1 - y) * w + x) * 4;
            const uint8_t* d = r.rows.data() + (size_t(y) * w + x) * 3;
            ASSERT_EQ(d[0], s[2]);
            ASSERT_EQ(d[1], s[1]);
            ASSERT_EQ(d[2], s[0]);
        }

    Picture pic;
    ASSERT_EQ(codec::LoadPicture(path, pic), GpStatus::Ok);
    EXPECT_EQ(pic.bitsPerPixel, 24);
    for (size_t i = 0; i < bits.size(); ++i) ASSERT_EQ(pic.bits[i], (i % 4 == 3) ? 0 : bits[i]) << i;
}

TEST(CodecPng, PaletteKeepsIndicesAndTransparentEntriesTurnBlack) {
    TempDir dir;
    for (int depth : {1, 2, 4, 8}) {
        PngShape s;
        s.width = 9;
        s.height = 2;
        s.bitDepth = depth;
        s.colourType = PNG_COLOR_TYPE_PALETTE;
        s.palette = {{255, 0, 0}, {0, 255, 0}};
        // One bit can name only two entries, so blue is added for the deeper files alone; the last
        // index is then 2 instead of 1.
        if (depth > 1) s.palette.push_back({0, 0, 255});
        // Shorter than the palette on purpose at the deeper depths: PNG treats entries beyond the
        // tRNS list as opaque, so blue stays visible.
        s.alphas = {255, 0};  // entry 1 fully transparent
        // Row 0 (top): indices 0,1,0,1...; row 1: all last entry.
        std::vector<int> top, bottom;
        for (int x = 0; x < 9; ++x) top.push_back(x & 1), bottom.push_back(int(s.palette.size()) - 1);
        auto pack = [&](const std::vector<int>& idx) {
            // Rounded up to whole bytes: nine pixels take 2, 3, 5 and 9 bytes at depths 1, 2, 4
            // and 8.
            std::vector<uint8_t> row((9 * depth + 7) / 8);
            for (int x = 0; x < 9; ++x) {
                int bit = x * depth;
                // PNG puts the leftmost pixel in the high bits. At depth 2, pixel 1 starts at bit
                // 2 and is shifted left by 8 - 2 - 2 = 4.
                row[size_t(bit / 8)] |= uint8_t(idx[size_t(x)] << (8 - depth - bit % 8));
            }
            return row;
        };
        auto a = pack(top), b = pack(bottom);
        s.rows = a;
        s.rows.insert(s.rows.end(), b.begin(), b.end());
        std::string path = dir.file(testsupport::Joined("p", depth, ".png"));
        WritePngFile(path, s);

        Picture pic;
        ASSERT_EQ(codec::LoadPicture(path, pic), GpStatus::Ok) << depth;
        ASSERT_TRUE(pic.isPaletted()) << depth;
        // A 2-bit file is reported as 4 bits per pixel; the other depths keep their own.
        EXPECT_EQ(pic.bitsPerPixel, depth == 1 ? 1 : (depth == 8 ? 8 : 4)) << depth;
        ASSERT_EQ(pic.palette.size(), s.palette.size()) << depth;
        EXPECT_EQ(pic.palette[0], 0x00FF0000u);  // blue, green, red, 0 in memory: red is bits 16-23
        EXPECT_EQ(pic.palette[1], 0u) << "transparent entry is black";
        // Indices are held one to a byte whatever the file's depth, with no row padding: 9 * 2 =
        // 18.
        ASSERT_EQ(pic.indices.size(), size_t(18));
        // Bottom-up indices: memory row 0 is the bottom row.
        EXPECT_EQ(pic.indices[0], uint8_t(s.palette.size() - 1));
        // Index 9 begins memory row 1, the file's top row, which alternates 0, 1.
        EXPECT_EQ(pic.indices[9], 0);
        EXPECT_EQ(pic.indices[10], 1);
        EXPECT_EQ(PixelAt(pic, 0, 0), 0x00FF0000u);
        EXPECT_EQ(PixelAt(pic, 1, 0), 0u);
    }
}

TEST(CodecPng, GreySixteenBitAlphaAndInterlacedLoad) {
    TempDir dir;
    struct Case {
        const char* name;
        PngShape shape;
        uint32_t left, right;  // expected shown colours of the two pixels of row 0
        int bitsPerPixel;
    };
    // PNG stores 16-bit samples high byte first, so 0x8000 is expected to load as 0x80 and 0xFFFF
    // as 0xFF.
    PngShape grey16{2, 1, 16, PNG_COLOR_TYPE_GRAY, false, {}, {}, {0x80, 0x00, 0xFF, 0xFF}};
    PngShape greyAlpha{2, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, false, {}, {}, {200, 255, 200, 0}};
    // Alpha is expected to blend over black: red 255 at alpha 128 gives 128, or 0x80. The whole
    // 32-bit value is compared, so the fourth byte must come back as 0 even though the picture
    // reports 32 bits.
    PngShape rgba{2, 1, 8, PNG_COLOR_TYPE_RGBA, false, {}, {}, {255, 0, 0, 128, 0, 0, 255, 255}};
    // With a single pixel, left and right are the same one, hence the equal expected colours in
    // its case.
    PngShape rgba16{1, 1, 16, PNG_COLOR_TYPE_RGBA, false, {}, {}, {0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF}};
    Case cases[] = {
        {"grey16", grey16, 0x808080, 0xFFFFFF, 24},
        {"grey_alpha", greyAlpha, 0xC8C8C8, 0x000000, 32},
        {"rgba_half", rgba, 0x800000, 0x0000FF, 32},
        {"rgba16", rgba16, 0xFF0000, 0xFF0000, 32},
    };
    for (const Case& c : cases) {
        std::string path = dir.file(std::string(c.name) + ".png");
        WritePngFile(path, c.shape);
        Picture pic;
        ASSERT_EQ(codec::LoadPicture(path, pic), GpStatus::Ok) << c.name;
        EXPECT_FALSE(pic.isPaletted()) << c.name;
        EXPECT_EQ(pic.bitsPerPixel, c.bitsPerPixel) << c.name;
        EXPECT_EQ(PixelAt(pic, 0, 0), c.left) << c.name << std::hex << " " << PixelAt(pic, 0, 0);
        EXPECT_EQ(PixelAt(pic, pic.width - 1, 0), c.right) << c.name << std::hex << " " << PixelAt(pic, 1, 0);
    }

    // Interlaced: the same pixels as the plain file.
    PngShape plain{13, 11, 8, PNG_COLOR_TYPE_RGB, false, {}, {}, {}};
    // Neither 13 nor 11 is a multiple of Adam7's 8 x 8 pattern, so the passes also meet partial
    // blocks at the edges.
    for (int i = 0; i < 13 * 11 * 3; ++i) plain.rows.push_back(uint8_t(i * 7));
    PngShape adam7 = plain;
    adam7.interlaced = true;
    WritePngFile(dir.file("plain.png"), plain);
    WritePngFile(dir.file("adam7.png"), adam7);
    Picture a, b;
    ASSERT_EQ(codec::LoadPicture(dir.file("plain.png"), a), GpStatus::Ok);
    ASSERT_EQ(codec::LoadPicture(dir.file("adam7.png"), b), GpStatus::Ok);
    EXPECT_EQ(a.bits, b.bits);
    // The first three file bytes are 0, 7 and 14, which makes red 0, green 7, blue 14. This pins
    // the channel order, which comparing the two loads alone would not.
    EXPECT_EQ(PixelAt(a, 0, 0), 0x00070Eu);
}

TEST(CodecPng, RecognisedByContentAndTruncatedFilesFail) {
    TempDir dir;
    std::vector<uint8_t> bits(64 * 64 * 4);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = uint8_t((i * 131) >> 3);
    std::string misnamed = dir.file("photo.jpg");
    ASSERT_EQ(codec::SavePng(misnamed, PixelView{64, 64, bits.data()}), GpStatus::Ok);
    EXPECT_EQ(codec::DetectFormat(misnamed), codec::Format::Png);
    Picture pic;
    ASSERT_EQ(codec::LoadPicture(misnamed, pic), GpStatus::Ok);
    EXPECT_EQ(pic.width, 64);
    int w = 0, h = 0;
    ASSERT_EQ(codec::ReadPictureSize(misnamed, w, h), GpStatus::Ok);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);

    std::string bytes = testsupport::readFile(misnamed);
    // The short cuts fall at different places: 12 bytes leave the signature and the header chunk's
    // length field, while 40 leave the whole header chunk, which ends at 33, and 7 bytes of the
    // next.
    for (size_t keep : {bytes.size() / 2, size_t(40), size_t(12)}) {
        std::string cut = dir.file("cut.png");
        testsupport::writeFile(cut, bytes.substr(0, keep));
        Picture broken;
        EXPECT_NE(codec::LoadPicture(cut, broken), GpStatus::Ok) << keep;
        EXPECT_TRUE(broken.isNull());
    }
}

// The zlib stream of a PNG written by libpng: the bodies of its IDAT chunks, one after the other.
std::string ImageData(const std::string& png) {
    std::string zlib;
    // Each chunk has 12 bytes of framing: length, type and checksum, 4 each. The loop condition
    // keeps the length and type reads inside the string.
    for (size_t at = chunkbombs::PngSignature().size(); at + 12 <= png.size();) {
        const auto byte = [&](size_t i) { return uint32_t(uint8_t(png[at + i])); };
        const size_t length = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
        if (png.compare(at + 4, 4, "IDAT") == 0) zlib += png.substr(at + 8, length);
        // The length field counts the body alone, so the 13-byte header chunk moves the position
        // from 8 to 33.
        at += length + 12;
    }
    return zlib;
}

// Image data that gives no rows is walked through no further than a row's worth, however it is
// cut into chunks: an empty IDAT chunk is counted whole, and so is every byte in the body of an
// IDAT chunk of a byte, though its framing costs nothing. The header reads; the load reads a
// megabyte or two of the long file and refuses it as damaged.
TEST(CodecPng, ImageDataThatGivesNoRowsIsRefusedHoweverItIsCutIntoChunks) {
    TempDir dir;
    const std::string zlib = ImageData(chunkbombs::WritePng());
    // The stream is split after its 2-byte header below, and something must remain for the second
    // part.
    ASSERT_GT(zlib.size(), size_t(2));
    // Each flood stands between the zlib stream's header and its first block.
    std::string emptyChunks, oneByteChunks;
    const std::string emptyChunk = chunkbombs::PngChunk("IDAT", "");
    // At 12 bytes a chunk this comes to 12 MB, well over the 2 MiB a load may read.
    for (int i = 0; i < 1000000; ++i) emptyChunks += emptyChunk;
    // Empty stored blocks, each 0 0 0 FF FF: a block that is not the last, of no bytes.
    for (int i = 0; i < 200000; ++i)
        for (const char c : std::string("\x00\x00\x00\xFF\xFF", 5))
            oneByteChunks += chunkbombs::PngChunk("IDAT", std::string(1, c));
    const std::pair<const char*, std::string> floods[] = {
        {"a million empty IDAT chunks", emptyChunks},
        {"a megabyte of empty deflate blocks in IDAT chunks of a byte", oneByteChunks},
    };
    const std::string path = dir.file("flood.png");
    for (const auto& [name, flood] : floods) {
        SCOPED_TRACE(name);
        // The joined bodies still form a valid stream: empty blocks add no output, so the closing
        // checksum holds. The refusal therefore comes from how much is walked without a row, not
        // from broken data.
        testsupport::writeFile(path, chunkbombs::PngSignature() + chunkbombs::PngHeaderChunk() +
                                         chunkbombs::PngChunk("IDAT", zlib.substr(0, 2)) + flood +
                                         chunkbombs::PngChunk("IDAT", zlib.substr(2)) +
                                         chunkbombs::PngChunk("IEND", ""));
        int w = 0, h = 0;
        EXPECT_EQ(codec::ReadPictureSize(path, w, h), GpStatus::Ok);
        uint64_t before = testsupport::BytesRead();
        Picture pic;
        EXPECT_EQ(codec::LoadPicture(path, pic), GpStatus::InvalidParameter);
        EXPECT_TRUE(pic.isNull());
        EXPECT_LT(testsupport::BytesRead() - before, 2 * kMiB) << "by the load";
        before = testsupport::BytesRead();
        const codec::BoxLoad box = codec::LoadForBox(path, {}, {}, {});
        // Shows that the box load got past the header, so its refusal also comes from the image
        // data.
        EXPECT_TRUE(box.headerRead);
        EXPECT_EQ(box.status, GpStatus::InvalidParameter);
        EXPECT_LT(testsupport::BytesRead() - before, 2 * kMiB) << "by the box load";
    }
}

}  // namespace
