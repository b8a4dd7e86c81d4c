// What every one of the 27 filters shares: a cDib without an image passes through with no
// event; the fourth byte of every pixel stays; filters with a 3 x 3 reach keep the outer ring;
// Progress comes in each filter's own order and ProgressEnd once; tiny pictures are safe.
#include "imaging/filters/FilterFrame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "FilterTestSupport.h"
#include "imaging/filters/Neighbourhood.h"

using namespace filtertest;

namespace {

// One row of the table the shared tests walk through. The progress function gives the exact
// sequence of rows expected for a W x H picture, which may be empty.
struct FilterCase {
    std::string name;
    std::function<void(cDIBFilter&, cDib&)> run;
    std::function<std::vector<int32_t>(int W, int H)> progress;
    bool keepsRing;  // the outermost ring of pixels is never written
};

// Empty for heights below 3, where no row has neighbours on both sides.
std::vector<int32_t> Inner(int, int H) {
    return Range(1, H - 2);
}
std::vector<int32_t> AllRows(int, int H) {
    return Range(0, H - 1);
}

// A texture of 2 x 3 pixels whose blue bytes vary.
cDib& Texture() {
    // Filled on the first call, while it has no image yet, and then shared by each Texturize run.
    // The blue values go from 60 at (0, 0) to 150 at (1, 2).
    static cDib t;
    if (t.hDIB() == 0) Fill(t, 2, 3, [](int x, int y) { return Px{60 + 50 * x + 20 * y, 0, 0}; });
    return t;
}

std::vector<int32_t> TextureTiles(int W, int H) {
    const int TW = 2, TH = 3;
    // Whole tiles only, plus one, so the divisor is at least 1 even when the picture is smaller
    // than the texture. The count below it includes the tiles cut off at the edges, so the
    // progress can pass H - 1: a 7 x 5 picture has n = 1 * 3 + 1 = 4 but 2 * 4 = 8 tiles, and
    // reports 1 to 8 although its last row is 4.
    const int64_t n = int64_t{H / TH} * (W / TW) + 1;
    const int64_t tiles = int64_t{(H + TH - 1) / TH} * ((W + TW - 1) / TW);
    std::vector<int32_t> v;
    for (int64_t t = 1; t <= tiles; ++t)
        v.push_back(static_cast<int32_t>(std::nearbyint(double(t) / n * (H - 1))));
    return v;
}

// Built once and used by the tests below, so a filter added here is covered by all of them.
// Entries that use Counted report fractions of a row: for H = 3, Contrast takes six half steps and
// reports 0, 1, 2, 2, 2, 3. Some ranges are not the plain ones: Diffuse and Scanlines step by two
// rows, and SaltAndPepperRemoval stops at H - 3, one row before the last inner row.
const std::vector<FilterCase>& Cases() {
    static const std::vector<FilterCase> cases = {
        {"Blur", [](cDIBFilter& f, cDib& d) { f.Blur(d, 100); }, Inner, true},
        {"Contour", [](cDIBFilter& f, cDib& d) { f.Contour(d); }, Inner, true},
        {"Contrast", [](cDIBFilter& f, cDib& d) { f.Contrast(d, 100); },
         [](int, int H) { return Counted(2 * int64_t{H}, 2); }, false},
        {"Colorize", [](cDIBFilter& f, cDib& d) { f.Colorize(d, 0.5f, 0.25f, 1.0f); }, AllRows, false},
        {"Despeckle", [](cDIBFilter& f, cDib& d) { f.Despeckle(d); },
         [](int, int H) { return Counted(4 * int64_t{std::max(H - 2, 0)}, 4); }, true},
        {"DespeckleMore", [](cDIBFilter& f, cDib& d) { f.DespeckleMore(d); },
         [](int, int H) { return Counted(4 * int64_t{std::max(H - 2, 0)}, 4); }, true},
        {"Diffuse", [](cDIBFilter& f, cDib& d) { f.Diffuse(d, 3, 2, 2); },
         [](int, int H) { return Range(0, H - 1, 2); }, false},
        {"Emboss", [](cDIBFilter& f, cDib& d) { f.Emboss(d, 150, true); },
         [](int, int H) { return Counted(2 * int64_t{H}, 2); }, false},
        {"Engrave", [](cDIBFilter& f, cDib& d) { f.Engrave(d, 150, false); },
         [](int, int H) { return Counted(int64_t{std::max(H - 1, 0)} + H, 2); }, false},
        {"Greys", [](cDIBFilter& f, cDib& d) { f.Greys(d); }, AllRows, false},
        {"Negative", [](cDIBFilter& f, cDib& d) { f.Negative(d); }, AllRows, false},
        {"Noise", [](cDIBFilter& f, cDib& d) { f.Noise(d, 80, 1); }, AllRows, false},
        {"Outline", [](cDIBFilter& f, cDib& d) { f.Outline(d, -50, 5); },
         [](int, int H) { return Counted(2 * int64_t{std::max(H - 2, 0)}, 2); }, true},
        {"Pixelize", [](cDIBFilter& f, cDib& d) { f.Pixelize(d, 2); }, AllRows, false},
        {"RankFilterMaximum", [](cDIBFilter& f, cDib& d) { f.RankFilterMaximum(d); }, Inner, true},
        {"RankFilterMinimum", [](cDIBFilter& f, cDib& d) { f.RankFilterMinimum(d); }, Inner, true},
        {"Relieve", [](cDIBFilter& f, cDib& d) { f.Relieve(d, 75); }, Inner, true},
        {"ReplaceHS", [](cDIBFilter& f, cDib& d) { f.ReplaceHS(d, 0x808080, 0xFF00FF, 255, 100, 100); },
         AllRows, false},
        {"ReplaceL", [](cDIBFilter& f, cDib& d) { f.ReplaceL(d, 0x808080, 0xFF00FF, 255, 100); }, AllRows,
         false},
        {"SaltAndPepperRemoval", [](cDIBFilter& f, cDib& d) { f.SaltAndPepperRemoval(d, 0); },
         [](int, int H) { return Range(1, H - 3); }, true},
        {"Saturation", [](cDIBFilter& f, cDib& d) { f.Saturation(d, 250); }, AllRows, false},
        {"Scanlines", [](cDIBFilter& f, cDib& d) { f.Scanlines(d, 20, 20); },
         [](int, int H) { return Range(0, H - 2, 2); }, false},
        {"Sharpen", [](cDIBFilter& f, cDib& d) { f.Sharpen(d, 85); }, Inner, true},
        {"Shift", [](cDIBFilter& f, cDib& d) { f.Shift(d, 0x808080, 100, 255); }, AllRows, false},
        {"ShiftRGB", [](cDIBFilter& f, cDib& d) { f.ShiftRGB(d, 40, -40, 255); }, AllRows, false},
        {"Soften", [](cDIBFilter& f, cDib& d) { f.Soften(d, 95); }, Inner, true},
        {"Texturize", [](cDIBFilter& f, cDib& d) { f.Texturize(d, Texture()); }, TextureTiles, false},
    };
    return cases;
}

// The other tests loop over the table, so an entry that dropped out would go unnoticed without
// this count.
TEST(FilterFrame, TheTableHoldsAllTwentySevenFilters) {
    EXPECT_EQ(Cases().size(), 27u);
}

// ProgressEnd must stay silent too, unlike on a tiny picture, where it still comes once.
TEST(FilterFrame, APictureWithoutImagePassesThroughWithNoEvent) {
    for (const auto& c : Cases()) {
        cDIBFilter f;
        Recorder rec(f);
        cDib none;
        c.run(f, none);
        EXPECT_EQ(none.hDIB(), 0) << c.name;
        EXPECT_TRUE(rec.rows.empty()) << c.name;
        EXPECT_EQ(rec.ends, 0) << c.name;
    }
}

TEST(FilterFrame, FourthByteRingAndProgressOnEverySize) {
    // Single rows and columns, two-pixel sides with no inner pixel, 3 x 3 with exactly one, and
    // larger shapes in which width and height differ, so that mixing them up shows.
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 5}, {5, 1}, {2, 2}, {2, 6},
                                         {6, 2}, {3, 3}, {4, 4}, {7, 5}, {9, 8}};
    for (const auto& c : Cases()) {
        for (auto [W, H] : sizes) {
            SCOPED_TRACE(c.name + " " + std::to_string(W) + "x" + std::to_string(H));
            cDib before, dib;
            Fill(before, W, H, Busy);
            Fill(dib, W, H, Busy);
            cDIBFilter f;
            Recorder rec(f);
            c.run(f, dib);
            // The loops below index by W and H, so the size has to be confirmed before any pixel
            // is read.
            ASSERT_NE(dib.hDIB(), 0);
            ASSERT_EQ(dib.Width(), W);
            ASSERT_EQ(dib.Height(), H);
            for (int y = 0; y < H; ++y) {
                for (int x = 0; x < W; ++x) {
                    // FourthByte sets the lowest bit, so its value is never 0 and a filter that
                    // clears the byte is caught.
                    ASSERT_EQ(Fourth(dib, x, y), FourthByte(x, y)) << "fourth byte at " << x << "," << y;
                    // With a side of 1 or 2 each pixel belongs to the ring, so a ring filter must
                    // leave the whole picture as it was.
                    const bool ring = x == 0 || y == 0 || x == W - 1 || y == H - 1;
                    if (c.keepsRing && ring) {
                        ASSERT_EQ(At(dib, x, y), At(before, x, y)) << "ring at " << x << "," << y;
                    }
                }
            }
            EXPECT_EQ(rec.rows, c.progress(W, H));
            // Holds even when no row is reported: Blur on a 1 x 1 picture gives an empty list and
            // still one ProgressEnd.
            EXPECT_EQ(rec.ends, 1);
        }
    }
}

