// Dilate and erode over the five-pixel cross (the pixel and its four edge neighbours), read
// from the picture as it was when the call began; the outermost ring keeps its values.
#include "imaging/cDib.h"
#include "imaging/filters/Neighbourhood.h"
#include "imaging/filters/cDIBFilter.h"

using namespace filterframe;

void cDIBFilter::RankFilterMaximum(cDib& Dib) {
    if (Dib.hDIB() == 0) return;
    ForInnerRows(*this, Dib,
                 [](const uint8_t* __restrict lo, const uint8_t* __restrict mid, const uint8_t* __restrict hi,
                    uint8_t* __restrict out, int W) {
                     const int end = InnerEnd(W);
                     for (int i = InnerBegin(); i < end; ++i) {
                         const uint8_t v = std::max(
                             std::max(std::max(lo[i], mid[i - 4]), std::max(mid[i], mid[i + 4])), hi[i]);
                         out[i] = IsFourthByte(i) ? mid[i] : v;
                     }
                 });
}

void cDIBFilter::RankFilterMinimum(cDib& Dib) {
    if (Dib.hDIB() == 0) return;
    ForInnerRows(*this, Dib,
                 [](const uint8_t* __restrict lo, const uint8_t* __restrict mid, const uint8_t* __restrict hi,
                    uint8_t* __restrict out, int W) {
                     const int end = InnerEnd(W);
                     for (int i = InnerBegin(); i < end; ++i) {
                         const uint8_t v = std::min(
                             std::min(std::min(lo[i], mid[i - 4]), std::min(mid[i], mid[i + 4])), hi[i]);
                         out[i] = IsFourthByte(i) ? mid[i] : v;
                     }
                 });
}
