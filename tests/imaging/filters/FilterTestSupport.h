#pragma once
// Small pictures for the filter tests: built from a function of (x, y) in pixel-view
// coordinates (y = 0 is the bottom row), with a fourth byte that differs from pixel to pixel
// so that any write to it shows.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "imaging/cDib.h"
#include "imaging/filters/cDIBFilter.h"

namespace filtertest {

struct Px {
    int b = 0, g = 0, r = 0;
    bool operator==(const Px& o) const { return b == o.b && g == o.g && r == o.r; }
};

inline Px Grey(int v) {
    return {v, v, v};
}

inline uint8_t FourthByte(int x, int y) {
    return static_cast<uint8_t>((x * 37 + y * 101 + 11) | 1);
}

inline void Fill(cDib& dib, int w, int h, const std::function<Px(int, int)>& at) {
    dib.Create(w, h, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = dib.lpBits() + 4 * (static_cast<size_t>(y) * w + x);
            const Px c = at(x, y);
            p[0] = static_cast<uint8_t>(c.b);
            p[1] = static_cast<uint8_t>(c.g);
            p[2] = static_cast<uint8_t>(c.r);
            p[3] = FourthByte(x, y);
        }
    }
}

inline Px At(const cDib& dib, int x, int y) {
    const uint8_t* p = dib.lpBits() + 4 * (static_cast<size_t>(y) * dib.Width() + x);
    return {p[0], p[1], p[2]};
}

inline uint8_t Fourth(const cDib& dib, int x, int y) {
    return dib.lpBits()[4 * (static_cast<size_t>(y) * dib.Width() + x) + 3];
}

inline void Set(cDib& dib, int x, int y, Px c) {
    uint8_t* p = dib.lpBits() + 4 * (static_cast<size_t>(y) * dib.Width() + x);
    p[0] = static_cast<uint8_t>(c.b);
    p[1] = static_cast<uint8_t>(c.g);
    p[2] = static_cast<uint8_t>(c.r);
}

// A deterministic, busy picture (not flat anywhere).
inline Px Busy(int x, int y) {
    const uint32_t h = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u * 97u;
    return {static_cast<int>(h & 0xFF), static_cast<int>((h >> 8) & 0xFF),
            static_cast<int>((h >> 16) & 0xFF)};
}

// Records the events of a filter object.
struct Recorder {
    std::vector<int32_t> rows;
    int ends = 0;
    template <class Source>
    explicit Recorder(Source& s) {
        s.Progress.connect([this](int32_t r) { rows.push_back(r); });
        s.ProgressEnd.connect([this] { ++ends; });
    }
};

// The values k / n rounded half to even for k = 1 ... count.
inline std::vector<int32_t> Counted(int64_t count, int n) {
    std::vector<int32_t> v;
    for (int64_t k = 1; k <= count; ++k) {
        const int64_t q = k / n, r = k % n;
        v.push_back(static_cast<int32_t>(2 * r < n ? q : (2 * r > n ? q + 1 : q + (q & 1))));
    }
    return v;
}

inline std::vector<int32_t> Range(int64_t from, int64_t to, int64_t step = 1) {
    std::vector<int32_t> v;
    for (int64_t y = from; y <= to; y += step) v.push_back(static_cast<int32_t>(y));
    return v;
}

}  // namespace filtertest