// Filters with a 3 x 3 reach leave pictures lower or narrower than 3 pixels as they were.
TEST(FilterFrame, RingFiltersLeaveThinPicturesUnchanged) {
    for (const auto& c : Cases()) {
        if (!c.keepsRing) continue;
        for (auto [W, H] : {std::pair{2, 7}, std::pair{7, 2}, std::pair{1, 1}}) {
            cDib before, dib;
            Fill(before, W, H, Busy);
            Fill(dib, W, H, Busy);
            cDIBFilter f;
            c.run(f, dib);
            EXPECT_EQ(0, std::memcmp(before.lpBits(), dib.lpBits(), static_cast<size_t>(W) * H * 4))
                << c.name;
        }
    }
}

TEST(FilterFrame, RoundingIsHalfToEven) {
    // Halves go to the even neighbour on both sides of zero: 0.5 to 0, 1.5 and 2.5 to 2, -1.5 to
    // -2. A double still holds 1e15 + 0.5 exactly, so that is a true half as well. The -0.0 that
    // nearbyint returns for -0.5 compares equal to 0.
    for (double v : {0.5, 1.5, 2.5, -0.5, -1.5, 254.5, 255.5, 127.49999999, 1e15 + 0.5, -3e15, 0.0}) {
        EXPECT_EQ(filterframe::RoundHalfEven(v), std::nearbyint(v)) << v;
    }
    EXPECT_EQ(filterframe::RoundToByte(300.0), 255);
    EXPECT_EQ(filterframe::RoundToByte(-3.0), 0);
    // NaN fails every ordered comparison, so a clamp does not settle it by itself; the result here
    // has to be 0.
    EXPECT_EQ(filterframe::RoundToByte(std::nan("")), 0);
    EXPECT_EQ(filterframe::RoundToByte(2.5), 2);
}

