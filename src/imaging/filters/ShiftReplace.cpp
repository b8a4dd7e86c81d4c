// The colour-selective filters: Shift (adds an amount to the pixels near a colour) and the
// colour replacements ReplaceL (within a lightness tolerance) and ReplaceHS (within hue and
// saturation tolerances). A pixel within the squared distance T of the chosen colour is
// changed with the weight w = 1 - d / T; the integer distance test comes first, so pixels far
// from the colour cost a few integer operations.
#include <array>
#include <cmath>

#include "imaging/cDib.h"
#include "imaging/filters/FilterFrame.h"
#include "imaging/filters/cDIBFilter.h"
#include "imaging/filters/mHSL.h"

using namespace filterframe;

namespace {

struct Rgb {
    int r, g, b;
};
Rgb Split(int32_t color) {
    return {color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF};
}

inline float Weight(int32_t d, int32_t T) {
    return Single(1.0 - static_cast<double>(d) / T);
}

// c + w x (target - c), rounded; it lies between c and target.
inline uint8_t Blend(int c, float w, int target) {
    return RoundToByte(c + static_cast<double>(w) * (target - c));
}

}  // namespace

void cDIBFilter::Shift(cDib& Dib, int32_t Color, int32_t Amount, int32_t Extent) {
    if (Dib.hDIB() == 0) return;
    const Rgb c0 = Split(Color);
    const int32_t T = NeighbourhoodThreshold(Extent);
    std::array<int, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const int64_t v = int64_t{i} + Amount;
        table[static_cast<size_t>(i)] = static_cast<int>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
    const int32_t W = Dib.Width(), H = Dib.Height();
    for (int32_t y = 0; y < H; ++y) {
        uint8_t* __restrict p = Row(Dib, y);
        for (int32_t x = 0; x < W; ++x, p += 4) {
            const int b = p[0], g = p[1], r = p[2];
            const int32_t d = ColourDistance(b, g, r, c0.b, c0.g, c0.r);
            if (d > T) continue;
            const float w = Weight(d, T);
            p[0] = Blend(b, w, table[static_cast<size_t>(b)]);
            p[1] = Blend(g, w, table[static_cast<size_t>(g)]);
            p[2] = Blend(r, w, table[static_cast<size_t>(r)]);
        }
        Progress(y);
    }
    ProgressEnd();
}

void cDIBFilter::ReplaceL(cDib& Dib, int32_t FromColor, int32_t ToColor, int32_t Extent, int32_t LTolerance) {
    if (Dib.hDIB() == 0) return;
    const Rgb c1 = Split(FromColor), c2 = Split(ToColor);
    const int32_t T = NeighbourhoodThreshold(Extent);
    const float limit = Single(LTolerance / 100.0);
    const int sum1 = c1.b + c1.g + c1.r;
    const int32_t W = Dib.Width(), H = Dib.Height();
    for (int32_t y = 0; y < H; ++y) {
        uint8_t* __restrict p = Row(Dib, y);
        for (int32_t x = 0; x < W; ++x, p += 4) {
            const int b = p[0], g = p[1], r = p[2];
            const int32_t d = ColourDistance(b, g, r, c1.b, c1.g, c1.r);
            if (d > T) continue;
            const float l = Single(std::abs((g + b + r) - sum1) / 765.0);
            if (l > limit) continue;
            const float w = Weight(d, T);
            p[0] = Blend(b, w, c2.b);
            p[1] = Blend(g, w, c2.g);
            p[2] = Blend(r, w, c2.r);
        }
        Progress(y);
    }
    ProgressEnd();
}

void cDIBFilter::ReplaceHS(cDib& Dib, int32_t FromColor, int32_t ToColor, int32_t Extent, int32_t HTolerance,
                           int32_t STolerance) {
    if (Dib.hDIB() == 0) return;
    const Rgb c1 = Split(FromColor), c2 = Split(ToColor);
    float H1, S1, L1;
    mHSL::RGBToHSL(static_cast<uint8_t>(c1.r), static_cast<uint8_t>(c1.g), static_cast<uint8_t>(c1.b), H1, S1,
                   L1);
    const int32_t T = NeighbourhoodThreshold(Extent);
    const float hueLimit = Single(HTolerance / 20.0);
    const float satLimit = Single(STolerance / 100.0);
    const int32_t W = Dib.Width(), H = Dib.Height();
    for (int32_t y = 0; y < H; ++y) {
        uint8_t* __restrict p = Row(Dib, y);
        for (int32_t x = 0; x < W; ++x, p += 4) {
            const int b = p[0], g = p[1], r = p[2];
            const int32_t d = ColourDistance(b, g, r, c1.b, c1.g, c1.r);
            if (d > T) continue;
            float h, s, l;
            mHSL::RGBToHSL(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), h, s,
                           l);
            // The hue difference is plain, not around the circle: the scale runs from -1 to 5.
            if (Single(std::fabs(static_cast<double>(h) - H1)) > hueLimit) continue;
            if (Single(std::fabs(static_cast<double>(s) - S1)) > satLimit) continue;
            const float w = Weight(d, T);
            p[0] = Blend(b, w, c2.b);
            p[1] = Blend(g, w, c2.g);
            p[2] = Blend(r, w, c2.r);
        }
        Progress(y);
    }
    ProgressEnd();
}
