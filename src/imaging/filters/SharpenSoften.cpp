// Sharpen and soften: 3 x 3 convolutions read from the picture as it was when the call began;
// the outermost ring of pixels keeps its values.
#include "imaging/cDib.h"
#include "imaging/filters/Neighbourhood.h"
#include "imaging/filters/cDIBFilter.h"

using namespace filterframe;

void cDIBFilter::Sharpen(cDib& Dib, int32_t Strength) {
    if (Dib.hDIB() == 0) return;
    // At 101 the divisor is 0 and beyond it negative; no caller passes more than 100.
    if (Strength > 100) return;
    const int64_t K = 109 - int64_t{Strength};
    const int64_t D = K - 8;
    if (D <= 1024) {
        const int k = static_cast<int>(K);
        const FloorDiv div(static_cast<int>(D));
        ForInnerRows(*this, Dib,
                     [&](const uint8_t* __restrict lo, const uint8_t* __restrict mid,
                         const uint8_t* __restrict hi, uint8_t* __restrict out, int W) {
                         const int end = InnerEnd(W);
                         for (int i = InnerBegin(); i < end; ++i) {
                             const int n = k * mid[i] - (lo[i - 4] + lo[i] + lo[i + 4] + mid[i - 4] +
                                                         mid[i + 4] + hi[i - 4] + hi[i] + hi[i + 4]);
                             // A negative numerator truncates toward zero to 0 or below: 0.
                             const int q = div(n < 0 ? 0 : n);
                             out[i] = ColourOr(i, q > 255 ? 255 : q, mid[i]);
                         }
                     });
    } else {
        ForInnerRows(*this, Dib,
                     [&](const uint8_t* lo, const uint8_t* mid, const uint8_t* hi, uint8_t* out, int W) {
                         const int end = InnerEnd(W);
                         for (int i = InnerBegin(); i < end; ++i) {
                             if (IsFourthByte(i)) continue;
                             const int64_t n = K * mid[i] - (lo[i - 4] + lo[i] + lo[i + 4] + mid[i - 4] +
                                                             mid[i + 4] + hi[i - 4] + hi[i] + hi[i + 4]);
                             const int64_t q = n / D;
                             out[i] = static_cast<uint8_t>(q < 0 ? 0 : (q > 255 ? 255 : q));
                         }
                     });
    }
}

void cDIBFilter::Soften(cDib& Dib, int32_t Strength) {
    if (Dib.hDIB() == 0) return;
    // Above 100 the centre weight is no longer positive; no caller goes there.
    if (Strength > 100) return;
    const int64_t K = 101 - int64_t{Strength};
    const int64_t D = K + 4;
    // The centre's four edge neighbours weigh 1, the corners 0.
    CentreWeightedMean(*this, Dib, K, D, [](const uint8_t* lo, const uint8_t* mid, const uint8_t* hi, int i) {
        return mid[i - 4] + mid[i + 4] + lo[i] + hi[i];
    });
}
