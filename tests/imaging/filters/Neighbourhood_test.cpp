// Blur, contour, sharpen, soften, dilate, erode, relief and pixelize: the worked values of
// each filter on tiny pictures, and equality with a plain reference over the callers' ranges.
#include <gtest/gtest.h>

#include <functional>

#include "FilterTestSupport.h"

using namespace filtertest;

namespace {

// A 3 x 3 grey picture: centre c, the neighbour at (x, y) from `around`.
void Grey3x3(cDib& d, int c, const std::function<int(int, int)>& around) {
    // A 3 x 3 picture has one inner pixel, so a filter that keeps the ring can change the centre
    // and nothing else.
    Fill(d, 3, 3, [&](int x, int y) { return Grey(x == 1 && y == 1 ? c : around(x, y)); });
}

int Centre(const cDib& d) {
    return At(d, 1, 1).g;
}

// The centre and the function for its surroundings build the picture; expected is the centre after
// the run.
struct CentreCase {
    const char* name;
    std::function<void(cDIBFilter&, cDib&)> run;
    int centre;
    std::function<int(int, int)> around;
    int expected;
};

TEST(NeighbourhoodFilters, WorkedCentreValues) {
    // The inner lambda copies v because it is called after the outer one has returned.
    auto all = [](int v) { return [v](int, int) { return v; }; };
    auto edgesOnly = [](int edge, int diagonal) {
        return [=](int x, int y) { return (x == 1 || y == 1) ? edge : diagonal; };
    };
    // Blur 100 is (1 * 100 + 400) / 9 = 55, Blur 76 is (25 * 100 + 400) / 33 = 87. Sharpen 85 is
    // (24 * 100 - 400) / 16 = 125; at 100 the divisor is 1, and 2295 and -2040 are cut to 255 and
    // 0. Soften 95 weighs the four edge neighbours only: 600 / 10 = 60, and 606 / 10 is also 60.
    // Contour fits 255 minus the rise to the highest neighbour, 255 - 80 = 175, or 255 where none
    // is higher.
    const CentreCase cases[] = {
        {"Blur 100", [](cDIBFilter& f, cDib& d) { f.Blur(d, 100); }, 100, all(50), 55},
        {"Blur 76", [](cDIBFilter& f, cDib& d) { f.Blur(d, 76); }, 100, all(50), 87},
        {"Contour", [](cDIBFilter& f, cDib& d) { f.Contour(d); }, 100,
         [](int x, int y) { return x == 2 && y == 0 ? 180 : 20; }, 175},
        {"Contour at a local maximum", [](cDIBFilter& f, cDib& d) { f.Contour(d); }, 100, all(99), 255},
        {"Sharpen 85", [](cDIBFilter& f, cDib& d) { f.Sharpen(d, 85); }, 100, all(50), 125},
        {"Sharpen 100 bright speck", [](cDIBFilter& f, cDib& d) { f.Sharpen(d, 100); }, 255, all(0), 255},
        {"Sharpen 100 under bright", [](cDIBFilter& f, cDib& d) { f.Sharpen(d, 100); }, 0, all(255), 0},
        {"Soften 95", [](cDIBFilter& f, cDib& d) { f.Soften(d, 95); }, 100, edgesOnly(0, 250), 60},
        {"Soften 95 rounds down", [](cDIBFilter& f, cDib& d) { f.Soften(d, 95); }, 101, edgesOnly(0, 0), 60},
        {"Dilate ignores diagonals", [](cDIBFilter& f, cDib& d) { f.RankFilterMaximum(d); }, 100,
         edgesOnly(90, 200), 100},
        {"Dilate takes an edge neighbour", [](cDIBFilter& f, cDib& d) { f.RankFilterMaximum(d); }, 100,
         [](int x, int y) { return x == 1 && y == 2 ? 130 : 0; }, 130},
        {"Erode", [](cDIBFilter& f, cDib& d) { f.RankFilterMinimum(d); }, 100,
         [](int x, int y) { return x == 0 && y == 1 ? 7 : (x == 1 || y == 1 ? 150 : 1); }, 7},
        // f = 2: (200 + 31) / 2 = 115.5, stored as 116.
        {"Relieve 81", [](cDIBFilter& f, cDib& d) { f.Relieve(d, 81); }, 100,
         [](int x, int y) {
             // The three neighbours towards the lower right are added, 60 + 60 + 61 = 181, and the
             // three towards the upper left subtracted, 150, which leaves the 31 in the sum. The
             // single 61 makes the sum odd and so brings about the half.
             if ((x == 2 && y == 0) || (x == 2 && y == 1)) return 60;
             if (x == 1 && y == 0) return 61;
             if ((x == 0 && y == 2) || (x == 0 && y == 1) || (x == 1 && y == 2)) return 50;
             return 222;  // the two corners that carry no weight
         },
         116},
    };
    for (const auto& c : cases) {
        cDib d;
        Grey3x3(d, c.centre, c.around);
        cDIBFilter f;
        c.run(f, d);
        EXPECT_EQ(Centre(d), c.expected) << c.name;
    }
}

// In the three convolutions the weights add up to the divisor: 101 - s + 8 = 109 - s for Blur, 109
// - s - 8 = 101 - s for Sharpen and 101 - s + 4 = 105 - s for Soften. A flat area therefore
// divides without remainder.
TEST(NeighbourhoodFilters, UniformPicturesStayExceptContourWhichTurnsWhite) {
    for (int strength : {76, 85, 95, 100}) {
        cDib a, b, c;
        Fill(a, 5, 4, [](int, int) { return Px{30, 140, 220}; });
        Fill(b, 5, 4, [](int, int) { return Px{30, 140, 220}; });
        Fill(c, 5, 4, [](int, int) { return Px{30, 140, 220}; });
        cDIBFilter f;
        f.Blur(a, strength);
        f.Sharpen(b, strength);
        f.Soften(c, strength);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 5; ++x) {
                EXPECT_EQ(At(a, x, y), (Px{30, 140, 220}));
                EXPECT_EQ(At(b, x, y), (Px{30, 140, 220}));
                EXPECT_EQ(At(c, x, y), (Px{30, 140, 220}));
            }
        }
    }
    cDib d;
    Fill(d, 4, 4, [](int, int) { return Px{30, 140, 220}; });
    cDIBFilter f;
    f.Contour(d);
    EXPECT_EQ(At(d, 1, 2), Grey(255));
    // The outer ring is not written, so it keeps its colour beside the white inside.
    EXPECT_EQ(At(d, 0, 2), (Px{30, 140, 220}));
}

