/*
 * Flips, resizes, turns and inverts a picture whose pixels are handled as one uint32_t each.
 * ApplyImageEffect first brings the surface to a 32-bit format, then either rewrites its rows in
 * place or has a new image built and moves that into the surface once it exists. Resize and Rotate
 * read their factors, angle and direction from shared variables, which must be set before the
 * call. Rotated moves whole pixels for multiples of 90 degrees and samples the nearest pixel for
 * other angles.
 */
#include "effects/mdlEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "imaging/Resample.h"
#include "platform/Rounding.h"

namespace mdlEffect {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

inline const uint32_t* Row(const QImage& image, int y) {
    return reinterpret_cast<const uint32_t*>(image.constScanLine(y));
}
// scanLine detaches an image that shares its pixels, so writing through this pointer leaves other
// copies unchanged; the const overload reads without that copy.
inline uint32_t* Row(QImage& image, int y) {
    return reinterpret_cast<uint32_t*>(image.scanLine(y));
}

// Calls back at multiples of 64 and at the end: 200 rows report 64, 128, 192 and 200.
void Report(const Progress& progress, int done, int total) {
    if (progress && (done % 64 == 0 || done == total)) progress(done, total);
}

// Quarter turns move pixels in square tiles, so that reads and writes both stay in cache.
QImage QuarterTurn(const QImage& src, bool clockwise, const Progress& progress) {
    const int w = src.width(), h = src.height();
    QImage out(h, w, src.format());
    if (out.isNull()) return out;
    const auto* from = reinterpret_cast<const uint32_t*>(src.constBits());
    // The stride is counted in pixels, as the index below steps through uint32_t values.
    const size_t stride = static_cast<size_t>(src.bytesPerLine()) / 4;
    constexpr int kTile = 64;
    for (int ty = 0; ty < w; ty += kTile) {
        for (int tx = 0; tx < h; tx += kTile)
            for (int y = ty; y < std::min(ty + kTile, w); ++y) {
                uint32_t* to = Row(out, y);
                // Clockwise: the result's (x, y) shows the source's (y, h - 1 - x);
                // anticlockwise the source's (w - 1 - y, x).
                const int end = std::min(tx + kTile, h);
                // For a source 3 wide and 2 high, the result's (0, 0) shows the source's (0, 1)
                // clockwise and (2, 0) anticlockwise.
                if (clockwise) {
                    for (int x = tx; x < end; ++x) to[x] = from[static_cast<size_t>(h - 1 - x) * stride + y];
                } else {
                    for (int x = tx; x < end; ++x)
                        to[x] = from[static_cast<size_t>(x) * stride + (w - 1 - y)];
                }
            }
        Report(progress, std::min(ty + kTile, w), w);
    }
    return out;
}

QImage HalfTurn(const QImage& src) {
    QImage out(src.size(), src.format());
    if (out.isNull()) return out;
    const int w = src.width(), h = src.height();
    for (int y = 0; y < h; ++y) {
        // Taking the rows from the bottom and reversing each puts the source's (w - 1 - x, h - 1 -
        // y) at (x, y).
        const uint32_t* from = Row(src, h - 1 - y);
        std::reverse_copy(from, from + w, Row(out, y));
    }
    return out;
}

QImage AnyTurn(const QImage& src, double degrees, bool clockwise, const Progress& progress) {
    const int w = src.width(), h = src.height();
    // The result is h by w at any angle: what turns beyond it is cut off, and places no source
    // pixel reaches become white.
    QImage out(h, w, src.format());
    if (out.isNull()) return out;
    // Screen rows grow downward, so a positive angle here turns the picture clockwise.
    const double a = (clockwise ? degrees : -degrees) * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    // These are the two centres: for 400 by 300, the result's (150, 200) shows the source's (200,
    // 150) whatever the angle.
    const int sx = w / 2, sy = h / 2, dx = h / 2, dy = w / 2;
    for (int y = 0; y < w; ++y) {
        uint32_t* to = Row(out, y);
        const double v = y - dy;
        for (int x = 0; x < h; ++x) {
            const double u = x - dx;
            // The source point that turns onto (x, y).
            const long px = std::lround(sx + u * c + v * s);
            const long py = std::lround(sy - u * s + v * c);
            to[x] = px >= 0 && py >= 0 && px < w && py < h ? Row(src, static_cast<int>(py))[px] : kWhite;
        }
        Report(progress, y + 1, w);
    }
    return out;
}

QImage Scaled(const QImage& src, double fx, double fy) {
    const QSize size = ResizedSize(src.size(), fx, fy);
    PixelBytes bits;
    // The view carries no stride, so the source rows must follow one another without gaps.
    if (!resample::Nearest(PixelView{src.width(), src.height(), src.constBits()}, size.width(), size.height(),
                           bits))
        return {};
    QImage out(size, QImage::Format_RGB32);
    if (out.isNull()) return out;
    const auto* from = reinterpret_cast<const uint32_t*>(bits.data());
    for (int y = 0; y < size.height(); ++y) {
        uint32_t* to = Row(out, y);
        const uint32_t* line = from + static_cast<size_t>(y) * size.width();
        // Format_RGB32 expects a top byte of 0xFF, so 0x00123456 is stored as 0xFF123456;
        // transparency does not survive scaling.
        for (int x = 0; x < size.width(); ++x) to[x] = line[x] | 0xFF000000u;
    }
    return out;
}

}  // namespace

