// Crimmins speckle removal, gentle (four rules) and strong (all eight rules). Both work in
// place through four passes (vertical, horizontal and the two diagonals), so a neighbour that
// was already treated in the same pass is seen with its new value. The outermost ring of
// pixels is read but never written.
#include <algorithm>
#include <array>

#include "imaging/cDib.h"
#include "imaging/filters/FilterFrame.h"
#include "imaging/filters/Neighbourhood.h"
#include "imaging/filters/CrimminsRules.h"
#include "imaging/filters/cDIBFilter.h"

using namespace filterframe;

namespace {

// One row of a pass whose neighbours lie in other rows: every inner byte of the row is
// independent of the others, so the loop vectorises (16-bit lanes). First neighbour at
// rowA[i + dA], second at rowC[i + dC].
template <class Rules>
void RowAcross(uint8_t* __restrict row, const uint8_t* __restrict rowA, int dA,
               const uint8_t* __restrict rowC, int dC, int W) {
    const int end = InnerEnd(W);
    for (int i = InnerBegin(); i < end; ++i) {
        const int16_t p = row[i];
        const int16_t v =
            Rules::Apply(p, static_cast<int16_t>(rowA[i + dA]), static_cast<int16_t>(rowC[i + dC]));
        const int16_t m = static_cast<int16_t>((((i & 3) + 1) >> 2) - 1);  // 0 for a fourth byte
        row[i] = static_cast<uint8_t>((v & m) | (p & ~m));
    }
}

// The horizontal pass: the left neighbour was treated just before, so each row is a chain of
// dependent steps. The rules depend only on the differences to the two neighbours, so one
// table look-up does a step, and several rows (independent of each other in this pass) run
// side by side to keep the processor busy.
template <class Rules, int N>
void RowsAlong(uint8_t* const* rows, int W) {
    const auto& delta = DeltaTable<Rules>();
    for (int x = 1; x <= W - 2; ++x) {
        for (int r = 0; r < N; ++r) {
            uint8_t* px = rows[r] + 4 * x;
            for (int c = 0; c < 3; ++c) {
                const int p = px[c];
                const int da = std::clamp(px[c - 4] - p, -kSpeckleReach, kSpeckleReach);
                const int dc = std::clamp(px[c + 4] - p, -kSpeckleReach, kSpeckleReach);
                px[c] = static_cast<uint8_t>(
                    p + delta[static_cast<size_t>((da + kSpeckleReach) * kSpeckleSpan + dc + kSpeckleReach)]);
            }
        }
    }
}

template <class Rules>
void Speckle(cDIBFilter& F, cDib& Dib) {
    const int32_t W = Dib.Width(), H = Dib.Height();
    const bool work = W >= 3;
    int64_t k = 0;
    auto progress = [&] { F.Progress(PassProgress(++k, 4)); };

    // Pass 1: (x, y - 1) and (x, y + 1).
    for (int32_t y = 1; y <= H - 2; ++y) {
        if (work) RowAcross<Rules>(Row(Dib, y), Row(Dib, y - 1), 0, Row(Dib, y + 1), 0, W);
        progress();
    }
    // Pass 2: (x - 1, y) and (x + 1, y), four rows at a time.
    int32_t y = 1;
    for (; y + 3 <= H - 2; y += 4) {
        uint8_t* rows[4] = {Row(Dib, y), Row(Dib, y + 1), Row(Dib, y + 2), Row(Dib, y + 3)};
        if (work) RowsAlong<Rules, 4>(rows, W);
        for (int i = 0; i < 4; ++i) progress();
    }
    for (; y <= H - 2; ++y) {
        uint8_t* rows[1] = {Row(Dib, y)};
        if (work) RowsAlong<Rules, 1>(rows, W);
        progress();
    }
    // Pass 3: (x - 1, y - 1) and (x + 1, y + 1).
    for (y = 1; y <= H - 2; ++y) {
        if (work) RowAcross<Rules>(Row(Dib, y), Row(Dib, y - 1), -4, Row(Dib, y + 1), 4, W);
        progress();
    }
    // Pass 4: (x - 1, y + 1) and (x + 1, y - 1).
    for (y = 1; y <= H - 2; ++y) {
        if (work) RowAcross<Rules>(Row(Dib, y), Row(Dib, y + 1), -4, Row(Dib, y - 1), 4, W);
        progress();
    }
    F.ProgressEnd();
}

}  // namespace

void cDIBFilter::Despeckle(cDib& Dib) {
    if (Dib.hDIB() == 0) return;
    Speckle<FourRules>(*this, Dib);
}

void cDIBFilter::DespeckleMore(cDib& Dib) {
    if (Dib.hDIB() == 0) return;
    Speckle<EightRules>(*this, Dib);
}
