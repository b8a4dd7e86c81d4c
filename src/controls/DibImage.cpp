/*
 * Copies pixels row by row in both directions, reversing the row order and setting the top byte of
 * each pixel: 0xFF for the QImage, 0 for the cDib.
 */
#include "controls/DibImage.h"

#include <cstring>

#include "imaging/cDib.h"

QImage DibToQImage(const cDib& dib) {
    if (dib.hDIB() == 0) return QImage();
    const int w = dib.Width(), h = dib.Height();
    QImage out(w, h, QImage::Format_RGB32);
    if (out.isNull()) return out;
    const uint8_t* bits = dib.lpBits();
    for (int y = 0; y < h; ++y) {
        // Rows are 4 * w bytes without padding. With h = 3, output row 0 comes from stored row 2.
        const auto* src = reinterpret_cast<const uint32_t*>(bits + static_cast<size_t>(h - 1 - y) * 4 * w);
        auto* dst = reinterpret_cast<uint32_t*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) dst[x] = src[x] | 0xFF000000u;
    }
    return out;
}

bool QImageToDib(const QImage& image, cDib& dib) {
    if (image.isNull()) return false;
    // Converting first lets the loop copy whole 32-bit pixels, whatever format came in.
    const QImage src = image.convertToFormat(QImage::Format_RGB32);
    const int w = src.width(), h = src.height();
    if (!dib.Create(w, h, 0)) return false;
    uint8_t* bits = dib.lpBits();
    for (int y = 0; y < h; ++y) {
        const auto* s = reinterpret_cast<const uint32_t*>(src.constScanLine(y));
        auto* d = reinterpret_cast<uint32_t*>(bits + static_cast<size_t>(h - 1 - y) * 4 * w);
        for (int x = 0; x < w; ++x) d[x] = s[x] & 0x00FFFFFFu;
    }
    return true;
}
