// ICO reading: the largest and deepest entry, AND-mask and alpha transparency as black, PNG
// entries, entries pointing outside the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/PictureCodec.h"
#include "support/TestSupport.h"

namespace {

using testsupport::TempDir;

// Stored rows run bottom-up with four bytes a pixel and no padding, so y is flipped: (1, 1) of a
// 32 x 32 picture is read at byte (30 * 32 + 1) * 4 = 3844. The fourth byte is part of the result,
// so the expectations below also require it to be 0. Nothing is range-checked, so the picture must
// be loaded and hold the point.
uint32_t PixelAt(const Picture& p, int x, int y) {
    const uint8_t* q = p.bits.data() + (size_t(p.height - 1 - y) * p.width + x) * 4;
    return uint32_t(q[0]) | (uint32_t(q[1]) << 8) | (uint32_t(q[2]) << 16) | (uint32_t(q[3]) << 24);
}

// Low byte first, as ICO and bitmap headers store their numbers; bits above the 16th are dropped.
void Put16(std::string& s, unsigned v) {
    s += char(v & 255), s += char((v >> 8) & 255);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF), Put16(s, v >> 16);
}

// A bitmap entry: `colour(x, y)` (shown, top-down) gives 0xAARRGGBB, `masked(x, y)` the AND bit.
template <class C, class M>
std::string BitmapEntry(int w, int h, int bitCount, C colour, M masked) {
    std::string s;
    // The height field is doubled because it counts the colour rows and the mask rows together.
    Put32(s, 40), Put32(s, uint32_t(w)), Put32(s, uint32_t(h * 2)), Put16(s, 1), Put16(s, unsigned(bitCount));
    // Compression, image size, two resolutions, colours used and important colours. Zero colours
    // used stands for the full 256-entry table at 8 bits.
    Put32(s, 0), Put32(s, 0), Put32(s, 0), Put32(s, 0), Put32(s, 0), Put32(s, 0);
    std::vector<uint32_t> palette;
    if (bitCount == 8) {
        // Entry i is the grey with i in all three channels, so a colour's low byte works as its
        // index only when the colour is grey: 0x808080 gives index 0x80.
        for (uint32_t i = 0; i < 256; ++i) palette.push_back(i * 0x010101);
        for (uint32_t c : palette) Put32(s, c);
    }
    for (int y = h - 1; y >= 0; --y) {  // bottom-up
        std::string row;
        for (int x = 0; x < w; ++x) {
            uint32_t c = colour(x, y);
            if (bitCount == 8) {
                row += char(c & 255);  // grey level as the index
            } else {
                row += char(c & 255), row += char((c >> 8) & 255), row += char((c >> 16) & 255);
                if (bitCount == 32) row += char(c >> 24);
            }
        }
        while (row.size() % 4) row += '\0';
        s += row;
    }
    for (int y = h - 1; y >= 0; --y) {
        // One bit a pixel, the leftmost in the high bit, padded to four bytes: a row 4, 8 or 32
        // wide takes 4 bytes. With x < 4 masked, the first byte is 0xF0.
        std::string row((w + 31) / 32 * 4, '\0');
        for (int x = 0; x < w; ++x)
            if (masked(x, y)) row[size_t(x / 8)] = char(uint8_t(row[size_t(x / 8)]) | (0x80 >> (x % 8)));
        s += row;
    }
    return s;
}

struct IcoEntry {
    int width, height, bitCount;
    std::string data;
};

std::string MakeIco(const std::vector<IcoEntry>& entries) {
    std::string s;
    Put16(s, 0), Put16(s, 1), Put16(s, unsigned(entries.size()));
    // Data starts after the 6-byte header and 16 bytes for each entry, at 54 for three. The offset
    // then grows by each entry's size, so the data must be appended below in the same order.
    uint32_t offset = uint32_t(6 + 16 * entries.size());
    for (const IcoEntry& e : entries) {
        s += char(e.width & 255), s += char(e.height & 255), s += char(0), s += char(0);
        Put16(s, 1), Put16(s, unsigned(e.bitCount)), Put32(s, uint32_t(e.data.size())), Put32(s, offset);
        offset += uint32_t(e.data.size());
    }
    for (const IcoEntry& e : entries) s += e.data;
    return s;
}

TEST(CodecIco, PicksLargestDeepestEntryAndMaskedPixelsAreBlack) {
    TempDir dir;
    auto none = [](int, int) { return false; };
    auto grey = [](int, int) { return 0x808080u; };
    auto red = [](int, int) { return 0xFF0000u; };
    auto cornerMasked = [](int x, int y) { return x < 4 && y < 4; };
    // The first entry matches the last in depth but is smaller, and the second matches it in size
    // but is shallower, so only a choice by both size and depth reaches the last.
    std::string ico = MakeIco({
        {16, 16, 24, BitmapEntry(16, 16, 24, red, none)},
        {32, 32, 8, BitmapEntry(32, 32, 8, grey, none)},
        {32, 32, 24, BitmapEntry(32, 32, 24, red, cornerMasked)},
    });
    std::string path = dir.file("app.ico");
    testsupport::writeFile(path, ico);
    EXPECT_EQ(codec::DetectFormat(path), codec::Format::Ico);
    Picture pic;
    ASSERT_EQ(codec::LoadPicture(path, pic), GpStatus::Ok);
    EXPECT_EQ(pic.width, 32);
    EXPECT_EQ(pic.height, 32);
    EXPECT_EQ(pic.bitsPerPixel, 24);
    EXPECT_FALSE(pic.isPaletted());
    EXPECT_EQ(PixelAt(pic, 1, 1), 0u) << "masked corner (top left)";
    // The bottom left corner must stay red: a mask applied upside down would blacken it instead of
    // the top left.
    EXPECT_EQ(PixelAt(pic, 1, 30), 0xFF0000u);
    EXPECT_EQ(PixelAt(pic, 30, 1), 0xFF0000u);
    int w = 0, h = 0;
    ASSERT_EQ(codec::ReadPictureSize(path, w, h), GpStatus::Ok);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);

    // A paletted entry with a mask: the masked pixels are black too.
    std::string pal = MakeIco({{8, 8, 8, BitmapEntry(8, 8, 8, grey, cornerMasked)}});
    testsupport::writeFile(dir.file("pal.ico"), pal);
    ASSERT_EQ(codec::LoadPicture(dir.file("pal.ico"), pic), GpStatus::Ok);
    EXPECT_EQ(PixelAt(pic, 0, 0), 0u);
    EXPECT_EQ(PixelAt(pic, 7, 7), 0x808080u);
}

