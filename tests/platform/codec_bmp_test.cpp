// BMP reading: every depth, bit fields, RLE, bottom-up and top-down rows, the old core header;
// paletted files keep palette and indices; truncated files fail; RLE codes past what the rows can
// take are refused without being walked through.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/PictureCodec.h"
#include "support/BytesRead.h"
#include "support/RleBmp.h"
#include "support/TestSupport.h"

namespace {

using testsupport::TempDir;

uint32_t PixelAt(const Picture& p, int x, int y) {
    const uint8_t* q = p.bits.data() + (size_t(p.height - 1 - y) * p.width + x) * 4;
    return uint32_t(q[0]) | (uint32_t(q[1]) << 8) | (uint32_t(q[2]) << 16) | (uint32_t(q[3]) << 24);
}

void Put16(std::string& s, unsigned v) {
    s += char(v & 255), s += char((v >> 8) & 255);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF), Put16(s, v >> 16);
}

struct BmpShape {
    int width = 3, height = 2;  // negative height: rows stored top-down
    int bitCount = 24;
    uint32_t compression = 0;
    bool coreHeader = false;
    bool v5Header = false;          // the masks (alpha too) go inside a 124-byte header
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    std::vector<uint32_t> masks;    // red, green, blue (alpha) for bit fields
    std::string pixels;             // as stored
};

std::string MakeBmp(const BmpShape& s) {
    std::string info;
    if (s.coreHeader) {
        Put32(info, 12), Put16(info, unsigned(s.width)), Put16(info, unsigned(s.height)), Put16(info, 1);
        Put16(info, unsigned(s.bitCount));
    } else {
        Put32(info, s.v5Header ? 124 : 40), Put32(info, uint32_t(s.width)), Put32(info, uint32_t(s.height));
        Put16(info, 1), Put16(info, unsigned(s.bitCount)), Put32(info, s.compression);
        Put32(info, uint32_t(s.pixels.size())), Put32(info, 2835), Put32(info, 2835);
        Put32(info, uint32_t(s.palette.size())), Put32(info, 0);
    }
    for (uint32_t m : s.masks) Put32(info, m);
    if (s.v5Header) info.resize(124, '\0');
    for (uint32_t c : s.palette) {
        info += char(c & 255), info += char((c >> 8) & 255), info += char((c >> 16) & 255);
        if (!s.coreHeader) info += char(0);
    }
    std::string file = "BM";
    uint32_t offset = uint32_t(14 + info.size());
    Put32(file, uint32_t(offset + s.pixels.size())), Put32(file, 0), Put32(file, offset);
    return file + info + s.pixels;
}

// Rows of palette indices packed at `bits` a pixel, each padded to 4 bytes.
std::string PackIndices(const std::vector<std::vector<int>>& rows, int bits) {
    std::string out;
    for (const auto& row : rows) {
        std::string r((row.size() * bits + 31) / 32 * 4, '\0');
        for (size_t x = 0; x < row.size(); ++x) {
            size_t bit = x * bits;
            r[bit / 8] = char(uint8_t(r[bit / 8]) | (row[x] << (8 - bits - bit % 8)));
        }
        out += r;
    }
    return out;
}

// Rows of 0x00RRGGBB colours stored at 24 or 32 bits, or at 16 bits through `pack16`.
template <class F>
std::string PackColours(const std::vector<std::vector<uint32_t>>& rows, int bits, F pack16) {
    std::string out;
    for (const auto& row : rows) {
        std::string r;
        for (uint32_t c : row) {
            if (bits == 16) {
                Put16(r, pack16(c));
            } else {
                r += char(c & 255), r += char((c >> 8) & 255), r += char((c >> 16) & 255);
                if (bits == 32) r += char(0x7F);  // not alpha: ignored
            }
        }
        while (r.size() % 4) r += '\0';
        out += r;
    }
    return out;
}

uint32_t No16(uint32_t) {
    return 0;
}