TEST(NeighbourhoodFilters, DilateGrowsASpeckIntoAPlusAndErodeRemovesIt) {
    cDib grow, shrink;
    auto speck = [](int x, int y) { return Grey(x == 3 && y == 3 ? 200 : 10); };
    Fill(grow, 7, 7, speck);
    Fill(shrink, 7, 7, speck);
    cDIBFilter f;
    f.RankFilterMaximum(grow);
    f.RankFilterMinimum(shrink);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            // Only the speck and its four edge neighbours may become 200. A filter that read its
            // own output would carry the speck on along the row to x = 5.
            const bool plus = (x == 3 && std::abs(y - 3) <= 1) || (y == 3 && std::abs(x - 3) <= 1);
            EXPECT_EQ(At(grow, x, y).g, plus ? 200 : 10) << x << "," << y;
            EXPECT_EQ(At(shrink, x, y).g, 10) << x << "," << y;
        }
    }
}

// Plain per-pixel formulas read from an untouched copy, to hold the fast filters against.
using Reference = std::function<int(const cDib& src, int x, int y, int c)>;

// Returns int, so the weighted sums and differences of the references neither wrap nor lose their
// sign.
int Ch(const cDib& s, int x, int y, int c) {
    return s.lpBits()[4 * (static_cast<size_t>(y) * s.Width() + x) + c];
}

// Compares the inner pixels only, which lets a reference read x - 1 to x + 1 and y - 1 to y + 1
// without checks. src keeps the original values while the filter overwrites dib. A failed ASSERT
// leaves just this helper, so the calling loop goes on to its next strength.
void ExpectMatchesReference(const char* name, const std::function<void(cDIBFilter&, cDib&)>& run,
                            const Reference& ref) {
    const int W = 13, H = 9;
    cDib src, dib;
    Fill(src, W, H, Busy);
    Fill(dib, W, H, Busy);
    cDIBFilter f;
    run(f, dib);
    for (int y = 1; y < H - 1; ++y) {
        for (int x = 1; x < W - 1; ++x) {
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(Ch(dib, x, y, c), ref(src, x, y, c))
                    << name << " at " << x << "," << y << " ch " << c;
            }
        }
    }
}

