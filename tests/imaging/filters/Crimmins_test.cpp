// The Crimmins speckle filters, gentle and strong, on the worked pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>

#include "FilterTestSupport.h"
#include "imaging/filters/CrimminsRules.h"

using namespace filtertest;

namespace {

void Speck(cDib& d, int w, int h, int sx, int sy, int field, int speck) {
    Fill(d, w, h, [=](int x, int y) { return Grey(x == sx && y == sy ? speck : field); });
}

// Each of the four passes compares a pixel with two opposite neighbours. The speck stands more
// than one level above both, so it falls twice a pass: 200 - 4 x 2 = 192. Each of its eight
// neighbours lies on a line through the speck in just one pass and rises there from 100 to 101; in
// the other passes the differences around it are at most 1, too small to act on.
TEST(Despeckle, LoneSpeckLosesTwoLevelsAPassAndItsNeighboursGainOne) {
    cDib d;
    Speck(d, 7, 7, 3, 3, 100, 200);
    cDIBFilter f;
    f.Despeckle(d);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            const bool centre = x == 3 && y == 3, near = std::abs(x - 3) <= 1 && std::abs(y - 3) <= 1;
            EXPECT_EQ(At(d, x, y).g, centre ? 192 : (near ? 101 : 100)) << x << "," << y;
        }
    }
}

TEST(Despeckle, SmallStepsRampsAndFlatAreasStay) {
    const std::function<Px(int, int)> pictures[] = {
        [](int x, int y) { return Grey(x == 2 && y == 2 ? 101 : 100); },
        [](int x, int y) {
            // On a ramp the two opposite neighbours differ from the pixel by the same step with
            // opposite signs. A step of 2 or more lowers the pixel once and raises it once, so the
            // pass ends where it began.
            return Px{3 * x + 2 * y, 40 + 2 * y, 7};
        },
        [](int x, int y) { return Grey(100 + ((x + y) & 1)); },
    };
    for (const auto& at : pictures) {
        cDib gentle;
        Fill(gentle, 6, 6, at);
        cDIBFilter f;
        f.Despeckle(gentle);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) ASSERT_EQ(At(gentle, x, y), at(x, y)) << x << "," << y;
    }
    cDib ramp;
    // The strong filter also acts on differences of 1, but those rules need the other neighbour to
    // lie on the same side or level with the pixel, which a ramp does not offer.
    Fill(ramp, 6, 6, [](int x, int y) { return Px{3 * x + 2 * y, 5 * x, 200 - 4 * y}; });
    cDIBFilter f;
    f.DespeckleMore(ramp);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) ASSERT_EQ(At(ramp, x, y), (Px{3 * x + 2 * y, 5 * x, 200 - 4 * y}));
}

// Seven rows have five inner rows, so four passes report 20 times. The k-th value is k / 4 rounded
// half to even: k = 2 gives 0.5 and so 0, k = 6 gives 1.5 and so 2, k = 10 gives 2.5 and so 2.
TEST(Despeckle, SevenRowsGiveTheQuarterCounter) {
    cDib d;
    Fill(d, 4, 7, Busy);
    cDIBFilter f;
    Recorder rec(f);
    f.Despeckle(d);
    EXPECT_EQ(rec.rows, (std::vector<int32_t>{0, 0, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4, 4, 5, 5}));
}

struct StrongCase {
    int speck;
    int centre;
    std::vector<std::tuple<int, int, int>> changed;  // x, y, value; every other pixel stays 100
};

// Passes work in place, so a pixel sees neighbours already changed, and the result is not
// symmetric. Against a flat field four of the eight rules fire a pass: 200 - 16 = 184 and 0 + 16 =
// 16. The 101 speck survives the first pass because the pixel at (2, 1) has just risen to 101: one
// rule lowers the speck to 100 and a later one raises it again.
TEST(DespeckleMore, WorkedFiveByFivePictures) {
    const StrongCase cases[] = {
        {200, 184, {{2, 1, 101}, {3, 1, 101}, {1, 2, 101}, {3, 2, 101}, {2, 3, 101}, {1, 3, 102}}},
        {0, 16, {{3, 1, 99}, {1, 3, 99}}},
        {101, 101, {{2, 1, 101}, {3, 1, 101}, {1, 2, 101}, {3, 2, 101}, {1, 3, 101}, {2, 3, 101}}},
    };
    for (const auto& c : cases) {
        cDib d;
        Speck(d, 5, 5, 2, 2, 100, c.speck);
        cDIBFilter f;
        Recorder rec(f);
        f.DespeckleMore(d);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 5; ++x) {
                int expected = x == 2 && y == 2 ? c.centre : 100;
                for (auto [cx, cy, v] : c.changed)
                    if (cx == x && cy == y) expected = v;
                EXPECT_EQ(At(d, x, y), Grey(expected)) << "speck " << c.speck << " at " << x << "," << y;
            }
        }
        // Three inner rows in four passes make twelve reports, counted in quarters.
        EXPECT_EQ(rec.rows, (std::vector<int32_t>{0, 0, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3}));
        EXPECT_EQ(rec.ends, 1);
    }
    // The gentle twin leaves the 101 speck alone.
    cDib d;
    Speck(d, 5, 5, 2, 2, 100, 101);
    cDIBFilter f;
    f.Despeckle(d);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(At(d, x, y).g, x == 2 && y == 2 ? 101 : 100);
}

