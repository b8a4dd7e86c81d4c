// Emboss and engrave: a relief from each pixel's difference to the neighbour one column left
// and one row up on screen (row y + 1 of the bottom-up picture), then a grey pass.
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/cDib.h"
#include "imaging/filters/FilterFrame.h"
#include "imaging/filters/cDIBFilter.h"

using namespace filterframe;

namespace {

void Relief(cDIBFilter& F, cDib& Dib, int32_t Level, bool FullArea, bool engrave) {
    const int32_t W = Dib.Width(), H = Dib.Height();
    const int32_t XMax = FullArea ? W - 1 : W - 2;
    const int32_t YMax = FullArea ? H - 1 : H - 2;
    const float f = Single(Level / 100.0);

    // V depends on the difference D alone (-255 ... 255).
    std::array<uint8_t, 511> relief{};
    for (int d = -255; d <= 255; ++d) {
        const double v = RoundHalfEven(std::fabs(static_cast<double>(f) * d + 128.0));
        relief[static_cast<size_t>(d + 255)] = static_cast<uint8_t>(v > 255.0 ? 255.0 : v);
    }
    const uint8_t* lut = relief.data() + 255;

    // Every pixel reads itself and a pixel of the row above it, which is still untouched when
    // the rows go bottom-up; only the last row looks at row 0, whose original is kept.
    std::vector<uint8_t> row0;
    if (YMax >= 0 && XMax >= 0) {
        if (!TryResize(row0, RowBytes(Dib))) return;
        std::memcpy(row0.data(), Row(Dib, 0), RowBytes(Dib));
    }

    int64_t k = 0;
    for (int32_t y = 0; y <= YMax; ++y) {
        if (XMax >= 0) {
            uint8_t* __restrict own = Row(Dib, y);
            const uint8_t* __restrict nb = (y == YMax) ? row0.data() : Row(Dib, y + 1);
            const int sign = engrave ? -1 : 1;
            for (int c = 0; c < 3; ++c) own[c] = lut[sign * (own[c] - nb[c])];  // column 0: its own column
            const int end = 4 * (XMax + 1);
            for (int i = 4; i < end; ++i) {
                if ((i & 3) == 3) continue;
                own[i] = lut[sign * (own[i] - nb[i - 4])];
            }
        }
        F.Progress(PassProgress(++k, 2));
    }

    // Grey pass: (G x 0.707 + R x 0.222) + B x 0.071, summed in that order; the products come
    // from tables, which gives the very same doubles.
    std::array<double, 256> tg{}, tr{}, tb{};
    for (int i = 0; i < 256; ++i) {
        tg[static_cast<size_t>(i)] = i * 0.707;
        tr[static_cast<size_t>(i)] = i * 0.222;
        tb[static_cast<size_t>(i)] = i * 0.071;
    }
    for (int32_t y = 0; y < H; ++y) {
        uint8_t* __restrict p = Row(Dib, y);
        for (int32_t x = 0; x < W; ++x, p += 4) {
            const double v = (tg[p[1]] + tr[p[2]]) + tb[p[0]];
            const uint8_t g = static_cast<uint8_t>(static_cast<int>(RoundHalfEven(v)));
            p[0] = g;
            p[1] = g;
            p[2] = g;
        }
        F.Progress(PassProgress(++k, 2));
    }
    F.ProgressEnd();
}

}  // namespace

void cDIBFilter::Emboss(cDib& Dib, int32_t Level, bool FullArea) {
    if (Dib.hDIB() == 0) return;
    Relief(*this, Dib, Level, FullArea, false);
}

void cDIBFilter::Engrave(cDib& Dib, int32_t Level, bool FullArea) {
    if (Dib.hDIB() == 0) return;
    Relief(*this, Dib, Level, FullArea, true);
}
