#pragma once
// TIFF files that carry an Orientation tag, written by libtiff, and the picture each one shows:
// the stored picture turned or flipped as the tag's value says, worked out here on its own.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Picture.h"
#include "support/TestSupport.h"

namespace orientedtiff {

// A w x h picture (bottom-up BGRX) whose blue rises across the columns and green down the rows,
// so that no two pixels are alike while both sides are at most 256, and whose smooth ramps
// survive a lossy copy; red rises along the diagonal.
inline Picture Asymmetric(int w, int h) {
    Picture p;
    p.width = w;
    p.height = h;
    p.bitsPerPixel = 24;
    p.bits.assign(size_t(w) * h * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = &p.bits[(size_t(h - 1 - y) * w + x) * 4];
            px[0] = uint8_t(255 * x / std::max(1, w - 1));
            px[1] = uint8_t(255 * y / std::max(1, h - 1));
            px[2] = uint8_t(40 + 160 * (x + y) / std::max(1, w + h - 2));
        }
    return p;
}

// How an Orientation entry is stored: its type and its count. libtiff writes one SHORT.
struct Entry {
    uint16_t type = TIFF_SHORT;
    uint64_t count = 1;
};

// Rewrites the Orientation entry of a TIFF file as `entry`, each of its values `value`, in the
// file's byte order, classic or BigTIFF: in the entry's own field when they fit there, else at
// the end of the file, where the field then points. An entry of no values still has `value` in
// its field.
inline void SetOrientationEntry(const std::string& path, int64_t value, Entry entry) {
    std::string bytes = testsupport::readFile(path);
    const bool little = bytes.compare(0, 2, "II") == 0;
    const auto get = [&](size_t at, int n) {
        uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= uint64_t(uint8_t(bytes[at + size_t(little ? i : n - 1 - i)])) << (8 * i);
        return v;
    };
    const auto put = [little](std::string& to, size_t at, uint64_t v, int n) {
        for (int i = 0; i < n; ++i) to[at + size_t(little ? i : n - 1 - i)] = char((v >> (8 * i)) & 255);
    };
    const bool big = get(2, 2) == 43;
    const int countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12, fieldBytes = big ? 8 : 4;
    const size_t ifd = size_t(big ? get(8, 8) : get(4, 4));
    for (uint64_t i = 0, n = get(ifd, countBytes); i < n; ++i) {
        const size_t at = ifd + size_t(countBytes) + size_t(i) * size_t(entryBytes);
        if (get(at, 2) != TIFFTAG_ORIENTATION) continue;
        const int width = TIFFDataWidth(TIFFDataType(entry.type));
        std::string values(size_t(width) * size_t(std::max<uint64_t>(entry.count, 1)), '\0');
        for (size_t k = 0; k < values.size(); k += size_t(width)) put(values, k, uint64_t(value), width);
        std::string field(size_t(fieldBytes), '\0');
        if (values.size() <= field.size()) {
            field.replace(0, values.size(), values);
        } else {
            put(field, 0, bytes.size(), fieldBytes);
            bytes += values;
        }
        put(bytes, at + 2, entry.type, 2);
        put(bytes, at + 4, entry.count, fieldBytes);
        bytes.replace(at + 4 + size_t(fieldBytes), field.size(), field);
        testsupport::writeFile(path, bytes);
        return;
    }
    FAIL() << "no Orientation entry in " << path;
}

// Writes `stored` (rows top first, three 8-bit samples) with the Orientation tag `orientation`
// stored as `entry`: tiled, as a big-endian BigTIFF of 16 x 16 tiles; else as a little-endian
// classic TIFF of strips of 8 rows. A value outside 1 to 8 goes into the entry as it is.
inline void Write(const std::string& path, const Picture& stored, int orientation, bool tiled,
                  Entry entry = {}) {
    const bool valid = orientation >= 1 && orientation <= 8;
    TIFF* t = TIFFOpen(path.c_str(), tiled ? "wb8" : "wl");
    ASSERT_NE(t, nullptr);
    const uint32_t w = uint32_t(stored.width), h = uint32_t(stored.height);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW));
    TIFFSetField(t, TIFFTAG_ORIENTATION, uint16_t(valid ? orientation : ORIENTATION_TOPLEFT));
    // The stored pixel (x, y), y counted from the top, as red, green, blue.
    const auto rgb = [&](uint32_t x, uint32_t y, uint8_t* out) {
        const uint8_t* px = &stored.bits[(size_t(h - 1 - y) * w + x) * 4];
        out[0] = px[2], out[1] = px[1], out[2] = px[0];
    };
    bool written = true;
    if (tiled) {
        const uint32_t side = 16;
        TIFFSetField(t, TIFFTAG_TILEWIDTH, side);
        TIFFSetField(t, TIFFTAG_TILELENGTH, side);
        std::vector<uint8_t> tile(size_t(side) * side * 3);
        for (uint32_t ty = 0; ty < h; ty += side)
            for (uint32_t tx = 0; tx < w; tx += side) {
                std::fill(tile.begin(), tile.end(), uint8_t(0));
                for (uint32_t y = ty; y < std::min(h, ty + side); ++y)
                    for (uint32_t x = tx; x < std::min(w, tx + side); ++x)
                        rgb(x, y, &tile[(size_t(y - ty) * side + (x - tx)) * 3]);
                written = written && TIFFWriteTile(t, tile.data(), tx, ty, 0, 0) > 0;
            }
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(8));
        std::vector<uint8_t> row(size_t(w) * 3);
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) rgb(x, y, &row[size_t(x) * 3]);
            written = written && TIFFWriteScanline(t, row.data(), y, 0) == 1;
        }
    }
    TIFFClose(t);
    ASSERT_TRUE(written) << path;
    if (!valid || entry.type != TIFF_SHORT || entry.count != 1) SetOrientationEntry(path, orientation, entry);
}

// The picture a viewer shows for `stored` with the tag `orientation`. The tag names the sides
// where the stored first row and first column are shown ('T'op, 'B'ottom, 'L'eft, 'R'ight);
// a value outside 1 to 8 shows the picture as stored.
inline Picture Shown(const Picture& stored, int orientation) {
    struct Sides {
        char firstRow, firstColumn;
    };
    static constexpr Sides kSides[] = {{'T', 'L'}, {'T', 'L'}, {'T', 'R'}, {'B', 'R'}, {'B', 'L'},
                                       {'L', 'T'}, {'R', 'T'}, {'R', 'B'}, {'L', 'B'}};
    const Sides s = kSides[orientation >= 1 && orientation <= 8 ? orientation : 0];
    const int w = stored.width, h = stored.height;
    // Stored rows stay rows when the first row is at the top or bottom; otherwise they become
    // columns.
    const bool rowsStayRows = s.firstRow == 'T' || s.firstRow == 'B';
    Picture p;
    p.width = rowsStayRows ? w : h;
    p.height = rowsStayRows ? h : w;
    p.bitsPerPixel = stored.bitsPerPixel;
    p.bits.assign(stored.bits.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sx, sy;
            if (rowsStayRows) {
                sx = s.firstColumn == 'L' ? x : w - 1 - x;
                sy = s.firstRow == 'T' ? y : h - 1 - y;
            } else {
                sx = s.firstRow == 'L' ? y : h - 1 - y;
                sy = s.firstColumn == 'T' ? x : w - 1 - x;
            }
            std::memcpy(&p.bits[(size_t(p.height - 1 - sy) * p.width + sx) * 4],
                        &stored.bits[(size_t(h - 1 - y) * w + x) * 4], 4);
        }
    return p;
}

}  // namespace orientedtiff
