// Our own reader of device-independent bitmaps: BMP files and the bitmaps inside ICO files.
// 1-, 4- and 8-bit pictures (also RLE4 and RLE8) keep their palette and indices; 16-, 24- and
// 32-bit pictures become BGRX. Rows are read one at a time, so an uncompressed file is never
// held in memory beside its picture. And our own BMP writer: 24-bit, or 1, 4 and 8 bits with a
// colour table.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/CodecInternal.h"

namespace codec::detail {

namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// One channel of a 16- or 32-bit pixel described by a mask.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;
    explicit Channel(uint32_t m) : mask(m) {
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        max = m >> shift;
    }
    uint8_t operator()(uint32_t px) const {
        if (!max) return 0;
        uint32_t v = (px & mask) >> shift;
        if (max == 255) return uint8_t(v);
        return uint8_t((uint64_t(v) * 255 + max / 2) / max);
    }
};

bool ContiguousMask(uint32_t m) {
    if (!m) return true;
    while (!(m & 1)) m >>= 1;
    return (m & (m + 1)) == 0;
}

uint64_t Stride(int width, int bitCount) {
    return ((uint64_t(width) * uint64_t(bitCount) + 31) / 32) * 4;
}

// The most bytes of RLE8 or RLE4 codes a width x height picture takes in the longest form a legal
// encoder writes. A pixel costs 2 bytes as a run of its own, and 4 when it is skipped by a move
// of one pixel; a literal run (3 pixels or more: 2 bytes, then the pixels' bytes padded to an
// even count) never costs more than 2 bytes a pixel. A row ends in an end-of-line code (2 bytes)
// or a move down (4 bytes a row it passes), and the picture in an end-of-picture code (2). So 4
// bytes a pixel and 4 a row, and a stream block besides, hold whatever such an encoder writes,
// RLE8 and RLE4 alike.
uint64_t LongestRleBytes(int width, int height) {
    return 4 * uint64_t(width) * uint64_t(height) + 4 * uint64_t(height) + kStreamBlock;
}

