// Salt-and-pepper removal: the worked specks, and equality with the plain form of the filter
// (a copy that receives every replacement, rings summed pixel by pixel).
#include <gtest/gtest.h>

#include <cstdlib>

#include "FilterTestSupport.h"

using namespace filtertest;

namespace {

void Reference(cDib& dib, int tolerance) {
    const int W = dib.Width(), H = dib.Height();
    std::vector<uint8_t> copy(dib.lpBits(), dib.lpBits() + static_cast<size_t>(W) * H * 4);
    auto px = [&](std::vector<uint8_t>& v, int x, int y) { return &v[4 * (static_cast<size_t>(y) * W + x)]; };
    // Each step handles a 2x2 block whose ring is the outer 12 pixels of a 4x4 window. The ring
    // reaches from x - 1 to x + 2, so the last block starts at W - 3; below 4 pixels in either
    // direction nothing runs.
    for (int y = 1; y <= H - 3; ++y) {
        for (int x = 1; x <= W - 3; ++x) {
            int sum[3] = {0, 0, 0};
            for (int j = -1; j <= 2; ++j)
                for (int i = -1; i <= 2; ++i)
                    if (i == -1 || i == 2 || j == -1 || j == 2)
                        for (int c = 0; c < 3; ++c) sum[c] += px(copy, x + i, y + j)[c];
            for (int j = 0; j <= 1; ++j) {
                for (int i = 0; i <= 1; ++i) {
                    uint8_t* p = px(copy, x + i, y + j);
                    bool replace = false;
                    // One channel beyond the tolerance is enough to replace the whole pixel. The
                    // average is cut to an integer before the comparison, and a difference equal
                    // to the tolerance keeps the pixel.
                    for (int c = 0; c < 3; ++c) replace |= std::abs(sum[c] / 12 - p[c]) > tolerance;
                    if (!replace) continue;
                    uint8_t* d = dib.lpBits() + 4 * (static_cast<size_t>(y + j) * W + x + i);
                    // The replacement goes into the copy as well, because later rings must read
                    // the new values.
                    for (int c = 0; c < 3; ++c) d[c] = p[c] = static_cast<uint8_t>(sum[c] / 12);
                }
            }
        }
    }
}

TEST(SaltAndPepper, WorkedFourByFourSpeck) {
    // The ring averages 1200 / 12 = 100, which is 155 away from the speck: tolerance 154 removes
    // it and 155 keeps it.
    const std::pair<int, bool> cases[] = {{50, true}, {154, true}, {155, false}, {255, false}};
    for (auto [tolerance, removed] : cases) {
        cDib d;
        Fill(d, 4, 4, [](int x, int y) { return Grey(x == 1 && y == 1 ? 255 : 100); });
        cDIBFilter f;
        Recorder rec(f);
        f.SaltAndPepperRemoval(d, tolerance);
        EXPECT_EQ(At(d, 1, 1), Grey(removed ? 100 : 255)) << tolerance;
        EXPECT_EQ(rec.rows, std::vector<int32_t>{1});
    }
}

// Block (4, 4) sees three speck pixels in its ring, 1665 / 12 = 138, and replaces (5, 5). Block
// (5, 4) sees two, 1510 / 12 = 125, for (6, 5). Block (4, 5) reads that 125 and one 255, 1380 / 12
// = 115, for (5, 6). Block (5, 5) has a clean ring of 100, which now replaces only (6, 6), since
// the others are within 50.
TEST(SaltAndPepper, TwoByTwoSpeckIsSmearedByEarlierBlocks) {
    cDib d;
    Fill(d, 12, 12, [](int x, int y) { return Grey((x == 5 || x == 6) && (y == 5 || y == 6) ? 255 : 100); });
    cDIBFilter f;
    f.SaltAndPepperRemoval(d, 50);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            int expected = 100;
            if (x == 5 && y == 5) expected = 138;
            if (x == 6 && y == 5) expected = 125;
            if (x == 5 && y == 6) expected = 115;
            EXPECT_EQ(At(d, x, y), Grey(expected)) << x << "," << y;
        }
    }
}

TEST(SaltAndPepper, OneChannelOffReplacesAllThree) {
    cDib d;
    Fill(d, 6, 6, [](int x, int y) { return x == 2 && y == 3 ? Px{100, 100, 0} : Px{10, 100, 200}; });
    cDIBFilter f;
    // Blue is off by 90, within the tolerance, while red is off by 200, so red alone triggers the
    // replacement of blue too.
    f.SaltAndPepperRemoval(d, 150);
    EXPECT_EQ(At(d, 2, 3), (Px{10, 100, 200}));
}

TEST(SaltAndPepper, EqualsThePlainFormOnBusyPictures) {
    // Tolerance -1 replaces every pixel a block covers, because even a difference of 0 exceeds it.
    for (int tolerance : {-1, 0, 20, 60, 120}) {
        for (auto [W, H] : {std::pair{9, 8}, std::pair{4, 11}, std::pair{17, 5}}) {
            cDib ours, plain;
            auto at = [](int x, int y) {
                const Px b = Busy(x, y);
                // Most pixels are squeezed into a narrow band from 90 upwards and the rest keep
                // their full range, so they act as specks and both outcomes occur.
                return (x * y) % 5 == 0 ? b : Px{b.b / 4 + 90, b.g / 4 + 90, b.r / 4 + 90};
            };
            Fill(ours, W, H, at);
            Fill(plain, W, H, at);
            cDIBFilter f;
            f.SaltAndPepperRemoval(ours, tolerance);
            Reference(plain, tolerance);
            ASSERT_EQ(0, std::memcmp(ours.lpBits(), plain.lpBits(), static_cast<size_t>(W) * H * 4))
                << tolerance << " " << W << "x" << H;
        }
    }
}

}  // namespace
