// Pixelize (square blocks filled with their mean colour) and Relieve (a relief from a
// directional difference of six neighbours).
#include <algorithm>
#include <vector>

#include "imaging/cDib.h"
#include "imaging/filters/FilterFrame.h"
#include "imaging/filters/Neighbourhood.h"
#include "imaging/filters/cDIBFilter.h"

using namespace filterframe;

void cDIBFilter::Pixelize(cDib& Dib, int32_t PixelSize) {
    if (Dib.hDIB() == 0) return;
    const int32_t W = Dib.Width(), H = Dib.Height();
    // No caller passes a size below 1; it is taken as 1 rather than dividing by zero.
    const int64_t N = PixelSize < 1 ? 1 : PixelSize;
    const int64_t blocks = (W + N - 1) / N;
    // The averages of a row of blocks are taken once, from rows that are still untouched when
    // the row of blocks begins; every row of it then receives the same colours. Sums are
    // 64-bit, since a block may cover the whole picture.
    std::vector<int64_t> colSum;
    std::vector<uint8_t> avg;
    if (!TryResize(colSum, static_cast<size_t>(W) * 3) || !TryResize(avg, static_cast<size_t>(blocks) * 3))
        return;
    for (int64_t y0 = 0; y0 < H; y0 += N) {
        const int64_t y1 = std::min<int64_t>(y0 + N, H);
        std::fill(colSum.begin(), colSum.end(), 0);
        for (int64_t j = y0; j < y1; ++j) {
            const uint8_t* p = Row(Dib, static_cast<int32_t>(j));
            for (int32_t x = 0; x < W; ++x) {
                colSum[3 * static_cast<size_t>(x)] += p[4 * x];
                colSum[3 * static_cast<size_t>(x) + 1] += p[4 * x + 1];
                colSum[3 * static_cast<size_t>(x) + 2] += p[4 * x + 2];
            }
        }
        for (int64_t b = 0; b < blocks; ++b) {
            const int64_t x0 = b * N, x1 = std::min<int64_t>(x0 + N, W);
            int64_t s[3] = {0, 0, 0};
            for (int64_t x = x0; x < x1; ++x) {
                for (int c = 0; c < 3; ++c) s[c] += colSum[3 * static_cast<size_t>(x) + c];
            }
            const int64_t count = (x1 - x0) * (y1 - y0);
            for (int c = 0; c < 3; ++c)
                avg[3 * static_cast<size_t>(b) + c] = static_cast<uint8_t>(s[c] / count);
        }
        for (int64_t y = y0; y < y1; ++y) {
            uint8_t* p = Row(Dib, static_cast<int32_t>(y));
            for (int64_t b = 0; b < blocks; ++b) {
                const uint8_t* a = &avg[3 * static_cast<size_t>(b)];
                const int64_t x1 = std::min<int64_t>((b + 1) * N, W);
                for (int64_t x = b * N; x < x1; ++x) {
                    p[4 * x] = a[0];
                    p[4 * x + 1] = a[1];
                    p[4 * x + 2] = a[2];
                }
            }
            Progress(static_cast<int32_t>(y));
        }
    }
    ProgressEnd();
}

void cDIBFilter::Relieve(cDib& Dib, int32_t Level) {
    if (Dib.hDIB() == 0) return;
    // Above 100 the factor is zero or negative; no caller passes such a level.
    if (Level > 100) return;
    const float f = Single((101.0 - Level) / 10.0);
    const double fd = f;
    // t = round(c x f) depends on c alone, and r = round(v / f) on the integer v alone, so
    // both come from tables while they stay small.
    if (fd <= 1000.0) {
        std::vector<int> t(256);
        for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = static_cast<int>(RoundHalfEven(c * fd));
        const int vMin = t[0] - 765, vMax = t[255] + 765;
        std::vector<uint8_t> r(static_cast<size_t>(vMax - vMin + 1));
        for (int v = vMin; v <= vMax; ++v) r[static_cast<size_t>(v - vMin)] = RoundToByte(v / fd);
        const int* tl = t.data();
        const uint8_t* rl = r.data() - vMin;
        ForInnerRows(
            *this, Dib, [&](const uint8_t* lo, const uint8_t* mid, const uint8_t* hi, uint8_t* out, int W) {
                for (int x = 1; x <= W - 2; ++x) {
                    const int i = 4 * x;
                    for (int c = i; c < i + 3; ++c) {
                        const int v =
                            tl[mid[c]] + lo[c + 4] + mid[c + 4] + lo[c] - hi[c - 4] - mid[c - 4] - hi[c];
                        out[c] = rl[v];
                    }
                }
            });
    } else {
        ForInnerRows(*this, Dib,
                     [&](const uint8_t* lo, const uint8_t* mid, const uint8_t* hi, uint8_t* out, int W) {
                         for (int x = 1; x <= W - 2; ++x) {
                             const int i = 4 * x;
                             for (int c = i; c < i + 3; ++c) {
                                 const double v = RoundHalfEven(mid[c] * fd) + lo[c + 4] + mid[c + 4] +
                                                  lo[c] - hi[c - 4] - mid[c - 4] - hi[c];
                                 out[c] = RoundToByte(v / fd);
                             }
                         }
                     });
    }
}
