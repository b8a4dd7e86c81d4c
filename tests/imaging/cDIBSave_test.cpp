/*
 * Saves small pictures as BMP files in a temporary folder and compares the bytes on disk with
 * sizes and offsets worked out by hand. A save needs three objects that agree: the image, its
 * palette and the dither object holding the packed indices; LoadPaletted fills all three from one
 * picture. Saved files are also decoded again and compared pixel by pixel. The refusal and failure
 * tests put a known file at the target path first, then check that its content survives.
 */
#include "imaging/cDIBSave.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ImagingTestHelpers.h"
#include "imaging/cDIBDither.h"
#include "imaging/cDIBPal.h"
#include "imaging/cDib.h"
#include "platform/PictureCodec.h"
#include "support/TestSupport.h"

using imagingtest::At;
using imagingtest::Bgr;
using testsupport::TempDir;

namespace {

// Each char goes through uint8_t first: where char is signed, a byte such as 0xFF would otherwise
// sign-extend and set all the higher bits. The caller must make sure that at + 3 is inside the
// string.
uint32_t Le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t Le16(const std::string& b, size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// A paletted picture loaded the way the program loads one: palette and packed indices filled.
int LoadPaletted(int bpp, int width, int height, cDib& dib, cDIBPal& pal, cDIBDither& dither) {
    Picture pic;
    pic.width = width;
    pic.height = height;
    pic.bitsPerPixel = bpp;
    // Two colours for 1 bit, 16 for 4 bits, 256 for 8 bits.
    const int colours = 1 << bpp;
    // The low byte is i itself, so no two entries are equal and a wrong index shows up as a wrong
    // colour. Entry 2 is blue 2, green 253, red 74.
    for (int i = 0; i < colours; ++i)
        pic.palette.push_back(uint32_t(i) | uint32_t(255 - i) << 8 | uint32_t((i * 37) & 0xFF) << 16);
    // One index per byte here, not packed. The i / width term shifts the pattern from row to row:
    // with width 5 and 16 colours the first row is 0 5 10 15 4 and the second starts at (25 + 1) %
    // 16 = 10.
    for (int i = 0; i < width * height; ++i) pic.indices.push_back(uint8_t((i * 5 + i / width) % colours));
    // The 32-bit pixels must show the same colours as the indices, in the order blue, green, red,
    // zero.
    for (uint8_t index : pic.indices) {
        const uint32_t c = pic.palette[index];
        pic.bits.insert(pic.bits.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});
    }
    // The result is the depth that was loaded, which callers compare with bpp before they go on.
    return dib.CreateFromStdPicture(pic, pal, dither);
}

}  // namespace

