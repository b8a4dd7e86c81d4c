// Contrast (around the picture's mean, overflow shared among the channels) and Colorize.
#include <gtest/gtest.h>

#include "FilterTestSupport.h"
#include "imaging/filters/FilterFrame.h"

using namespace filtertest;

namespace {

TEST(Contrast, FitSharesOverflowAmongTheOtherChannels) {
    struct Case {
        int b, g, r, eb, eg, er;
    };
    // Half of what a channel has too much, truncated, goes to each of the other two. For {284,
    // -16, 84}, blue gives up 29, leaving {255, -2, 98}; green's -2 then takes 1 from each of the
    // others, which gives {254, 0, 97}.
    const Case cases[] = {
        {300, 0, 100, 255, 22, 122}, {-10, 300, 300, 76, 255, 255},  {284, -16, 84, 254, 0, 97},
        {-5, -9, 0, 0, 0, 0},        {255, 400, 256, 255, 255, 255}, {10, 20, 30, 10, 20, 30},
    };
    for (const auto& c : cases) {
        // FitChannels changes its arguments in place, so it works on copies and the messages can
        // still show the input.
        int b = c.b, g = c.g, r = c.r;
        filterframe::FitChannels(b, g, r);
        EXPECT_EQ(b, c.eb) << c.b << "," << c.g << "," << c.r;
        EXPECT_EQ(g, c.eg) << c.b << "," << c.g << "," << c.r;
        EXPECT_EQ(r, c.er) << c.b << "," << c.g << "," << c.r;
    }
}

TEST(Contrast, WorkedPictures) {
    cDIBFilter f;
    cDib uniform;
    // The mean 350 / 3 truncates to 116. Doubled distances give 284, -16 and 84, which are then
    // fitted as in the table above.
    Fill(uniform, 3, 2, [](int, int) { return Px{200, 50, 100}; });  // mean 116, f = 2
    f.Contrast(uniform, 100);
    EXPECT_EQ(At(uniform, 2, 1), (Px{254, 0, 97}));

    // Greys 0, 202, 2, 200, 104, 98: mean 101; Level -50 gives f = 0.5 and the table rounds
    // its halves to even: T(0) = 50, T(2) = 52, T(104) = 102.
    const int greys[] = {0, 202, 2, 200, 104, 98};
    cDib halves;
    Fill(halves, 6, 1, [&](int x, int) { return Grey(greys[x]); });
    f.Contrast(halves, -50);
    EXPECT_EQ(At(halves, 0, 0), Grey(50));
    EXPECT_EQ(At(halves, 2, 0), Grey(52));
    EXPECT_EQ(At(halves, 4, 0), Grey(102));
}

TEST(Contrast, LevelZeroKeepsAndMinusHundredGivesTheMean) {
    cDIBFilter f;
    cDib same;
    Fill(same, 7, 5, Busy);
    f.Contrast(same, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) ASSERT_EQ(At(same, x, y), Busy(x, y));

    cDib flat;
    Fill(flat, 3, 1, [](int x, int) { return Px{30 * x, 60, 90}; });  // greys 50, 60, 70
    f.Contrast(flat, -100);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(At(flat, x, 0), Grey(60));
}

// More than 8,421,504 white pixels overflow a 32-bit brightness sum; the mean must stay 255.
TEST(Contrast, BrightPictureAboveEightMegapixelsKeepsItsMean) {
    cDib big;
    // 2903 * 2903 is 8,427,409 pixels; times 255 this passes 2,147,483,647, the signed 32-bit
    // limit.
    ASSERT_TRUE(big.Create(2903, 2903, 0x00FFFFFF));
    cDIBFilter f;
    f.Contrast(big, -100);
    const uint8_t* p = big.lpBits();
    const size_t n = size_t{2903} * 2903;
    // Level -100 sets every pixel to the mean, so three samples are enough to reveal a wrong one.
    for (size_t i : {size_t{0}, n / 2, n - 1}) {
        EXPECT_EQ(p[4 * i], 255);
        EXPECT_EQ(p[4 * i + 2], 255);
    }
}

TEST(Colorize, SepiaTones) {
    struct Case {
        Px in;
        int r, g, b;
    };
    // Red and blue move away from the grey by a quarter of its distance to the nearer end of the
    // range. Grey 64 moves by 16, to 80 and 48; grey 200 is 55 below 255 and moves by 13.75, to
    // 214 and 186. Black and white have no room and stay as they are.
    const Case cases[] = {
        {Grey(64), 80, 64, 48},       {Grey(128), 160, 128, 96}, {Grey(200), 214, 200, 186},
        {Px{0, 0, 255}, 106, 85, 64}, {Grey(0), 0, 0, 0},        {Grey(255), 255, 255, 255},
    };
    for (const auto& c : cases) {
        cDib d;
        Fill(d, 1, 1, [&](int, int) { return c.in; });
        cDIBFilter f;
        f.Colorize(d, 0.5f, 0.25f, 1.0f);
        EXPECT_EQ(At(d, 0, 0), (Px{c.b, c.g, c.r})) << c.in.b << "," << c.in.g << "," << c.in.r;
    }
}

}  // namespace
