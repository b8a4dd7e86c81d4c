// Dilate and erode over the five-pixel cross (the pixel and its four edge neighbours), read
// from the picture as it was when the call began; the outermost ring keeps its values.
#include "imaging/cDib.h"
#include "imaging/filters/Neighbourhood.h"
#include "imaging/filters/cDIBFilter.h"

using namespace filterframe;

namespace {

// Each colour byte becomes pick(pick(pick(below, left), pick(centre, right)), above); the
// fourth bytes keep their values.
template <class Pick>
void CrossRank(cDIBFilter& F, cDib& Dib, Pick pick) {
    ForInnerRows(F, Dib,
                 [&](const uint8_t* __restrict lo, const uint8_t* __restrict mid,
                     const uint8_t* __restrict hi, uint8_t* __restrict out, int W) {
                     const int end = InnerEnd(W);
                     for (int i = InnerBegin(); i < end; ++i) {
                         const uint8_t v =
                             pick(pick(pick(lo[i], mid[i - 4]), pick(mid[i], mid[i + 4])), hi[i]);
                         out[i] = IsFourthByte(i) ? mid[i] : v;
                     }
                 });
}

}  // namespace

void cDIBFilter::RankFilterMaximum(cDib& Dib) {
    if (Dib.hDIB() == 0) return;
    CrossRank(*this, Dib, [](uint8_t a, uint8_t b) { return std::max(a, b); });
}

void cDIBFilter::RankFilterMinimum(cDib& Dib) {
    if (Dib.hDIB() == 0) return;
    CrossRank(*this, Dib, [](uint8_t a, uint8_t b) { return std::min(a, b); });
}