// Decodes RLE8 or RLE4 into `sink`, a row at a time (file rows run bottom-up). Pixels the
// stream skips keep index 0. The picture ends at an end-of-picture code, at a move past its last
// row, and at an end-of-line code once every row has had its own (many files end so, with no
// end-of-picture code): nothing after it is read. Fails when the stream ends before every row was
// reached, puts pixels past the last row, goes on past LongestRleBytes (codes that move nothing
// on, as runs past a row's end or moves by (0, 0), would otherwise be walked to the file's end),
// or a read of `in`, the stream's bytes, fails; gives way to the program's end at each code.
GpStatus DecodeRle(ByteStream& rle, ByteReader& in, const DibInfo& dib, RowSink& sink) {
    const bool four = dib.compression == kRle4;
    const int w = dib.width, h = dib.height;
    ReadBound bound(in);
    bound.AllowData(0, LongestRleBytes(w, h));
    int x = 0, y = 0;  // y counts file rows: bottom-up for RLE
    uint8_t* row = nullptr;
    int rowY = -1;  // the file row `row` holds; those before it are handed on
    auto put = [&](uint8_t index) {
        if (x < w && y < h) {
            if (y != rowY) {
                for (int skipped = rowY + 1; skipped < y; ++skipped) sink.FillRow(0);
                row = sink.Row();
                std::memset(row, 0, size_t(w));
                rowY = y;
            }
            row[x] = index;
        }
        if (x <= w) ++x;  // past the row's end nothing lands; keep x from growing
    };
    // The rows not reached yet stay at index 0.
    auto finish = [&] {
        for (int rest = rowY + 1; rest < h; ++rest) sink.FillRow(0);
        return GpStatus::Ok;
    };
    const auto failed = [&] { return rle.Failed() ? ReadFailure(in) : GpStatus::InvalidParameter; };
    uint8_t pair[2], literal[256];
    while (rle.ReadExactly(pair, 2)) {
        if (readstop::Stopped()) return GpStatus::Aborted;
        if (!bound.Allows(rle.Position())) return GpStatus::InvalidParameter;
        const uint8_t count = pair[0], value = pair[1];
        if (count > 0) {
            if (y >= h) return GpStatus::InvalidParameter;
            // Once past the row's end a run puts nothing more.
            for (int k = 0; k < count && x <= w; ++k)
                put(four ? ((k & 1) ? (value & 15) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) {  // end of line
            // Past the last row's own end of line it ends the picture, as an end-of-picture code.
            if (y >= h) return finish();
            x = 0;
            ++y;
        } else if (value == 1) {  // end of picture
            return finish();
        } else if (value == 2) {  // move
            uint8_t move[2];
            if (!rle.ReadExactly(move, 2)) return failed();
            x = std::min(x + move[0], w);
            y += move[1];
            // A move past the last row ends the picture; what it skipped stays black.
            if (y >= h) return finish();
        } else {  // literal run, padded to a 16-bit boundary
            const size_t bytes = four ? (size_t(value) + 1) / 2 : value;
            if (y >= h) return GpStatus::InvalidParameter;
            if (!rle.ReadExactly(literal, bytes)) return failed();
            for (int k = 0; k < value; ++k) {
                const uint8_t b = literal[four ? size_t(k) / 2 : size_t(k)];
                put(four ? ((k & 1) ? (b & 15) : (b >> 4)) : b);
            }
            if ((bytes & 1) && rle.Skip(1)) bound.Sought();
        }
    }
    if (rle.Failed()) return ReadFailure(in);
    // No end-of-picture code: whole only when every row was reached.
    return y >= h ? finish() : GpStatus::InvalidParameter;
}

}  // namespace

GpStatus ReadDibHeader(ByteReader& in, uint64_t headerOffset, uint64_t bitsOffset, bool icoEntry,
                       DibInfo& dib) {
    uint8_t h[124] = {};
    if (!in.read(headerOffset, h, 4)) return ReadFailure(in);
    uint32_t headerSize = Le32(h);
    bool core = headerSize == 12;
    if (!core && (headerSize < 16 || headerSize > 124)) return GpStatus::InvalidParameter;
    if (!in.read(headerOffset, h, headerSize)) return ReadFailure(in);
    int64_t width, height;
    uint32_t clrUsed = 0;
    if (core) {
        width = Le16(h + 4);
        height = Le16(h + 6);
        dib.bitCount = Le16(h + 10);
    } else {
        width = int32_t(Le32(h + 4));
        height = int32_t(Le32(h + 8));
        dib.bitCount = Le16(h + 14);
        dib.compression = headerSize >= 20 ? Le32(h + 16) : kRgb;
        clrUsed = headerSize >= 36 ? Le32(h + 32) : 0;
    }
    if (height < 0) {
        dib.topDown = true;
        height = -height;
    }
    if (icoEntry) height /= 2;
    // The size is known from here on, and kept even when the picture is refused below.
    dib.width = int(std::clamp<int64_t>(width, 0, INT32_MAX));
    dib.height = int(std::clamp<int64_t>(height, 0, INT32_MAX));
    GpStatus st = CheckSize(width, height);
    if (st != GpStatus::Ok) return st;

    const int bc = dib.bitCount;
    uint32_t comp = dib.compression;
    bool known = (comp == kRgb && (bc == 1 || bc == 4 || bc == 8 || bc == 16 || bc == 24 || bc == 32)) ||
                 (comp == kRle8 && bc == 8) || (comp == kRle4 && bc == 4) ||
                 ((comp == kBitFields || comp == kAlphaBitFields) && (bc == 16 || bc == 32));
    if (!known) return GpStatus::UnknownImageFormat;
    if ((comp == kRle8 || comp == kRle4) && (dib.topDown || icoEntry)) return GpStatus::InvalidParameter;

    uint64_t next = headerOffset + headerSize;
    if (comp == kBitFields || comp == kAlphaBitFields) {
        uint8_t m[16] = {};
        size_t maskBytes = comp == kAlphaBitFields ? 16 : 12;
        if (headerSize >= 56) {
            // A V3, V4 or V5 header holds all four masks, the alpha one included.
            std::memcpy(m, h + 40, 16);
        } else if (headerSize >= 40 + maskBytes) {
            std::memcpy(m, h + 40, maskBytes);
        } else {
            // A plain info header is followed by the masks.
            if (!in.read(next, m, maskBytes)) return ReadFailure(in);
            next += maskBytes;
        }
        for (int i = 0; i < 4; ++i) dib.masks[i] = Le32(m + 4 * i);
    } else if (bc == 16) {
        dib.masks[0] = 0x7C00, dib.masks[1] = 0x03E0, dib.masks[2] = 0x001F;
    } else if (bc == 32) {
        dib.masks[0] = 0xFF0000, dib.masks[1] = 0x00FF00, dib.masks[2] = 0x0000FF, dib.masks[3] = 0xFF000000;
    }
    // An alpha mask that is not one run of bits is no alpha mask.
    if (!ContiguousMask(dib.masks[3])) dib.masks[3] = 0;
    // Alpha counts where the header names an alpha mask: a V4 or V5 header's mask field, or
    // alpha bit fields. A plain header's 32-bit pixels keep their fourth byte unused.
    if (bc == 16 || bc == 32) {
        const bool named = comp == kAlphaBitFields || (headerSize >= 56 && Le32(h + 52) != 0);
        dib.alpha = named && dib.masks[3] != 0;
    }
    for (uint32_t m : dib.masks) {
        if (!ContiguousMask(m)) return GpStatus::InvalidParameter;
    }

    if (bc <= 8) {
        uint32_t entries = clrUsed ? clrUsed : (1u << bc);
        entries = std::min<uint32_t>(entries, 1u << bc);
        size_t entrySize = core ? 3 : 4;
        std::vector<uint8_t> raw(entries * entrySize);
        if (!in.read(next, raw.data(), raw.size())) return ReadFailure(in);
        dib.palette.resize(entries);
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t* e = raw.data() + i * entrySize;
            dib.palette[i] = uint32_t(e[0]) | (uint32_t(e[1]) << 8) | (uint32_t(e[2]) << 16);
        }
        next += raw.size();
    } else if (clrUsed > 0 && !core) {
        // Deeper pictures may still carry an optional colour table; the pixels follow it.
        next += uint64_t{clrUsed} * 4;
    }
    dib.bitsOffset = icoEntry || bitsOffset == 0 ? next : bitsOffset;
    if (dib.bitsOffset > in.size()) return GpStatus::InvalidParameter;
    uint64_t available = in.size() - dib.bitsOffset;
    if (comp == kRle8 || comp == kRle4) {
        uint32_t declared = core ? 0 : Le32(h + 20);
        dib.bitsSize = declared ? std::min<uint64_t>(declared, available) : available;
    } else {
        dib.bitsSize = Stride(dib.width, bc) * uint64_t(dib.height);
        // A file too short for its rows is truncated: refuse it before taking memory.
        if (dib.bitsSize > available) return GpStatus::InvalidParameter;
    }
    return GpStatus::Ok;
}

