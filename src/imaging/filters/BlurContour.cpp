// Blur and contour: 3 x 3 filters that read every neighbourhood as the picture was when the
// call began, and leave the outermost ring of pixels as it was.
#include "imaging/cDib.h"
#include "imaging/filters/Neighbourhood.h"
#include "imaging/filters/cDIBFilter.h"

using namespace filterframe;

namespace {

// Sum of the eight neighbours of byte i.
inline int Ring8(const uint8_t* lo, const uint8_t* mid, const uint8_t* hi, int i) {
    return lo[i - 4] + lo[i] + lo[i + 4] + mid[i - 4] + mid[i + 4] + hi[i - 4] + hi[i] + hi[i + 4];
}

}  // namespace

void cDIBFilter::Blur(cDib& Dib, int32_t Strength) {
    if (Dib.hDIB() == 0) return;
    // Above 100 the centre weight is no longer positive; no caller goes there.
    if (Strength > 100) return;
    const int64_t K = 101 - int64_t{Strength};
    const int64_t D = K + 8;
    CentreWeightedMean(*this, Dib, K, D, [](const uint8_t* lo, const uint8_t* mid, const uint8_t* hi, int i) {
        return Ring8(lo, mid, hi, i);
    });
}

void cDIBFilter::Contour(cDib& Dib) {
    if (Dib.hDIB() == 0) return;
    ForInnerRows(*this, Dib,
                 [](const uint8_t* __restrict lo, const uint8_t* __restrict mid, const uint8_t* __restrict hi,
                    uint8_t* __restrict out, int W) {
                     const int end = InnerEnd(W);
                     for (int i = InnerBegin(); i < end; ++i) {
                         uint8_t m = lo[i - 4];
                         m = std::max(m, lo[i]);
                         m = std::max(m, lo[i + 4]);
                         m = std::max(m, mid[i - 4]);
                         m = std::max(m, mid[i]);
                         m = std::max(m, mid[i + 4]);
                         m = std::max(m, hi[i - 4]);
                         m = std::max(m, hi[i]);
                         m = std::max(m, hi[i + 4]);
                         const uint8_t v = static_cast<uint8_t>(255 - (m - mid[i]));
                         out[i] = IsFourthByte(i) ? mid[i] : v;
                     }
                 });
}