struct Case {
    const char* name;
    BmpShape shape;
    std::vector<uint32_t> shown;  // top row then bottom row, 0x00RRGGBB
    int bitsPerPixel;
    std::vector<uint8_t> indices;  // bottom-up, paletted cases only
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    const uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF, K = 0, X = 0x123456;
    {
        BmpShape s;
        s.bitCount = 1;
        s.palette = {K, W};
        s.pixels = PackIndices({{0, 1, 1}, {1, 0, 1}}, 1);  // bottom row first
        cases.push_back({"mono", s, {W, K, W, K, W, W}, 1, {0, 1, 1, 1, 0, 1}});
    }
    {
        BmpShape s;
        s.bitCount = 4;
        for (uint32_t i = 0; i < 16; ++i) s.palette.push_back(i * 0x111111);
        s.pixels = PackIndices({{4, 5, 15}, {1, 2, 3}}, 4);
        cases.push_back(
            {"pal4", s, {0x111111, 0x222222, 0x333333, 0x444444, 0x555555, W}, 4, {4, 5, 15, 1, 2, 3}});
    }
    {
        BmpShape s;
        s.bitCount = 8;
        for (uint32_t i = 0; i < 200; ++i) s.palette.push_back((i << 16) | ((255 - i) << 8) | (i / 2));
        s.pixels = PackIndices({{1, 2, 3}, {0, 100, 199}}, 8);
        auto c = [](uint32_t i) { return (i << 16) | ((255 - i) << 8) | (i / 2); };
        cases.push_back(
            {"pal8_200_colours", s, {c(0), c(100), c(199), c(1), c(2), c(3)}, 8, {1, 2, 3, 0, 100, 199}});
    }
    {
        BmpShape s;
        s.pixels = PackColours({{W, K, X}, {R, G, B}}, 24, No16);
        cases.push_back({"rgb24", s, {R, G, B, W, K, X}, 24, {}});
        s.height = -2;
        s.pixels = PackColours({{R, G, B}, {W, K, X}}, 24, No16);
        cases.push_back({"rgb24_top_down", s, {R, G, B, W, K, X}, 24, {}});
        s.height = 2;
        s.coreHeader = true;
        s.pixels = PackColours({{W, K, X}, {R, G, B}}, 24, No16);
        cases.push_back({"core_header", s, {R, G, B, W, K, X}, 24, {}});
    }
    {
        BmpShape s;
        s.bitCount = 32;
        s.pixels = PackColours({{W, K, X}, {R, G, B}}, 32, No16);
        cases.push_back({"rgb32", s, {R, G, B, W, K, X}, 32, {}});
    }
    {
        auto p555 = [](uint32_t c) {
            return ((c >> 19) & 31) << 10 | ((c >> 11) & 31) << 5 | ((c >> 3) & 31);
        };
        BmpShape s;
        s.bitCount = 16;
        s.pixels = PackColours({{W, K, 0x804020}, {R, G, B}}, 16, p555);
        // 16/31, 8/31, 4/31 of full scale.
        cases.push_back({"rgb555", s, {R, G, B, W, K, 0x844221}, 24, {}});
    }
    {
        auto p565 = [](uint32_t c) {
            return ((c >> 19) & 31) << 11 | ((c >> 10) & 63) << 5 | ((c >> 3) & 31);
        };
        BmpShape s;
        s.bitCount = 16;
        s.compression = 3;
        s.masks = {0xF800, 0x07E0, 0x001F};
        s.pixels = PackColours({{W, K, 0x804020}, {R, G, B}}, 16, p565);
        // 16/31, 16/63, 4/31 of full scale.
        cases.push_back({"rgb565_bitfields", s, {R, G, B, W, K, 0x844121}, 24, {}});
    }
    {
        BmpShape s;
        s.bitCount = 8;
        s.compression = 1;
        for (uint32_t i = 0; i < 16; ++i) s.palette.push_back(i * 0x101010);
        // Bottom row: run of three 9s; top row: run of two 5s, a 7 (as a run of one).
        s.pixels = std::string("\x03\x09\x00\x00\x02\x05\x01\x07\x00\x01", 10);
        cases.push_back(
            {"rle8", s, {0x505050, 0x505050, 0x707070, 0x909090, 0x909090, 0x909090}, 8, {9, 9, 9, 5, 5, 7}});
    }
    {
        BmpShape s;
        s.bitCount = 4;
        s.compression = 2;
        for (uint32_t i = 0; i < 16; ++i) s.palette.push_back(i * 0x101010);
        // Bottom row: run of three alternating 4, 6; top row: literal 1, 2, 3 (padded).
        s.pixels = std::string("\x03\x46\x00\x00\x00\x03\x12\x30\x00\x01", 10);
        cases.push_back(
            {"rle4", s, {0x101010, 0x202020, 0x303030, 0x404040, 0x606060, 0x404040}, 4, {4, 6, 4, 1, 2, 3}});
    }
    return cases;
}

