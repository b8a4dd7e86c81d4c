/*
 * Holds a 24-bit bottom-up picture in bits_ and converts it to and from four-byte pixel layouts.
 * Create or CreateDIB must succeed before there is anything to work on; after a failure or
 * ClearUp, bits_ is empty while the size fields keep their values, so the methods test bits_
 * rather than the size. LoadPictureBlt and PaintPicture turn rows over between screen order and
 * memory order, whereas ToBGRX and the resampling stay in memory order throughout.
 */
#include "imaging/cDIBSection.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <random>

#include "platform/Clipboard.h"
#include "platform/Rounding.h"

// The size is stored first because BytesPerScanLine computes from width_. On failure the requested
// size remains, but bits_ is empty and hDIB is 0.
bool cDIBSection::CreateDIB(int Width, int Height, intptr_t& hDIB) {
    width_ = Width;
    height_ = Height;
    hDIB = 0;
    bits_ = {};
    if (Width <= 0 || Height <= 0) return false;
    const int64_t bytes = int64_t{BytesPerScanLine()} * Height;
    if ((int64_t{Width} * 3 + 3) > std::numeric_limits<int32_t>::max() ||
        bytes > std::numeric_limits<int32_t>::max())
        return false;
    // Running out of memory is reported as false, like a bad size, so callers need no handler of
    // their own.
    try {
        bits_.assign(static_cast<size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
        bits_ = {};
        return false;
    }
    hDIB = this->hDIB();
    return true;
}

bool cDIBSection::Create(int Width, int Height) {
    ClearUp();
    intptr_t handle = 0;
    return CreateDIB(Width, Height, handle);
}

void cDIBSection::ClearUp() {
    bits_ = {};
}

void cDIBSection::CreateFromPicture(const Picture& Picture) {
    // The source must be exactly width x height x 4 bytes, because the copy below reads it without
    // row padding.
    if (Picture.isNull() || Picture.bits.size() != static_cast<size_t>(Picture.width) * Picture.height * 4) {
        ClearUp();
        return;
    }
    if (!Create(Picture.width, Picture.height)) return;
    // The cast only satisfies Surface's writable pointer; LoadPictureBlt does nothing but read
    // from it.
    const Surface from{Picture.width, Picture.height, const_cast<uint8_t*>(Picture.bits.data())};
    LoadPictureBlt(from, 0, 0);
}

// Pixels whose source position lies outside the surface are skipped and keep their former colour,
// so a partly covering source leaves the rest of the picture alone.
void cDIBSection::LoadPictureBlt(const Surface& SrcDC, int xSrc, int ySrc, int Width, int Height) {
    if (bits_.empty() || SrcDC.isNull()) return;
    const int w = Width < 0 ? width_ : Width, h = Height < 0 ? height_ : Height;
    const int stride = BytesPerScanLine();
    for (int y = 0; y < h && y < height_; ++y) {
        const int sy = ySrc + y;
        if (sy < 0 || sy >= SrcDC.height) continue;
        // Screen row y of this picture is memory row height - 1 - y.
        uint8_t* to = bits_.data() + static_cast<size_t>(height_ - 1 - y) * stride;
        for (int x = 0; x < w && x < width_; ++x) {
            const int sx = xSrc + x;
            if (sx < 0 || sx >= SrcDC.width) continue;
            const uint8_t* p = SrcDC.pixel(sx, sy);
            to[x * 3] = p[0];
            to[x * 3 + 1] = p[1];
            to[x * 3 + 2] = p[2];
        }
    }
}

// Both positions are tested for each pixel, since x, y, xSrc and ySrc may be negative or reach
// past an edge. The surface's fourth byte is not written.
void cDIBSection::PaintPicture(const Surface& DC, int x, int y, int Width, int Height, int xSrc,
                               int ySrc) const {
    if (bits_.empty() || DC.isNull()) return;
    const int w = Width < 0 ? width_ : Width, h = Height < 0 ? height_ : Height;
    const int stride = BytesPerScanLine();
    for (int r = 0; r < h; ++r) {
        const int sy = ySrc + r, ty = y + r;
        if (sy < 0 || sy >= height_ || ty < 0 || ty >= DC.height) continue;
        const uint8_t* from = bits_.data() + static_cast<size_t>(height_ - 1 - sy) * stride;
        for (int c = 0; c < w; ++c) {
            const int sx = xSrc + c, tx = x + c;
            if (sx < 0 || sx >= width_ || tx < 0 || tx >= DC.width) continue;
            uint8_t* p = DC.pixel(tx, ty);
            p[0] = from[sx * 3];
            p[1] = from[sx * 3 + 1];
            p[2] = from[sx * 3 + 2];
        }
    }
}

// Drops the row padding: a row of 5 pixels goes from 16 bytes to 20, with the fourth byte of each
// pixel 0.
PixelBytes cDIBSection::ToBGRX() const {
    PixelBytes out;
    if (bits_.empty()) return out;
    out.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    const int stride = BytesPerScanLine();
    for (int y = 0; y < height_; ++y) {
        const uint8_t* from = bits_.data() + static_cast<size_t>(y) * stride;
        uint8_t* to = out.data() + static_cast<size_t>(y) * width_ * 4;
        for (int x = 0; x < width_; ++x) {
            to[x * 4] = from[x * 3];
            to[x * 4 + 1] = from[x * 3 + 1];
            to[x * 4 + 2] = from[x * 3 + 2];
        }
    }
    return out;
}

bool cDIBSection::CopyToClipboard(bool AsDIB) const {
    if (AsDIB || bits_.empty()) return false;
    const PixelBytes pixels = ToBGRX();
    return clipboard::PutImage(PixelView{width_, height_, pixels.data()});
}

void cDIBSection::RandomiseBits(bool Grey) {
    if (bits_.empty()) return;
    // Seeded from the clock, so the noise is not repeatable.
    std::mt19937 random(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Rounding makes the end values 0 and 255 about half as likely as the levels between them.
    auto level = [&] { return rounding::RoundHalfEvenTo<uint8_t>(255.0 * unit(random)); };
    const int stride = BytesPerScanLine();
    for (int y = 0; y < height_; ++y) {
        uint8_t* row = bits_.data() + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width_; ++x) {
            if (Grey) {
                // The chained assignment draws a single number, which is what keeps the three
                // channels equal.
                row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = level();
            } else {
                row[x * 3] = 0;
                row[x * 3 + 1] = level();
                row[x * 3 + 2] = level();
            }
        }
    }
}

// An emptied source still yields a picture, a black one; nullptr comes only from a size that
// Create refuses.
std::unique_ptr<cDIBSection> cDIBSection::Resample(int NewHeight, int NewWidth) const {
    auto target = std::make_unique<cDIBSection>();
    if (!target->Create(NewWidth, NewHeight)) return nullptr;
    if (NewWidth == width_ && NewHeight == height_) {
        // Equal sizes mean equal row lengths, so the buffers match byte for byte, padding
        // included.
        if (!bits_.empty()) std::memcpy(target->bits_.data(), bits_.data(), bits_.size());
    } else {
        ResampleInto(*target);
    }
    return target;
}

void cDIBSection::ResampleInto(cDIBSection& Target) const {
    // Bilinear, with the steps of (size - 1) / target size; a source needs at least 2 x 2
    // pixels, and a smaller one leaves the target as it is.
    if (width_ < 2 || height_ < 2 || bits_.empty() || Target.bits_.empty()) return;
    // A target that has bits has a positive size, so neither division is by zero. Going from 5 to
    // 8 columns gives a step of 4 / 8 = 0.5, and column 7 then reads at 3.5, half from column 3
    // and half from column 4.
    const float sx = static_cast<float>(width_ - 1) / static_cast<float>(Target.width_);
    const float sy = static_cast<float>(height_ - 1) / static_cast<float>(Target.height_);
    const int stride = BytesPerScanLine(), tStride = Target.BytesPerScanLine();
    auto round = [](double v) { return rounding::RoundHalfEven(v); };
    for (int y = 0; y < Target.height_; ++y) {
        const float fy = sy * static_cast<float>(y);
        const int y0 = static_cast<int>(std::floor(fy));
        const float dy = fy - static_cast<float>(y0);
        const uint8_t* r0 = bits_.data() + static_cast<size_t>(y0) * stride;
        const uint8_t* r1 = bits_.data() + static_cast<size_t>(std::min(y0 + 1, height_ - 1)) * stride;
        uint8_t* out = Target.bits_.data() + static_cast<size_t>(y) * tStride;
        for (int x = 0; x < Target.width_; ++x) {
            const float fx = sx * static_cast<float>(x);
            const int x0 = static_cast<int>(std::floor(fx));
            // The position should stay below the last column; the limit keeps the right neighbour
            // inside the row even if float rounding lifts it that far.
            const int x1 = std::min(x0 + 1, width_ - 1);
            const float dx = fx - static_cast<float>(x0);
            for (int c = 0; c < 3; ++c) {
                // Blends vertically at both columns, then horizontally, rounding to even after
                // each step. With a = 10, b = 11 and dx = 0.5 the result is 10.5, stored as 10;
                // dropping the inner rounding would change some pixels.
                const double a = round((1.0 - dy) * r0[x0 * 3 + c] + dy * r1[x0 * 3 + c]);
                const double b = round((1.0 - dy) * r0[x1 * 3 + c] + dy * r1[x1 * 3 + c]);
                const double v = round((1.0 - dx) * a + dx * b);
                out[x * 3 + c] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
            }
        }
    }
}
