#include "imaging/FitRule.h"

#include <algorithm>
#include <cstdint>

namespace fitrule {

namespace {

// num / den rounded half to even, for num >= 0 and den > 0; exact, so a true half is never
// mistaken for 0.4999... as a quotient of doubles would be.
int64_t RoundedQuotient(int64_t num, int64_t den) {
    int64_t q = num / den;
    const int64_t twice = 2 * (num % den);
    if (twice > den || (twice == den && (q & 1))) ++q;
    return q;
}

}  // namespace

Size Fill(int w, int h, int W, int H) {
    if (w <= 0 || h <= 0) return {};
    const int64_t bw = std::max(W, 0), bh = std::max(H, 0);
    // W / w <= H / h without dividing.
    const int boxW = static_cast<int>(bw), boxH = static_cast<int>(bh);
    if (bw * h <= bh * w) return {boxW, AtLeastOnePixel(static_cast<int>(RoundedQuotient(bw * h, w)), boxW)};
    return {AtLeastOnePixel(static_cast<int>(RoundedQuotient(bh * w, h)), boxH), boxH};
}

int AtLeastOnePixel(int rounded, int box) {
    return std::max(rounded, box > 0 ? 1 : 0);
}

Size Fit(int w, int h, int W, int H) {
    if (w <= 0 || h <= 0) return {};
    if (w <= W && h <= H) return {w, h};
    return Fill(w, h, W, H);
}

}  // namespace fitrule