TEST(NeighbourhoodFilters, ConvolutionsEqualIntegerArithmeticForEveryCallerStrength) {
    for (int s = 76; s <= 100; ++s) {
        // Sum of the eight neighbours; the centre is left out because its weight depends on the
        // strength.
        auto ring8 = [](const cDib& d, int x, int y, int c) {
            int sum = 0;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i)
                    if (i || j) sum += Ch(d, x + i, y + j, c);
            return sum;
        };
        ExpectMatchesReference(
            "Blur", [s](cDIBFilter& f, cDib& d) { f.Blur(d, s); },
            [&](const cDib& d, int x, int y, int c) {
                return ((101 - s) * Ch(d, x, y, c) + ring8(d, x, y, c)) / (109 - s);
            });
        ExpectMatchesReference(
            "Sharpen", [s](cDIBFilter& f, cDib& d) { f.Sharpen(d, s); },
            [&](const cDib& d, int x, int y, int c) {
                // The numerator can be negative. Integer division cuts towards zero, but any such
                // quotient is at most 0 and the clamp makes it 0, so the direction of rounding
                // there has no effect.
                const int v = ((109 - s) * Ch(d, x, y, c) - ring8(d, x, y, c)) / (101 - s);
                return std::clamp(v, 0, 255);
            });
        ExpectMatchesReference(
            "Soften", [s](cDIBFilter& f, cDib& d) { f.Soften(d, s); },
            [&](const cDib& d, int x, int y, int c) {
                return ((101 - s) * Ch(d, x, y, c) + Ch(d, x - 1, y, c) + Ch(d, x + 1, y, c) +
                        Ch(d, x, y - 1, c) + Ch(d, x, y + 1, c)) /
                       (105 - s);
            });
    }
}

TEST(NeighbourhoodFilters, ReliefEqualsItsFormulaForEveryCallerLevel) {
    for (int level = 1; level <= 100; ++level) {
        // Narrowed to float before use, because tenths such as 0.1 at level 100 are not exact and
        // the narrowed value can decide a rounding.
        const double f = static_cast<float>((101.0 - level) / 10.0);
        ExpectMatchesReference(
            "Relieve", [level](cDIBFilter& flt, cDib& d) { flt.Relieve(d, level); },
            [&](const cDib& d, int x, int y, int c) {
                // Two roundings, and their places matter: the weighted centre becomes a whole
                // number before the neighbours join it, and the quotient is rounded again below.
                const double v = std::nearbyint(Ch(d, x, y, c) * f) + Ch(d, x + 1, y - 1, c) +
                                 Ch(d, x + 1, y, c) + Ch(d, x, y - 1, c) - Ch(d, x - 1, y + 1, c) -
                                 Ch(d, x - 1, y, c) - Ch(d, x, y + 1, c);
                return static_cast<int>(std::clamp(std::nearbyint(v / f), 0.0, 255.0));
            });
    }
}

// On a flat area the neighbours cancel, three added against three subtracted. Up to level 91 the
// factor is at least 1, so the error of rounding the centre term shrinks or stays on dividing
// back: at level 50, 77 * 5.1 = 392.7 becomes 393, and 393 / 5.1 gives 77 again. At level 100 the
// factor is 0.1: a grey of 3 becomes 0.3 and then 0, while 7 becomes 0.7, then 1, and comes back
// as 10.
TEST(NeighbourhoodFilters, ReliefKeepsFlatAreasUpToLevel91AndQuantisesAbove) {
    for (int level : {1, 50, 91}) {
        cDib d;
        Fill(d, 4, 4, [](int, int) { return Grey(77); });
        cDIBFilter f;
        f.Relieve(d, level);
        EXPECT_EQ(At(d, 1, 1).g, 77) << level;
    }
    for (auto [flat, expected] : {std::pair{3, 0}, std::pair{7, 10}}) {
        cDib d;
        Fill(d, 3, 3, [flat = flat](int, int) { return Grey(flat); });
        cDIBFilter f;
        f.Relieve(d, 100);
        EXPECT_EQ(At(d, 1, 1).g, expected);
    }
}

