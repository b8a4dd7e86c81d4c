// Emboss and engrave (grey relief), greys and negative.
#include <gtest/gtest.h>

#include "FilterTestSupport.h"

using namespace filtertest;

namespace {

// Grey 2 x 2 picture: row y = 0 holds 100, 200 and row y = 1 holds 0, 50.
void TwoByTwo(cDib& d) {
    // Indexed [y][x], so the first pair is the bottom row of the picture.
    const int v[2][2] = {{100, 200}, {0, 50}};
    Fill(d, 2, 2, [&](int x, int y) { return Grey(v[y][x]); });
}

TEST(EmbossEngrave, WorkedPictures) {
    struct Case {
        const char* name;
        std::function<void(cDIBFilter&, cDib&)> run;
        int expected[2][2];  // [y][x]
    };
    // The full-area values fit 128 plus the difference to the pixel one column to the left in the
    // other row, with column 0 staying in its own column: 100 - 0 + 128 = 228, 200 - 0 + 128 = 328
    // stored as 255, 50 - 100 + 128 = 78. Engrave reverses the difference, and 128 - 200 = -72 is
    // stored as 72: a negative sum keeps its magnitude instead of becoming 0.
    const Case cases[] = {
        {"Emboss", [](cDIBFilter& f, cDib& d) { f.Emboss(d, 100, true); }, {{228, 255}, {28, 78}}},
        {"Engrave", [](cDIBFilter& f, cDib& d) { f.Engrave(d, 100, true); }, {{28, 72}, {228, 178}}},
        {"Emboss not full area",
         [](cDIBFilter& f, cDib& d) { f.Emboss(d, 100, false); },
         {{128, 200}, {0, 50}}},
    };
    for (const auto& c : cases) {
        cDib d;
        TwoByTwo(d);
        cDIBFilter f;
        c.run(f, d);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(At(d, x, y), Grey(c.expected[y][x])) << c.name << " " << x << "," << y;
    }
    cDib d;
    TwoByTwo(d);
    cDIBFilter f;
    Recorder rec(f);
    f.Emboss(d, 100, false);
    // Without the full area two rows give 1 + 2 = 3 steps counted in halves: 0.5, 1 and 1.5 round
    // to 0, 1 and 2.
    EXPECT_EQ(rec.rows, (std::vector<int32_t>{0, 1, 2}));
}

TEST(EmbossEngrave, OneRowComparesWithTheLeftNeighbourAndLevelIsSinglePrecision) {
    cDib row;
    Fill(row, 3, 1, [](int x, int) { return Grey(x == 0 ? 100 : (x == 1 ? 200 : 0)); });
    cDIBFilter f;
    f.Emboss(row, 100, true);
    EXPECT_EQ(At(row, 0, 0), Grey(128));
    EXPECT_EQ(At(row, 1, 0), Grey(228));
    // 0 - 200 + 128 = -72, stored as 72. The left neighbour counts with its old value 200; the new
    // 228 would give 100.
    EXPECT_EQ(At(row, 2, 0), Grey(72));

    // Level 10 and a difference of 5: 0.1f x 5 + 128 = 128.50000000745, so 129, not 128.
    cDib fine;
    Fill(fine, 2, 1, [](int x, int) { return Grey(100 + 5 * x); });
    // In double precision 0.1 x 5 is exactly 0.5, and 128.5 would round to the even 128. The float
    // factor lies slightly above 0.1 and tips the sum over the half.
    f.Emboss(fine, 10, true);
    EXPECT_EQ(At(fine, 1, 0), Grey(129));
}

// Both ways the term added to 128 is zero, so even a coloured flat picture comes out grey.
TEST(EmbossEngrave, LevelZeroOrAUniformPictureGivesGrey128) {
    cDib busy, flat;
    Fill(busy, 5, 4, Busy);
    Fill(flat, 5, 4, [](int, int) { return Px{10, 90, 240}; });
    cDIBFilter f;
    f.Emboss(busy, 0, true);
    f.Engrave(flat, 180, true);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(At(busy, x, y), Grey(128));
            EXPECT_EQ(At(flat, x, y), Grey(128));
        }
    }
}

TEST(Greys, LumaWeightsRoundedHalfToEven) {
    struct Case {
        Px in;
        int grey;
    };
    // The values fit the weights 0.299 for red, 0.587 for green and 0.114 for blue. The last two
    // cases land on a half: 0.587 + 55.913 = 56.5 goes down to 56, and 6.457 + 17.043 = 23.5 goes
    // up to 24.
    const Case cases[] = {
        {{0, 0, 255}, 76}, {{0, 255, 0}, 150}, {{255, 0, 0}, 29}, {Grey(255), 255},
        {Grey(0), 0},      {Grey(77), 77},     {{0, 1, 187}, 56}, {{0, 11, 57}, 24},
    };
    for (const auto& c : cases) {
        cDib d;
        Fill(d, 1, 1, [&](int, int) { return c.in; });
        cDIBFilter f;
        Recorder rec(f);
        f.Greys(d);
        EXPECT_EQ(At(d, 0, 0), Grey(c.grey)) << c.in.b << "," << c.in.g << "," << c.in.r;
        EXPECT_EQ(rec.rows, std::vector<int32_t>{0});
        EXPECT_EQ(rec.ends, 1);
    }
}

TEST(GreysNegative, TwiceGivesOnceAndTheOriginal) {
    cDib greys, once, negative;
    Fill(greys, 6, 5, Busy);
    Fill(once, 6, 5, Busy);
    Fill(negative, 6, 5, Busy);
    cDIBFilter f;
    f.Greys(greys);
    f.Greys(greys);
    f.Greys(once);
    f.Negative(negative);
    // Checked after the first call, because a Negative that did nothing would also pass the round
    // trip below.
    EXPECT_EQ(At(negative, 2, 3), (Px{255 - Busy(2, 3).b, 255 - Busy(2, 3).g, 255 - Busy(2, 3).r}));
    f.Negative(negative);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(At(greys, x, y), At(once, x, y));
            EXPECT_EQ(At(negative, x, y), Busy(x, y));
        }
    }
}

}  // namespace
