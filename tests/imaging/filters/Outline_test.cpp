// Outline: the in-place smoothing of the copy and the darkening below the local maximum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "FilterTestSupport.h"

using namespace filtertest;

namespace {

// The trace runs through both passes. Smoothing takes blue at (1, 1) to (100 + 0 + 0 + 0 + 0) / 5
// = 20 and then at (2, 1) to (0 + 100 + 20 + 0 + 0) / 5 = 24. Level -50 is a factor of 1, so (1,
// 1) becomes 0 - (24 - 20) + 5 = 1, while (2, 1) is itself the maximum and gets only the offset,
// 105.
TEST(Outline, WorkedFourByThreePicture) {
    cDib d;
    Fill(d, 4, 3, [](int x, int y) { return Px{x == 2 && y == 1 ? 100 : 0, 0, 0}; });
    cDIBFilter f;
    Recorder rec(f);
    f.Outline(d, -50, 5);
    // Smoothed blue: 20 at (1, 1), 24 at (2, 1) since (1, 1) is already smoothed.
    EXPECT_EQ(At(d, 1, 1), (Px{1, 5, 5}));
    EXPECT_EQ(At(d, 2, 1), (Px{105, 5, 5}));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            if (y != 1 || x == 0 || x == 3) {
                EXPECT_EQ(At(d, x, y), Grey(0)) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(rec.rows, (std::vector<int32_t>{0, 1}));
}

// With level 0 and offset 0 both terms of the second pass vanish, so the smoothing must leave no
// trace in the picture itself. In a flat picture the maximum equals the smoothed value, which
// cancels level 77 and leaves the offset: 240 + 30 is limited to 255 and 10 - 50 to 0. Border
// pixels such as (0, 2) take no offset.
TEST(Outline, NeutralArgumentsKeepAndUniformPicturesTakeTheOffset) {
    cDib same;
    Fill(same, 6, 5, Busy);
    cDIBFilter f;
    f.Outline(same, 0, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) ASSERT_EQ(At(same, x, y), Busy(x, y));

    for (auto [offset, expected] : {std::pair{30, Px{40, 150, 255}}, std::pair{-50, Px{0, 70, 190}}}) {
        cDib flat;
        Fill(flat, 4, 4, [](int, int) { return Px{10, 120, 240}; });
        f.Outline(flat, 77, offset);
        EXPECT_EQ(At(flat, 1, 2), expected);
        EXPECT_EQ(At(flat, 0, 2), (Px{10, 120, 240}));
    }
}

// The plain form: a full copy smoothed in place, then the whole second pass.
void PlainOutline(cDib& dib, int level, int offset) {
    const int W = dib.Width(), H = dib.Height();
    std::vector<uint8_t> s(dib.lpBits(), dib.lpBits() + static_cast<size_t>(W) * H * 4);
    auto S = [&](int x, int y, int c) -> uint8_t& { return s[4 * (static_cast<size_t>(y) * W + x) + c]; };
    // Smoothing in place is part of the expected result: the left and upper neighbours are already
    // smoothed when read, the right and lower ones are not, so the scan order must stay.
    for (int y = 1; y <= H - 2; ++y)
        for (int x = 1; x <= W - 2; ++x)
            for (int c = 0; c < 3; ++c)
                S(x, y, c) = static_cast<uint8_t>(
                    (S(x + 1, y, c) + S(x, y, c) + S(x - 1, y, c) + S(x, y + 1, c) + S(x, y - 1, c)) / 5);
    // The factor is rounded to float before it is widened again; a plain double would differ
    // slightly for levels such as -37 and could tip a rounding.
    const double f = static_cast<float>(-level / 50.0);
    for (int y = 1; y <= H - 2; ++y) {
        for (int x = 1; x <= W - 2; ++x) {
            for (int c = 0; c < 3; ++c) {
                int m = 0;
                for (int j = -1; j <= 1; ++j)
                    for (int i = -1; i <= 1; ++i) m = std::max<int>(m, S(x + i, y + j, c));
                // Only the smoothed copy is searched for the maximum, so d still holds the
                // original value when it is read, and the order of this pass does not matter.
                uint8_t* d = dib.lpBits() + 4 * (static_cast<size_t>(y) * W + x) + c;
                *d = static_cast<uint8_t>(
                    std::clamp(std::nearbyint(*d - f * (m - S(x, y, c)) + offset), 0.0, 255.0));
            }
        }
    }
}

TEST(Outline, EqualsThePlainTwoPassForm) {
    for (auto [level, offset] :
         {std::pair{-50, 5}, std::pair{100, -50}, std::pair{-37, 0}, std::pair{13, 50}}) {
        // The sizes 3x7 and 20x3 leave a single inner column and a single inner row.
        for (auto [W, H] : {std::pair{11, 9}, std::pair{3, 7}, std::pair{20, 3}}) {
            cDib ours, plain;
            Fill(ours, W, H, Busy);
            Fill(plain, W, H, Busy);
            cDIBFilter f;
            f.Outline(ours, level, offset);
            PlainOutline(plain, level, offset);
            ASSERT_EQ(0, std::memcmp(ours.lpBits(), plain.lpBits(), static_cast<size_t>(W) * H * 4))
                << level << " " << offset << " " << W << "x" << H;
        }
    }
}

TEST(Outline, HugeArgumentsStayWithinBytes) {
    cDib busy;
    Fill(busy, 5, 5, Busy);
    cDIBFilter f;
    f.Outline(busy, 2000000000, -2000000000);
    f.Outline(busy, -2000000000, 2000000000);
    // In a flat picture the difference from the maximum is 0, so even a huge level adds nothing
    // and the offset alone drives the result to 255 or 0.
    for (auto [offset, expected] : {std::pair{2000000000, 255}, std::pair{-2000000000, 0}}) {
        cDib flat;
        Fill(flat, 3, 3, [](int, int) { return Grey(90); });
        f.Outline(flat, -offset, offset);
        EXPECT_EQ(At(flat, 1, 1), Grey(expected));
    }
}

}  // namespace