TEST(CodecBmp, EveryDepthAndLayoutLoads) {
    TempDir dir;
    for (const Case& c : Cases()) {
        std::string path = dir.file(std::string(c.name) + ".bmp");
        testsupport::writeFile(path, MakeBmp(c.shape));
        Picture pic;
        ASSERT_EQ(codec::LoadPicture(path, pic), GpStatus::Ok) << c.name;
        ASSERT_EQ(pic.width, 3) << c.name;
        ASSERT_EQ(pic.height, 2) << c.name;
        EXPECT_EQ(pic.bitsPerPixel, c.bitsPerPixel) << c.name;
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(PixelAt(pic, i % 3, i / 3), c.shown[size_t(i)])
                << c.name << " pixel " << i << std::hex << " got " << PixelAt(pic, i % 3, i / 3);
        }
        EXPECT_EQ(pic.isPaletted(), !c.indices.empty()) << c.name;
        if (!c.indices.empty()) {
            EXPECT_EQ(pic.indices, PixelBytes(c.indices.begin(), c.indices.end())) << c.name;
            EXPECT_EQ(pic.palette.size(), c.shape.palette.size()) << c.name;
            EXPECT_EQ(pic.palette, c.shape.palette) << c.name;
        }
        int w = 0, h = 0;
        ASSERT_EQ(codec::ReadPictureSize(path, w, h), GpStatus::Ok) << c.name;
        EXPECT_EQ(w, 3);
        EXPECT_EQ(h, 2);
    }
}

TEST(CodecBmp, TruncatedAndMalformedFilesFail) {
    TempDir dir;
    for (const Case& c : Cases()) {
        std::string bytes = MakeBmp(c.shape);
        // Every cut that loses pixel data, the palette or the header.
        for (size_t keep : {bytes.size() - 2, size_t(60), size_t(20)}) {
            if (keep >= bytes.size()) continue;
            testsupport::writeFile(dir.file("cut.bmp"), bytes.substr(0, keep));
            Picture pic;
            EXPECT_NE(codec::LoadPicture(dir.file("cut.bmp"), pic), GpStatus::Ok) << c.name << " " << keep;
            EXPECT_TRUE(pic.isNull());
        }
    }
    // An RLE stream that runs past its last row.
    BmpShape s;
    s.bitCount = 8;
    s.compression = 1;
    s.palette = {0, 0xFFFFFF};
    s.pixels = std::string("\x03\x01\x00\x00\x03\x01\x00\x00\x03\x01\x00\x01", 12);
    testsupport::writeFile(dir.file("rle_overrun.bmp"), MakeBmp(s));
    Picture pic;
    EXPECT_NE(codec::LoadPicture(dir.file("rle_overrun.bmp"), pic), GpStatus::Ok);
}

TEST(CodecBmp, AlphaNamedByTheHeaderIsLaidOverBlack) {
    // One row: half-transparent orange, opaque white, fully transparent grey; blue, green,
    // red, alpha a pixel.
    const std::string halfWhiteClear("\x32\x64\xC8\x80\xFF\xFF\xFF\xFF\x80\x80\x80\x00", 12);
    const std::string noAlpha("\x32\x64\xC8\x00\xFF\xFF\xFF\x00\x80\x80\x80\x00", 12);
    const std::vector<uint32_t> argb = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    const std::vector<uint32_t> overBlack = {0x643219, 0xFFFFFF, 0};
    const std::vector<uint32_t> opaque = {0xC86432, 0xFFFFFF, 0x808080};
    struct AlphaCase {
        const char* name;
        bool v5;
        uint32_t compression;
        std::vector<uint32_t> masks;
        std::string pixels;
        std::vector<uint32_t> shown;
    };
    const AlphaCase cases[] = {
        {"v5 bit fields with an alpha mask", true, 3, argb, halfWhiteClear, overBlack},
        {"v5 plain pixels with an alpha mask", true, 0, argb, halfWhiteClear, overBlack},
        {"alpha bit fields", false, 6, argb, halfWhiteClear, overBlack},
        {"v5 with an alpha mask but every alpha zero", true, 3, argb, noAlpha, opaque},
        {"v5 without an alpha mask", true, 3, {0xFF0000, 0xFF00, 0xFF, 0}, halfWhiteClear, opaque},
        {"plain header: the fourth byte is no alpha", false, 0, {}, halfWhiteClear, opaque},
    };
    TempDir dir;
    for (const AlphaCase& c : cases) {
        SCOPED_TRACE(c.name);
        BmpShape s;
        s.width = 3;
        s.height = 1;
        s.bitCount = 32;
        s.compression = c.compression;
        s.v5Header = c.v5;
        s.masks = c.masks;
        s.pixels = c.pixels;
        testsupport::writeFile(dir.file("alpha.bmp"), MakeBmp(s));
        Picture pic;
        ASSERT_EQ(codec::LoadPicture(dir.file("alpha.bmp"), pic), GpStatus::Ok);
        ASSERT_EQ(pic.width, 3);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(PixelAt(pic, x, 0), c.shown[size_t(x)]) << std::hex << "pixel " << x;
    }
}

