/*
 * Holds the rounding helpers to std::nearbyint and to fixed whole numbers, on ties, signed zeros,
 * huge values and NaN.
 */
#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The fast rounding gives what std::nearbyint gives in the default mode, down to the sign of a
// zero (a negative fraction rounded to zero must stay "-0" wherever it is formatted).
TEST(Rounding, HalfToEvenEqualsTheDefaultRoundingMode) {
    const double inf = std::numeric_limits<double>::infinity();
    // 0.49999999999999994 is the largest double below 0.5, so adding 0.5 and truncating would give
    // 1; from 2^52 on, as at 4503599627370497.0, doubles hold no fraction and must come back
    // unchanged.
    for (double v : {0.5,
                     1.5,
                     2.5,
                     3.5,
                     -0.5,
                     -1.5,
                     -2.5,
                     0.49999999999999994,
                     -0.4,
                     -0.0,
                     0.0,
                     1e-300,
                     -1e-300,
                     254.5,
                     255.5,
                     2251799813685247.5,
                     -2251799813685247.5,
                     4503599627370497.0,
                     1e300,
                     -1e300,
                     inf,
                     -inf}) {
        const double got = rounding::RoundHalfEven(v);
        const double want = std::nearbyint(v);
        EXPECT_EQ(got, want) << v;
        // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign needs its own check.
        EXPECT_EQ(std::signbit(got), std::signbit(want)) << v;
    }
    EXPECT_TRUE(std::isnan(rounding::RoundHalfEven(std::nan(""))));
}

TEST(Rounding, WholeNumbersInTheirTypes) {
    EXPECT_EQ(rounding::RoundHalfEvenTo<int>(2.5), 2);
    EXPECT_EQ(rounding::RoundHalfEvenTo<int>(-3.5), -4);
    // Below 2^52 doubles still step by 0.5, so this sum is an exact tie and goes to the even
    // neighbour.
    EXPECT_EQ(rounding::RoundHalfEvenTo<long long>(4.5e15 + 0.5), 4500000000000000LL);
    EXPECT_EQ(rounding::RoundHalfEvenTo<uint8_t>(254.5), 254);

    // Out-of-range values stop at the nearer int32_t limit and NaN gives 0, where a plain cast
    // would be undefined.
    EXPECT_EQ(rounding::RoundToInt32(1e12), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(rounding::RoundToInt32(-1e12), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(rounding::RoundToInt32(std::nan("")), 0);
    EXPECT_EQ(rounding::RoundToInt32(-7.5), -8);
}
