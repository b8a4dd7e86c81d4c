/*
 * Moves blocks of 4-byte pixels between surfaces, or within one, either at their own size or
 * scaled. The plain copy trims its rectangle once and then moves whole row pieces, while the
 * stretch maps target pixels one by one and skips those without a place or a source. Both count
 * rows from the top and leave the flip to bottom-up memory to Surface::pixel.
 */
#include "imaging/Surface.h"

#include <cstdlib>
#include <cstring>
#include <vector>

void SurfaceBlt(const Surface& dst, int x, int y, int w, int h, const Surface& src, int xSrc, int ySrc) {
    if (dst.isNull() || src.isNull() || w <= 0 || h <= 0) return;
    // Clip the block against both surfaces, moving both origins together.
    auto clip = [](int& d, int& s, int& n, int dLimit, int sLimit) {
        // With d = -3, s = 0, n = 10 this gives d = 0, s = 3, n = 7, so the remaining pixels keep
        // their pairing.
        if (d < 0) {
            s -= d;
            n += d;
            d = 0;
        }
        if (s < 0) {
            d -= s;
            n += s;
            s = 0;
        }
        if (d + n > dLimit) n = dLimit - d;
        if (s + n > sLimit) n = sLimit - s;
    };
    clip(x, xSrc, w, dst.width, src.width);
    clip(y, ySrc, h, dst.height, src.height);
    // A block wholly outside leaves a zero or negative extent, which must not reach the unsigned
    // rowBytes.
    if (w <= 0 || h <= 0) return;
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    const bool same = dst.bits == src.bits;
    // Overlapping copies within one surface go row by row in the safe direction.
    if (same && y > ySrc) {
        // Moving down, the bottom row goes first, before its source rows are overwritten; memmove
        // covers sideways overlap.
        for (int r = h - 1; r >= 0; --r)
            std::memmove(dst.pixel(x, y + r), src.pixel(xSrc, ySrc + r), rowBytes);
    } else {
        for (int r = 0; r < h; ++r) std::memmove(dst.pixel(x, y + r), src.pixel(xSrc, ySrc + r), rowBytes);
    }
}

void SurfaceStretch(const Surface& dst, int x, int y, int w, int h, const Surface& src, int xSrc, int ySrc,
                    int wSrc, int hSrc) {
    if (dst.isNull() || src.isNull() || w == 0 || h == 0 || wSrc == 0 || hSrc == 0) return;
    const int aw = std::abs(w), ah = std::abs(h), awSrc = std::abs(wSrc), ahSrc = std::abs(hSrc);
    // A negative extent starts at the given pixel and walks back: x = 9, w = -10 covers 9 down to
    // 0.
    const int dxStep = w < 0 ? -1 : 1, dyStep = h < 0 ? -1 : 1;
    const int sxStep = wSrc < 0 ? -1 : 1, syStep = hSrc < 0 ? -1 : 1;

    // Drawing a surface onto itself reads from a copy, so no pixel is read after it was written.
    std::vector<uint8_t> copy;
    Surface from = src;
    if (src.bits == dst.bits) {
        copy.assign(src.bits, src.bits + static_cast<size_t>(src.width) * src.height * 4);
        from.bits = copy.data();
    }

    // Source column of each target column: the one under the target pixel's centre.
    std::vector<int> srcCol(static_cast<size_t>(aw));
    for (int j = 0; j < aw; ++j) {
        // Shrinking 4 columns to 2 picks 1 and 3; k stays below awSrc.
        const int k = static_cast<int>((int64_t{2} * j + 1) * awSrc / (int64_t{2} * aw));
        srcCol[static_cast<size_t>(j)] = xSrc + k * sxStep;
    }
    for (int i = 0; i < ah; ++i) {
        const int ty = y + i * dyStep;
        // Skipping instead of trimming leaves the scale, taken from the full extents, unchanged.
        if (ty < 0 || ty >= dst.height) continue;
        const int k = static_cast<int>((int64_t{2} * i + 1) * ahSrc / (int64_t{2} * ah));
        const int sy = ySrc + k * syStep;
        if (sy < 0 || sy >= from.height) continue;
        const uint8_t* srcRow = from.pixel(0, sy);
        for (int j = 0; j < aw; ++j) {
            const int tx = x + j * dxStep;
            if (tx < 0 || tx >= dst.width) continue;
            const int sx = srcCol[static_cast<size_t>(j)];
            if (sx < 0 || sx >= from.width) continue;
            std::memcpy(dst.pixel(tx, ty), srcRow + static_cast<size_t>(sx) * 4, 4);
        }
    }
}
