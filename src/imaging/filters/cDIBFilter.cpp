// The filter class. Its filters live in one file per family beside this one: BlurContour,
// ContrastColorize, Despeckle, DiffuseNoise, EmbossEngrave, Outline, PixelizeRelieve,
// RankFilters, SaltAndPepper, ScanlinesTexture, SharpenSoften, ShiftReplace (Shift, ReplaceL,
// ReplaceHS) and ShiftSaturation (ShiftRGB, Saturation); the shared walk and rounding are in
// FilterFrame.h and Neighbourhood.h. Here: grey levels from the BT.601 luma weights, and
// inverted colours, point filters over the whole picture.
#include "imaging/filters/cDIBFilter.h"

#include <array>
#include <bit>
#include <cstring>

#include "imaging/cDib.h"
#include "imaging/filters/FilterFrame.h"

using namespace filterframe;

namespace {

// The blue, green and red bytes of a pixel read as one 32-bit number.
static_assert(std::endian::native == std::endian::little);
constexpr uint32_t kColourBytes = 0x00FFFFFFu;

}  // namespace

void cDIBFilter::Greys(cDib& Dib) {
    if (Dib.hDIB() == 0) return;
    // (G x 0.587 + B x 0.114) + R x 0.299, summed in that order; the products come from
    // tables, which gives the very same doubles.
    std::array<double, 256> tg{}, tb{}, tr{};
    for (int i = 0; i < 256; ++i) {
        tg[static_cast<size_t>(i)] = i * 0.587;
        tb[static_cast<size_t>(i)] = i * 0.114;
        tr[static_cast<size_t>(i)] = i * 0.299;
    }
    const int32_t W = Dib.Width(), H = Dib.Height();
    for (int32_t y = 0; y < H; ++y) {
        uint8_t* __restrict p = Row(Dib, y);
        for (int32_t x = 0; x < W; ++x, p += 4) {
            const double v = (tg[p[1]] + tb[p[0]]) + tr[p[2]];
            const uint8_t g = static_cast<uint8_t>(static_cast<int>(RoundHalfEven(v)));
            p[0] = g;
            p[1] = g;
            p[2] = g;
        }
        Progress(y);
    }
    ProgressEnd();
}

void cDIBFilter::Negative(cDib& Dib) {
    if (Dib.hDIB() == 0) return;
    const int32_t H = Dib.Height();
    const size_t n = RowBytes(Dib);
    for (int32_t y = 0; y < H; ++y) {
        uint8_t* __restrict p = Row(Dib, y);
        // 255 - v is v xor 255; a whole pixel at a time, its fourth byte xored with 0.
        for (size_t i = 0; i < n; i += 4) {
            uint32_t v;
            std::memcpy(&v, p + i, 4);
            v ^= kColourBytes;
            std::memcpy(p + i, &v, 4);
        }
        Progress(y);
    }
    ProgressEnd();
}