GpStatus DecodeDib(ByteReader& in, const DibInfo& dib, bool keepAlpha, bool layOver, RowSink& sink,
                   Picture& out) {
    const bool paletted = dib.bitCount <= 8;
    const int w = dib.width;
    // The file's rows go on in the file's order: bottom row first unless the header says
    // otherwise.
    GpStatus st = sink.Begin(w, dib.height, paletted ? &dib.palette : nullptr,
                             paletted ? dib.bitCount : (dib.bitCount == 32 ? 32 : 24), !dib.topDown);
    if (st != GpStatus::Ok) return st;

    if (dib.compression == kRle8 || dib.compression == kRle4) {
        // The runs are read as they are decoded, never held whole.
        if (dib.bitsOffset > in.size() || dib.bitsSize > in.size() - dib.bitsOffset)
            return GpStatus::InvalidParameter;
        SliceReader runs(in, dib.bitsOffset, dib.bitsSize);
        ByteStream rle(runs);
        st = DecodeRle(rle, runs, dib, sink);
        return st == GpStatus::Ok ? sink.End(out) : st;
    }
    const uint64_t stride = Stride(w, dib.bitCount);
    std::vector<uint8_t> row;
    try {
        row.resize(size_t(stride));
    } catch (const std::bad_alloc&) {
        return GpStatus::OutOfMemory;
    }
    const Channel red(dib.masks[0]), green(dib.masks[1]), blue(dib.masks[2]), alpha(dib.masks[3]);
    const bool plain32 =
        dib.bitCount == 32 && dib.masks[0] == 0xFF0000 && dib.masks[1] == 0xFF00 && dib.masks[2] == 0xFF;
    for (int y = 0; y < dib.height; ++y) {
        // Every row is a read of the file, which gives way to the program's end.
        if (!in.read(dib.bitsOffset + uint64_t(y) * stride, row.data(), row.size())) return ReadFailure(in);
        const uint8_t* s = row.data();
        uint8_t* d = sink.Row();
        if (paletted) {
            const int bc = dib.bitCount, perByte = 8 / bc, mask = (1 << bc) - 1;
            for (int x = 0; x < w; ++x) {
                int shift = 8 - bc * (x % perByte + 1);
                d[x] = uint8_t((s[x / perByte] >> shift) & mask);
            }
            continue;
        }
        uint8_t* const first = d;
        if (dib.bitCount == 24) {
            for (int x = 0; x < w; ++x, s += 3, d += 4) d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 0;
        } else if (plain32) {
            for (int x = 0; x < w; ++x, s += 4, d += 4)
                d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = keepAlpha ? s[3] : 0;
        } else {
            const int bytes = dib.bitCount / 8;
            for (int x = 0; x < w; ++x, s += bytes, d += 4) {
                uint32_t px = bytes == 2 ? Le16(s) : Le32(s);
                d[0] = blue(px), d[1] = green(px), d[2] = red(px), d[3] = keepAlpha ? alpha(px) : 0;
            }
        }
        if (keepAlpha && layOver) LayOverBlack(first, size_t(w));
    }
    return sink.End(out);
}

