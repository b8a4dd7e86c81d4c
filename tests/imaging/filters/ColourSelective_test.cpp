// The colour filters: ShiftRGB, Saturation, Shift, ReplaceL and ReplaceHS.
#include <gtest/gtest.h>

#include "FilterTestSupport.h"
#include "imaging/filters/FilterFrame.h"

using namespace filtertest;

namespace {

// Packs red into the lowest byte, as the filters' colour arguments expect, whereas Px lists blue
// first. Each argument must be within 0 to 255, or it would spill into its neighbour.
int32_t Rgb(int r, int g, int b) {
    return r | (g << 8) | (b << 16);
}

// One pixel through one filter.
struct PixelCase {
    const char* name;
    // Receives a new filter and a 1 x 1 picture that already holds the input pixel.
    std::function<void(cDIBFilter&, cDib&)> run;
    Px in, out;
};

TEST(ColourFilters, WorkedPixels) {
    // Pixels read blue, green, red. Saturation scales each channel's distance from the truncated
    // mean: {99, 99, 100} has mean 99, and at 50 the red becomes 99 + 1 * 1.5 = 100.5, which
    // rounds to the even 100. Shift limits the moved value to 255 before it blends: at half weight
    // 200 goes to (200 + 255) / 2 = 227.5, not to 250. For ReplaceL, {30, 18, 12} and {30, 20, 10}
    // both add up to 60 and so count as equally light, while {30, 20, 12} adds up to 62.
    const PixelCase cases[] = {
        {"ShiftRGB none", [](cDIBFilter& f, cDib& d) { f.ShiftRGB(d, 0, 0, 0); }, {1, 2, 3}, {1, 2, 3}},
        {"ShiftRGB extremes",
         [](cDIBFilter& f, cDib& d) { f.ShiftRGB(d, 255, 0, -255); },
         {90, 91, 92},
         {0, 91, 255}},
        {"ShiftRGB red 230",
         [](cDIBFilter& f, cDib& d) { f.ShiftRGB(d, 40, 0, 0); },
         {0, 0, 230},
         {0, 0, 255}},
        {"ShiftRGB red 10", [](cDIBFilter& f, cDib& d) { f.ShiftRGB(d, 40, 0, 0); }, {0, 0, 10}, {0, 0, 50}},
        {"Saturation -100", [](cDIBFilter& f, cDib& d) { f.Saturation(d, -100); }, {0, 100, 200}, Grey(100)},
        {"Saturation -100 truncates",
         [](cDIBFilter& f, cDib& d) { f.Saturation(d, -100); },
         {0, 1, 1},
         Grey(0)},
        {"Saturation 50 half to even",
         [](cDIBFilter& f, cDib& d) { f.Saturation(d, 50); },
         {99, 99, 100},
         {99, 99, 100}},
        {"Saturation 250 clamps",
         [](cDIBFilter& f, cDib& d) { f.Saturation(d, 250); },
         {0, 0, 255},
         {0, 0, 255}},
        {"Saturation keeps grey", [](cDIBFilter& f, cDib& d) { f.Saturation(d, 250); }, Grey(77), Grey(77)},
        {"Shift exact colour",
         [](cDIBFilter& f, cDib& d) { f.Shift(d, Rgb(255, 0, 0), 100, 0); },
         {0, 0, 255},
         {100, 100, 255}},
        {"Shift one step off",
         [](cDIBFilter& f, cDib& d) { f.Shift(d, Rgb(255, 0, 0), 100, 0); },
         {1, 0, 255},
         {1, 0, 255}},
        // T = 164 and d = 82: w = 0.5; 0 -> 50, 200 -> 227.5 -> 228.
        {"Shift half weight",
         [](cDIBFilter& f, cDib& d) { f.Shift(d, Rgb(200, 9, 1), 100, 10); },
         {0, 0, 200},
         {50, 50, 228}},
        {"Shift amount 0",
         [](cDIBFilter& f, cDib& d) { f.Shift(d, Rgb(10, 20, 30), 0, 255); },
         {30, 20, 12},
         {30, 20, 12}},
        {"ReplaceL exact",
         [](cDIBFilter& f, cDib& d) { f.ReplaceL(d, Rgb(10, 20, 30), Rgb(200, 100, 0), 0, 0); },
         {30, 20, 10},
         {0, 100, 200}},
        {"ReplaceL other lightness",
         [](cDIBFilter& f, cDib& d) { f.ReplaceL(d, Rgb(10, 20, 30), Rgb(200, 100, 0), 10, 0); },
         {30, 20, 12},
         {30, 20, 12}},
        {"ReplaceL same lightness",
         [](cDIBFilter& f, cDib& d) { f.ReplaceL(d, Rgb(10, 20, 30), Rgb(10, 20, 30), 10, 0); },
         {30, 18, 12},
         {30, 20, 10}},
        {"ReplaceL far away",
         [](cDIBFilter& f, cDib& d) { f.ReplaceL(d, Rgb(10, 20, 30), 0, 10, 100); },
         {200, 20, 10},
         {200, 20, 10}},
        {"ReplaceHS exact",
         [](cDIBFilter& f, cDib& d) { f.ReplaceHS(d, Rgb(10, 20, 30), Rgb(1, 2, 3), 0, 0, 0); },
         {30, 20, 10},
         {3, 2, 1}},
        {"ReplaceHS one step off",
         [](cDIBFilter& f, cDib& d) { f.ReplaceHS(d, Rgb(10, 20, 30), 0, 0, 0, 0); },
         {30, 20, 11},
         {30, 20, 11}},
        // Magenta's hue is -1; a bluish magenta has hue 4.78, almost 6 away on the unwrapped scale.
        {"ReplaceHS hue does not wrap",
         [](cDIBFilter& f, cDib& d) { f.ReplaceHS(d, Rgb(255, 0, 255), Rgb(255, 255, 255), 255, 100, 100); },
         {255, 0, 200},
         {255, 0, 200}},
        {"ReplaceHS reddish magenta",
         [](cDIBFilter& f, cDib& d) { f.ReplaceHS(d, Rgb(255, 0, 255), Rgb(255, 255, 255), 255, 100, 100); },
         {200, 0, 255},
         {253, 248, 255}},
        {"ReplaceHS grey selects faint reds",
         [](cDIBFilter& f, cDib& d) { f.ReplaceHS(d, Rgb(128, 128, 128), 0, 50, 1, 10); },
         {120, 120, 130},
         {4, 4, 4}},
        {"ReplaceHS grey refuses greens",
         [](cDIBFilter& f, cDib& d) { f.ReplaceHS(d, Rgb(128, 128, 128), 0, 50, 1, 10); },
         {120, 130, 120},
         {120, 130, 120}},
    };
    // ReplaceHS blends by distance too. For the reddish magenta the squared distance is 55 * 55 =
    // 3025 against a threshold of 105707, a weight of about 0.971, so green rises from 0 to 248
    // and blue from 200 to 253.
    for (const auto& c : cases) {
        cDib d;
        Fill(d, 1, 1, [&](int, int) { return c.in; });
        // New for each case, so no state carries over from one filter to the next.
        cDIBFilter f;
        c.run(f, d);
        const Px got = At(d, 0, 0);
        EXPECT_EQ(got, c.out) << c.name << ": got " << got.b << "," << got.g << "," << got.r;
    }
}

TEST(ColourFilters, NeighbourhoodThresholds) {
    // The values follow (1.275 * extent)^2 + 1, rounded: 200 gives 255^2 + 1 = 65026. Extent 0
    // still gives 1, which lets an exact match through while a pixel one step away, at squared
    // distance 1, gets no weight.
    const std::pair<int, int> table[] = {{0, 1},       {10, 164},    {50, 4065},
                                         {100, 16257}, {200, 65026}, {255, 105707}};
    for (auto [extent, t] : table) EXPECT_EQ(filterframe::NeighbourhoodThreshold(extent), t) << extent;
    // The square of such an extent would not fit 32 bits, so the result is capped. The cap still
    // takes in every colour, since two 8-bit colours are at most 3 * 255^2 = 195075 apart.
    EXPECT_EQ(filterframe::NeighbourhoodThreshold(2147483647), 1000000000);
}

}  // namespace
