// The index bitmap and the dithering routines: packing of 1-, 4- and 8-bit rows, the worked
// pictures of each routine, their events and the colour count.
#include "imaging/cDIBDither.h"

#include <gtest/gtest.h>

#include <cmath>

#include "filters/FilterTestSupport.h"
#include "imaging/cDIBPal.h"
#include "imaging/cDib.h"

using namespace filtertest;

namespace {

// Reads one byte of the index bitmap. `row` counts as y does in At, but `col` counts bytes, not
// pixels: at 1 bit a byte holds eight pixels, at 4 bits two.
uint8_t Byte(const cDIBDither& d, int row, int col) {
    return d.PalID()[static_cast<size_t>(row) * d.PalIDRowBytes() + col];
}

TEST(PalID, RowSizes) {
    struct Case {
        int w, h, bits, rowBytes;
    };
    // Each row is rounded up to whole 4-byte units: 33 pixels at 1 bit need 5 bytes and take 8, as
    // do 9 or 10 pixels at 4 bits, while 32 pixels at 1 bit fit 4 exactly.
    const Case cases[] = {{1, 1, 1, 4}, {33, 2, 1, 8}, {10, 2, 4, 8},
                          {3, 5, 8, 4}, {32, 1, 1, 4}, {9, 1, 4, 8}};
    for (const auto& c : cases) {
        cDIBDither d;
        ASSERT_NE(d.InitializePalID(c.w, c.h, static_cast<uint8_t>(c.bits)), nullptr);
        EXPECT_EQ(d.PalIDRowBytes(), c.rowBytes) << c.w << "x" << c.h << "x" << c.bits;
        EXPECT_EQ(d.PalIDHeight(), c.h);
        EXPECT_EQ(d.PalID().size(), static_cast<size_t>(c.rowBytes * c.h));
    }
    cDIBDither d;
    d.InitializePalID(40, 3, 8);
    // Byte 7 is the last of the 8 bytes that the 5 x 2 bitmap below takes (two rows of 4), so a
    // bitmap made without clearing the old one would still show this 9.
    d.PalIDPtr()[7] = 9;
    ASSERT_NE(d.InitializePalID(5, 2, 1), nullptr);
    EXPECT_EQ(d.PalID(), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(d.InitializePalID(0, 2, 1), nullptr);
    EXPECT_EQ(d.PalID().size(), 8u);  // a refused size keeps the former bitmap
}

// Black pixels except the white ones listed, reduced to 2 or 16 greys without diffusion.
TEST(PalID, PackingOfOneAndFourBitRows) {
    struct Case {
        int w, whitePixel, byteIndex, byteValue;
    };
    // The leftmost pixel sits in the highest bit: pixel 0 gives 0x80, pixel 7 gives 0x01, and
    // pixel 32 opens byte 4 with 0x80 again.
    const Case ones[] = {{8, 0, 0, 0x80}, {8, 7, 0, 0x01}, {33, 32, 4, 0x80}};
    for (const auto& c : ones) {
        cDib pic;
        // White stands in row 1 only, so exchanged rows would show as a set bit in row 0.
        Fill(pic, c.w, 2, [&](int x, int y) { return Grey(x == c.whitePixel && y == 1 ? 255 : 0); });
        cDIBPal pal;
        pal.CreateBlackAndWhite();
        cDIBDither d;
        d.DitherToGreyPalette(pic, pal, false);
        for (int col = 0; col < d.PalIDRowBytes(); ++col) {
            EXPECT_EQ(Byte(d, 0, col), 0);
            EXPECT_EQ(Byte(d, 1, col), col == c.byteIndex ? c.byteValue : 0) << c.w << " " << c.whitePixel;
        }
    }
    // 16 greys: pixel 8 grey 34 (index 2, high nibble), pixel 9 white (index 15, low nibble).
    cDib pic;
    Fill(pic, 10, 2, [](int x, int) { return Grey(x == 8 ? 34 : (x == 9 ? 255 : 0)); });
    cDIBPal pal;
    pal.CreateGreys_016();
    cDIBDither d;
    d.DitherToGreyPalette(pic, pal, false);
    EXPECT_EQ(Byte(d, 0, 4), 0x2F);
    // Ten 4-bit pixels fill bytes 0 to 4 of the 8-byte row; the other three are padding and stay
    // 0.
    for (int col : {5, 6, 7}) EXPECT_EQ(Byte(d, 1, col), 0);
}

TEST(DitherToBlackAndWhite, UniformPicturesKeepTheirColour) {
    for (int v : {0, 255}) {
        cDib pic;
        Fill(pic, 37, 3, [v](int, int) { return Grey(v); });
        cDIBDither d;
        d.DitherToBlackAndWhite(pic, 10);
        ASSERT_EQ(d.PalIDRowBytes(), 8);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 37; ++x) {
                ASSERT_EQ(At(pic, x, y), Grey(v)) << v;
                // The fourth byte of a pixel must hold what FourthByte gives for its position,
                // whatever colour the pixel takes.
                ASSERT_EQ(Fourth(pic, x, y), FourthByte(x, y));
                // Pixel 36, the last of the row, is read from byte 4 shifted right by 3. A set bit
                // stands for white.
                const bool bit = (Byte(d, y, x / 8) >> (7 - x % 8)) & 1;
                ASSERT_EQ(bit, v == 255);
            }
            for (int x = 37; x < 64; ++x) ASSERT_EQ((Byte(d, y, x / 8) >> (7 - x % 8)) & 1, 0) << "padding";
        }
    }
}

