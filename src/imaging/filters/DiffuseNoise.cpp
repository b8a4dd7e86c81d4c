// The random filters: Diffuse (each visited pixel takes the colour of a random pixel nearby,
// as the picture was when the call began) and Noise (one random offset per visited pixel,
// the same for its three channels). Both visit a square grid of spacing Step.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/cDib.h"
#include "imaging/filters/FilterFrame.h"
#include "imaging/filters/Rnd.h"
#include "imaging/filters/cDIBFilter.h"

using namespace filterframe;

void cDIBFilter::Diffuse(cDib& Dib, int32_t HorizontalFactor, int32_t VerticalFactor, int32_t Step) {
    if (Dib.hDIB() == 0) return;
    const int32_t W = Dib.Width(), H = Dib.Height();
    if (Step < 1) Step = 1;
    // A pixel reads from rows y - VerticalFactor ... y + VerticalFactor of the picture as it
    // was. Rows above y are still untouched; the originals of row y and the rows below it
    // within reach are kept in a ring, each saved just before its row can be written.
    const int64_t reach = std::min<int64_t>(std::abs(int64_t{VerticalFactor}), H - 1);
    const size_t keep = static_cast<size_t>(reach + 1);
    const size_t rb = RowBytes(Dib);
    std::vector<uint8_t> ring;
    if (!TryResize(ring, keep * rb)) return;
    int64_t saved = -1;  // the highest row saved so far

    const double hf = HorizontalFactor, vf = VerticalFactor;
    const double hSpan = 2.0 * hf, vSpan = 2.0 * vf;
    // Positions are clamped in double first, so any factor stays inside the picture.
    const double xLast = W - 1, yLast = H - 1;
    for (int64_t y = 0; y < H; y += Step) {
        for (; saved < y; ++saved) {
            std::memcpy(ring.data() + static_cast<size_t>((saved + 1) % static_cast<int64_t>(keep)) * rb,
                        Row(Dib, static_cast<int32_t>(saved + 1)), rb);
        }
        uint8_t* out = Row(Dib, static_cast<int32_t>(y));
        for (int64_t x = 0; x < W; x += Step) {
            double xs = RoundHalfEven(rnd::Rnd() * hSpan + static_cast<double>(x) - hf);
            double ys = RoundHalfEven(rnd::Rnd() * vSpan + static_cast<double>(y) - vf);
            xs = xs < 0.0 ? 0.0 : (xs > xLast ? xLast : xs);
            ys = ys < 0.0 ? 0.0 : (ys > yLast ? yLast : ys);
            const int64_t sy = static_cast<int64_t>(ys);
            const uint8_t* srcRow =
                sy > y ? Row(Dib, static_cast<int32_t>(sy))
                       : ring.data() + static_cast<size_t>(sy % static_cast<int64_t>(keep)) * rb;
            const uint8_t* s = srcRow + static_cast<size_t>(xs) * 4u;
            uint8_t* d = out + static_cast<size_t>(x) * 4u;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
        Progress(static_cast<int32_t>(y));
    }
    ProgressEnd();
}

void cDIBFilter::Noise(cDib& Dib, int32_t Amount, int32_t Step) {
    if (Dib.hDIB() == 0) return;
    // A Step below 1 would never advance; no caller passes one, and it is taken as 1.
    if (Step < 1) Step = 1;
    const int32_t W = Dib.Width(), H = Dib.Height();
    const double span = 2.0 * Amount, a = Amount;
    for (int64_t y = 0; y < H; y += Step) {
        uint8_t* out = Row(Dib, static_cast<int32_t>(y));
        for (int64_t x = 0; x < W; x += Step) {
            double n = RoundHalfEven(rnd::Rnd() * span - a);
            // Anything beyond +-255 saturates every channel alike.
            n = n < -255.0 ? -255.0 : (n > 255.0 ? 255.0 : n);
            const int N = static_cast<int>(n);
            uint8_t* d = out + static_cast<size_t>(x) * 4u;
            d[0] = ClampByte(d[0] + N);
            d[1] = ClampByte(d[1] + N);
            d[2] = ClampByte(d[2] + N);
        }
        Progress(static_cast<int32_t>(y));
    }
    ProgressEnd();
}
