/*
 * Reads the picture's size from its header first, works out the rectangle it will cover on the
 * target, and only then decodes it. The decoded pixels are resampled if they do not already have
 * that rectangle's size, then become the result or are copied onto a filled canvas. Width and
 * Height are written last, so a failed load leaves the caller's values unchanged.
 */
#include "imaging/modGDIPlusResize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "imaging/Resample.h"
#include "platform/PictureCodec.h"
#include "platform/Rounding.h"

namespace modGDIPlusResize {

intptr_t StartGdiPlus() {
    return 1;
}
void StopGdiPlus(intptr_t) {}

std::shared_ptr<Picture> LoadPictureAtSize(const std::string& FileName, int& Width, int& Height,
                                           uint32_t BackColor, bool KeepAspect, std::string* Error) {
    auto fail = [&]() -> std::shared_ptr<Picture> {
        if (Error) *Error = "Error loading picture " + FileName;
        return nullptr;
    };
    int iw = 0, ih = 0;
    if (codec::ReadPictureSize(FileName, iw, ih) != GpStatus::Ok || iw <= 0 || ih <= 0) return fail();
    const bool ownSize = Width == -1 || Height == -1;
    const int w = ownSize ? iw : Width, h = ownSize ? ih : Height;
    // The limit applies to the canvas bytes at 4 a pixel: 23170 x 23170 needs 2147395600 and
    // passes, 23171 x 23171 does not.
    if (w <= 0 || h <= 0 || int64_t{w} * h * 4 > INT32_MAX) return fail();

    // Where the picture goes on the target.
    int left = 0, top = 0, dw = w, dh = h;
    if (KeepAspect) {
        const double r = static_cast<double>(iw) / ih, q = static_cast<double>(w) / h;
        // The side that runs out first decides. A 400 x 200 picture on 100 x 100 has r = 2 and q =
        // 1, so it becomes 100 x 50 with top = 25.
        if (q < r) {
            dw = w;
            dh = rounding::RoundHalfEvenTo<int>(w / r);
        } else {
            dh = h;
            dw = rounding::RoundHalfEvenTo<int>(h * r);
        }
        // A thin picture can round to nothing: 1000 x 1 on 100 x 100 gives a height of 0.1, hence
        // 0, which is raised to 1.
        dw = std::max(dw, 1);
        dh = std::max(dh, 1);
        left = rounding::RoundHalfEvenTo<int>((w - dw) / 2.0);
        top = rounding::RoundHalfEvenTo<int>((h - dh) / 2.0);
    }

    Picture source;
    GpStatus status;
    if (int64_t{dw} * 2 <= iw && int64_t{dh} * 2 <= ih) {
        status = codec::LoadPictureScaled(FileName, dw, dh, source);
    } else {
        status = codec::LoadPicture(FileName, source);
    }
    if (status != GpStatus::Ok || source.isNull()) return fail();

    PixelBytes drawn;
    // The decoded size decides here, whichever way the file was read; an exact match skips
    // resampling and hands over the pixels without a copy.
    if (source.width == dw && source.height == dh) {
        drawn = std::move(source.bits);
    } else {
        const PixelView from{source.width, source.height, source.bits.data()};
        if (!resample::Bicubic(from, dw, dh, drawn)) return fail();
    }
    // Releases the decoded pixels before the canvas is allocated, which lowers peak memory.
    source = Picture{};

    auto out = std::make_shared<Picture>();
    out->width = w;
    out->height = h;
    out->bitsPerPixel = 32;
    try {
        if (dw == w && dh == h) {
            out->bits = std::move(drawn);
        } else {
            out->bits.resize(static_cast<size_t>(w) * h * 4);
            // BackColor holds blue in its high byte while the pixels store blue first, so
            // 0x000000FF (red) is written as 0, 0, 255, 0.
            const uint8_t back[4] = {uint8_t(BackColor >> 16), uint8_t(BackColor >> 8), uint8_t(BackColor),
                                     0};
            for (size_t i = 0; i < out->bits.size(); i += 4) std::memcpy(&out->bits[i], back, 4);
            // Screen row `top` is memory row h - 1 - top; the drawn rows are bottom-up too.
            for (int y = 0; y < dh; ++y) {
                const int memoryRow = h - 1 - (top + y);
                std::memcpy(&out->bits[(static_cast<size_t>(memoryRow) * w + left) * 4],
                            &drawn[static_cast<size_t>(dh - 1 - y) * dw * 4], static_cast<size_t>(dw) * 4);
            }
        }
    } catch (const std::bad_alloc&) {
        return fail();
    }
    Width = w;
    Height = h;
    return out;
}

}  // namespace modGDIPlusResize
