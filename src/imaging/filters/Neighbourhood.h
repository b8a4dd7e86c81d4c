#pragma once
// The walk shared by the filters whose new pixel (x, y) depends only on the 3 x 3 block around
// it as the picture was when the call began (blur, contour, sharpen, soften, dilate, erode,
// relief). Rows are rewritten bottom-up, so the row above is still untouched when a row is
// computed; only the originals of the row below and of the row itself need keeping, which
// spares a copy of the whole picture and keeps the reads in cache.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/cDib.h"
#include "imaging/filters/FilterFrame.h"
#include "imaging/filters/cDIBFilter.h"

namespace filterframe {

// Kernel(below, row, above, out, W): below, row and above are the original rows y - 1, y and
// y + 1; out is row y of the picture. The kernel writes pixels 1 ... W - 2 of out.
// Progress is raised with Row = y for y = 1 ... H - 2, then ProgressEnd once.
template <class Kernel>
void ForInnerRows(cDIBFilter& F, cDib& Dib, Kernel&& kernel) {
    const int32_t W = Dib.Width(), H = Dib.Height();
    const size_t rb = RowBytes(Dib);
    const bool work = H >= 3 && W >= 3;
    std::vector<uint8_t> saved;
    if (work && !TryResize(saved, 2 * rb)) return;
    if (H >= 3) {
        uint8_t* below = saved.data();
        uint8_t* row = work ? below + rb : nullptr;
        if (work) std::memcpy(below, Row(Dib, 0), rb);
        for (int32_t y = 1; y <= H - 2; ++y) {
            if (work) {
                std::memcpy(row, Row(Dib, y), rb);
                kernel(static_cast<const uint8_t*>(below), static_cast<const uint8_t*>(row),
                       static_cast<const uint8_t*>(Row(Dib, y + 1)), Row(Dib, y), W);
                std::swap(below, row);
            }
            F.Progress(y);
        }
    }
    F.ProgressEnd();
}

// Bytes 4 ... 4 x (W - 1) - 1 of a row: the inner pixels, fourth bytes included. Kernels
// compute every byte of that range (so the loop vectorises) and put back the fourth byte.
inline int InnerBegin() {
    return 4;
}
inline int InnerEnd(int W) {
    return 4 * (W - 1);
}
inline bool IsFourthByte(int i) {
    return (i & 3) == 3;
}
// v for a colour byte, keep for a fourth byte, without a branch (a conditional float
// conversion would stop the vectoriser).
inline uint8_t ColourOr(int i, int v, uint8_t keep) {
    const int m = (((i & 3) + 1) >> 2) - 1;  // 0 for a fourth byte, all ones otherwise
    return static_cast<uint8_t>((v & m) | (keep & ~m));
}

// floor(n / d) for 0 <= n, through a float multiply that the compiler can vectorise. Exact
// while n + d < 2^22: (n + 0.5) / d lies at least 0.5/d from an integer, and the two float
// roundings move it by less than (n + d) x 2^-23 / d.
struct FloorDiv {
    float inv;
    explicit FloorDiv(int d) : inv(1.0f / static_cast<float>(d)) {}
    int operator()(int n) const { return static_cast<int>((static_cast<float>(n) + 0.5f) * inv); }
};

// A weighted mean over the 3 x 3 block (blur, soften): the new byte is
// floor((K x centre + neighbours(lo, mid, hi, i)) / D), with K > 0 and D > 0; neighbours adds up
// the original bytes around byte i that the filter weighs by 1. Fourth bytes keep their values.
template <class Neighbours>
void CentreWeightedMean(cDIBFilter& F, cDib& Dib, int64_t K, int64_t D, Neighbours neighbours) {
    if (D <= 1024) {
        const int k = static_cast<int>(K);
        const FloorDiv div(static_cast<int>(D));
        ForInnerRows(F, Dib,
                     [&](const uint8_t* __restrict lo, const uint8_t* __restrict mid,
                         const uint8_t* __restrict hi, uint8_t* __restrict out, int W) {
                         const int end = InnerEnd(W);
                         for (int i = InnerBegin(); i < end; ++i) {
                             const int v = div(k * mid[i] + neighbours(lo, mid, hi, i));
                             out[i] = ColourOr(i, v, mid[i]);
                         }
                     });
    } else {
        // A very negative Strength: a heavy centre weight, exact in 64 bits.
        ForInnerRows(F, Dib,
                     [&](const uint8_t* lo, const uint8_t* mid, const uint8_t* hi, uint8_t* out, int W) {
                         const int end = InnerEnd(W);
                         for (int i = InnerBegin(); i < end; ++i) {
                             if (IsFourthByte(i)) continue;
                             out[i] = static_cast<uint8_t>((K * mid[i] + neighbours(lo, mid, hi, i)) / D);
                         }
                     });
    }
}

}  // namespace filterframe
