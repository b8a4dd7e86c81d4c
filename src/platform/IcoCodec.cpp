// Our own ICO reader: of the pictures an icon holds, the largest and, among equals, the
// deepest. Bitmap entries are decoded with the BMP reader and their transparent pixels (AND
// mask, or alpha for 32-bit entries) become black; PNG entries go through the PNG reader.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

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

// Reads one directory entry's own header for its true size and depth. A PNG entry must be
// long enough for the rows its header claims.
bool Inspect(ByteReader& in, Entry& e) {
    SliceReader entry(in, e.offset, e.size);
    uint8_t p[26] = {};
    const bool head = entry.read(0, p, 8);
    // A read the system failed or the program's end stopped tells nothing of the entry: it is
    // not taken for a bitmap, whose read might then go well.
    if (!head && (entry.error() != 0 || readstop::Stopped())) return false;
    if (head && IsPng(p, 8)) {
        if (!entry.read(0, p, sizeof p)) return false;
        e.png = true;
        e.width = int(std::min<uint32_t>(Be32(p + 16), 0x7FFFFFFF));
        e.height = int(std::min<uint32_t>(Be32(p + 20), 0x7FFFFFFF));
        static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
        int type = p[25];
        e.depth = p[24] * (type <= 6 ? kChannels[type] : 0);
        const uint64_t rowBytes = (uint64_t(e.width) * uint64_t(e.depth) + 7) / 8;
        return CheckSize(e.width, e.height) == GpStatus::Ok &&
               CheckDataBound(e.size, rowBytes * uint64_t(e.height), kMaxDeflateExpansion) == GpStatus::Ok;
    }
    DibInfo dib;
    if (ReadDibHeader(entry, 0, 0, true, dib) != GpStatus::Ok) return false;
    e.width = dib.width;
    e.height = dib.height;
    e.depth = dib.bitCount;
    return true;
}

// A file's bytes each of whose reads counts on `bound` as a seek: an entry's header is read where
// it stands, a read of the file of its own however near it lies.
class SeekingReader final : public ByteReader {
public:
    SeekingReader(ByteReader& in, ReadBound& bound) : in_(in), bound_(bound) {}
    uint64_t size() const override { return in_.size(); }
    bool read(uint64_t offset, void* dst, size_t n) override {
        bound_.Sought();
        return in_.read(offset, dst, n);
    }
    int error() const override { return in_.error(); }
    void NoteBoundRefused() override { in_.NoteBoundRefused(); }
    bool BoundRefused() const override { return in_.BoundRefused(); }

private:
    ByteReader& in_;
    ReadBound& bound_;
};

// Chooses among the directory's entries, each of whose headers is read where it stands: each of
// its reads a seek, which counts on a ReadBound with the directory's bytes. Past the bound
// (thousands of entries, which no icon has) the file is refused as damaged.
GpStatus Choose(ByteReader& in, Entry& best) {
    uint8_t head[6];
    if (!in.read(0, head, sizeof head)) return ReadFailure(in, GpStatus::UnknownImageFormat);
    if (Le16(head) != 0) return GpStatus::UnknownImageFormat;
    const unsigned count = Le16(head + 4);
    const uint64_t size = in.size();
    std::vector<uint8_t> directory(size_t(count) * 16);
    // A directory cut short keeps the entries it has.
    const size_t whole = size_t(std::min<uint64_t>(directory.size(), size > 6 ? (size - 6) / 16 * 16 : 0));
    directory.resize(whole);
    if (!in.read(6, directory.data(), directory.size())) return ReadFailure(in, GpStatus::Win32Error);
    ReadBound bound(in);
    SeekingReader entries(in, bound);
    bool found = false;
    for (size_t at = 0; at + 16 <= directory.size(); at += 16) {
        Entry e;
        e.size = Le32(directory.data() + at + 8);
        e.offset = Le32(directory.data() + at + 12);
        if (e.offset > size || e.size > size - e.offset || e.size == 0) continue;
        if (!bound.Allows(6 + directory.size())) return GpStatus::InvalidParameter;
        if (!Inspect(entries, e)) {
            // An entry the file cannot give is passed over; a read the system failed or the
            // program's end stopped ends the choice.
            if (in.error() != 0 || readstop::Stopped()) return ReadFailure(in);
            continue;
        }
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

GpStatus IcoSize(ByteReader& in, int& width, int& height) {
    Entry e;
    GpStatus st = Choose(in, e);
    if (st != GpStatus::Ok) return st;
    width = e.width;
    height = e.height;
    return GpStatus::Ok;
}

GpStatus LoadIco(ByteReader& file, Picture& out) {
    Entry e;
    GpStatus st = Choose(file, e);
    if (st != GpStatus::Ok) return st;
    SliceReader in(file, e.offset, e.size);
    if (e.png) return LoadPng(in, *WholePicture(true), out);

    DibInfo dib;
    st = ReadDibHeader(in, 0, 0, true, dib);
    if (st != GpStatus::Ok) return st;
    Picture pic;
    st = DecodeDib(in, dib, true, false, *WholePicture(false), pic);
    if (st != GpStatus::Ok) return st;

    const int w = pic.width, h = pic.height;
    const bool useAlpha = dib.bitCount == 32 && AlphaUsed(pic.bits);
    LayOverBlack(pic.bits, useAlpha);
    if (!useAlpha) {
        // The AND mask follows the colour rows, bottom-up like them: a set bit is transparent.
        const uint64_t maskOffset = dib.bitsOffset + Stride(w, dib.bitCount) * uint64_t(h);
        const uint64_t maskStride = Stride(w, 1);
        if (maskOffset > e.size || maskStride * uint64_t(h) > e.size - maskOffset)
            return GpStatus::InvalidParameter;
        std::vector<uint8_t> mask(size_t(maskStride), 0);
        auto* px = reinterpret_cast<uint32_t*>(pic.bits.data());
        for (int y = 0; y < h; ++y) {
            if (!in.read(maskOffset + uint64_t(y) * maskStride, mask.data(), mask.size()))
                return ReadFailure(in, GpStatus::Win32Error);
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

bool SniffIco(const uint8_t* head, size_t size) {
    // Icons (type 1) and cursors (type 2) share one layout; a count of 0 is no picture.
    return size >= 6 && head[0] == 0 && head[1] == 0 && (head[2] == 1 || head[2] == 2) && head[3] == 0 &&
           Le16(head + 4) > 0;
}

GpStatus MeasureIco(SourceFile& file, int& width, int& height) {
    return IcoSize(file.reader(), width, height);
}

GpStatus ReadIco(SourceFile& file, const LoadRequest& request, Picture& out, int& width, int& height) {
    Picture whole;
    GpStatus st = LoadIco(file.reader(), whole);
    if (st != GpStatus::Ok) return st;
    return DeliverWhole(whole, request, out, width, height);
}

}  // namespace codec::detail
