// Diffuse and Noise: the random filters, checked on what holds whatever numbers are drawn,
// and on how many numbers they draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#include "FilterTestSupport.h"
#include "imaging/filters/Rnd.h"

using namespace filtertest;

namespace {

// With 100000 draws, an even spread misses the lowest or highest thousandth with a chance of about
// e^-100, so the two end checks do not depend on the seed.
TEST(Rnd, ValuesLieInTheUnitInterval) {
    double lo = 1, hi = 0;
    for (int i = 0; i < 100000; ++i) {
        const double r = rnd::Rnd();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    EXPECT_LT(lo, 0.001);
    EXPECT_GT(hi, 0.999);
}

TEST(DiffuseNoise, ZeroFactorsAndAmountChangeNothingButStillDrawAndReport) {
    cDib d;
    Fill(d, 5, 4, Busy);
    cDIBFilter f;
    Recorder rec(f);
    const uint64_t start = rnd::gState;
    f.Diffuse(d, 0, 0, 1);
    f.Noise(d, 0, 1);
    // Two numbers per pixel for Diffuse, one for Noise.
    uint64_t expected = start;
    // The swaps replay the sequence without disturbing it: the first puts the starting state back
    // and parks the state the filters left, the draws advance from the start, and the second swap
    // restores the parked state and leaves the replayed one in expected. The count is 60: 2 x 20
    // pixels for Diffuse plus 20 for Noise.
    std::swap(rnd::gState, expected);
    for (int i = 0; i < 3 * 20; ++i) rnd::Rnd();
    std::swap(rnd::gState, expected);
    EXPECT_EQ(rnd::gState, expected);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(At(d, x, y), Busy(x, y));
    EXPECT_EQ(rec.rows, (std::vector<int32_t>{0, 1, 2, 3, 0, 1, 2, 3}));
    EXPECT_EQ(rec.ends, 2);
}

TEST(DiffuseNoise, StepTwoVisitsEvenPixelsOnly) {
    cDib noisy, diffused;
    Fill(noisy, 6, 5, [](int, int) { return Grey(128); });
    Fill(diffused, 6, 5, Busy);
    cDIBFilter f;
    Recorder rec(f);
    f.Noise(noisy, 200, 2);
    f.Diffuse(diffused, 5, 5, 2);
    EXPECT_EQ(rec.rows, (std::vector<int32_t>{0, 2, 4, 0, 2, 4}));
    int changed = 0;
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            // Both coordinates must be even, so 9 of the 30 pixels are visited; a skipped row is
            // not reported either, hence rows 0, 2 and 4 for each filter.
            const bool visited = x % 2 == 0 && y % 2 == 0;
            const Px p = At(noisy, x, y);
            EXPECT_TRUE(p.b == p.g && p.g == p.r) << "noise keeps greys grey";
            if (!visited) {
                EXPECT_EQ(p, Grey(128));
                EXPECT_EQ(At(diffused, x, y), Busy(x, y));
            }
            changed += p.g != 128;
        }
    }
    EXPECT_GT(changed, 0);
}

TEST(DiffuseNoise, DiffusedColoursComeFromThePictureAndStayNearby) {
    cDib d;
    // Each pixel stores its own column in blue and its row in green, so after the filter the
    // colour tells where it was fetched from, and the differences below are the distances moved.
    Fill(d, 9, 7, [](int x, int y) { return Px{x, y, 50}; });
    cDIBFilter f;
    f.Diffuse(d, 2, 1, 1);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 9; ++x) {
            const Px p = At(d, x, y);
            EXPECT_LE(std::abs(p.b - x), 2);
            EXPECT_LE(std::abs(p.g - y), 1);
            EXPECT_EQ(p.r, 50);
        }
    }
    cDib one;
    Fill(one, 1, 1, [](int, int) { return Px{1, 2, 3}; });
    // The recorder is attached only now, so it sees the one-pixel run alone. There the reach of
    // 100 is cut back to the picture's only pixel.
    Recorder rec(f);
    f.Diffuse(one, 100, 100, -3);  // a Step below 1 counts as 1
    EXPECT_EQ(At(one, 0, 0), (Px{1, 2, 3}));
    EXPECT_EQ(rec.rows, std::vector<int32_t>{0});
}

// The plain form: every source pixel read from a full copy taken at the start, the same
// random numbers drawn in the same order.
void PlainDiffuse(cDib& dib, int hf, int vf, int step) {
    const int W = dib.Width(), H = dib.Height();
    // The copy is needed because pixels written earlier in the scan lie within reach of later
    // ones, which must still see the original colours.
    const std::vector<uint8_t> copy(dib.lpBits(), dib.lpBits() + static_cast<size_t>(W) * H * 4);
    for (int y = 0; y < H; y += step) {
        for (int x = 0; x < W; x += step) {
            // The column is drawn before the row, and swapping the two would pair the numbers
            // differently. With hf 3 and x 10, a draw of 0.5 gives 3 + 10 - 3 = 10, and the whole
            // range is 7 to 13. A negative factor covers the same range in the opposite direction.
            const double xs = std::clamp(std::nearbyint(rnd::Rnd() * (2.0 * hf) + x - hf), 0.0, W - 1.0);
            const double ys = std::clamp(std::nearbyint(rnd::Rnd() * (2.0 * vf) + y - vf), 0.0, H - 1.0);
            const uint8_t* s = &copy[4 * (static_cast<size_t>(ys) * W + static_cast<size_t>(xs))];
            uint8_t* d = dib.lpBits() + 4 * (static_cast<size_t>(y) * W + x);
            std::memcpy(d, s, 3);
        }
    }
}

TEST(DiffuseNoise, DiffuseEqualsThePlainFormWithTheSameNumbers) {
    // The cases cover negative factors, steps that skip pixels, and a vertical reach of 40 in a
    // picture 17 rows high, where many sources are limited to the edge rows.
    for (auto [hf, vf, step] :
         {std::tuple{3, 4, 1}, std::tuple{2, 5, 2}, std::tuple{-3, -2, 1}, std::tuple{1, 40, 3}}) {
        cDib ours, plain;
        Fill(ours, 23, 17, Busy);
        Fill(plain, 23, 17, Busy);
        const uint64_t start = rnd::gState;
        cDIBFilter f;
        f.Diffuse(ours, hf, vf, step);
        // Rewinding the state lets the plain form draw exactly the numbers the filter used;
        // without it the two pictures could not be compared.
        rnd::gState = start;
        PlainDiffuse(plain, hf, vf, step);
        ASSERT_EQ(0, std::memcmp(ours.lpBits(), plain.lpBits(), size_t{23} * 17 * 4))
            << hf << " " << vf << " " << step;
    }
}

TEST(DiffuseNoise, NoiseSaturatesAtTheEnds) {
    cDib d;
    // Starting from both ends of the range shows that a value pushed past a limit stops there
    // instead of wrapping round to something in between.
    Fill(d, 40, 1, [](int x, int) { return Grey(x % 2 ? 255 : 0); });
    cDIBFilter f;
    f.Noise(d, 100000, 1);  // every offset is far beyond a byte
    for (int x = 0; x < 40; ++x) {
        const int v = At(d, x, 0).g;
        EXPECT_TRUE(v == 0 || v == 255);
    }
}

}  // namespace
