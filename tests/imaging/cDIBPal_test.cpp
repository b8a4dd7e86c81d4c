/*
 * Checks palettes of fixed colours, palettes drawn from a picture, and the search for the entry
 * nearest a colour. A test fills a palette, sometimes over an earlier one in the same object, and
 * reads it back by index through rgbR, rgbG and rgbB. The search needs a GDI palette behind the
 * entries: the fixed palettes bring one, InitializePalette alone does not. Pictures are painted
 * with y = 0 as the top row although their memory begins with the bottom row, which matters where
 * entries follow pixel order.
 */
#include "imaging/cDIBPal.h"

#include <gtest/gtest.h>

#include <functional>

#include "ImagingTestHelpers.h"
#include "imaging/cDib.h"

using imagingtest::Bgr;

namespace {

// Lists red first, while Bgr lists blue first; the same three numbers in braces mean different
// colours in the two.
struct Entry {
    int index;
    int r, g, b;
};

void ExpectEntries(const cDIBPal& pal, std::initializer_list<Entry> entries) {
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.index);
        const auto i = static_cast<uint8_t>(e.index);
        EXPECT_EQ(pal.rgbR(i), e.r);
        EXPECT_EQ(pal.rgbG(i), e.g);
        EXPECT_EQ(pal.rgbB(i), e.b);
    }
}

}  // namespace

