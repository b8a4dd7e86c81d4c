// The icon file layout, byte by byte.
#include "output/modICO.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "FakeSaverHost.h"
#include "platform/PictureCodec.h"

using namespace outputtest;

namespace {

// Reads a little-endian value at any offset. Bytes pass through uint8_t because a signed char of
// 0x80 or more would spread its sign into the upper bits, and the top byte is widened to uint32_t
// before the shift so it cannot run into the sign of an int.
uint32_t Le32(const std::string& b, size_t at) {
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t Le16(const std::string& b, size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// Sets the pixel at screen position (x, y) of a bottom-up picture.
void SetPixel(Picture& p, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    // Row 0 of the buffer is the bottom of the picture, so in a 32-pixel-high picture screen row 0
    // is buffer row 31. Pixels are four bytes in the order blue, green, red; the fourth is left as
    // it was.
    uint8_t* px = p.bits.data() + (static_cast<size_t>(p.height - 1 - y) * p.width + x) * 4;
    px[0] = b;
    px[1] = g;
    px[2] = r;
}

// Rows are padded to whole 4-byte units: 16 pixels at 1 bit need 2 bytes but take 4, and 32 pixels
// at 24 bits take 96.
int RowBytes(int n, int bits) {
    return ((n * bits + 31) / 32) * 4;
}

// File size is 22 bytes of icon directory, a 40-byte bitmap header, the colour table, the colour
// rows and the mask rows. For 32x32 at 8 bits that is 22 + 40 + 1024 + 32 x 32 + 32 x 4 = 2238.
TEST(modICO, FileSizesAndHeaderFields) {
    struct Case {
        int n, bits;
        size_t fileSize;
    };
    // Deliberately neither 16 nor 32 pixels wide, so the icon's size has to come from the argument
    // and not from the picture.
    const Picture source = Pattern(40, 40);
    for (const Case& c :
         {Case{32, 1, 326}, Case{32, 4, 766}, Case{32, 8, 2238}, Case{32, 24, 3266},
          Case{16, 1, 22 + 40 + 8 + 16 * 4 + 16 * 4}, Case{16, 4, 22 + 40 + 64 + 16 * 8 + 16 * 4},
          Case{16, 8, 22 + 40 + 1024 + 16 * 16 + 16 * 4}, Case{16, 24, 22 + 40 + 4 + 16 * 48 + 16 * 4}}) {
        SCOPED_TRACE(testing::Message() << c.n << "x" << c.n << " at " << c.bits);
        const std::string b = modICO::IconBytes(source, c.bits, c.n);
        // An ASSERT, since the fixed offsets read below are valid only in a file of the right
        // length.
        ASSERT_EQ(b.size(), c.fileSize);
        EXPECT_EQ(Le16(b, 0), 0);
        EXPECT_EQ(Le16(b, 2), 1);
        EXPECT_EQ(Le16(b, 4), 1);
        EXPECT_EQ(uint8_t(b[6]), c.n);
        EXPECT_EQ(uint8_t(b[7]), c.n);
        // The colour count is filled in for 16 colours alone; the other depths, 1 bit included,
        // store 0.
        EXPECT_EQ(uint8_t(b[8]), c.bits == 4 ? 16 : 0);
        EXPECT_EQ(uint8_t(b[9]), 0);
        if (c.bits != 1) {
            EXPECT_EQ(Le16(b, 10), 0);
            EXPECT_EQ(Le16(b, 12), 0);
        }
        // The picture data is everything after the 6-byte directory and its single 16-byte entry,
        // hence 22 here and as the offset below.
        EXPECT_EQ(Le32(b, 14), c.fileSize - 22) << "bytes in resource";
        EXPECT_EQ(Le32(b, 18), 22u);
        EXPECT_EQ(Le32(b, 22), 40u);
        EXPECT_EQ(Le32(b, 26), uint32_t(c.n));
        // The icon format stores twice the height here, because the colour rows and the mask rows
        // are counted together.
        EXPECT_EQ(Le32(b, 30), uint32_t(2 * c.n));
        EXPECT_EQ(Le16(b, 34), 1);
        EXPECT_EQ(Le16(b, 36), c.bits);
        EXPECT_EQ(Le32(b, 38), 0u);
        // Colours used: 256 at 8 bits, 1 at 24 bits for the single table entry that precedes the
        // rows, and 0 at the other depths.
        EXPECT_EQ(Le32(b, 54), c.bits == 8 ? 256u : c.bits == 24 ? 1u : 0u);
        EXPECT_EQ(Le32(b, 58), 0u);
        if (c.bits == 24) {
            EXPECT_EQ(b.substr(62, 4), "    ");
        }
    }
}

TEST(modICO, MaskColourBecomesTransparentAndBlack) {
    for (int bits : {1, 4, 8, 24}) {
        SCOPED_TRACE(bits);
        Picture source = Pattern(32, 32);
        // Top-left pixel: the mask colour; its right neighbour one step of blue away.
        SetPixel(source, 0, 0, 255, 192, 128);
        // One step away in blue must stay opaque, so the mask colour is matched exactly even at
        // depths where both pixels could end up with the same table entry.
        SetPixel(source, 1, 0, 255, 192, 127);
        SetPixel(source, 5, 31, 255, 192, 128);  // bottom row
        SetPixel(source, 6, 31, 255, 255, 255);
        const std::string b = modICO::IconBytes(source, bits, 32);
        // A table has 2^bits entries of 4 bytes: 8, 64 or 1024 bytes. At 24 bits there is still
        // one entry of 4 bytes.
        const size_t table = bits == 24 ? 4 : (size_t{4} << bits);
        const size_t colours = 62 + table;
        const size_t mask = colours + 32 * RowBytes(32, bits);
        // Mask rows are bottom-up: screen row 0 is the last mask row.
        const auto maskBit = [&](int x, int y) {
            // A mask row of 32 pixels is 4 bytes, with the leftmost pixel in the highest bit: x =
            // 5 is byte 0 shifted right by 2.
            const size_t row = mask + static_cast<size_t>(31 - y) * 4;
            return (uint8_t(b[row + x / 8]) >> (7 - x % 8)) & 1;
        };
        EXPECT_EQ(maskBit(0, 0), 1);
        EXPECT_EQ(maskBit(1, 0), 0);
        EXPECT_EQ(maskBit(5, 31), 1);
        EXPECT_EQ(maskBit(6, 31), 0);
        int transparent = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) transparent += maskBit(x, y);
        // Counting the whole mask shows that no pixel of the pattern was made transparent by
        // accident.
        EXPECT_EQ(transparent, 2);
        if (bits == 24) {
            const size_t top = colours + 31 * 96;  // screen row 0
            EXPECT_EQ(b.substr(top, 3), std::string(3, '\0')) << "transparent pixel is black";
            EXPECT_EQ(uint8_t(b[top + 3]), 127);
            EXPECT_EQ(uint8_t(b[top + 4]), 192);
            EXPECT_EQ(uint8_t(b[top + 5]), 255);
        } else {
            // The transparent pixel's index names a black entry of the colour table.
            const size_t top = colours + 31 * RowBytes(32, bits);
            // The leftmost pixel sits in the high bits of the first byte: at 4 bits the byte is
            // shifted by 4 and masked with 15, at 8 bits it is taken whole.
            const unsigned index = (uint8_t(b[top]) >> (8 - bits)) & ((1u << bits) - 1);
            EXPECT_EQ(b.substr(62 + index * 4, 3), std::string(3, '\0'));
        }
    }
}

TEST(modICO, SixteenPixelMaskFollowsTheColourRows) {
    Picture source = Pattern(16, 16);
    SetPixel(source, 15, 15, 255, 192, 128);
    const std::string b = modICO::IconBytes(source, 4, 16);
    // 62 bytes of headers, 64 of table and 16 rows of 8 bytes put the mask at 254. Its rows use 2
    // bytes of pixels but are 4 bytes long, so the file ends at 318.
    const size_t mask = 62 + 64 + 16 * 8;
    ASSERT_EQ(b.size(), mask + 16 * 4);
    EXPECT_EQ(uint8_t(b[mask + 1]), 0x01) << "bottom-right pixel: first mask row, last bit of 16";
    EXPECT_EQ(Le32(b, 14), b.size() - 22);
}

TEST(modICO, WrittenIconDecodesAndReplacesALongerFile) {
    testsupport::TempDir dir;
    const std::string path = dir.file("a.ico");
    // Longer than the 2238 bytes of the icon, so any leftover tail from the old file would show in
    // the size.
    testsupport::writeFile(path, std::string(10000, 'z'));
    // Colours of the 8-bit table survive the depth exactly.
    static constexpr uint8_t level[5] = {0, 64, 128, 192, 255};
    Picture source = Pattern(32, 32);
    // Blue, green and red take levels two places apart, so pixel 0 is 0, 128, 255. With blue at
    // 128 green is always 255, so the pattern never produces the mask colour by itself.
    for (size_t i = 0; i < source.bits.size(); i += 4)
        for (int c = 0; c < 3; ++c) source.bits[i + c] = level[(i / 4 + c * 2) % 5];
    SetPixel(source, 3, 4, 255, 192, 128);
    ASSERT_TRUE(modICO::CreateIcon(path, source, 8, 32));
    EXPECT_EQ(std::filesystem::file_size(path), 2238u);
    Picture back;
    ASSERT_EQ(codec::LoadPicture(path, back), GpStatus::Ok);
    ASSERT_EQ(back.width, 32);
    ASSERT_EQ(back.height, 32);
    SetPixel(source, 3, 4, 0, 0, 0);  // transparent reads back black
    // Compares three bytes per pixel and leaves out the fourth, which the loader may fill
    // differently.
    for (size_t i = 0; i < back.bits.size(); i += 4)
        ASSERT_EQ(std::memcmp(&back.bits[i], &source.bits[i], 3), 0) << "pixel " << i / 4;
}

TEST(modICO, TwentyFourBitRowsFollowTheOneTableEntry) {
    const Picture source = Pattern(16, 16);
    const std::string b = modICO::IconBytes(source, 24, 16);
    // Colour rows start after the header and the one entry; both are bottom-up.
    for (int row = 0; row < 16; ++row)
        for (int x = 0; x < 16; ++x) {
            // 66 is 62 bytes of headers plus the 4-byte table entry. A row of 16 pixels is 48
            // bytes and needs no padding.
            const size_t at = 66 + static_cast<size_t>(row) * 48 + x * 3;
            const uint8_t* px = source.bits.data() + (static_cast<size_t>(row) * 16 + x) * 4;
            ASSERT_EQ(std::memcmp(&b[at], px, 3), 0) << row << "," << x;
        }
}

TEST(modICO, UnsupportedDepthOrSizeWritesNothing) {
    testsupport::TempDir dir;
    const Picture source = Pattern(32, 32);
    // One call has a bad depth with a good size, the next a good depth with a bad size, so each
    // check is proved separately.
    EXPECT_FALSE(modICO::CreateIcon(dir.file("a.ico"), source, 2, 32));
    EXPECT_FALSE(modICO::CreateIcon(dir.file("b.ico"), source, 24, 48));
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.ico")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("b.ico")));
}

TEST(modICO, AFailedWriteKeepsTheOldFile) {
    testsupport::TempDir dir;
    const std::string path = dir.file("a.ico");
    testsupport::writeFile(path, "old");
    bool ok = true;
    {
        // The limit lasts for this block alone, so the checks afterwards run without it. The old
        // text must survive, which rules out emptying the target before the new icon is completely
        // written.
        testsupport::FileSizeLimit limit(100);  // smaller than any icon
        ok = modICO::CreateIcon(path, Pattern(32, 32), 8, 32);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(testsupport::readFile(path), "old");
}

}  // namespace
