/*
 * Holds the working bitmap: allocates it, fills it from pictures or other surfaces, draws it,
 * turns it and hands it on. An empty bits_ is the one sign that no image exists, and the drawing
 * and turning methods return early on it, because width_, height_ and sizeImage_ can outlive the
 * pixels. Pixels arrive through Create, Adopt or fromPicture and leave through Stretch, View, Swap
 * or TakeBits. Both CreateFromStdPicture overloads meet in fromPicture, which differs between them
 * only in copying or taking the buffer. Progress and ProgressEnd are raised here by Orientation
 * alone.
 */
#include "imaging/cDib.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "imaging/FitRule.h"
#include "imaging/cDIBDither.h"
#include "imaging/cDIBPal.h"
#include "platform/Clipboard.h"
#include "platform/Rounding.h"

bool cDib::Create(int Width, int Height, int32_t FillColor) {
    Destroy();
    width_ = Width;
    height_ = Height;
    const int64_t bytes = int64_t{4} * Width * Height;
    // The product is 64-bit so the limit can be tested before narrowing: 23170 x 23170 needs
    // 2,147,395,600 bytes and fits, 23171 x 23171 needs 2,147,580,964 and is refused. On refusal
    // width_ and height_ already hold the requested size, so test the result or hDIB, not the
    // size.
    if (Width <= 0 || Height <= 0 || bytes > std::numeric_limits<int32_t>::max()) {
        sizeImage_ = 0;
        return false;
    }
    sizeImage_ = static_cast<int32_t>(bytes);
    try {
        bits_.assign(static_cast<size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
        // The buffer is left empty so that hDIB reports no image, although the sizes are already
        // set.
        bits_ = {};
        return false;
    }
    const uint8_t r = FillColor & 0xFF, g = (FillColor >> 8) & 0xFF, b = (FillColor >> 16) & 0xFF;
    // The buffer is already zero, so black needs no second pass. Red is the low byte of FillColor
    // but the third byte in memory: 0x00102030 is stored as 10 20 30 00. The fourth byte stays 0.
    if (r != 0 || g != 0 || b != 0) {
        uint8_t* p = bits_.data();
        for (int64_t i = 0; i < bytes; i += 4) {
            p[i] = b;
            p[i + 1] = g;
            p[i + 2] = r;
        }
    }
    return true;
}

void cDib::Destroy() {
    bits_ = {};
}

PixelBytes cDib::TakeBits() {
    PixelBytes taken;
    // Swapping with an empty buffer hands over the pixels without a copy and leaves bits_ empty at
    // once.
    taken.swap(bits_);
    return taken;
}

void cDib::Swap(cDib& Other) {
    std::swap(width_, Other.width_);
    std::swap(height_, Other.height_);
    std::swap(sizeImage_, Other.sizeImage_);
    bits_.swap(Other.bits_);
}

bool cDib::Adopt(int Width, int Height, PixelBytes&& Bits) {
    const int64_t bytes = int64_t{4} * Width * Height;
    // Everything is checked before the first member changes, so a refused buffer leaves both the
    // image and Bits untouched.
    if (Width <= 0 || Height <= 0 || bytes > std::numeric_limits<int32_t>::max() ||
        Bits.size() != static_cast<size_t>(bytes))
        return false;
    width_ = Width;
    height_ = Height;
    sizeImage_ = static_cast<int32_t>(bytes);
    bits_ = std::move(Bits);
    return true;
}

int cDib::CreateFromStdPicture(const Picture& Picture, cDIBPal& Pal, cDIBDither& Dither) {
    return fromPicture(Picture, nullptr, Pal, Dither);
}

int cDib::CreateFromStdPicture(Picture&& Picture, cDIBPal& Pal, cDIBDither& Dither) {
    // The same picture goes in twice, as a read-only source and as the buffer to take. Only its
    // bits are moved out; its palette and indices are still read afterwards.
    return fromPicture(Picture, &Picture.bits, Pal, Dither);
}

int cDib::fromPicture(const Picture& picture, PixelBytes* take, cDIBPal& pal, cDIBDither& dither) {
    if (picture.isNull()) return 0;
    const int w = picture.width, h = picture.height;
    const int64_t bytes = int64_t{4} * w * h;
    // This must come before the old image is dropped: a buffer of the wrong length is refused with
    // the image intact, and the memcpy below cannot read past its end.
    if (picture.bits.size() != static_cast<size_t>(bytes)) return 0;

    if (take) {
        // The old pixels go before the new ones are adopted, so a refusal by Adopt leaves no
        // image.
        Destroy();
        if (!Adopt(w, h, std::move(*take))) return 0;
    } else {
        if (!Create(w, h, 0)) return 0;
        std::memcpy(bits_.data(), picture.bits.data(), static_cast<size_t>(bytes));
    }

    const int bpp = picture.bitsPerPixel;
    // The pixels are in place by now; what remains concerns only the palette and indices. Without
    // a colour table or exactly one index per pixel, the source counts as a deep one.
    if (bpp < 1 || bpp > 8 || !picture.isPaletted() ||
        picture.indices.size() != static_cast<size_t>(int64_t{w} * h))
        return 24;

    // Paletted sources keep their colour table and their indices packed as a DIB of the
    // nearest depth a BMP file can hold (a 2-bit source is kept at 4 bits).
    const int depth = bpp == 1 ? 1 : bpp <= 4 ? 4 : 8;
    const int n = 1 << depth;
    uint8_t* entries = pal.InitializePalette(static_cast<int16_t>(n));
    // Bounded on both sides: surplus source colours are dropped, and entries past the source's
    // table stay as InitializePalette left them.
    const size_t known = std::min(picture.palette.size(), static_cast<size_t>(n));
    for (size_t i = 0; i < known; ++i) {
        const uint32_t c = picture.palette[i];
        entries[i * 4] = c & 0xFF;
        entries[i * 4 + 1] = (c >> 8) & 0xFF;
        entries[i * 4 + 2] = (c >> 16) & 0xFF;
        entries[i * 4 + 3] = 0;
    }
    uint8_t* packed = dither.InitializePalID(w, h, static_cast<uint8_t>(depth));
    if (!packed) return depth;
    // Rows are stepped by the bitmap's own row size, not by the bytes the pixels need, and it is
    // asked for only after InitializePalID has set the bitmap up.
    const int rowBytes = dither.PalIDRowBytes();
    for (int y = 0; y < h; ++y) {
        const uint8_t* from = picture.indices.data() + static_cast<size_t>(y) * w;
        uint8_t* row = packed + static_cast<size_t>(y) * rowBytes;
        for (int x = 0; x < w; ++x) {
            const uint8_t index = from[x];
            if (depth == 8) {
                row[x] = index;
            } else if (depth == 4) {
                // The even pixel takes the high half of the byte and the odd one the low half, so
                // indices 3 and 10 pack to 0x3A. The OR relies on the row starting out zeroed.
                row[x >> 1] |= (x & 1) ? (index & 0x0F) : uint8_t((index & 0x0F) << 4);
            } else {
                // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
                if (index & 1) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
            }
        }
    }
    return depth;
}

void cDib::LoadBlt(const Surface& SrcDC, int xSrc, int ySrc) {
    if (bits_.empty()) return;
    SurfaceBlt(hDC(), 0, 0, width_, height_, SrcDC, xSrc, ySrc);
}

void cDib::LoadDIBBlt(cDib& SrcDib) {
    if (SrcDib.hDIB() == 0 || bits_.empty()) return;
    SrcDib.Stretch(hDC(), 0, 0, width_, height_, 0, 0, SrcDib.Width(), SrcDib.Height(), COLORONCOLOR);
}

void cDib::Paint(const Surface& DC, int x, int y, int Zoom) const {
    if (bits_.empty()) return;
    Stretch(DC, x, y, width_ * Zoom, height_ * Zoom, 0, 0, width_, height_, COLORONCOLOR);
}

void cDib::Stretch(const Surface& DC, int x, int y, int w, int h, int xSrc, int ySrc, int wSrc, int hSrc,
                   int /*StretchMode*/) const {
    if (bits_.empty()) return;
    // Surface holds a writable pointer, hence the cast; here it is passed only as the source of
    // the stretch.
    const Surface self{width_, height_, const_cast<uint8_t*>(bits_.data())};
    SurfaceStretch(DC, x, y, w, h, self, xSrc, ySrc, wSrc, hSrc);
}

void cDib::Orientation(bool RotateLeft, bool MirrorLeftRight, bool FlipTopBottom) {
    if (bits_.empty()) return;
    const int W = width_, H = height_;

    // The turned image's memory is taken first, so a failure leaves every pixel as it was; the
    // turn writes every pixel of it.
    PixelBytes turned;
    // The mirrors alone work in place, so only a turn needs a second buffer.
    if (RotateLeft) {
        try {
            turned.resize(bits_.size());
        } catch (const std::bad_alloc&) {
            ProgressEnd();
            return;
        }
    }

    // Whole 32-bit pixels are moved, so the fourth byte travels with its colour.
    auto* px = reinterpret_cast<uint32_t*>(bits_.data());
    if (!RotateLeft) {
        if (MirrorLeftRight)
            for (int y = 0; y < H; ++y)
                std::reverse(px + static_cast<size_t>(y) * W, px + static_cast<size_t>(y + 1) * W);
        // Stopping at H / 2 swaps each pair of rows once; the middle row of an odd height stays
        // put.
        if (FlipTopBottom)
            for (int y = 0; y < H / 2; ++y)
                std::swap_ranges(px + static_cast<size_t>(y) * W, px + static_cast<size_t>(y + 1) * W,
                                 px + static_cast<size_t>(H - 1 - y) * W);
    } else {
        // One pass over the pixels, with the mirrors folded in: before the turn FlipTopBottom
        // reverses each row and MirrorLeftRight the order of the rows; the turn then takes the
        // mirrored (x, y) to (H - 1 - y, x) of the turned image, which is H wide and W high.
        // Square tiles keep both the reads and the scattered writes within the cache.
        const bool reverseRows = FlipTopBottom, reverseOrder = MirrorLeftRight;
        // With W = 3, H = 2 and no mirrors, the pixel at (0, 0) goes to index 1 and (2, 0) to
        // index 5: the bottom row as shown becomes the right-hand column.
        auto* to = reinterpret_cast<uint32_t*>(turned.data());
        constexpr int kTile = 64;
        for (int y0 = 0; y0 < H; y0 += kTile) {
            const int y1 = std::min(H, y0 + kTile);
            for (int x0 = 0; x0 < W; x0 += kTile) {
                const int x1 = std::min(W, x0 + kTile);
                for (int y = y0; y < y1; ++y) {
                    const uint32_t* from = px + static_cast<size_t>(y) * W;
                    const size_t column = static_cast<size_t>(reverseOrder ? y : H - 1 - y);
                    if (reverseRows)
                        for (int x = x0; x < x1; ++x)
                            to[static_cast<size_t>(W - 1 - x) * H + column] = from[x];
                    else
                        for (int x = x0; x < x1; ++x) to[static_cast<size_t>(x) * H + column] = from[x];
                }
            }
            // Raised once a strip of tiles is finished, so the calls come in bursts of up to 64.
            // Handlers still see the unturned image and must not replace it, since px points into
            // it.
            for (int y = y0; y < y1; ++y) Progress(y);
        }
        // Pixels and sizes change together; sizeImage_ stays right because W x H is the same
        // either way round.
        bits_.swap(turned);
        width_ = H;
        height_ = W;
    }
    ProgressEnd();
}

void cDib::GetBestFitInfo(int DstW, int DstH, int& Left, int& Top, int& Width, int& Height,
                          bool StretchFit) const {
    Left = 0;
    Top = 0;
    if (width_ <= 0 || height_ <= 0) {
        Width = 0;
        Height = 0;
    } else if (width_ <= DstW && height_ <= DstH && !StretchFit) {
        Width = width_;
        Height = height_;
    } else {
        // The ratios are single precision; the products are rounded halves to even.
        const float rx = static_cast<float>(DstW) / static_cast<float>(width_);
        const float ry = static_cast<float>(DstH) / static_cast<float>(height_);
        // The smaller ratio decides, so the other side cannot overrun. A 400 x 300 image in 200 x
        // 200 gives rx = 0.5 and ry = 0.667, hence 200 x 150 with Top = 25.
        if (rx < ry) {
            Width = DstW;
            Height = fitrule::AtLeastOnePixel(
                rounding::RoundHalfEvenTo<int>(static_cast<double>(rx) * height_), DstW);
        } else {
            Height = DstH;
            Width = fitrule::AtLeastOnePixel(rounding::RoundHalfEvenTo<int>(static_cast<double>(ry) * width_),
                                             DstH);
        }
    }
    // Centres the result; an odd remainder puts the extra pixel on the right or bottom.
    Left = (DstW - Width) / 2;
    Top = (DstH - Height) / 2;
}

void cDib::CopyToClipboard() const {
    if (bits_.empty()) return;
    clipboard::PutImage(View());
}
