#pragma once
// Small helpers shared by the filter files: rounding, clamping, progress counting and row
// access. Everything here is inline so that the pixel loops stay free of calls.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "imaging/cDib.h"
#include "platform/Rounding.h"

namespace filterframe {

using rounding::RoundHalfEven;

// Rounds half to even and limits to 0 ... 255; safe for any value, NaN included.
inline uint8_t RoundToByte(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(static_cast<int>(RoundHalfEven(v)));
}

// The same for a value known to lie within +-2^30, without branches so that loops vectorise.
inline int RoundClampSmall(double v) {
    constexpr double kMagic = 6755399441055744.0;
    int r = static_cast<int>((v + kMagic) - kMagic);
    r = r < 0 ? 0 : r;
    return r > 255 ? 255 : r;
}

inline uint8_t ClampByte(int v) {
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// k / n rounded to the nearest integer, halves to even: the progress value after k rows of a
// filter with n passes (a single-precision counter growing by 1/n gives the same values, but
// only while it has bits to spare).
inline int32_t PassProgress(int64_t k, int64_t n) {
    const int64_t q = k / n, r = k % n;
    if (2 * r < n) return static_cast<int32_t>(q);
    if (2 * r > n) return static_cast<int32_t>(q + 1);
    return static_cast<int32_t>(q + (q & 1));
}

// A float stored from a double, as the filters keep their factors in single precision.
inline float Single(double v) {
    return static_cast<float>(v);
}

inline uint8_t* Row(cDib& dib, int32_t y) {
    return dib.lpBits() + static_cast<size_t>(y) * static_cast<size_t>(dib.Width()) * 4u;
}
inline const uint8_t* Row(const cDib& dib, int32_t y) {
    return dib.lpBits() + static_cast<size_t>(y) * static_cast<size_t>(dib.Width()) * 4u;
}
inline size_t RowBytes(const cDib& dib) {
    return static_cast<size_t>(dib.Width()) * 4u;
}

// Sizes a work buffer; false when the memory cannot be had, so that a filter can return
// without change and without events instead of throwing out of a pixel loop.
template <class T>
bool TryResize(std::vector<T>& v, size_t n) {
    try {
        v.assign(n, T{});
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

// The colour neighbourhood of the colour-selective filters: T = (Extent x 1.275)^2 + 1,
// rounded half to even. Very large extents are capped where every colour already lies inside
// (the largest squared distance is 3 x 255^2).
inline int32_t NeighbourhoodThreshold(int32_t Extent) {
    const double e = static_cast<double>(Extent) * 127.5 / 100.0;
    const double t = RoundHalfEven(e * e + 1.0);
    return t > 1.0e9 ? 1000000000 : static_cast<int32_t>(t);
}

// Squared colour distance in 32 bits (at most 3 x 255^2).
inline int32_t ColourDistance(int b, int g, int r, int b0, int g0, int r0) {
    return (g - g0) * (g - g0) + (b - b0) * (b - b0) + (r - r0) * (r - r0);
}

// Brings b, g and r into 0 ... 255, sharing a channel's overflow out among the other two
// (half to each, truncated toward zero).
inline void FitChannels(int& b, int& g, int& r) {
    while (b < 0 || b > 255 || g < 0 || g > 255 || r < 0 || r > 255) {
        if (b <= 0 && g <= 0 && r <= 0) b = g = r = 0;
        if (b >= 255 && g >= 255 && r >= 255) b = g = r = 255;
        if (b < 0) {
            g += b / 2;
            r += b / 2;
            b = 0;
        }
        if (b > 255) {
            g += (b - 255) / 2;
            r += (b - 255) / 2;
            b = 255;
        }
        if (g < 0) {
            b += g / 2;
            r += g / 2;
            g = 0;
        }
        if (g > 255) {
            b += (g - 255) / 2;
            r += (g - 255) / 2;
            g = 255;
        }
        if (r < 0) {
            g += r / 2;
            b += r / 2;
            r = 0;
        }
        if (r > 255) {
            g += (r - 255) / 2;
            b += (r - 255) / 2;
            r = 255;
        }
    }
}

}  // namespace filterframe