TEST(cDIBSaveTest, HeaderLayoutsForEveryDepth) {
    struct Case {
        int bpp, width, height;
        uint32_t fileSize, offBits;
    };
    // Rows are padded to 4 bytes. At 24 bits, 3 pixels take 9 bytes, padded to 12, so 54 + 2 * 12
    // = 78. At 1 bit the table adds 2 * 4 bytes, so pixels start at 62 and one 4-byte row ends at
    // 66. At 4 bits, 5 pixels take 20 bits, which also makes a 4-byte row.
    const Case cases[] = {
        {24, 3, 2, 78, 54},
        {1, 5, 1, 66, 62},
        {4, 5, 3, 54 + 64 + 4 * 3, 118},
        {8, 3, 2, 54 + 1024 + 8, 1078},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpp);
        TempDir dir;
        cDib dib;
        cDIBPal pal;
        cDIBDither dither;
        // A true-colour save has no colour table, so pal and dither stay empty in this case.
        if (c.bpp == 24) {
            ASSERT_TRUE(dib.Create(c.width, c.height, 0));
            imagingtest::FillDistinct(dib);
        } else {
            ASSERT_EQ(LoadPaletted(c.bpp, c.width, c.height, dib, pal, dither), c.bpp);
        }
        cDIBSave saver;
        const std::string path = dir.file("out.bmp");
        ASSERT_TRUE(saver.Save_BMP(path, dib, pal, dither, uint8_t(c.bpp)));
        const std::string b = testsupport::readFile(path);
        // Must stop the test on a mismatch, because the checks below index the string at fixed
        // offsets.
        ASSERT_EQ(b.size(), c.fileSize);
        EXPECT_EQ(b.substr(0, 2), "BM");
        EXPECT_EQ(Le32(b, 2), c.fileSize);
        EXPECT_EQ(Le32(b, 6), 0u);
        EXPECT_EQ(Le32(b, 10), c.offBits);
        EXPECT_EQ(Le32(b, 14), 40u);
        EXPECT_EQ(Le32(b, 18), uint32_t(c.width));
        // A positive height means that the rows are stored from the bottom up.
        EXPECT_EQ(Le32(b, 22), uint32_t(c.height));
        EXPECT_EQ(Le16(b, 26), 1);
        EXPECT_EQ(Le16(b, 28), c.bpp);
        // The six remaining header fields, from compression to the count of important colours, are
        // all zero.
        for (size_t at = 30; at < 54; at += 4) EXPECT_EQ(Le32(b, at), 0u) << at;
        if (c.bpp <= 8) {
            for (int i = 0; i < (1 << c.bpp); ++i) {
                const size_t at = 54 + size_t(i) * 4;
                EXPECT_EQ(uint8_t(b[at]), pal.rgbB(uint8_t(i)));
                EXPECT_EQ(uint8_t(b[at + 1]), pal.rgbG(uint8_t(i)));
                EXPECT_EQ(uint8_t(b[at + 2]), pal.rgbR(uint8_t(i)));
                EXPECT_EQ(b[at + 3], 0);
            }
            // The packed, padded indices follow the table unchanged, in the row order that PalID
            // already has.
            EXPECT_EQ(b.substr(c.offBits), std::string(dither.PalID().begin(), dither.PalID().end()));
        } else {
            // Bottom row first, blue green red, each row padded to 12 bytes.
            const Bgr bottomLeft = At(dib, 0, 1);
            EXPECT_EQ(uint8_t(b[54]), bottomLeft.b);
            EXPECT_EQ(uint8_t(b[56]), bottomLeft.r);
            // The first row's 9 colour bytes fill offsets 54 to 62, so its padding is at 63 to 65.
            EXPECT_EQ(b.substr(63, 3), std::string(3, '\0'));
        }

        // The file decodes to the same pixels (and the same colour table).
        Picture back;
        ASSERT_EQ(codec::LoadPicture(path, back), GpStatus::Ok);
        ASSERT_EQ(back.width, c.width);
        ASSERT_EQ(back.height, c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                // Decoded rows run bottom first while At counts y from the top. In the 3 x 2 case,
                // pixel (1, 0) is at ((2 - 1 - 0) * 3 + 1) * 4 = 16.
                const uint8_t* p = back.bits.data() + (size_t(c.height - 1 - y) * c.width + x) * 4;
                EXPECT_EQ((Bgr{p[0], p[1], p[2]}), At(dib, x, y)) << x << "," << y;
            }
        if (c.bpp <= 8) {
            // The loop runs over the decoded table, so an empty one would pass without a single
            // comparison.
            ASSERT_GE(back.palette.size(), 2u);
            for (size_t i = 0; i < back.palette.size(); ++i) {
                const uint32_t e = back.palette[i];
                EXPECT_EQ(uint8_t(e), pal.rgbB(uint8_t(i)));
                EXPECT_EQ(uint8_t(e >> 16), pal.rgbR(uint8_t(i)));
            }
        }
    }
}

