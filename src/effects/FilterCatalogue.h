#pragma once
// The filter browser's 28 entries: the text in its list, the sliders each entry shows, whether
// it shows the colour pair, and the cDIBFilter call it makes with the slider values and the two
// picked colours. The table is fixed; the dialog only reads it.
#include <array>
#include <cstdint>

class cDib;
class cDIBFilter;

namespace FilterCatalogue {

struct Slider {
    const char* caption = nullptr;
    int32_t min = 0;
    int32_t max = 0;
    int32_t value = 0;  // the default
};

// Which colour swatches an entry shows.
enum ColourPair : int8_t {
    kNoColours = -2,     // the colour frame stays hidden
    kBothColours = -1,   // shown, both swatches enabled
    kFromColourOnly = 1  // shown, the to-colour swatch and its caption disabled
};

// What a filter call reads: the three slider values (16-bit, as the sliders hold them) and the
// from- and to-colours (0x00BBGGRR).
struct Arguments {
    std::array<int16_t, 3> s{};
    std::array<int32_t, 2> c{};
};

struct Entry {
    const char* text;
    int sliderCount;
    std::array<Slider, 3> sliders;
    ColourPair colours;
    // Runs the entry on `dib` through `engine`; nullptr for "<None>".
    void (*run)(cDIBFilter& engine, cDib& dib, const Arguments& a);
};

inline constexpr int kCount = 28;

// Entry `index` (0 to 27), in list order.
const Entry& At(int index);

// Runs entry `index` on `dib`; an index outside the list and "<None>" run nothing.
void Run(int index, cDIBFilter& engine, cDib& dib, const Arguments& a);

}  // namespace FilterCatalogue
