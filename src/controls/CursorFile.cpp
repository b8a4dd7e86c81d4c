/*
 * Reads a whole .cur file into memory and turns its first image into a cursor. ReadCursorFile
 * checks the header, the first directory entry and the image's extent against the bytes it read,
 * then decodes either a PNG or an uncompressed 32-bit bitmap to ARGB32. LoadCursorFile wraps that
 * result in a QCursor. A failed check gives nullopt, not a partial picture.
 */
#include "controls/CursorFile.h"

#include <QPixmap>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/FileAccess.h"

namespace {
uint16_t u16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is widened before the shift, so a high bit in p[3] does not run into the sign of an
// int.
uint32_t u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
int32_t s32(const uint8_t* p) {
    return static_cast<int32_t>(u32(p));
}

constexpr uint64_t kMaxCursorFile = 1 << 20;
constexpr int kMaxCursorSide = 256;
}  // namespace

std::optional<CursorImage> ReadCursorFile(const std::string& path) {
    fileaccess::ReadableFile file(path);
    std::string data;
    if (!file.isOpen() || file.size() > kMaxCursorFile || !file.ReadAll(data, kMaxCursorFile))
        return std::nullopt;
    const auto* d = reinterpret_cast<const uint8_t*>(data.data());
    const qint64 n = qint64(data.size());
    // The 6-byte header and one 16-byte entry make 22, which covers the reads up to e + 15. Type 2
    // marks a cursor.
    if (n < 22 || u16(d) != 0 || u16(d + 2) != 2 || u16(d + 4) < 1) return std::nullopt;
    const uint8_t* e = d + 6;
    CursorImage out;
    out.hotSpot = QPoint(u16(e + 4), u16(e + 6));
    const uint32_t size = u32(e + 8), offset = u32(e + 12);
    // Testing offset first lets size be compared with what is left, without a sum that could wrap
    // in 32 bits. The minimum of 40 covers the signature and the bitmap fields read below.
    if (offset > static_cast<uint64_t>(n) || size > static_cast<uint64_t>(n) - offset || size < 40)
        return std::nullopt;
    const uint8_t* img = d + offset;
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(img, kPng, 8) == 0) {
        out.image = QImage::fromData(img, static_cast<int>(size), "PNG");
        if (out.image.isNull()) return std::nullopt;
        out.image = out.image.convertToFormat(QImage::Format_ARGB32);
    } else {
        const uint32_t headerSize = u32(img);
        const int32_t w = s32(img + 4), h2 = s32(img + 8);
        const uint16_t bits = u16(img + 14);
        const uint32_t compression = u32(img + 16);
        if (headerSize < 40 || headerSize > size || bits != 32 || compression != 0 || w <= 0 ||
            w > kMaxCursorSide || h2 <= 0 || h2 % 2 != 0 || h2 / 2 > kMaxCursorSide)
            return std::nullopt;
        // The stored height counts colour rows and mask rows together: 64 means a picture 32 high.
        const int h = h2 / 2;
        const uint64_t xorBytes = uint64_t(w) * h * 4;
        // Mask rows hold one bit per pixel, padded to 4 bytes: 33 pixels need 2 words, so 8 bytes.
        const uint64_t andStride = ((uint64_t(w) + 31) / 32) * 4;
        if (headerSize + xorBytes + andStride * h > size) return std::nullopt;
        const uint8_t* px = img + headerSize;
        const uint8_t* mask = px + xorBytes;
        // If every alpha byte is 0 the picture would be invisible, so the mask decides instead.
        bool anyAlpha = false;
        for (uint64_t i = 0; i < xorBytes; i += 4) anyAlpha = anyAlpha || px[i + 3] != 0;
        out.image = QImage(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = px + uint64_t(h - 1 - y) * w * 4;
            const uint8_t* mrow = mask + uint64_t(h - 1 - y) * andStride;
            auto* dst = reinterpret_cast<QRgb*>(out.image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
                const bool transparent = (mrow[x / 8] >> (7 - x % 8)) & 1;
                const int a = anyAlpha ? row[4 * x + 3] : (transparent ? 0 : 255);
                dst[x] = qRgba(row[4 * x + 2], row[4 * x + 1], row[4 * x], a);
            }
        }
    }
    // A hot spot outside the picture falls back to the top left corner.
    if (out.hotSpot.x() >= out.image.width() || out.hotSpot.y() >= out.image.height())
        out.hotSpot = QPoint(0, 0);
    return out;
}

std::optional<QCursor> LoadCursorFile(const std::string& path) {
    auto c = ReadCursorFile(path);
    if (!c) return std::nullopt;
    return QCursor(QPixmap::fromImage(c->image), c->hotSpot.x(), c->hotSpot.y());
}
