// Contrast around the picture's mean intensity, and Colorize (one hue and saturation, each
// pixel keeping its lightness). Both are point filters over the whole picture.
#include <array>

#include "imaging/cDib.h"
#include "imaging/filters/FilterFrame.h"
#include "imaging/filters/cDIBFilter.h"
#include "imaging/filters/mHSL.h"

using namespace filterframe;

void cDIBFilter::Contrast(cDib& Dib, int32_t Level) {
    if (Dib.hDIB() == 0) return;
    const int32_t W = Dib.Width(), H = Dib.Height();
    const size_t n = static_cast<size_t>(W);
    int64_t k = 0;  // rows done over both passes

    // Measuring pass. The sum is 64-bit: a bright picture of more than 8,421,504 pixels would
    // overflow 32 bits.
    int64_t sum = 0;
    for (int32_t y = 0; y < H; ++y) {
        const uint8_t* __restrict p = Row(Dib, y);
        uint64_t rowSum = 0;
        for (size_t x = 0; x < n; ++x) {
            const uint32_t s = uint32_t{p[4 * x]} + p[4 * x + 1] + p[4 * x + 2];
            rowSum += s / 3u;
        }
        sum += static_cast<int64_t>(rowSum);
        Progress(PassProgress(++k, 2));
    }
    const int32_t mean = static_cast<int32_t>(sum / (int64_t{W} * H));

    // Beyond the callers' range a hugely negative Level would push the table past 32 bits; a
    // table value is only ever fitted into 0 ... 255, so limit it well inside int range.
    const float f = Single((static_cast<double>(Level) + 100.0) / 100.0);
    std::array<int, 256> T{};
    for (int i = 0; i < 256; ++i) {
        double v = RoundHalfEven(static_cast<double>(f) * (i - mean) + mean);
        if (v > 1.0e8) v = 1.0e8;
        if (v < -1.0e8) v = -1.0e8;
        T[static_cast<size_t>(i)] = static_cast<int>(v);
    }

    for (int32_t y = 0; y < H; ++y) {
        uint8_t* __restrict p = Row(Dib, y);
        for (size_t x = 0; x < n; ++x) {
            uint8_t* px = p + 4 * x;
            int b = T[px[0]], g = T[px[1]], r = T[px[2]];
            if ((static_cast<unsigned>(b) | static_cast<unsigned>(g) | static_cast<unsigned>(r)) > 255u) {
                FitChannels(b, g, r);
            }
            px[0] = static_cast<uint8_t>(b);
            px[1] = static_cast<uint8_t>(g);
            px[2] = static_cast<uint8_t>(r);
        }
        Progress(PassProgress(++k, 2));
    }
    ProgressEnd();
}

void cDIBFilter::Colorize(cDib& Dib, float Hue, float Saturation, float Luminosity) {
    if (Dib.hDIB() == 0) return;
    // The result depends on the channel sum alone, so every sum is converted once.
    std::array<std::array<uint8_t, 3>, 766> bgr{};
    for (int s = 0; s <= 765; ++s) {
        const float l = Single(s / 765.0);
        const float lum = Single(static_cast<double>(l) * Luminosity);
        uint8_t R, G, B;
        mHSL::HSLToRGB(Hue, Saturation, lum, R, G, B);
        bgr[static_cast<size_t>(s)] = {B, G, R};
    }
    const int32_t W = Dib.Width(), H = Dib.Height();
    for (int32_t y = 0; y < H; ++y) {
        uint8_t* __restrict p = Row(Dib, y);
        for (int32_t x = 0; x < W; ++x, p += 4) {
            const auto& c = bgr[static_cast<size_t>(p[0] + p[1] + p[2])];
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
        }
        Progress(y);
    }
    ProgressEnd();
}