namespace {

// Whether any pixel's alpha is not zero (`used`); the rows are read for it before they are
// decoded, and a read that fails is the load's failure.
GpStatus AlphaUsed(ByteReader& in, const DibInfo& dib, bool& used) {
    used = false;
    const Channel alpha(dib.masks[3]);
    const uint64_t stride = Stride(dib.width, dib.bitCount);
    const int bytes = dib.bitCount / 8;
    const bool plain32 =
        dib.bitCount == 32 && dib.masks[0] == 0xFF0000 && dib.masks[1] == 0xFF00 && dib.masks[2] == 0xFF;
    std::vector<uint8_t> row(static_cast<size_t>(stride));
    for (int y = 0; y < dib.height; ++y) {
        if (!in.read(dib.bitsOffset + uint64_t(y) * stride, row.data(), row.size())) return ReadFailure(in);
        const uint8_t* s = row.data();
        for (int x = 0; x < dib.width; ++x, s += bytes) {
            const uint32_t a = plain32 ? s[3] : alpha(bytes == 2 ? Le16(s) : Le32(s));
            if (a != 0) {
                used = true;
                return GpStatus::Ok;
            }
        }
    }
    return GpStatus::Ok;
}

GpStatus ReadFileHeader(ByteReader& in, DibInfo& dib) {
    uint8_t fh[14];
    if (!in.read(0, fh, sizeof fh)) return ReadFailure(in, GpStatus::UnknownImageFormat);
    if (fh[0] != 'B' || fh[1] != 'M') return GpStatus::UnknownImageFormat;
    return ReadDibHeader(in, 14, Le32(fh + 10), false, dib);
}

}  // namespace

GpStatus BmpSize(ByteReader& in, int& width, int& height) {
    DibInfo dib;
    const GpStatus st = ReadFileHeader(in, dib);
    width = dib.width;
    height = dib.height;
    return st;
}

GpStatus LoadBmp(ByteReader& in, RowSink& sink, Picture& out) {
    DibInfo dib;
    GpStatus st = ReadFileHeader(in, dib);
    if (st != GpStatus::Ok) return st;
    // All-zero alpha is how many writers leave the fourth byte: such a picture is opaque.
    bool alphaUsed = false;
    if (dib.alpha) st = AlphaUsed(in, dib, alphaUsed);
    if (st != GpStatus::Ok) return st;
    return DecodeDib(in, dib, dib.alpha, alphaUsed, sink, out);
}

bool SniffBmp(const uint8_t* head, size_t size) {
    return size >= 14 && head[0] == 'B' && head[1] == 'M';
}

GpStatus MeasureBmp(SourceFile& file, int& width, int& height) {
    return BmpSize(file.reader(), width, height);
}

GpStatus ReadBmp(SourceFile& file, const LoadRequest& request, Picture& out, int& width, int& height) {
    GpStatus st = BmpSize(file.reader(), width, height);
    if (st != GpStatus::Ok) return st;
    return LoadBmp(file.reader(), *request.SinkFor(width, height), out);
}

GpStatus WriteBmpPixels(const std::string& path, const PixelView& pixels, int, std::string* error) {
    return SaveBmp(path, pixels, error);
}

}  // namespace codec::detail