TEST(DitherToBlackAndWhite, DiffusesAroundTheMeanAndCountsHalfRows) {
    cDib pic;
    Fill(pic, 16, 2, [](int x, int) { return Grey(x < 8 ? 60 : 200); });
    cDIBDither d;
    Recorder rec(d);
    d.DitherToBlackAndWhite(pic, 10);
    // Two rows give four reports here, not two, and the height itself comes twice. A listener that
    // takes the first 2 for the end of the work would be early; the end has its own event, sent
    // once.
    EXPECT_EQ(rec.rows, (std::vector<int32_t>{0, 1, 2, 2}));
    EXPECT_EQ(rec.ends, 1);
    int white = 0;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 16; ++x) {
            const Px p = At(pic, x, y);
            ASSERT_TRUE(p == Grey(0) || p == Grey(255));
            white += p.g == 255;
            ASSERT_EQ(((Byte(d, y, x / 8) >> (7 - x % 8)) & 1) == 1, p.g == 255);
        }
    }
    // The exact pattern is left open: the 32 pixels must only be a mixture, neither all black nor
    // all white.
    EXPECT_GT(white, 0);
    EXPECT_LT(white, 32);
}

TEST(DitherToGreyPalette, WorkedPictures) {
    cDIBPal greys256, greys16;
    greys256.CreateGreys_256();
    greys16.CreateGreys_016();

    cDib luma;
    Fill(luma, 5, 3, Busy);
    cDIBDither d;
    d.DitherToGreyPalette(luma, greys256, true);
    const Px b = Busy(4, 2);
    // The grey is rounded to a whole level before the palette is searched. With 256 greys that
    // level has an entry of its own, so nothing is lost to the palette and the index equals the
    // grey.
    const int grey = static_cast<int>(std::nearbyint(0.587 * b.g + 0.114 * b.b + 0.299 * b.r));
    EXPECT_EQ(At(luma, 4, 2), Grey(grey));
    EXPECT_EQ(Byte(d, 2, 4), grey);

    // Grey 100 gets index 6 and becomes 102; its error -2 shares 0 to its neighbours.
    cDib hundred;
    Fill(hundred, 3, 2, [](int, int) { return Grey(100); });
    d.DitherToGreyPalette(hundred, greys16, true);
    for (int y = 0; y < 2; ++y) {
        // Pixels 0 and 1 share the first byte as 6 and 6. The third pixel takes the high nibble of
        // the next byte, and the low nibble, past the odd width, stays 0.
        EXPECT_EQ(Byte(d, y, 0), 0x66);
        EXPECT_EQ(Byte(d, y, 1), 0x60);
        for (int x = 0; x < 3; ++x) EXPECT_EQ(At(hundred, x, y), Grey(102));
    }

    cDib plain;
    Fill(plain, 3, 2, [](int, int) { return Grey(100); });
    d.DitherToGreyPalette(plain, greys16, false);  // the picture keeps unquantised greys
    EXPECT_EQ(At(plain, 2, 1), Grey(100));
    EXPECT_EQ(Byte(d, 1, 1), 0x60);
}

