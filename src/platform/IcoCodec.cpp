// Our own ICO reader: of the pictures an icon holds, the largest and, among equals, the
// deepest. Bitmap entries are decoded with the BMP reader and their transparent pixels (AND
// mask, or alpha for 32-bit entries) become black; PNG entries go through the PNG reader.
#include <algorithm>
#include <cstring>

#include "platform/CodecInternal.h"

namespace codec::detail {

namespace {

struct Entry {
    uint64_t offset = 0, size = 0;
    bool png = false;
    int width = 0, height = 0, depth = 0;
};

bool IsPng(const uint8_t* d, size_t n) {
    static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return n >= 8 && std::memcmp(d, kSig, 8) == 0;
}

// Reads one directory entry's own header for its true size and depth.
bool Inspect(const uint8_t* data, Entry& e) {
    const uint8_t* p = data + e.offset;
    const size_t n = size_t(e.size);
    if (IsPng(p, n)) {
        if (n < 26) return false;
        e.png = true;
        e.width = int(std::min<uint32_t>(Be32(p + 16), 0x7FFFFFFF));
        e.height = int(std::min<uint32_t>(Be32(p + 20), 0x7FFFFFFF));
        static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
        int type = p[25];
        e.depth = p[24] * (type <= 6 ? kChannels[type] : 0);
        return CheckSize(e.width, e.height) == GpStatus::Ok;
    }
    MemoryReader in(p, n);
    DibInfo dib;
    if (ReadDibHeader(in, 0, 0, true, dib) != GpStatus::Ok) return false;
    e.width = dib.width;
    e.height = dib.height;
    e.depth = dib.bitCount;
    return true;
}

GpStatus Choose(const uint8_t* data, size_t size, Entry& best) {
    if (size < 6 || Le16(data) != 0) return GpStatus::UnknownImageFormat;
    const unsigned count = Le16(data + 4);
    bool found = false;
    for (unsigned i = 0; i < count; ++i) {
        size_t at = 6 + size_t(i) * 16;
        if (at + 16 > size) break;
        Entry e;
        e.size = Le32(data + at + 8);
        e.offset = Le32(data + at + 12);
        if (e.offset > size || e.size > size - e.offset || e.size == 0) continue;
        if (!Inspect(data, e)) continue;
        int64_t area = int64_t(e.width) * e.height, bestArea = int64_t(best.width) * best.height;
        if (!found || area > bestArea || (area == bestArea && e.depth > best.depth)) {
            best = e;
            found = true;
        }
    }
    return found ? GpStatus::Ok : GpStatus::InvalidParameter;
}

uint64_t Stride(int width, int bitCount) {
    return ((uint64_t(width) * uint64_t(bitCount) + 31) / 32) * 4;
}

}  // namespace

GpStatus IcoSize(const uint8_t* data, size_t size, int& width, int& height) {
    Entry e;
    GpStatus st = Choose(data, size, e);
    if (st != GpStatus::Ok) return st;
    width = e.width;
    height = e.height;
    return GpStatus::Ok;
}

GpStatus LoadIco(const uint8_t* data, size_t size, Picture& out) {
    Entry e;
    GpStatus st = Choose(data, size, e);
    if (st != GpStatus::Ok) return st;
    const uint8_t* p = data + e.offset;
    const size_t n = size_t(e.size);
    if (e.png) return LoadPng(p, n, out);

    MemoryReader in(p, n);
    DibInfo dib;
    st = ReadDibHeader(in, 0, 0, true, dib);
    if (st != GpStatus::Ok) return st;
    Picture pic;
    st = DecodeDib(in, dib, true, pic);
    if (st != GpStatus::Ok) return st;

    const int w = pic.width, h = pic.height;
    bool useAlpha = false;
    if (dib.bitCount == 32) {
        for (size_t i = 3; i < pic.bits.size() && !useAlpha; i += 4) useAlpha = pic.bits[i] != 0;
    }
    if (useAlpha) {
        for (size_t i = 0; i < pic.bits.size(); i += 4) {
            unsigned a = pic.bits[i + 3];
            for (int c = 0; c < 3; ++c) pic.bits[i + c] = uint8_t((pic.bits[i + c] * a + 127) / 255);
            pic.bits[i + 3] = 0;
        }
    } else {
        for (size_t i = 3; i < pic.bits.size(); i += 4) pic.bits[i] = 0;
        // The AND mask follows the colour rows, bottom-up like them: a set bit is transparent.
        const uint64_t maskOffset = dib.bitsOffset + Stride(w, dib.bitCount) * uint64_t(h);
        const uint64_t maskStride = Stride(w, 1);
        if (maskOffset > n || maskStride * uint64_t(h) > n - maskOffset) return GpStatus::InvalidParameter;
        auto* px = reinterpret_cast<uint32_t*>(pic.bits.data());
        for (int y = 0; y < h; ++y) {
            const uint8_t* mask = p + maskOffset + uint64_t(y) * maskStride;
            const size_t row = size_t(dib.topDown ? h - 1 - y : y);
            for (int x = 0; x < w; ++x) {
                if (mask[x >> 3] & (0x80 >> (x & 7))) px[row * size_t(w) + size_t(x)] = 0;
            }
        }
    }
    // The mask makes pixels black that no palette entry need name, so the result is plain.
    pic.palette.clear();
    pic.indices = {};
    pic.bitsPerPixel = dib.bitCount == 32 ? 32 : 24;
    out = std::move(pic);
    return GpStatus::Ok;
}

}  // namespace codec::detail
