#pragma once
// The Crimmins rules of the two speckle filters, for a channel value p and its two neighbours
// a and c along one direction. Each rule sees the p left by the rules before it and moves it
// by one level; none can take p outside 0 ... 255.
#include <array>
#include <cstddef>
#include <cstdint>

namespace filterframe {

// The four rules for a neighbour two or more levels away (the range checks c > 0 and c < 255
// always hold when the comparison does, since a and c are bytes).
struct FourRules {
    template <class T>
    static T Apply(T p, T a, T c) {
        p = static_cast<T>(p - (a < static_cast<T>(p - 1)));
        p = static_cast<T>(p - (c < static_cast<T>(p - 1)));
        p = static_cast<T>(p + (a > static_cast<T>(p + 1)));
        p = static_cast<T>(p + (c > static_cast<T>(p + 1)));
        return p;
    }
};

struct EightRules {
    template <class T>
    static T Apply(T p, T a, T c) {
        p = static_cast<T>(p - (a < static_cast<T>(p - 1)));
        p = static_cast<T>(p - ((a < p) & (c <= p)));
        p = static_cast<T>(p - ((p > c) & (p >= a)));
        p = static_cast<T>(p - (c < static_cast<T>(p - 1)));
        p = static_cast<T>(p + (a > static_cast<T>(p + 1)));
        p = static_cast<T>(p + ((a > p) & (c >= p)));
        p = static_cast<T>(p + ((p < c) & (p <= a)));
        p = static_cast<T>(p + (c > static_cast<T>(p + 1)));
        return p;
    }
};

// The rules compare only differences, and p moves by at most 4 levels, so a neighbour 7 or
// more levels away acts as one exactly 7 away: the change of p is a function of the two
// differences clamped to -7 ... 7.
inline constexpr int kSpeckleReach = 7;
inline constexpr int kSpeckleSpan = 2 * kSpeckleReach + 1;

template <class Rules>
const std::array<int8_t, kSpeckleSpan * kSpeckleSpan>& DeltaTable() {
    static const auto table = [] {
        std::array<int8_t, kSpeckleSpan * kSpeckleSpan> t{};
        for (int da = -kSpeckleReach; da <= kSpeckleReach; ++da) {
            for (int dc = -kSpeckleReach; dc <= kSpeckleReach; ++dc) {
                t[static_cast<size_t>((da + kSpeckleReach) * kSpeckleSpan + dc + kSpeckleReach)] =
                    static_cast<int8_t>(Rules::Apply(128, 128 + da, 128 + dc) - 128);
            }
        }
        return t;
    }();
    return table;
}

}  // namespace filterframe
