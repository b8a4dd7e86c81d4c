// The arithmetic of resizing: number texts, units to pixels, and the force and best-fit rules.
#include "mainwindow/ResizeRules.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "batch/BatchEngine.h"
#include "imaging/cDib.h"

using ResizeRules::Size;

namespace {

// Checks the sizing arithmetic against fixed figures and against the two other places that compute
// sizes. A table of RuleCase rows runs through ForceRule, BestFitRule and batch::NewSize, and a
// grid of sizes compares BestFitRule with cDib's own best fit. The last test covers reading
// numbers, converting units, rounding, formatting and the permitted range of sides.
struct RuleCase {
    int origW, origH, targetW, targetH;
    Size force, bestFit;
};

// EXPECT_EQ's templates would look for this operator in Size's own namespace and miss it here, so
// comparisons of whole sizes are written out inside EXPECT_TRUE.
bool operator==(const Size& a, const Size& b) {
    return a.width == b.width && a.height == b.height;
}

}  // namespace

TEST(ResizeRules, ForceAndBestFitRoundHalvesToEven) {
    const RuleCase cases[] = {
        {1000, 500, 640, 480, {640, 320}, {640, 320}},
        {300, 200, 640, 480, {640, 427}, {300, 200}},    // 426.67 -> 427; 640.5 -> 640; never enlarged
        {500, 1000, 640, 480, {240, 480}, {240, 480}},   // too tall: from the target height
        {1024, 768, 450, 450, {450, 338}, {450, 338}},   // 337.5 -> 338; the width stays the box's
        {5472, 3648, 800, 600, {800, 533}, {800, 533}},  // 533.33: never 799 from the rounded height
        {3648, 5472, 800, 600, {400, 600}, {400, 600}},
        {4608, 3456, 350, 350, {350, 262}, {350, 262}},  // 262.5 -> 262
        {100, 80, 125, 125, {125, 100}, {100, 80}},
        {800, 600, 640, 480, {640, 480}, {640, 480}},  // equal ratios
        {10000, 1, 100, 100, {100, 1}, {100, 1}},      // a side below one pixel keeps one
    };
    for (const RuleCase& c : cases) {
        // For 3648 x 5472 into 800 x 600, the full width would need a height of 1200, so the
        // height decides: 600 * 3648 / 5472 = 400, giving 400 x 600.
        EXPECT_TRUE(ResizeRules::ForceRule(c.origW, c.origH, c.targetW, c.targetH) == c.force)
            << c.origW << "x" << c.origH << " into " << c.targetW << "x" << c.targetH;
        // Differs from the force rule only for 300 x 200 and 100 x 80, which already fit their
        // boxes and keep their size.
        EXPECT_TRUE(ResizeRules::BestFitRule(c.origW, c.origH, c.targetW, c.targetH) == c.bestFit)
            << c.origW << "x" << c.origH << " into " << c.targetW << "x" << c.targetH;
        // The batch run sizes a picture by the same rules (it never goes below one pixel).
        for (const bool force : {true, false}) {
            const Size& expected = force ? c.force : c.bestFit;
            // Starting from 0 makes a NewSize that sets nothing fail, because the expected sides
            // are at least 1.
            int w = 0, h = 0;
            batch::NewSize(c.origW, c.origH, c.targetW, c.targetH, true, force, w, h);
            EXPECT_EQ(w, std::max(expected.width, 1)) << c.origW << "x" << c.origH << " force " << force;
            EXPECT_EQ(h, std::max(expected.height, 1)) << c.origW << "x" << c.origH << " force " << force;
        }
    }
}

TEST(ResizeRules, BestFitMatchesThePicturesOwnBestFit) {
    for (int w : {1, 7, 64, 333, 1024})
        for (int h : {1, 5, 48, 250, 768}) {
            cDib dib;
            // The bitmap needs only its dimensions here, so its pixels are never filled.
            ASSERT_TRUE(dib.Create(w, h));
            for (int tw : {1, 50, 320, 640})
                for (int th : {1, 60, 240, 480}) {
                    int left, top, bw, bh;
                    // left and top are received but not compared, since BestFitRule gives a size
                    // without a position.
                    dib.GetBestFitInfo(tw, th, left, top, bw, bh, false);
                    const Size s = ResizeRules::BestFitRule(w, h, tw, th);
                    EXPECT_EQ(s.width, bw) << w << "x" << h << " into " << tw << "x" << th;
                    EXPECT_EQ(s.height, bh) << w << "x" << h << " into " << tw << "x" << th;
                }
        }
}

TEST(ResizeRules, NumbersAndUnits) {
    EXPECT_EQ(ResizeRules::ParseNumber("3.5"), 3.5);
    EXPECT_EQ(ResizeRules::ParseNumber(" 336. "), 336.0);
    EXPECT_EQ(ResizeRules::ParseNumber(".5"), 0.5);
    EXPECT_EQ(ResizeRules::ParseNumber("-2"), -2.0);
    // The whole text must be a number: "12a" is not read as 12, and the words "nan" and "inf" are
    // refused although strtod would take them.
    for (const char* bad : {"", "-", ".", "12a", "1/2", "nan", "inf"})
        EXPECT_FALSE(ResizeRules::ParseNumber(bad)) << bad;

    // 96 pixels to the inch: 3.5 * 96 = 336. A point is 1/72 inch, so 240 points give 240 * 96 /
    // 72 = 320, and a character counts as 8 pixels: 24 * 8 = 192.
    EXPECT_EQ(ResizeRules::UnitToPixels("3.5", "inches"), 336.0);
    EXPECT_EQ(ResizeRules::UnitToPixels("640.5", "Pixels"), 640.5);
    EXPECT_EQ(ResizeRules::UnitToPixels("240", "Points"), 320.0);
    EXPECT_EQ(ResizeRules::UnitToPixels("24", "CHARACTERS"), 192.0);
    EXPECT_FALSE(ResizeRules::UnitToPixels("24", "furlongs"));
    EXPECT_FALSE(ResizeRules::UnitToPixels("", "Pixels"));

    EXPECT_EQ(ResizeRules::RoundHalfEven(337.5), 338);
    EXPECT_EQ(ResizeRules::RoundHalfEven(640.5), 640);
    EXPECT_EQ(ResizeRules::RoundHalfEven(426.67), 427);
    // 2.625 is exact in binary, so this is a true tie and goes to the even digit, 2.62. Trailing
    // zeros are dropped, and with them a bare decimal point.
    EXPECT_EQ(ResizeRules::FormatTwoDecimals(2.625), "2.62");
    EXPECT_EQ(ResizeRules::FormatTwoDecimals(3.0), "3");
    EXPECT_EQ(ResizeRules::FormatTwoDecimals(10.5), "10.5");

    // Both ends are included: 1 and 32767 pass, while 0 and 32768 fail on either side.
    EXPECT_TRUE(ResizeRules::SizeInRange(1, 32767));
    EXPECT_FALSE(ResizeRules::SizeInRange(0, 5));
    EXPECT_FALSE(ResizeRules::SizeInRange(5, 32768));
}
