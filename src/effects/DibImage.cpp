/*
 * Copies pictures between QImage and cDib, reversing the row order and setting the fourth byte to
 * 255 on the way out and to 0 on the way in.
 */
#include "effects/DibImage.h"

#include <cstring>
#include <new>
#include <vector>

#include "imaging/cDib.h"

namespace effects {

QImage ImageFromDib(const cDib& dib) {
    const uint8_t* bits = dib.lpBits();
    if (!bits || dib.Width() <= 0 || dib.Height() <= 0) return {};
    QImage image(dib.Width(), dib.Height(), QImage::Format_RGB32);
    if (image.isNull()) return {};
    const size_t rowBytes = static_cast<size_t>(dib.Width()) * 4;
    for (int y = 0; y < dib.Height(); ++y) {
        auto* out = reinterpret_cast<uint32_t*>(image.scanLine(y));
        // In a picture three rows high, image row 0 comes from dib row 2.
        std::memcpy(out, bits + static_cast<size_t>(dib.Height() - 1 - y) * rowBytes, rowBytes);
        for (int x = 0; x < dib.Width(); ++x) out[x] |= 0xFF000000u;
    }
    return image;
}

bool DibFromImage(const QImage& source, cDib& dib) {
    if (source.isNull()) return false;
    const QImage image = source.depth() == 32 ? source : source.convertToFormat(QImage::Format_RGB32);
    const int w = image.width(), h = image.height();
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    PixelBytes bits;
    // The new pixels are gathered in a buffer of their own, so running out of memory here leaves
    // the dib untouched.
    try {
        bits.resize(rowBytes * static_cast<size_t>(h));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int y = 0; y < h; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(bits.data() + static_cast<size_t>(h - 1 - y) * rowBytes);
        const auto* in = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) out[x] = in[x] & 0x00FFFFFFu;
    }
    // The buffer is handed over by move, and the dib's own answer becomes the result.
    return dib.Adopt(w, h, std::move(bits));
}

}  // namespace effects