TEST(cDIBPalTest, FixedPalettesHoldTheirColours) {
    struct Case {
        const char* name;
        std::function<void(cDIBPal&)> make;
        int count;
        int gdiSlots;
        // The list does not own its entries. Their array lives as long as `cases` because Case is
        // an aggregate initialised in place; a constructor taking the list would leave it
        // dangling.
        std::initializer_list<Entry> entries;
    };
    const Case cases[] = {
        {"BlackAndWhite",
         [](cDIBPal& p) { p.CreateBlackAndWhite(); },
         2,
         2,
         {{0, 0, 0, 0}, {1, 255, 255, 255}}},
        {"EGA",
         [](cDIBPal& p) { p.CreateEGA(); },
         16,
         16,
         {{7, 192, 192, 192}, {8, 128, 128, 128}, {1, 128, 0, 0}, {12, 0, 0, 255}, {15, 255, 255, 255}}},
        {"Halftone",
         [](cDIBPal& p) { p.CreateHalftone(); },
         256,
         256,
         {{124, 255, 255, 255},
          {4, 255, 0, 0},
          {1, 64, 0, 0},
          {5, 0, 64, 0},
          {125, 0, 0, 0},
          {255, 0, 0, 0}}},
        {"Websafe",
         [](cDIBPal& p) { p.CreateWebsafe(); },
         256,
         256,
         {{8, 51, 0, 0},
          {215, 204, 255, 255},
          {216, 0, 0, 0},
          {217, 8, 8, 8},
          {247, 248, 248, 248},
          {248, 128, 128, 128},
          {255, 255, 255, 255}}},
        {"Greys16", [](cDIBPal& p) { p.CreateGreys_016(); }, 16, 16, {{1, 17, 17, 17}, {15, 255, 255, 255}}},
        {"Greys256", [](cDIBPal& p) { p.CreateGreys_256(); }, 256, 256, {{0, 0, 0, 0}, {200, 200, 200, 200}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cDIBPal pal;
        c.make(pal);
        EXPECT_EQ(pal.Count(), c.count);
        EXPECT_EQ(pal.GdiPaletteCount(), c.gdiSlots);
        EXPECT_NE(pal.hPal(), 0);
        ExpectEntries(pal, c.entries);
    }
}

TEST(cDIBPalTest, WebsafeCubeHoldsNoCornerColour) {
    cDIBPal pal;
    pal.CreateWebsafe();
    // The web-safe cube has 6 levels a channel, 216 colours; without its 8 corners 208 are left,
    // which fill indices 8 to 215 exactly.
    for (int i = 8; i <= 215; ++i) {
        const auto n = static_cast<uint8_t>(i);
        auto edge = [](uint8_t v) { return v == 0 || v == 255; };
        EXPECT_FALSE(edge(pal.rgbR(n)) && edge(pal.rgbG(n)) && edge(pal.rgbB(n))) << i;
    }
}

TEST(cDIBPalTest, IsGreyScale) {
    cDIBPal pal;
    // A palette without entries is not grey, though no entry contradicts it. Clear below brings
    // the palette back to this answer and drops the GDI palette too.
    EXPECT_FALSE(pal.IsGreyScale());
    pal.CreateGreys_256();
    EXPECT_TRUE(pal.IsGreyScale());
    pal.CreateBlackAndWhite();
    EXPECT_TRUE(pal.IsGreyScale());
    pal.CreateEGA();
    EXPECT_FALSE(pal.IsGreyScale());
    pal.Clear();
    EXPECT_FALSE(pal.IsGreyScale());
    EXPECT_EQ(pal.hPal(), 0);
}

TEST(cDIBPalTest, ClosestColorFindsTheNearestEntry) {
    cDIBPal pal;
    pal.CreateEGA();
    struct Case {
        int r, g, b;
        int index;
        int outR, outG, outB;
    };
    const Case cases[] = {
        {250, 5, 5, 9, 255, 0, 0},
        {5, 5, 250, 12, 0, 0, 255},
        {130, 0, 0, 1, 128, 0, 0},
        {0, 0, 130, 4, 0, 0, 128},
        {190, 190, 200, 7, 192, 192, 192},
        {0, 0, 0, 0, 0, 0, 0},
        // Equally far from black (0) and dark red (1): the first index wins.
        {64, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // No expected entry has a channel of 1, so an output that was not written shows up.
        uint8_t r = 1, g = 1, b = 1;
        const uint8_t index = pal.ClosestColor(uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), r, g, b);
        EXPECT_EQ(index, c.index) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ((Bgr{b, g, r}), (Bgr{uint8_t(c.outB), uint8_t(c.outG), uint8_t(c.outR)}));
    }
}

TEST(cDIBPalTest, GdiPaletteSlotsHoldBlueWhereRedIs) {
    // The palette's search is asked with red and blue exchanged, matching its slots.
    cDIBPal pal;
    pal.CreateEGA();
    // In a COLORREF the lowest byte is red, yet 0x000000FF finds entry 12, which is pure blue, and
    // 0x00FF0000 finds entry 9, pure red. Code that asks the GDI palette directly must exchange
    // the two channels first.
    EXPECT_EQ(pal.GetNearestPaletteIndex(0x000000FF), 12);  // "red" slot holding blue 255
    EXPECT_EQ(pal.GetNearestPaletteIndex(0x00FF0000), 9);
}

TEST(cDIBPalTest, ClosestColorWithoutGdiPaletteWritesNothing) {
    cDIBPal pal;
    uint8_t* entries = pal.InitializePalette(4);
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(pal.Count(), 4);
    EXPECT_EQ(pal.hPal(), 0);
    uint8_t r = 7, g = 7, b = 7;
    // The 0 returned here looks just like a match with entry 0, and the outputs keep their 7s. A
    // caller can tell the cases apart by hPal.
    EXPECT_EQ(pal.ClosestColor(1, 2, 3, r, g, b), 0);
    EXPECT_EQ(r, 7);
    // Asking for no entries returns null and also drops the four held before.
    EXPECT_EQ(pal.InitializePalette(0), nullptr);
    EXPECT_EQ(pal.Count(), 0);
}

TEST(cDIBPalTest, OptimalOfOneColour) {
    cDib dib;
    ASSERT_TRUE(dib.Create(5, 3, 0x003264C8));  // red 200, green 100, blue 50
    cDIBPal pal;
    pal.CreateOptimal(dib, 256, 8, 1, 1, 1);
    // The count is the number of entries asked for, not of colours found: entry 0 is black, the
    // one colour takes entry 1, and the rest stay black.
    EXPECT_EQ(pal.Count(), 256);
    ExpectEntries(pal, {{0, 0, 0, 0}, {1, 200, 100, 50}, {2, 0, 0, 0}, {255, 0, 0, 0}});
}

TEST(cDIBPalTest, OptimalOrdersByUse) {
    cDib dib;
    ASSERT_TRUE(dib.Create(4, 4, 0));
    // Ten of the 16 pixels become red and six stay black. Red, the more used, must come first
    // after the leading black; entry 2 is black whether it stands for those six pixels or is
    // unused.
    for (int i = 0; i < 10; ++i) imagingtest::Set(dib, i % 4, i / 4, {0, 0, 255});
    cDIBPal pal;
    pal.CreateOptimal(dib, 16, 8, 1, 1, 1);
    EXPECT_EQ(pal.Count(), 16);
    ExpectEntries(pal, {{0, 0, 0, 0}, {1, 255, 0, 0}, {2, 0, 0, 0}});
}

TEST(cDIBPalTest, OptimalSplitsAt128AndHonoursWeights) {
    cDib dib;
    ASSERT_TRUE(dib.Create(2, 1, 0));
    imagingtest::Set(dib, 0, 0, {0, 0, 128});
    imagingtest::Set(dib, 1, 0, {0, 0, 129});
    cDIBPal pal;
    // Depth 1: 128 goes to the low half and 129 to the high one, so they stay apart.
    pal.CreateOptimal(dib, 16, 1, 1, 1, 1);
    // Both colours are used once, so their order is left open: the reds must differ and add up to
    // 128 + 129 = 257.
    EXPECT_NE(pal.rgbR(1), pal.rgbR(2));
    EXPECT_EQ(pal.rgbR(1) + pal.rgbR(2), 257);
    // A red weight of 0 sends every red to the low half: the two colours are averaged.
    pal.CreateOptimal(dib, 16, 8, 0, 1, 1);
    EXPECT_EQ(pal.rgbR(1), 128);  // 128.5 rounds to even
    // Black in entry 2 shows that the two pixels share one entry instead of holding two equal
    // ones.
    EXPECT_EQ(pal.rgbR(2), 0);
}

TEST(cDIBPalTest, OptimalWithFewColoursKeepsTheMostUsed) {
    // Eight colours in eight different octants; with 4 entries only three fit besides black.
    cDib dib;
    // Colour c is painted c + 1 times, so the width is 1 + 2 + ... + 8 = 36 and no two colours are
    // used equally often, which makes the order certain.
    ASSERT_TRUE(dib.Create(36, 1, 0));
    const Bgr colours[8] = {{20, 20, 20},  {20, 20, 220},  {20, 220, 20},  {20, 220, 220},
                            {220, 20, 20}, {220, 20, 220}, {220, 220, 20}, {220, 220, 220}};
    int x = 0;
    for (int c = 0; c < 8; ++c)
        for (int n = 0; n < c + 1; ++n) imagingtest::Set(dib, x++, 0, colours[c]);
    cDIBPal pal;
    pal.CreateOptimal(dib, 4, 8, 1, 1, 1);
    EXPECT_EQ(pal.Count(), 4);
    EXPECT_NE(pal.hPal(), 0);
    // The colours used 8, 7 and 6 times, in that order. Their values are exact, so the five
    // colours left out are not averaged into them.
    ExpectEntries(pal, {{0, 0, 0, 0}, {1, 220, 220, 220}, {2, 20, 220, 220}, {3, 220, 20, 220}});
}

TEST(cDIBPalTest, OptimalRejectsDepthOutsideOneToEight) {
    cDib dib;
    ASSERT_TRUE(dib.Create(2, 2, 0x00FFFFFF));
    cDIBPal pal;
    pal.CreateEGA();
    pal.CreateOptimal(dib, 16, 0, 1, 1, 1);
    pal.CreateOptimal(dib, 16, 9, 1, 1, 1);
    // A refused depth keeps the former palette. The count would be 16 either way, so it is entry
    // 7, still the EGA light grey, that proves it.
    EXPECT_EQ(pal.Count(), 16);
    ExpectEntries(pal, {{7, 192, 192, 192}});
}

TEST(cDIBPalTest, OptimalKeepsManyColoursWithinTheLimit) {
    cDib dib;
    ASSERT_TRUE(dib.Create(64, 64, 0));
    // Blue follows x and green follows y in steps of at least 4, so all 4096 pixels differ and
    // must share 256 entries.
    imagingtest::FillGradient(dib);
    cDIBPal pal;
    pal.CreateOptimal(dib, 256, 8, 1, 1, 1);
    EXPECT_EQ(pal.Count(), 256);
    // Every pixel finds an entry close to it.
    int worst = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const Bgr c = imagingtest::At(dib, x, y);
            uint8_t r, g, b;
            pal.ClosestColor(c.r, c.g, c.b, r, g, b);
            worst = std::max({worst, std::abs(r - c.r), std::abs(g - c.g), std::abs(b - c.b)});
        }
    // The limit holds for each channel by itself, not for the distance between the colours.
    EXPECT_LE(worst, 16);
}

TEST(cDIBPalTest, FastOptimalTakesThePixelsBottomRowFirst) {
    cDib dib;
    ASSERT_TRUE(dib.Create(4, 4, 0));
    // Sixteen pixels for sixteen entries, each taken once: entry 0 is the bottom left pixel (red
    // 42, green 62, blue 1) and entry 15 the top right one (red 24, green 2, blue 31).
    imagingtest::FillDistinct(dib);
    cDIBPal pal;
    pal.CreateFastOptimal_016(dib);
    EXPECT_EQ(pal.Count(), 16);
    const Bgr bottomLeft = imagingtest::At(dib, 0, 3), topRight = imagingtest::At(dib, 3, 0);
    EXPECT_EQ((Bgr{pal.rgbB(0), pal.rgbG(0), pal.rgbR(0)}), bottomLeft);
    EXPECT_EQ((Bgr{pal.rgbB(15), pal.rgbG(15), pal.rgbR(15)}), topRight);

    cDib empty;
    // The palette still holds the 16 colours from above, so an empty picture must blacken them,
    // not just leave them.
    pal.CreateFastOptimal_016(empty);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(pal.rgbR(uint8_t(i)) + pal.rgbG(uint8_t(i)) + pal.rgbB(uint8_t(i)), 0);

    cDib big;
    // The colour is given as 0x00BBGGRR, hence red 0x30 and blue 0x10. Unlike CreateOptimal, the
    // fast form keeps no black in entry 0 and repeats a colour as often as the pixels do.
    ASSERT_TRUE(big.Create(64, 32, 0x00102030));
    pal.CreateFastOptimal_256(big);
    EXPECT_EQ(pal.Count(), 256);
    ExpectEntries(pal, {{0, 0x30, 0x20, 0x10}, {255, 0x30, 0x20, 0x10}});
}
