/*
 * Runs 32-bit pixel buffers through three 256-entry look-up tables in place; both picture
 * overloads end in the same loop.
 */
#include "effects/ChannelTables.h"

#include <QImage>

#include "imaging/cDib.h"

ChannelTables ChannelTables::Identity() {
    return Same([](int v) { return static_cast<uint8_t>(v); });
}

void ChannelTables::ApplyBgrx(uint8_t* pixels, size_t count) const {
    for (size_t i = 0; i < count; ++i, pixels += 4) {
        pixels[0] = blue[pixels[0]];
        pixels[1] = green[pixels[1]];
        pixels[2] = red[pixels[2]];
    }
}

void ChannelTables::Apply(cDib& dib) const {
    if (!dib.lpBits()) return;
    ApplyBgrx(dib.lpBits(), static_cast<size_t>(dib.Width()) * static_cast<size_t>(dib.Height()));
}

void ChannelTables::Apply(QImage& image) const {
    // Other depths are passed over silently: the loop steps four bytes a pixel and would run past
    // narrower rows.
    if (image.isNull() || image.depth() != 32) return;
    // Byte order in memory is blue, green, red, alpha on the little-endian machines we run on.
    for (int y = 0; y < image.height(); ++y) ApplyBgrx(image.scanLine(y), static_cast<size_t>(image.width()));
}