TEST(CodecBmp, AnRleMovePastTheLastRowEndsThePicture) {
    // Bottom row: a run of 4, 6, 4; then a move of two rows, past the top row, which stays black.
    for (const std::string& rle :
         {std::string("\x03\x46\x00\x02\x00\x02", 6), std::string("\x03\x46\x00\x02\x01\x05\x00\x01", 8)}) {
        BmpShape s;
        s.bitCount = 4;
        s.compression = 2;
        for (uint32_t i = 0; i < 16; ++i) s.palette.push_back(i * 0x101010);
        s.pixels = rle;
        TempDir dir;
        testsupport::writeFile(dir.file("delta.bmp"), MakeBmp(s));
        Picture pic;
        ASSERT_EQ(codec::LoadPicture(dir.file("delta.bmp"), pic), GpStatus::Ok);
        EXPECT_EQ(pic.indices, (PixelBytes{4, 6, 4, 0, 0, 0}));
        EXPECT_EQ(PixelAt(pic, 0, 0), 0u);
        EXPECT_EQ(PixelAt(pic, 0, 1), 0x404040u);
    }
}

// An RLE4 picture of 3 x 2 whose rows each end in an end-of-line code, with no end-of-picture
// code and no length for its runs, followed by zeros to 3 GiB (a sparse file): the end-of-line
// code past its last row ends it, as an end-of-picture code would. It loads whole, as it would if
// the file ended there, and the zeros are not read.
TEST(CodecBmp, AnRleEndOfLinePastTheLastRowEndsThePicture) {
    BmpShape s;
    s.bitCount = 4;
    s.compression = 2;
    for (uint32_t i = 0; i < 16; ++i) s.palette.push_back(i * 0x101010);
    // Bottom row: a run of 4, 6, 4; top row: the literal 1, 2, 3.
    s.pixels = std::string("\x03\x46\x00\x00\x00\x03\x12\x30\x00\x00", 10);
    std::string bytes = MakeBmp(s);
    bytes.replace(34, 4, std::string(4, '\0'));  // the runs' length: not given
    TempDir dir;
    const std::string path = dir.file("tail.bmp");
    testsupport::writeFile(path, bytes);
    std::filesystem::resize_file(path, uint64_t(3) << 30);

    const uint64_t before = testsupport::BytesRead();
    Picture pic;
    ASSERT_EQ(codec::LoadPicture(path, pic), GpStatus::Ok);
    EXPECT_LT(testsupport::BytesRead() - before, 4 * codec::kReadBlock);
    EXPECT_EQ(pic.width, 3);
    EXPECT_EQ(pic.height, 2);
    EXPECT_EQ(pic.indices, (PixelBytes{4, 6, 4, 1, 2, 3}));
    EXPECT_EQ(PixelAt(pic, 0, 0), 0x101010u);
    EXPECT_EQ(PixelAt(pic, 2, 1), 0x404040u);
}

// RLE pictures of 3 x 2 whose codes go on for megabytes where no rows can take them (runs and
// literal runs past the bottom row's end, moves by (0, 0)) before an end-of-picture code: each is
// refused as damaged once its codes pass what the rows could take in their longest legal form,
// its header still read, and neither a load nor the size read walks through the rest.
TEST(CodecBmp, RleCodesPastWhatTheRowsCanTakeAreRefusedUnwalked) {
    const std::string literal = std::string("\0\xFE", 2) + std::string(128, '\x34');
    struct Endless {
        const char* name;
        int bitCount;
        std::string codes;
    };
    const Endless cases[] = {
        {"rle8 runs past the row's end", 8, "\x03\x01" + rlebmp::Repeated("\xFF\x05", 4 << 20)},
        {"rle8 moves by (0, 0)", 8, "\x03\x01" + rlebmp::Repeated(std::string("\0\2\0\0", 4), 2 << 20)},
        {"rle4 literal runs past the row's end", 4, "\x03\x12" + rlebmp::Repeated(literal, 64 << 10)},
    };
    TempDir dir;
    for (const Endless& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("endless.bmp");
        testsupport::writeFile(path, rlebmp::File(3, 2, c.bitCount, c.codes + std::string("\0\1", 2)));
        ASSERT_GT(std::filesystem::file_size(path), uint64_t(8) << 20);
        const uint64_t few = 4 * codec::kReadBlock;

        uint64_t before = testsupport::BytesRead();
        int w = 0, h = 0;
        bool refused = true;
        EXPECT_EQ(codec::ReadPictureSize(path, w, h, &refused), GpStatus::Ok);
        EXPECT_EQ(w, 3);
        EXPECT_EQ(h, 2);
        EXPECT_FALSE(refused);
        EXPECT_LT(testsupport::BytesRead() - before, codec::kReadBlock);

        before = testsupport::BytesRead();
        Picture whole;
        EXPECT_EQ(codec::LoadPicture(path, whole), GpStatus::InvalidParameter);
        EXPECT_TRUE(whole.isNull());
        EXPECT_LT(testsupport::BytesRead() - before, few);

        before = testsupport::BytesRead();
        Picture reduced;
        EXPECT_EQ(codec::LoadPictureScaled(path, 1, 1, reduced), GpStatus::InvalidParameter);
        EXPECT_TRUE(reduced.isNull());
        EXPECT_LT(testsupport::BytesRead() - before, few);

        // A thumbnail's load: the header read, the picture's data damaged.
        before = testsupport::BytesRead();
        bool used = false;
        const auto plan = [](int, int) { return codec::BoxPlan{1, 1}; };
        const codec::BoxLoad box = codec::LoadForBox(path, plan, {}, [&](Picture&) { used = true; });
        EXPECT_EQ(box.status, GpStatus::InvalidParameter);
        EXPECT_TRUE(box.headerRead);
        EXPECT_FALSE(box.refused);
        EXPECT_FALSE(used);
        EXPECT_LT(testsupport::BytesRead() - before, few);
    }
}

