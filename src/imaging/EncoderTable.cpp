/*
 * Parses class identifiers from text and writes pixels through the format table. Write looks up
 * the format's row and prefers its indexed writer, which first needs a palette and one index per
 * pixel; otherwise the pixels go straight to the direct writer. Either way the caller gets the
 * writer's own status.
 */
#include "imaging/EncoderTable.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "imaging/cDIBPal.h"
#include "platform/PictureFormats.h"

bool GuidFromText(const std::string& Text, Guid& Out) {
    // Groups of 8, 4, 4, 4 and 12 hex digits; the first three are stored little-endian.
    if (Text.size() != 38 || Text.front() != '{' || Text.back() != '}') return false;
    std::string hex;
    for (size_t i = 1; i + 1 < Text.size(); ++i) {
        const char c = Text[i];
        // Counting the opening brace as 0, these are the dash positions; 38 characters then leave
        // exactly 32 hex digits, enough for the 16 pairs read below.
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (c != '-') return false;
        } else if (std::isxdigit(static_cast<unsigned char>(c))) {
            hex += c;
        } else {
            return false;
        }
    }
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(std::stoi(hex.substr(size_t(i) * 2, 2), nullptr, 16));
    Guid g;
    // Reverses each of the first three groups: text 00112233 is stored as 33 22 11 00.
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 16; ++i) g.Data[i] = bytes[order[i]];
    Out = g;
    return true;
}

namespace encoders {

namespace {

// An indexed format (GIF): an optimal palette from the octree, each pixel mapped to its nearest
// entry.
GpStatus writeIndexed(const pictureformats::PictureFormat& format, const PixelView& pixels,
                      const std::string& path) {
    cDIBPal pal;
    pal.CreateOptimal(pixels, 256, 8, 1.0f, 1.0f, 1.0f);

    std::vector<uint32_t> palette(static_cast<size_t>(pal.Count()));
    for (int i = 0; i < pal.Count(); ++i) {
        const auto n = static_cast<uint8_t>(i);
        palette[static_cast<size_t>(i)] =
            uint32_t{pal.rgbB(n)} | uint32_t{pal.rgbG(n)} << 8 | uint32_t{pal.rgbR(n)} << 16;
    }
    // A photo has far fewer distinct colours near each other than pixels: remember recent
    // answers of the nearest-colour search in a small direct-mapped table.
    constexpr int kCacheBits = 16;
    std::vector<uint32_t> cacheKey(size_t{1} << kCacheBits, 0);
    std::vector<uint8_t> cacheIndex(size_t{1} << kCacheBits, 0);
    const size_t count = static_cast<size_t>(pixels.width) * pixels.height;
    std::vector<uint8_t> indices(count);
    const uint8_t* p = pixels.bits;
    for (size_t i = 0; i < count; ++i, p += 4) {
        const uint32_t rgb = uint32_t{p[2]} | uint32_t{p[1]} << 8 | uint32_t{p[0]} << 16;
        // Bit 24 marks a filled slot: without it, black (0) would match the zero-filled keys and
        // take index 0 with no search.
        const uint32_t key = rgb | 0x1000000u;
        // The product wraps at 32 bits and its top 16 bits pick the slot. Colours sharing a slot
        // replace each other, which costs a repeated search but no wrong index, since the full key
        // is compared.
        const size_t slot = (rgb * 2654435761u) >> (32 - kCacheBits);
        if (cacheKey[slot] != key) {
            uint8_t r, g, b;
            cacheKey[slot] = key;
            cacheIndex[slot] = pal.ClosestColor(p[2], p[1], p[0], r, g, b);
        }
        indices[i] = cacheIndex[slot];
    }
    return format.writeIndexed(path, pixels.width, pixels.height, palette, indices, nullptr);
}

}  // namespace

GpStatus Write(codec::Format format, const PixelView& pixels, const std::string& path, int quality) {
    if (!pixels.bits || pixels.width <= 0 || pixels.height <= 0) return GpStatus::InvalidParameter;
    const pictureformats::PictureFormat* row = pictureformats::Of(format);
    // Tested first, so a row with both writers gets a palette; quality is not used here.
    if (row && row->writeIndexed) return writeIndexed(*row, pixels, path);
    if (row && row->write) return row->write(path, pixels, std::clamp(quality, 1, 100), nullptr);
    return GpStatus::InvalidParameter;
}

}  // namespace encoders
