#pragma once
// Rounding to whole numbers. Wherever the program rounds a size or a value it takes the nearest
// whole number and sends a half to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2.
#include <cmath>
#include <cstdint>
#include <limits>

namespace rounding {

// The nearest whole number, halves to even: the same value as std::nearbyint in the default
// rounding mode, the sign of a zero result, infinities and NaN included. Adding and taking away
// 1.5 x 2^52 lets the FPU do the rounding without a library call, which keeps pixel loops
// vectorisable on plain SSE2.
inline double RoundHalfEven(double v) {
    constexpr double kMagic = 6755399441055744.0;  // 1.5 x 2^52
    if (v < 2251799813685248.0 && v > -2251799813685248.0) return std::copysign((v + kMagic) - kMagic, v);
    return std::nearbyint(v);
}

// RoundHalfEven as an `Int`; the rounded value must fit in `Int`.
template <class Int>
Int RoundHalfEvenTo(double v) {
    return static_cast<Int>(RoundHalfEven(v));
}

// RoundHalfEven kept inside the 32-bit range; NaN gives 0.
inline int32_t RoundToInt32(double v) {
    const double r = RoundHalfEven(v);
    if (!(r == r)) return 0;
    if (r >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (r <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(r);
}

}  // namespace rounding