TEST(NeighbourhoodFilters, OutOfRangeStrengthsChangeNothing) {
    // At 101 the divisor of Sharpen and the factor of Relieve would be 0, and at 109 that of Blur;
    // beyond these they turn negative. All four filters run on the same picture, so a write by any
    // of them would have to show in the comparison.
    for (int s : {101, 109, 200}) {
        cDib d;
        Fill(d, 5, 5, Busy);
        cDIBFilter f;
        Recorder rec(f);
        f.Blur(d, s);
        f.Sharpen(d, s);
        f.Soften(d, s);
        f.Relieve(d, s);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) ASSERT_EQ(At(d, x, y), Busy(x, y));
        EXPECT_TRUE(rec.rows.empty());
    }
    // A heavy centre weight (a very negative strength) keeps to exact arithmetic.
    cDib d;
    Grey3x3(d, 100, [](int, int) { return 50; });
    cDIBFilter f;
    f.Blur(d, -100000);
    // 10010500 / 100109 is 99.996, so the expected centre is 99; rounding to nearest would wrongly
    // give 100.
    EXPECT_EQ(Centre(d), (100101 * 100 + 400) / 100109);
}

TEST(NeighbourhoodFilters, PixelizeFillsBlocksAlignedToTheBottomLeft) {
    cDib d;
    Fill(d, 5, 5, [](int x, int y) { return Px{x * 10 + y, 4 * y, 100}; });
    cDIBFilter f;
    f.Pixelize(d, 2);
    // The truncated mean of the blue values in one block: the block at (0, 0) holds 0, 10, 1 and
    // 11, and 22 / 4 gives 5.
    auto block = [](int x0, int y0, int w, int h) {
        int s = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) s += x * 10 + y;
        return s / (w * h);
    };
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            // Dividing and multiplying back gives the lower left corner of the block: x = 3
            // belongs to the block at 2. Five pixels leave a last block of width or height 1,
            // whose mean must count only the pixels it has.
            const int x0 = x / 2 * 2, y0 = y / 2 * 2;
            const int w = x0 == 4 ? 1 : 2, h = y0 == 4 ? 1 : 2;
            EXPECT_EQ(At(d, x, y).b, block(x0, y0, w, h)) << x << "," << y;
            // Green grows by 4 a row, so two rows average 4 * y0 + 2; the single top row keeps 4 *
            // 4 = 16.
            EXPECT_EQ(At(d, x, y).g, h == 2 ? 4 * y0 + 2 : 16) << x << "," << y;
        }
    }
    EXPECT_EQ(At(d, 4, 4), (Px{44, 16, 100}));  // the corner block of one pixel keeps its own value
}

TEST(NeighbourhoodFilters, PixelizeTruncatesAndCoversSmallPicturesWhole) {
    cDib two;
    Fill(two, 2, 1, [](int x, int) { return Px{1 + x, 0, 0}; });
    cDIBFilter f;
    f.Pixelize(two, 2);
    // The mean of 1 and 2 is 1.5 and is cut to 1.
    EXPECT_EQ(At(two, 0, 0).b, 1);
    EXPECT_EQ(At(two, 1, 0).b, 1);

    cDib whole;
    Fill(whole, 3, 2, [](int x, int y) { return Grey(x * 10 + y * 30); });  // mean 25
    // A block far larger than the picture counts as the whole picture: 0 + 10 + 20 + 30 + 40 + 50
    // = 150 over six pixels is 25.
    f.Pixelize(whole, 1000000000);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(At(whole, x, y), Grey(25));

    cDib same;
    Fill(same, 4, 3, Busy);
    f.Pixelize(same, 1);
    f.Pixelize(same, 0);  // below 1 is taken as 1
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(At(same, x, y), Busy(x, y));
}

TEST(NeighbourhoodFilters, EveryResultComesFromTheOriginalPicture) {
    // A row of rising values: with a copy each pixel sees its left neighbour's old value.
    cDib d;
    Fill(d, 6, 3, [](int x, int) { return Grey(40 * x); });
    cDIBFilter f;
    f.Blur(d, 100);
    // At strength 100 Blur is the plain mean of the nine pixels, and on an even slope that is the
    // centre: for x = 2, 3 * (40 + 80 + 120) / 9 = 80.
    for (int x = 1; x <= 4; ++x) EXPECT_EQ(At(d, x, 1).g, 40 * x) << x;
}

}  // namespace