TEST(DitherToColorPalette, EgaColoursFindTheirOwnEntries) {
    cDIBPal ega;
    ega.CreateEGA();
    cDib pic;
    // Each of the 16 pixels is exactly one palette entry, so there is no error to spread and
    // diffusion must change nothing. The second round reuses the picture the first one wrote,
    // which works because each colour maps to itself.
    Fill(pic, 16, 1, [&](int x, int) {
        const auto i = static_cast<uint8_t>(x);
        return Px{ega.rgbB(i), ega.rgbG(i), ega.rgbR(i)};
    });
    for (bool diffuse : {false, true}) {
        cDIBDither d;
        Recorder rec(d);
        d.DitherToColorPalette(pic, ega, diffuse);
        for (int x = 0; x < 16; ++x) {
            // Even pixels lie in the high nibble and odd ones in the low: pixel 5 is the low half
            // of byte 2.
            EXPECT_EQ((Byte(d, 0, x / 2) >> (x % 2 ? 0 : 4)) & 0xF, x);
            EXPECT_EQ(At(pic, x, 0), (Px{ega.rgbB(static_cast<uint8_t>(x)), ega.rgbG(static_cast<uint8_t>(x)),
                                         ega.rgbR(static_cast<uint8_t>(x))}));
        }
        EXPECT_EQ(rec.rows, std::vector<int32_t>{0});
    }
    // Without diffusion every pixel still takes its entry's colour.
    cDib near;
    // Px lists blue first, so this is nearly yellow: the nearest entry is 11, blue 0, green 255,
    // red 255, and two pixels of index 11 pack to 0xBB. Unlike DitherToGreyPalette, this routine
    // recolours the picture even without diffusion.
    Fill(near, 2, 1, [](int, int) { return Px{10, 240, 250}; });
    cDIBDither d;
    d.DitherToColorPalette(near, ega, false);
    EXPECT_EQ(At(near, 1, 0), (Px{0, 255, 255}));
    EXPECT_EQ(Byte(d, 0, 0), 0xBB);
}

TEST(Dithering, RefusedInputsChangeNothing) {
    cDib pic;
    Fill(pic, 4, 3, Busy);
    cDIBPal empty, eight;
    eight.InitializePalette(8);
    cDIBPal greysWithoutSearch;
    // InitializePalette makes the entries but no GDI palette, and without that the nearest-colour
    // search finds nothing to ask.
    greysWithoutSearch.InitializePalette(16);
    cDIBDither d;
    Recorder rec(d);
    d.DitherToBlackAndWhite(pic, 0);
    d.DitherToGreyPalette(pic, empty, true);
    d.DitherToGreyPalette(pic, eight, true);
    d.DitherToColorPalette(pic, greysWithoutSearch, true);
    cDib none;
    cDIBPal bw;
    bw.CreateBlackAndWhite();
    d.DitherToBlackAndWhite(none, 10);
    d.DitherToGreyPalette(none, bw, true);
    d.DitherToColorPalette(none, bw, true);
    d.DitherToTrueColor(none);
    EXPECT_EQ(d.CountColors(none), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(At(pic, x, y), Busy(x, y));
    // A refused call sends neither row events nor an end, so a caller must not wait for one. Nor
    // does it make an index bitmap.
    EXPECT_TRUE(rec.rows.empty());
    EXPECT_EQ(rec.ends, 0);
    EXPECT_TRUE(d.PalID().empty());
}

TEST(DitherToTrueColor, ReportsHeightPlusOneRows) {
    cDib pic;
    Fill(pic, 2, 3, Busy);
    cDIBDither d;
    Recorder rec(d);
    d.DitherToTrueColor(pic);
    // Three rows give the reports 0 to 3: the height comes as a last value after the row numbers.
    EXPECT_EQ(rec.rows, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(rec.ends, 1);
    EXPECT_EQ(At(pic, 1, 2), Busy(1, 2));
}

TEST(CountColors, CountsEveryDistinctColour) {
    cDIBDither d;
    cDib three;
    // The third colour differs from the others in green alone, which must be enough to count it
    // apart.
    const Px colours[] = {{3, 2, 1}, {3, 2, 1}, {3, 4, 1}};
    Fill(three, 3, 1, [&](int x, int) { return colours[x]; });
    EXPECT_EQ(d.CountColors(three), 2);

    cDib one;
    Fill(one, 1, 1, Busy);
    EXPECT_EQ(d.CountColors(one), 1);

    // Every pair of blue and red, twice over with two greens: well past 32,767 pairs.
    cDib pairs;
    // Red repeats after 256 rows, where green changes from 0 to 7, so no two of the 256 x 512 =
    // 131,072 pixels are alike. Leaving out any channel or keeping the count in 16 bits would give
    // a smaller number.
    Fill(pairs, 256, 512, [](int x, int y) { return Px{x, y >= 256 ? 7 : 0, y % 256}; });
    Recorder rec(d);
    EXPECT_EQ(d.CountColors(pairs), 131072);
    // Counting sends no row events, even for a picture of 512 rows.
    EXPECT_TRUE(rec.rows.empty());
}

}  // namespace
