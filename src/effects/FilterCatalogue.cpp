/*
 * Turns a list row, three slider values and two colours into one call of the cDIBFilter engine on
 * a picture. The dialog reads an entry's captions, ranges and colour choice through At, and later
 * hands the settings back to Run under the same index. Run calls the entry's function, which
 * passes the sliders on as they are or maps them by an offset, a scale or an inversion. The row
 * order is the index on both sides, so inserting or moving an entry changes what later indexes
 * mean, and kCount has to match the number of rows. Nothing here keeps state between calls.
 */
#include "effects/FilterCatalogue.h"

#include "imaging/cDib.h"
#include "imaging/filters/cDIBFilter.h"

namespace FilterCatalogue {
namespace {

using A = Arguments;
using F = cDIBFilter;

// Sums and differences of slider values are taken in 16 bits, as the sliders hold them.
int32_t Plus75(int16_t s) {
    // Blur, Sharpen and Soften share this offset: their sliders run from 1 to 25, so the engine
    // receives 76 to 100. The sum is formed as int and then cut back to 16 bits, which changes
    // nothing within that range.
    return static_cast<int16_t>(s + 75);
}

// clang-format off
const std::array<Entry, kCount> kEntries{{
    {"<None>", 0, {}, kNoColours, nullptr},
    {"Blur", 1, {{{"Level", 1, 25, 1}}}, kNoColours,
     [](F& f, cDib& d, const A& a) { f.Blur(d, Plus75(a.s[0])); }},
    {"Brightness", 1, {{{"Level", -255, 255, 0}}}, kNoColours,
     [](F& f, cDib& d, const A& a) { f.ShiftRGB(d, a.s[0], a.s[0], a.s[0]); }},
    // The three sliders map onto Colorize on the scale Sepia uses (0.5, 0.25, 1.0).
    {"Colorize", 3, {{{"Hue", 0, 100, 0}, {"Saturation", 0, 100, 50}, {"Luminosity", 0, 100, 100}}}, kNoColours,
     [](F& f, cDib& d, const A& a) {
         // Slider percentages become fractions: the defaults 0, 50 and 100 arrive as 0.0, 0.5 and
         // 1.0. Dividing by 100.0f matters, as an integer division would leave just 0 or 1.
         f.Colorize(d, static_cast<float>(a.s[0]) / 100.0f, static_cast<float>(a.s[1]) / 100.0f,
                    static_cast<float>(a.s[2]) / 100.0f);
     }},
    {"Contour", 0, {}, kNoColours, [](F& f, cDib& d, const A&) { f.Contour(d); }},
    {"Contrast", 1, {{{"Level", -100, 250, 0}}}, kNoColours,
     [](F& f, cDib& d, const A& a) { f.Contrast(d, a.s[0]); }},
    {"Despeckle", 0, {}, kNoColours, [](F& f, cDib& d, const A&) { f.Despeckle(d); }},
    {"Despeckle more", 0, {}, kNoColours, [](F& f, cDib& d, const A&) { f.DespeckleMore(d); }},
    {"Diffuse", 3, {{{"Horizontal factor", 0, 100, 0}, {"Vertical factor", 0, 100, 0}, {"Step", 1, 10, 1}}},
     kNoColours, [](F& f, cDib& d, const A& a) { f.Diffuse(d, a.s[0], a.s[1], a.s[2]); }},
    {"Dilate", 0, {}, kNoColours, [](F& f, cDib& d, const A&) { f.RankFilterMaximum(d); }},
    {"Emboss", 1, {{{"Level", 0, 200, 0}}}, kNoColours,
     [](F& f, cDib& d, const A& a) { f.Emboss(d, a.s[0], true); }},
    {"Erode", 0, {}, kNoColours, [](F& f, cDib& d, const A&) { f.RankFilterMinimum(d); }},
    {"Greys", 0, {}, kNoColours, [](F& f, cDib& d, const A&) { f.Greys(d); }},
    {"Negative", 0, {}, kNoColours, [](F& f, cDib& d, const A&) { f.Negative(d); }},
    {"Noise", 2, {{{"Amount", 0, 200, 0}, {"Step", 1, 10, 1}}}, kNoColours,
     [](F& f, cDib& d, const A& a) { f.Noise(d, a.s[0], a.s[1]); }},
    {"Outline", 2, {{{"Level", -100, 100, 0}, {"Shift", -50, 50, 0}}}, kNoColours,
     [](F& f, cDib& d, const A& a) { f.Outline(d, a.s[0], a.s[1]); }},
    {"Pixelaze", 1, {{{"Pixel size", 1, 25, 1}}}, kNoColours,
     [](F& f, cDib& d, const A& a) { f.Pixelize(d, a.s[0]); }},
    {"Relieve", 1, {{{"Level", 1, 100, 1}}}, kNoColours,
     [](F& f, cDib& d, const A& a) { f.Relieve(d, a.s[0]); }},
    {"Replace HS", 3, {{{"Extent", 0, 255, 0}, {"H Tolerance", 0, 100, 0}, {"S Tolerance", 0, 100, 0}}},
     kBothColours, [](F& f, cDib& d, const A& a) { f.ReplaceHS(d, a.c[0], a.c[1], a.s[0], a.s[1], a.s[2]); }},
    {"Replace l", 2, {{{"Extent", 0, 255, 0}, {"L Tolerance", 0, 100, 0}}}, kBothColours,
     [](F& f, cDib& d, const A& a) { f.ReplaceL(d, a.c[0], a.c[1], a.s[0], a.s[1]); }},
    {"RGB levels", 3, {{{"Red", -255, 255, 0}, {"Green", -255, 255, 0}, {"Blue", -255, 255, 0}}}, kNoColours,
     [](F& f, cDib& d, const A& a) { f.ShiftRGB(d, a.s[0], a.s[1], a.s[2]); }},
    {"Salt 'n pepper removal", 1, {{{"Threshold", 0, 255, 0}}}, kNoColours,
     [](F& f, cDib& d, const A& a) { f.SaltAndPepperRemoval(d, static_cast<int16_t>(255 - a.s[0])); }},
    {"Saturation", 1, {{{"Level", -100, 250, 0}}}, kNoColours,
     [](F& f, cDib& d, const A& a) { f.Saturation(d, a.s[0]); }},
    {"Scanlines", 2, {{{"Black point", 0, 100, 0}, {"White point", 0, 100, 0}}}, kNoColours,
     [](F& f, cDib& d, const A& a) { f.Scanlines(d, a.s[0], a.s[1]); }},
    {"Sepia", 0, {}, kNoColours, [](F& f, cDib& d, const A&) { f.Colorize(d, 0.5f, 0.25f, 1.0f); }},
    {"Sharpen", 1, {{{"Level", 1, 25, 1}}}, kNoColours,
     [](F& f, cDib& d, const A& a) { f.Sharpen(d, Plus75(a.s[0])); }},
    {"Shift", 2, {{{"Amount", -255, 255, 0}, {"Extent", 0, 255, 0}}}, kFromColourOnly,
     [](F& f, cDib& d, const A& a) { f.Shift(d, a.c[0], a.s[0], a.s[1]); }},
    {"Soften", 1, {{{"Level", 1, 25, 1}}}, kNoColours,
     [](F& f, cDib& d, const A& a) { f.Soften(d, Plus75(a.s[0])); }},
}};
// clang-format on

}  // namespace

const Entry& At(int index) {
    // A bad index throws std::out_of_range here, and a negative one does too because the cast
    // makes it a huge unsigned number. Run returns quietly instead.
    return kEntries.at(static_cast<size_t>(index));
}

void Run(int index, cDIBFilter& engine, cDib& dib, const Arguments& a) {
    if (index < 0 || index >= kCount) return;
    // The lambdas capture nothing, so each converts to the plain function pointer stored in the
    // table. "Salt 'n pepper removal" at slider 5, for example, calls the engine with 255 - 5 =
    // 250.
    if (const auto run = kEntries[static_cast<size_t>(index)].run) run(engine, dib, a);
}

}  // namespace FilterCatalogue
