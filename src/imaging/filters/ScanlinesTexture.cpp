// Scanlines (alternate rows brightened and darkened) and Texturize (the picture modulated by
// a texture repeated over it as tiles from the bottom-left corner).
#include <algorithm>
#include <array>
#include <vector>

#include "imaging/cDib.h"
#include "imaging/filters/FilterFrame.h"
#include "imaging/filters/cDIBFilter.h"

using namespace filterframe;

void cDIBFilter::Scanlines(cDib& Dib, int32_t BlackPoint, int32_t WhitePoint) {
    if (Dib.hDIB() == 0) return;
    const double a = Single(WhitePoint / 100.0 + 1.0);
    const double b = Single(1.0 - BlackPoint / 100.0);
    std::array<uint8_t, 256> light{}, dark{};
    for (int i = 0; i < 256; ++i) {
        light[static_cast<size_t>(i)] = RoundToByte(a * i);
        dark[static_cast<size_t>(i)] = RoundToByte(b * i);
    }
    const int32_t W = Dib.Width(), H = Dib.Height();
    for (int32_t y = 0; y <= H - 2; y += 2) {
        uint8_t* __restrict p = Row(Dib, y);
        uint8_t* __restrict q = Row(Dib, y + 1);
        for (int32_t x = 0; x < W; ++x, p += 4, q += 4) {
            p[0] = light[p[0]];
            p[1] = light[p[1]];
            p[2] = light[p[2]];
            q[0] = dark[q[0]];
            q[1] = dark[q[1]];
            q[2] = dark[q[2]];
        }
        Progress(y);
    }
    ProgressEnd();
}

void cDIBFilter::Texturize(cDib& Dib, cDib& Texture) {
    if (Dib.hDIB() == 0) return;
    // A texture without an image has nothing to lay over the picture.
    if (Texture.hDIB() == 0) return;
    const int32_t W = Dib.Width(), H = Dib.Height();
    const int32_t TW = Texture.Width(), TH = Texture.Height();
    // v = c x g + o with g = t / 127.5 (single precision) and o = t - 128, for every texture
    // byte t and channel value c.
    std::vector<uint8_t> table(256 * 256);
    for (int t = 0; t < 256; ++t) {
        const double g = Single(t / 127.5);
        for (int c = 0; c < 256; ++c) {
            table[static_cast<size_t>(t) * 256 + static_cast<size_t>(c)] = RoundToByte(c * g + (t - 128));
        }
    }
    const int64_t n = int64_t{H / TH} * (W / TW) + 1;
    int64_t tiles = 0;
    for (int64_t y0 = 0; y0 < H; y0 += TH) {
        for (int64_t x0 = 0; x0 < W; x0 += TW) {
            const int64_t rows = std::min<int64_t>(TH, H - y0), cols = std::min<int64_t>(TW, W - x0);
            for (int64_t ty = 0; ty < rows; ++ty) {
                // The texture may be the picture itself, so no restrict here.
                uint8_t* p = Row(Dib, static_cast<int32_t>(y0 + ty)) + 4 * x0;
                const uint8_t* t = Row(Texture, static_cast<int32_t>(ty));
                for (int64_t tx = 0; tx < cols; ++tx, p += 4) {
                    const uint8_t* row = &table[static_cast<size_t>(t[4 * tx]) * 256];
                    p[0] = row[p[0]];
                    p[1] = row[p[1]];
                    p[2] = row[p[2]];
                }
            }
            ++tiles;
            Progress(static_cast<int32_t>(
                RoundHalfEven(static_cast<double>(tiles) / static_cast<double>(n) * (H - 1))));
        }
    }
    ProgressEnd();
}
