// Outline: darkens (or lightens) every inner pixel by how far its smoothed value lies below
// the largest smoothed value around it, plus a constant offset. The smoothing runs in place
// on a copy of the picture (each pixel sees its left and lower neighbours already smoothed),
// so it spreads toward higher x and y; the outermost ring is never changed.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/cDib.h"
#include "imaging/filters/FilterFrame.h"
#include "imaging/filters/Neighbourhood.h"
#include "imaging/filters/cDIBFilter.h"

using namespace filterframe;

namespace {

// How far the largest value of the 3 x 3 block rises above its centre.
inline double Rise(const uint8_t* lo, const uint8_t* mid, const uint8_t* hi, int i) {
    uint8_t m = std::max(std::max(lo[i - 4], lo[i]), lo[i + 4]);
    m = std::max(m, std::max(std::max(mid[i - 4], mid[i]), mid[i + 4]));
    m = std::max(m, std::max(std::max(hi[i - 4], hi[i]), hi[i + 4]));
    return static_cast<double>(m - mid[i]);
}

}  // namespace

void cDIBFilter::Outline(cDib& Dib, int32_t Level, int32_t Offset) {
    if (Dib.hDIB() == 0) return;
    const int32_t W = Dib.Width(), H = Dib.Height();
    const float f = Single(-static_cast<double>(Level) / 50.0);
    const double fd = f, off = Offset;
    // Within the callers' ranges v stays far inside int range; other values take the slow road.
    const bool small = std::fabs(fd) * 255.0 + 255.0 < 1.0e9;
    const size_t rb = RowBytes(Dib);
    std::vector<uint8_t> ring;
    if (H >= 3 && W >= 3 && !TryResize(ring, 3 * rb)) return;
    int64_t k = 0;
    auto progress = [&] { Progress(PassProgress(++k, 2)); };
    if (H < 3 || W < 3) {
        for (int64_t i = 0; i < 2 * int64_t{std::max(H - 2, 0)}; ++i) progress();
        ProgressEnd();
        return;
    }

    // The smoothed copy is made row by row: smoothed row y needs smoothed row y - 1 and the
    // picture's rows y and y + 1, and the output row y needs smoothed rows y - 1 ... y + 1, so
    // three smoothed rows are kept and each output row is written as soon as they exist. A row
    // of the picture is still untouched whenever it is read. Progress counts the rows of both
    // passes, one event a row, which gives the same values as two passes one after the other.
    auto smoothed = [&](int32_t y) { return ring.data() + static_cast<size_t>(y % 3) * rb; };
    std::memcpy(smoothed(0), Row(Dib, 0), rb);
    auto smooth = [&](int32_t y) {
        uint8_t* s = smoothed(y);
        if (y == H - 1) {  // the last row of the copy is never smoothed
            std::memcpy(s, Row(Dib, y), rb);
            return;
        }
        std::memcpy(s, Row(Dib, y), rb);
        const uint8_t* below = smoothed(y - 1);
        const uint8_t* above = Row(Dib, y + 1);
        for (int32_t x = 1; x <= W - 2; ++x) {
            const int i = 4 * x;
            for (int c = i; c < i + 3; ++c) {
                const unsigned sum = unsigned{s[c + 4]} + s[c] + s[c - 4] + above[c] + below[c];
                s[c] = static_cast<uint8_t>(sum / 5u);
            }
        }
        progress();
    };
    smooth(1);
    for (int32_t y = 1; y <= H - 2; ++y) {
        smooth(y + 1);
        const uint8_t* __restrict lo = smoothed(y - 1);
        const uint8_t* __restrict mid = smoothed(y);
        const uint8_t* __restrict hi = smoothed(y + 1);
        uint8_t* __restrict d = Row(Dib, y);
        const int end = InnerEnd(W);
        if (small) {
            for (int i = InnerBegin(); i < end; ++i) {
                const double v = static_cast<double>(d[i]) - fd * Rise(lo, mid, hi, i) + off;
                d[i] = ColourOr(i, RoundClampSmall(v), d[i]);
            }
        } else {
            for (int i = InnerBegin(); i < end; ++i) {
                if (IsFourthByte(i)) continue;
                d[i] = RoundToByte(static_cast<double>(d[i]) - fd * Rise(lo, mid, hi, i) + off);
            }
        }
        progress();
    }
    ProgressEnd();
}