QSize ResizedSize(QSize size, double fx, double fy) {
    const auto side = [](int n, double f) {
        // Halves go to the even number: 5 * 0.5 gives 2 and 7 * 0.5 gives 4. The clamp keeps a
        // side at 1 or more and within int.
        return static_cast<int>(std::clamp(rounding::RoundHalfEven(n * f), 1.0, 2147483647.0));
    };
    return {side(size.width(), fx), side(size.height(), fy)};
}

QImage Rotated(const QImage& source, double degrees, bool clockwise, const Progress& progress) {
    const QImage src = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                           ? source
                           : source.convertToFormat(QImage::Format_RGB32);
    // fmod keeps the sign, so -90 becomes 270 after the next line, which is a quarter turn the
    // other way; 450 becomes 90.
    double turn = std::fmod(degrees, 360.0);
    if (turn < 0) turn += 360.0;
    if (turn == 0) return src.copy();
    if (turn == 90) return QuarterTurn(src, clockwise, progress);
    if (turn == 180) return HalfTurn(src);
    if (turn == 270) return QuarterTurn(src, !clockwise, progress);
    return AnyTurn(src, turn, clockwise, progress);
}

bool ApplyImageEffect(int kind, QImage& surface, EffectWindow* window, const Progress& progress) {
    if (surface.isNull()) return false;
    // The row code below reads four bytes a pixel, so other formats are converted first; that
    // change stays even if the effect then fails.
    if (surface.format() != QImage::Format_RGB32 && surface.format() != QImage::Format_ARGB32)
        surface = surface.convertToFormat(QImage::Format_RGB32);
    const int w = surface.width(), h = surface.height();
    switch (kind) {
        case FlipHorizontal:
            for (int y = 0; y < h; ++y) std::reverse(Row(surface, y), Row(surface, y) + w);
            return true;
        case FlipVertical:
            // Stopping at h / 2 swaps each pair once: with 5 rows, 0 and 4, then 1 and 3, while
            // row 2 stays.
            for (int y = 0; y < h / 2; ++y)
                std::swap_ranges(Row(surface, y), Row(surface, y) + w, Row(surface, h - 1 - y));
            return true;
        case Resize: {
            if (window) window->DrawSelectionRect();
            QImage out = Scaled(surface, gResizeFactorX, gResizeFactorY);
            const bool scaled = !out.isNull();
            if (scaled) surface = std::move(out);
            // These calls follow a failed scaling too, so each DrawSelectionRect before it has its
            // partner after it.
            if (window) {
                window->DrawSelectionRect();
                window->AdjustPaintResizeBox();
                window->Form_Resize();
            }
            return scaled;
        }
        case Rotate: {
            QImage out = Rotated(surface, gRotateAngle, gRotateClockwise, progress);
            // A failed turn leaves the surface's picture as it was.
            if (out.isNull()) return false;
            surface = std::move(out);
            return true;
        }
        case Invert:
            for (int y = 0; y < h; ++y) {
                uint32_t* row = Row(surface, y);
                // The mask spares the alpha byte: 0xFF102030 becomes 0xFFEFDFCF, and a second pass
                // restores it.
                for (int x = 0; x < w; ++x) row[x] ^= 0x00FFFFFFu;
            }
            return true;
        default:
            return false;
    }
}

}  // namespace mdlEffect