// The longest forms legal encoders write: every pixel a run of one, runs and one-pixel moves in
// turn, every pixel skipped by a one-pixel move (4 bytes a pixel), each row ended by an
// end-of-line code, in 1500 x 200 pictures. Each reads, whole and reduced, as the same picture's
// plain BMP does.
TEST(CodecBmp, RlePicturesInTheirLongestLegalFormsLoad) {
    constexpr int kWidth = 1500, kHeight = 200;
    struct Longest {
        const char* name;
        int bitCount;
        bool moveZeros;
        int (*index)(int x, int y);
    };
    const Longest cases[] = {
        {"rle8 one-pixel runs", 8, false, [](int x, int y) { return (x * 7 + y * 13) % 256; }},
        {"rle8 runs and moves in turn", 8, true, [](int x, int y) { return x % 2 ? 0 : 1 + (x + y) % 255; }},
        {"rle8 moves alone", 8, true, [](int, int) { return 0; }},
        {"rle4 one-pixel runs", 4, false, [](int x, int y) { return (x + 3 * y) % 16; }},
        {"rle4 runs and moves in turn", 4, true, [](int x, int y) { return x % 2 ? 0 : 1 + (x + y) % 15; }},
    };
    TempDir dir;
    for (const Longest& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<uint8_t>> rows(kHeight, std::vector<uint8_t>(kWidth));
        std::vector<std::vector<int>> plainRows(kHeight, std::vector<int>(kWidth));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                plainRows[size_t(y)][size_t(x)] = rows[size_t(y)][size_t(x)] = uint8_t(c.index(x, y));
        BmpShape plain;
        plain.width = kWidth;
        plain.height = kHeight;
        plain.bitCount = c.bitCount;
        const uint32_t entries = 1u << c.bitCount;
        for (uint32_t i = 0; i < entries; ++i) plain.palette.push_back((i * 255 / (entries - 1)) * 0x010101u);
        plain.pixels = PackIndices(plainRows, c.bitCount);
        const std::string plainPath = dir.file("plain.bmp"), rlePath = dir.file("rle.bmp");
        testsupport::writeFile(plainPath, MakeBmp(plain));
        testsupport::writeFile(rlePath,
                               rlebmp::File(kWidth, kHeight, c.bitCount,
                                            rlebmp::OnePixelCodes(rows, c.bitCount == 4, c.moveZeros)));

        Picture expected, got;
        ASSERT_EQ(codec::LoadPicture(plainPath, expected), GpStatus::Ok);
        ASSERT_EQ(codec::LoadPicture(rlePath, got), GpStatus::Ok);
        EXPECT_EQ(got.width, kWidth);
        EXPECT_EQ(got.height, kHeight);
        EXPECT_EQ(got.indices, expected.indices);
        EXPECT_EQ(got.bits, expected.bits);

        ASSERT_EQ(codec::LoadPictureScaled(plainPath, 100, 20, expected), GpStatus::Ok);
        ASSERT_EQ(codec::LoadPictureScaled(rlePath, 100, 20, got), GpStatus::Ok);
        EXPECT_EQ(got.width, kWidth / 5);
        EXPECT_EQ(got.bits, expected.bits);
    }
}

}  // namespace