// The plain form: four passes over the picture, rule by rule, pixel by pixel.
void PlainSpeckle(cDib& dib, bool all8) {
    const int W = dib.Width(), H = dib.Height();
    // Returns a reference into the picture itself, so a stored result is what the following pixels
    // and passes read.
    auto P = [&](int x, int y, int c) -> uint8_t& {
        return dib.lpBits()[4 * (static_cast<size_t>(y) * W + x) + c];
    };
    // Offsets of the two opposite neighbours for each pass: vertical, horizontal, then both
    // diagonals. The order is part of the result, since each pass starts from what the one before
    // it left.
    const int dirs[4][4] = {{0, -1, 0, 1}, {-1, 0, 1, 0}, {-1, -1, 1, 1}, {-1, 1, 1, -1}};
    for (const auto& d : dirs) {
        for (int y = 1; y <= H - 2; ++y) {
            for (int x = 1; x <= W - 2; ++x) {
                for (int c = 0; c < 3; ++c) {
                    int p = P(x, y, c);
                    const int a = P(x + d[0], y + d[1], c), e = P(x + d[2], y + d[3], c);
                    // The rules run in sequence on the running value of p, while a and e stay
                    // fixed for the pixel, so their order must not change. A rule lowers p only
                    // when a neighbour is below it and raises p only when one is above it, which
                    // keeps p within 0 to 255.
                    if (all8) {
                        if (a < p - 1) p--;
                        if (a < p && e <= p) p--;
                        if (p > e && p >= a) p--;
                        if (e < p - 1) p--;
                        if (a > p + 1) p++;
                        if (a > p && e >= p) p++;
                        if (p < e && p <= a) p++;
                        if (e > p + 1) p++;
                    } else {
                        if (a < p - 1 && p > 0) p--;
                        if (e < p - 1 && p > 0) p--;
                        if (a > p + 1 && p < 255) p++;
                        if (e > p + 1 && p < 255) p++;
                    }
                    P(x, y, c) = static_cast<uint8_t>(p);
                }
            }
        }
    }
}

// The horizontal pass looks the change up by the two differences, clamped to +-7.
template <class Rules>
void ExpectTableMatchesRules() {
    const auto& table = filterframe::DeltaTable<Rules>();
    for (int p : {0, 1, 2, 5, 128, 250, 253, 254, 255}) {
        for (int a = 0; a < 256; ++a) {
            for (int c = 0; c < 256; ++c) {
                // Clamping loses nothing: in the plain form p moves at most four levels from its
                // start and the rules look one level further, so differences of 7 and more act
                // alike. The 15 x 15 table has da as its row: p = 100, a = 98, c = 100 gives (-2 +
                // 7) * 15 + 0 + 7 = 82.
                const int da = std::clamp(a - p, -7, 7), dc = std::clamp(c - p, -7, 7);
                ASSERT_EQ(p + table[static_cast<size_t>((da + 7) * 15 + dc + 7)], Rules::Apply(p, a, c))
                    << p << " " << a << " " << c;
            }
        }
    }
}

TEST(Despeckle, DifferenceTableEqualsTheRules) {
    ExpectTableMatchesRules<filterframe::FourRules>();
    ExpectTableMatchesRules<filterframe::EightRules>();
}

TEST(Despeckle, BothEqualThePlainRuleByRuleForm) {
    auto speckled = [](int x, int y) {
        const Px b = Busy(x, y);
        // Mostly small differences, with some specks and edges, so every rule gets its turn.
        return (x + 3 * y) % 7 == 0 ? b : Px{100 + b.b % 5, 60 + (x > 6) * 90 + b.g % 3, 200 + b.r % 9};
    };
    for (bool all8 : {false, true}) {
        // The width of 3 leaves a single inner column and the height of 4 only two inner rows.
        for (auto [W, H] : {std::pair{13, 11}, std::pair{3, 9}, std::pair{19, 4}}) {
            cDib ours, plain;
            Fill(ours, W, H, speckled);
            Fill(plain, W, H, speckled);
            cDIBFilter f;
            if (all8) {
                f.DespeckleMore(ours);
            } else {
                f.Despeckle(ours);
            }
            PlainSpeckle(plain, all8);
            // Comparing whole pixels also covers the outer ring and the fourth byte, neither of
            // which the plain form writes.
            ASSERT_EQ(0, std::memcmp(ours.lpBits(), plain.lpBits(), static_cast<size_t>(W) * H * 4))
                << all8 << " " << W << "x" << H;
        }
    }
}

}  // namespace