TEST(cDIBSaveTest, ReplacesALongerFileCompletely) {
    TempDir dir;
    const std::string path = dir.file("x.bmp");
    // Far longer than the 78 bytes of the new file, so any leftover tail would show in the file
    // size.
    testsupport::writeFile(path, std::string(5000, 'z'));
    cDib dib;
    ASSERT_TRUE(dib.Create(3, 2, 0x00FF0000));
    cDIBPal pal;
    cDIBDither dither;
    ASSERT_TRUE(cDIBSave().Save_BMP(path, dib, pal, dither, 24));
    EXPECT_EQ(std::filesystem::file_size(path), 78u);
}

TEST(cDIBSaveTest, NothingWrittenWhenThereIsNothingToWrite) {
    TempDir dir;
    const std::string path = dir.file("keep.bmp");
    testsupport::writeFile(path, "former");
    cDIBPal pal;
    cDIBDither dither;
    cDib none;
    EXPECT_FALSE(cDIBSave().Save_BMP(path, none, pal, dither, 24));

    // An 8-bit write with a palette of 16 entries, or an index bitmap of another picture.
    cDib dib;
    ASSERT_EQ(LoadPaletted(4, 4, 4, dib, pal, dither), 4);
    EXPECT_FALSE(cDIBSave().Save_BMP(path, dib, pal, dither, 8));
    cDib other;
    // At 4 bits, 9 pixels need 8 bytes a row, 32 bytes in all, while dither holds 4 rows of 4
    // bytes from the 4 x 4 picture.
    ASSERT_TRUE(other.Create(9, 4, 0));
    EXPECT_FALSE(cDIBSave().Save_BMP(path, other, pal, dither, 4));
    EXPECT_FALSE(cDIBSave().Save_BMP(path, dib, pal, dither, 16));
    // One check after the four refusals is enough, since any of them that touched the file would
    // have changed it.
    EXPECT_EQ(testsupport::readFile(path), "former");
}

TEST(cDIBSaveTest, FailedWriteKeepsTheFormerFile) {
    TempDir dir;
    const std::string path = dir.file("keep.bmp");
    testsupport::writeFile(path, "former");
    cDib dib;
    // Needs 54 + 64 * 192 = 12342 bytes at 24 bits, well over the limit set below.
    ASSERT_TRUE(dib.Create(64, 64, 0));
    cDIBPal pal;
    cDIBDither dither;
    // As on a full disk: the write stops after 1000 bytes.
    bool saved = true;
    imagingtest::WithFileSizeLimit(1000, [&] { saved = cDIBSave().Save_BMP(path, dib, pal, dither, 24); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(testsupport::readFile(path), "former");
    // Only keep.bmp may be left: a partly written file beside it would raise the count to 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(cDIBSaveTest, ReadOnlyFolderKeepsTheFormerFile) {
    TempDir dir;
    const std::string path = dir.file("keep.bmp");
    testsupport::writeFile(path, "former");
    namespace fs = std::filesystem;
    // Without write permission on the folder no entry can be created or renamed in it. A superuser
    // is not bound by these bits, hence the unprivileged helper below.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                    fs::perms::others_exec | fs::perms::group_read | fs::perms::group_exec);
    cDib dib;
    ASSERT_TRUE(dib.Create(4, 4, 0));
    cDIBPal pal;
    cDIBDither dither;
    // A failed write is reported, not taken for success.
    EXPECT_FALSE(
        imagingtest::AsUnprivilegedUser([&] { return cDIBSave().Save_BMP(path, dib, pal, dither, 24); }));
    // The same save in a writable folder succeeds, so the failure above was the folder's.
    fs::permissions(dir.path(), fs::perms::owner_write | fs::perms::others_write, fs::perm_options::add);
    EXPECT_TRUE(imagingtest::AsUnprivilegedUser(
        [&] { return cDIBSave().Save_BMP(dir.file("other.bmp"), dib, pal, dither, 24); }));
    EXPECT_EQ(testsupport::readFile(path), "former");
}
