// The size rules shared by the main window, the batch run and the picture's best fit.
#include "imaging/FitRule.h"

#include <gtest/gtest.h>

namespace fitrule {
std::ostream& operator<<(std::ostream& os, const Size& s) {
    return os << s.width << "x" << s.height;
}
}  // namespace fitrule

namespace {

struct Case {
    int w, h, W, H;
    fitrule::Size expected;
};

}  // namespace

TEST(FitRule, FillKeepsTheDecidingSideAtTheBoxAndRoundsOnlyTheOther) {
    const Case cases[] = {
        // Photos into a smaller box, the width deciding: 533.33 and 236.33.
        {5472, 3648, 800, 600, {800, 533}},
        {2100, 1313, 378, 302, {378, 236}},
        // 262.5 and 337.5: halves go to the even neighbour.
        {4608, 3456, 350, 350, {350, 262}},
        {1024, 768, 450, 450, {450, 338}},
        // The height deciding: a portrait photo into a landscape box.
        {3648, 5472, 800, 600, {400, 600}},
        // A half that a quotient of doubles sees as 931.4999...
        {2747, 5494, 2306, 1863, {932, 1863}},
        // Small pictures grow until they fill the box.
        {300, 200, 640, 480, {640, 427}},
        {100, 80, 125, 125, {125, 100}},
        // Equal proportions: exactly the box.
        {800, 600, 640, 480, {640, 480}},
        // A sliver keeps one pixel where its short side rounds to nothing.
        {10000, 1, 100, 100, {100, 1}},
        {1, 5000, 640, 480, {1, 480}},
        {5000, 1, 640, 480, {640, 1}},
        // 1.5 still goes to 2, and 0.5 to 1 rather than to its even neighbour 0.
        {1000, 15, 100, 100, {100, 2}},
        {1000, 5, 100, 100, {100, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " into " << c.W << "x" << c.H);
        EXPECT_EQ(fitrule::Fill(c.w, c.h, c.W, c.H), c.expected);
        // The picture and the box both turned a quarter: the same size, turned.
        EXPECT_EQ(fitrule::Fill(c.h, c.w, c.H, c.W), (fitrule::Size{c.expected.height, c.expected.width}));
    }
    EXPECT_EQ(fitrule::Fill(0, 10, 100, 100), (fitrule::Size{0, 0}));
}

TEST(FitRule, FitNeverGrowsAndOtherwiseFills) {
    const Case cases[] = {
        {300, 200, 640, 480, {300, 200}},
        {640, 480, 640, 480, {640, 480}},
        {5472, 3648, 800, 600, {800, 533}},
        {3648, 5472, 800, 600, {400, 600}},
        // Exact halves, which single-precision ratios push up to 113 and 263.
        {4000, 3000, 150, 150, {150, 112}},
        {4608, 3456, 350, 350, {350, 262}},
        // One side too large is enough to shrink.
        {1000, 25, 100, 100, {100, 2}},
        // A thin picture too long for the box keeps one pixel across.
        {1, 5000, 640, 480, {1, 480}},
        {1, 5000, 900, 320, {1, 320}},
        {1, 1, 640, 480, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " into " << c.W << "x" << c.H);
        EXPECT_EQ(fitrule::Fit(c.w, c.h, c.W, c.H), c.expected);
        EXPECT_EQ(fitrule::Fit(c.h, c.w, c.H, c.W), (fitrule::Size{c.expected.height, c.expected.width}));
    }
}
