// Scan lines (alternate rows brightened and darkened) and the texture filter.
#include <gtest/gtest.h>

#include "FilterTestSupport.h"

using namespace filtertest;

namespace {

// Row 0 light, row 1 dark, each holding the value v in every channel.
std::pair<int, int> Scan(int black, int white, int v) {
    cDib d;
    Fill(d, 1, 2, [v](int, int) { return Grey(v); });
    cDIBFilter f;
    f.Scanlines(d, black, white);
    return {At(d, 0, 0).g, At(d, 0, 1).g};
}

TEST(Scanlines, LightAndDarkTables) {
    struct Case {
        int black, white, v, light, dark;
    };
    // The expected values follow v plus or minus the percentage, rounded half to even. For 212 at
    // 20 percent, 254.4 gives 254 and 169.6 gives 170; for 5 at 50 percent, 7.5 gives 8 and 2.5
    // gives 2. At 213 the light value 255.6 is limited to 255.
    const Case cases[] = {
        {0, 0, 77, 77, 77},      {20, 20, 100, 120, 80},  {20, 20, 212, 254, 170},
        {20, 20, 213, 255, 170}, {20, 20, 255, 255, 204}, {50, 50, 1, 2, 0},
        {50, 50, 3, 4, 2},       {50, 50, 5, 8, 2},       {50, 50, 255, 255, 128},
    };
    for (const auto& c : cases) {
        const auto [light, dark] = Scan(c.black, c.white, c.v);
        EXPECT_EQ(light, c.light) << c.black << "/" << c.white << " " << c.v;
        EXPECT_EQ(dark, c.dark) << c.black << "/" << c.white << " " << c.v;
    }
}

TEST(Scanlines, OddHeightLeavesTheTopRow) {
    cDib d;
    Fill(d, 2, 5, [](int, int) { return Grey(100); });
    cDIBFilter f;
    Recorder rec(f);
    f.Scanlines(d, 20, 20);
    // Rows are handled in pairs, light then dark, with one report per pair. Row 4 has no partner
    // and keeps its 100.
    const int expected[] = {120, 80, 120, 80, 100};
    for (int y = 0; y < 5; ++y) EXPECT_EQ(At(d, 1, y), Grey(expected[y])) << y;
    EXPECT_EQ(rec.rows, (std::vector<int32_t>{0, 2}));
}

TEST(Texturize, GainAndOffsetFromTheTexturesBlue) {
    cDib tex, d;
    // Green and red are 0 here, so a result that used either of them would not leave 100 at 100.
    // Blue 128 is close to neutral but not exactly so: 128 becomes 129.
    Fill(tex, 1, 1, [](int, int) { return Px{128, 0, 0}; });
    Fill(d, 3, 1, [](int x, int) { return Grey(x == 0 ? 100 : (x == 1 ? 128 : 255)); });
    cDIBFilter f;
    f.Texturize(d, tex);
    EXPECT_EQ(At(d, 0, 0), Grey(100));
    EXPECT_EQ(At(d, 1, 0), Grey(129));
    EXPECT_EQ(At(d, 2, 0), Grey(255));

    cDib black;
    // The opposite mix: blue 0 must blacken the picture although green and red are at 255.
    Fill(black, 2, 2, [](int, int) { return Px{0, 255, 255}; });
    Fill(d, 5, 3, Busy);
    f.Texturize(d, black);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(At(d, x, y), Grey(0));
}

TEST(Texturize, LargeTextureIsOneTileFromTheBottomLeft) {
    cDib tex, d;
    // The single dark texel marks the alignment: it must land on (1, 0) of the picture, which
    // shows that the tile starts at column 0 and row 0 and is cut at the right and top.
    Fill(tex, 4, 4, [](int x, int y) { return Px{x == 1 && y == 0 ? 0 : 128, 9, 9}; });
    Fill(d, 2, 2, [](int, int) { return Grey(100); });
    cDIBFilter f;
    Recorder rec(f);
    f.Texturize(d, tex);
    EXPECT_EQ(At(d, 1, 0), Grey(0));
    EXPECT_EQ(At(d, 0, 0), Grey(100));
    EXPECT_EQ(At(d, 1, 1), Grey(100));
    EXPECT_EQ(rec.rows, std::vector<int32_t>{1});
}

TEST(Texturize, ProgressRunsPastTheHeightWhenTilesAreCut) {
    cDib tex, d;
    Fill(tex, 30, 30, [](int, int) { return Grey(128); });
    Fill(d, 100, 100, [](int, int) { return Grey(10); });
    cDIBFilter f;
    Recorder rec(f);
    f.Texturize(d, tex);
    // A side of 100 takes three whole tiles of 30 and one cut to 10, so there are 4 x 4 = 16 tiles
    // and one report for each.
    ASSERT_EQ(rec.rows.size(), 16u);
    EXPECT_EQ(rec.rows.back(), 158);
    EXPECT_EQ(rec.ends, 1);

    cDib none;
    // A second filter with its own recorder keeps the 16 earlier reports out of the check for
    // silence.
    cDIBFilter g;
    Recorder quiet(g);
    g.Texturize(d, none);  // a texture without an image changes nothing
    EXPECT_EQ(At(d, 5, 5), Grey(10));
    EXPECT_TRUE(quiet.rows.empty());
}

}  // namespace