// The vectorised division of the convolution filters equals integer division over every
// numerator the callers' strengths (76 to 100) can produce, and at the far end of its range.
TEST(FilterFrame, FloatDivisionIsExactOverTheCallersRange) {
    // Strengths s from 76 to 100 give the divisors 109 - s for Blur (9 to 33), 101 - s for Sharpen
    // (1 to 25) and 105 - s for Soften (5 to 29). The largest numerator is Sharpen's centre term,
    // (109 - s) * 255, which is (d + 8) * 255 for its divisor d.
    for (int d = 1; d <= 33; ++d) {
        const filterframe::FloorDiv div(d);
        for (int n = 0; n <= (d + 8) * 255; ++n) ASSERT_EQ(div(n), n / d) << n << "/" << d;
    }
    for (int d : {500, 1000, 1024}) {
        const filterframe::FloorDiv div(d);
        for (int n = 0; n <= (d + 8) * 255; n += 7) ASSERT_EQ(div(n), n / d) << n << "/" << d;
        // Exact multiples are the sensitive spots: a quotient even slightly too small would be cut
        // to q - 1. The step of 7 above can jump over them.
        for (int q = 0; q <= 255; ++q) ASSERT_EQ(div(q * d), q) << q << "*" << d;
    }
}

TEST(FilterFrame, ProgressPassCounterMatchesTheSinglePrecisionCounter) {
    float f2 = 0, f4 = 0;
    for (int k = 1; k <= 5000; ++k) {
        // Halves and quarters are exact in binary, and at these sizes a float adds them without
        // error, so the running sums equal k / 2 and k / 4. For k = 5 in two passes 2.5 gives 2;
        // for k = 7 in four passes 1.75 gives 2.
        f2 += 0.5f;
        f4 += 0.25f;
        ASSERT_EQ(filterframe::PassProgress(k, 2), static_cast<int>(std::nearbyint(f2)));
        ASSERT_EQ(filterframe::PassProgress(k, 4), static_cast<int>(std::nearbyint(f4)));
    }
}

}  // namespace
