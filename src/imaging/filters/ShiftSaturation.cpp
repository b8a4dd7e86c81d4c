// ShiftRGB (a fixed amount per channel, clamped) and Saturation (each channel pushed away from
// or toward its pixel's grey mean): point filters over the whole picture.
#include <array>
#include <cmath>

#include "imaging/cDib.h"
#include "imaging/filters/FilterFrame.h"
#include "imaging/filters/cDIBFilter.h"

using namespace filterframe;

namespace {

std::array<uint8_t, 256> ShiftTable(int32_t amount) {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        const int64_t v = int64_t{i} + amount;
        t[static_cast<size_t>(i)] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
    return t;
}

}  // namespace

void cDIBFilter::ShiftRGB(cDib& Dib, int32_t Red, int32_t Green, int32_t Blue) {
    if (Dib.hDIB() == 0) return;
    const auto tr = ShiftTable(Red), tg = ShiftTable(Green), tb = ShiftTable(Blue);
    const int32_t W = Dib.Width(), H = Dib.Height();
    for (int32_t y = 0; y < H; ++y) {
        uint8_t* __restrict p = Row(Dib, y);
        for (int32_t x = 0; x < W; ++x, p += 4) {
            p[0] = tb[p[0]];
            p[1] = tg[p[1]];
            p[2] = tr[p[2]];
        }
        Progress(y);
    }
    ProgressEnd();
}

void cDIBFilter::Saturation(cDib& Dib, int32_t Level) {
    if (Dib.hDIB() == 0) return;
    const float f = Single(Level / 100.0);
    const double fd = f;
    // c + f x (c - m) is exact in double (a float times a small integer), so the order of the
    // sum does not matter; f x k comes from a table.
    std::array<double, 511> fk{};
    for (int k = -255; k <= 255; ++k) fk[static_cast<size_t>(k + 255)] = fd * k;
    const double* fkl = fk.data() + 255;
    const bool small = std::fabs(fd) * 255.0 + 255.0 < 1.0e9;
    const int32_t W = Dib.Width(), H = Dib.Height();
    for (int32_t y = 0; y < H; ++y) {
        uint8_t* __restrict p = Row(Dib, y);
        for (int32_t x = 0; x < W; ++x, p += 4) {
            const int b = p[0], g = p[1], r = p[2];
            const int m = (b + g + r) / 3;
            if (small) {
                p[0] = static_cast<uint8_t>(RoundClampSmall(b + fkl[b - m]));
                p[1] = static_cast<uint8_t>(RoundClampSmall(g + fkl[g - m]));
                p[2] = static_cast<uint8_t>(RoundClampSmall(r + fkl[r - m]));
            } else {
                p[0] = RoundToByte(b + fkl[b - m]);
                p[1] = RoundToByte(g + fkl[g - m]);
                p[2] = RoundToByte(r + fkl[r - m]);
            }
        }
        Progress(y);
    }
    ProgressEnd();
}