TEST(CodecIco, AlphaEntriesLieOverBlack) {
    TempDir dir;
    // Left half opaque blue, right half half-transparent white; the mask is ignored.
    auto colour = [](int x, int) { return x < 2 ? 0xFF0000FFu : 0x80FFFFFFu; };
    // Every pixel is masked, so a reader that applied the mask would give black throughout.
    auto all = [](int, int) { return true; };
    testsupport::writeFile(dir.file("alpha.ico"), MakeIco({{4, 2, 32, BitmapEntry(4, 2, 32, colour, all)}}));
    Picture pic;
    ASSERT_EQ(codec::LoadPicture(dir.file("alpha.ico"), pic), GpStatus::Ok);
    EXPECT_EQ(pic.bitsPerPixel, 32);
    EXPECT_EQ(PixelAt(pic, 0, 0), 0x0000FFu);
    // White at alpha 0x80 over black is 255 * 128 / 255 = 128 in each channel, and the alpha byte
    // comes out as 0.
    EXPECT_EQ(PixelAt(pic, 3, 1), 0x808080u);
}

TEST(CodecIco, PngEntriesGoThroughThePngReader) {
    TempDir dir;
    std::vector<uint8_t> bits(48 * 48 * 4);
    for (size_t i = 0; i < bits.size(); i += 4) bits[i + 1] = 0xFF;  // green
    ASSERT_EQ(codec::SavePng(dir.file("big.png"), PixelView{48, 48, bits.data()}), GpStatus::Ok);
    std::string png = testsupport::readFile(dir.file("big.png"));
    auto red = [](int, int) { return 0xFF0000u; };
    auto none = [](int, int) { return false; };
    // The PNG goes in as it is, with no bitmap header. The smaller red bitmap beside it would show
    // by its size and colour if it were picked.
    std::string ico = MakeIco({{32, 32, 32, BitmapEntry(32, 32, 32, red, none)}, {48, 48, 32, png}});
    testsupport::writeFile(dir.file("png.ico"), ico);
    Picture pic;
    ASSERT_EQ(codec::LoadPicture(dir.file("png.ico"), pic), GpStatus::Ok);
    EXPECT_EQ(pic.width, 48);
    EXPECT_EQ(PixelAt(pic, 10, 10), 0x00FF00u);
}

TEST(CodecIco, EntriesOutsideTheFileFail) {
    TempDir dir;
    auto red = [](int, int) { return 0xFF0000u; };
    auto none = [](int, int) { return false; };
    std::string ico = MakeIco({{16, 16, 24, BitmapEntry(16, 16, 24, red, none)}});
    // The whole file is 22 + 40 + 768 + 64 = 894 bytes, so the cuts fall in the mask, in the pixel
    // rows and inside the directory entry.
    for (size_t keep : {ico.size() - 10, size_t(100), size_t(10)}) {
        testsupport::writeFile(dir.file("cut.ico"), ico.substr(0, keep));
        Picture pic;
        EXPECT_NE(codec::LoadPicture(dir.file("cut.ico"), pic), GpStatus::Ok) << keep;
        EXPECT_TRUE(pic.isNull());
    }
}

}  // namespace

// A 24-bit entry may carry an optional colour table (colours used = 1, as our own icon writer
// writes it); the pixels start after it.
TEST(CodecIco, TrueColourEntryWithAColourTableReadsItsPixelsAfterTheTable) {
    TempDir dir;
    // Each pixel differs, from 0x102030 at (0, 0) to 0x103060 at (3, 1), so pixels read from a
    // shifted position can't match.
    auto colour = [](int x, int y) { return uint32_t(0x102030 + x * 0x10 + y * 0x1000); };
    auto none = [](int, int) { return false; };
    std::string entry = BitmapEntry(4, 2, 24, colour, none);
    entry[32] = 1;                                 // biClrUsed = 1
    // Inserted right behind the 40-byte header, it moves the pixels on by four bytes. This comes
    // before MakeIco, which takes the entry's size from the finished string.
    entry.insert(40, std::string("\x20\x20\x20\x20", 4));  // the one table entry
    testsupport::writeFile(dir.file("table.ico"), MakeIco({{4, 2, 24, entry}}));
    Picture pic;
    ASSERT_EQ(codec::LoadPicture(dir.file("table.ico"), pic), GpStatus::Ok);
    ASSERT_EQ(pic.width, 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(pic, x, y), colour(x, y)) << x << "," << y;
}