namespace codec {

namespace {

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = (v >> (8 * i)) & 0xFF;
}

// The 14-byte file header, the 40-byte info header and room for `tableBytes` of colour table.
std::vector<uint8_t> Headers(int width, int height, int bitCount, uint32_t tableBytes, uint32_t pixelBytes) {
    std::vector<uint8_t> h(54 + tableBytes, 0);
    h[0] = 'B';
    h[1] = 'M';
    Put32(h, 2, 54 + tableBytes + pixelBytes);
    Put32(h, 10, 54 + tableBytes);
    Put32(h, 14, 40);
    Put32(h, 18, uint32_t(width));
    Put32(h, 22, uint32_t(height));
    Put16(h, 26, 1);
    Put16(h, 28, uint32_t(bitCount));
    return h;
}

// The 24-bit BMP of `pixels`: its rows are converted a strip at a time straight into the file,
// so no second picture-sized buffer is taken.
GpStatus WriteBmp24(const std::string& path, const PixelView& pixels, std::string* error, bool workFile) {
    if (!pixels.bits || pixels.width <= 0 || pixels.height <= 0) return GpStatus::InvalidParameter;
    const int64_t rowBytes = ((int64_t{pixels.width} * 24 + 31) / 32) * 4;
    const int64_t total = rowBytes * pixels.height;
    if (total + 54 > INT32_MAX) return GpStatus::Win32Error;
    const auto head = Headers(pixels.width, pixels.height, 24, 0, uint32_t(total));
    const auto write = [&](std::FILE* f) {
        if (std::fwrite(head.data(), 1, head.size(), f) != head.size()) return false;
        const int stripRows = int(std::max<int64_t>(1, (int64_t{1} << 20) / rowBytes));
        // The padding at each row's end stays zero.
        std::vector<uint8_t> strip(size_t(rowBytes * std::min(stripRows, pixels.height)), 0);
        const size_t w = size_t(pixels.width);
        for (int y0 = 0; y0 < pixels.height; y0 += stripRows) {
            const int rows = std::min(stripRows, pixels.height - y0);
            for (int r = 0; r < rows; ++r) {
                const uint8_t* from = pixels.bits + size_t(y0 + r) * w * 4;
                uint8_t* to = strip.data() + size_t(r) * size_t(rowBytes);
                // Four bytes at a time; each pixel's fourth byte is overwritten by the next one.
                for (size_t x = 0; x + 1 < w; ++x) std::memcpy(to + x * 3, from + x * 4, 4);
                std::memcpy(to + (w - 1) * 3, from + (w - 1) * 4, 3);
            }
            const size_t bytes = size_t(rows) * size_t(rowBytes);
            if (std::fwrite(strip.data(), 1, bytes, f) != bytes) return false;
        }
        return true;
    };
    const bool ok =
        workFile ? atomicfile::WriteWorkFile(path, write, error) : atomicfile::WriteFile(path, write, error);
    return ok ? GpStatus::Ok : GpStatus::Win32Error;
}

}  // namespace

GpStatus SaveBmp(const std::string& path, const PixelView& pixels, std::string* error) {
    return WriteBmp24(path, pixels, error, false);
}

GpStatus SaveWorkBmp(const std::string& path, const PixelView& pixels, std::string* error) {
    return WriteBmp24(path, pixels, error, true);
}

GpStatus SaveBmpIndexed(const std::string& path, int width, int height, int bitCount,
                        const std::vector<uint32_t>& palette, const std::vector<uint8_t>& rows,
                        std::string* error) {
    if (width <= 0 || height <= 0 || (bitCount != 1 && bitCount != 4 && bitCount != 8))
        return GpStatus::InvalidParameter;
    const size_t colours = size_t(1) << bitCount;
    const int64_t rowBytes = ((int64_t{width} * bitCount + 31) / 32) * 4;
    if (palette.size() < colours || rows.size() != size_t(rowBytes * height))
        return GpStatus::InvalidParameter;
    auto head = Headers(width, height, bitCount, uint32_t(colours * 4), uint32_t(rows.size()));
    for (size_t i = 0; i < colours; ++i) Put32(head, 54 + i * 4, palette[i] & 0x00FFFFFFu);
    const bool ok = atomicfile::WriteFile(
        path,
        [&](std::FILE* f) {
            return std::fwrite(head.data(), 1, head.size(), f) == head.size() &&
                   std::fwrite(rows.data(), 1, rows.size(), f) == rows.size();
        },
        error);
    return ok ? GpStatus::Ok : GpStatus::Win32Error;
}

}  // namespace codec
