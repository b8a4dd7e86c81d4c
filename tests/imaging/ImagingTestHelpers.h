#pragma once
// Small pictures made by the imaging tests, and pixel access by position as shown.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <functional>

#include "imaging/cDib.h"
#include "support/TestSupport.h"

namespace imagingtest {

struct Bgr {
    uint8_t b, g, r;
    bool operator==(const Bgr&) const = default;
};

// Pixel (x, y) with y = 0 the top row as shown.
inline Bgr At(const cDib& d, int x, int y) {
    const uint8_t* p = d.lpBits() + (static_cast<size_t>(d.Height() - 1 - y) * d.Width() + x) * 4;
    return {p[0], p[1], p[2]};
}

inline void Set(cDib& d, int x, int y, Bgr c) {
    uint8_t* p = d.lpBits() + (static_cast<size_t>(d.Height() - 1 - y) * d.Width() + x) * 4;
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
}

// Every pixel gets a colour of its own from its position.
inline void FillDistinct(cDib& d) {
    for (int y = 0; y < d.Height(); ++y)
        for (int x = 0; x < d.Width(); ++x)
            Set(d, x, y, {uint8_t(10 * x + 1), uint8_t(20 * y + 2), uint8_t(x * 7 + y * 13 + 3)});
}

// A smooth picture that a lossy writer keeps close.
inline void FillGradient(cDib& d) {
    for (int y = 0; y < d.Height(); ++y)
        for (int x = 0; x < d.Width(); ++x)
            Set(d, x, y,
                {uint8_t(255 * x / std::max(1, d.Width() - 1)),
                 uint8_t(255 * y / std::max(1, d.Height() - 1)), 128});
}

// Runs `body` with files limited to `bytes`, as on a full disk: writing past it fails.
inline void WithFileSizeLimit(rlim_t bytes, const std::function<void()>& body) {
    testsupport::FileSizeLimit limit(bytes);
    body();
}

using testsupport::AsUnprivilegedUser;

}  // namespace imagingtest
