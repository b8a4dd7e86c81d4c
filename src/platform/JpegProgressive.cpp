// Reduced decoding of progressive JPEGs, the slow case of shrinking a photo.
//
// A progressive file spreads each block's coefficients over many scans, so libjpeg holds every
// coefficient of the picture (128 bytes a block) until the last scan has arrived, and its
// entropy decoder for such scans reads the data a byte at a time. A picture decoded at a
// fraction of its size needs few of those coefficients: the reduced inverse DCT of a block uses
// only its top-left Nh x Nv. This decoder keeps just those, and for every other coefficient one
// bit that says whether it is non-zero, which is all a refinement scan needs of it. The
// entropy-coded data is freed of its stuffed bytes where it stands, a restart interval at a time
// as the scan is decoded, so the bit reader takes eight bytes at a time and no second copy of
// the scans is held. The scans fall into chains that touch disjoint memory, the DC scans and each
// component's AC scans; idle threads of the worker pool the decode runs on take chains of their
// own.
//
// It decodes only what it fully understands: one grey or three YCbCr (or RGB) components with
// whole sampling ratios, Huffman coding, 8-bit samples, a progression in order and scans that end
// where they should. Anything else, a damaged scan among it, is left to libjpeg, which decides
// how to treat it; no row is made before every scan has been read.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <numbers>
#include <vector>

#include "platform/CodecInternal.h"
#include "platform/ReadStop.h"
#include "platform/Sanitizers.h"
#include "platform/WorkerPool.h"

#if defined(__clang__)
// Clang does not build one function for several processors when it builds its callees into it.
#define DECODE_SCAN_ATTRIBUTES __attribute__((flatten))
#else
#define DECODE_SCAN_ATTRIBUTES __attribute__((flatten)) LUMARIND_PROCESSOR_CLONES
#endif

namespace codec::detail {

namespace {

// The natural (row-major) position of each zigzag index.
constexpr std::array<uint8_t, 64> kNatural = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                              12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                              35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                              58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

constexpr int kFastBits = 10;

// A progressive photo has about ten scans and as many table definitions.
constexpr size_t kMostTables = 256;

// A Huffman table as canonical codes: a lookup of the first kFastBits bits for the short codes,
// and the largest code of each length for the rest.
struct Huffman {
    // (length << 8) | symbol for each kFastBits-bit prefix that starts a short code; 0 else.
    std::array<uint16_t, 1 << kFastBits> fast{};
    std::array<int32_t, 17> maxCode{};  // -1 where no code has that length
    std::array<int32_t, 17> valueOffset{};
    std::array<uint8_t, 256> values{};
    // For each kFastBits-bit prefix that holds a whole code of a non-zero value and the value's
    // bits: (value << 8) | (run << 4) | bits taken; 0 else. A coefficient in one look.
    std::array<int32_t, 1 << kFastBits> fastValue{};
};

// The signed value of `s` extra bits `v`.
inline int Extend(uint32_t v, int s) {
    return s == 0 ? 0 : (v < (1u << (s - 1)) ? int(v) - (1 << s) + 1 : int(v));
}

// Builds `t` from a table's 16 counts and its symbols; false for a table whose codes overflow.
bool BuildHuffman(const uint8_t* counts, const uint8_t* symbols, int total, Huffman& t) {
    t = Huffman{};
    std::copy(symbols, symbols + total, t.values.begin());
    int32_t code = 0;
    int k = 0;
    for (int len = 1; len <= 16; ++len) {
        const int n = counts[len - 1];
        t.maxCode[len] = -1;
        if (n > 0) {
            t.valueOffset[len] = k - code;
            for (int i = 0; i < n; ++i, ++k, ++code) {
                if (code >= (int32_t(1) << len)) return false;
                if (len <= kFastBits) {
                    const int shift = kFastBits - len;
                    const uint16_t entry = uint16_t((len << 8) | t.values[size_t(k)]);
                    for (int fill = 0; fill < (1 << shift); ++fill)
                        t.fast[size_t((code << shift) | fill)] = entry;
                }
            }
            t.maxCode[len] = code - 1;
        }
        code <<= 1;
    }
    for (uint32_t prefix = 0; prefix < t.fast.size(); ++prefix) {
        const int entry = t.fast[prefix];
        const int len = entry >> 8, run = (entry >> 4) & 15, size = entry & 15;
        if (!entry || !size || len + size > kFastBits) continue;
        const uint32_t extra = (prefix >> (kFastBits - len - size)) & ((1u << size) - 1);
        t.fastValue[prefix] = Extend(extra, size) * 256 | run << 4 | (len + size);
    }
    return true;
}

// Bits of one entropy-coded segment, its stuffed bytes already removed. The buffer goes on for
// at least 8 bytes after the segment. Reading past the segment's end gives what lies there, which
// a decode that keeps to its segment never takes; Overran tells whether a decode took bits the
// segment does not have.
class BitReader {
public:
    void Start(const uint8_t* data, size_t size) {
        data_ = data;
        size_ = size;
        pos_ = 0;
        buf_ = 0;
        bits_ = 0;
    }
    // At least 56 bits in the buffer, without a branch: the bytes it takes are whole, and bits of
    // the next byte it lays in early are laid in again, the same, by the next refill.
    void Refill() {
        uint64_t v;
        std::memcpy(&v, data_ + std::min(pos_, size_), 8);
        buf_ |= __builtin_bswap64(v) >> bits_;
        pos_ += size_t(63 - bits_) >> 3;
        bits_ |= 56;
    }
    uint32_t Peek(int n) const { return uint32_t(buf_ >> (64 - n)); }
    // The next n (1 to 56) bits.
    uint64_t Peek64(int n) const { return buf_ >> (64 - n); }
    void Skip(int n) {
        buf_ <<= n;
        bits_ -= n;
    }
    // n (0 to 16) bits; the buffer must hold them.
    uint32_t Get(int n) {
        if (n == 0) return 0;
        const uint32_t v = Peek(n);
        Skip(n);
        return v;
    }
    // Passes over n (0 to 64) bits.
    void Pass(int n) {
        Refill();
        if (n > 48) {
            Skip(48);
            Refill();
            n -= 48;
        }
        Skip(n);
    }
    uint32_t Bit() {
        Refill();
        return Get(1);
    }
    bool Overran() const { return pos_ * 8 - size_t(bits_) > size_ * 8; }
    // Less than a byte of the segment is left: its last bits, padding after the last code.
    bool UsedUp() const { return pos_ * 8 - size_t(bits_) + 8 > size_ * 8; }

    // The next symbol of `t`, or -1 for a code the table does not have. The buffer must hold 16
    // bits.
    int Decode(const Huffman& t) {
        const uint16_t e = t.fast[Peek(kFastBits)];
        if (e) {
            Skip(e >> 8);
            return e & 0xFF;
        }
        const uint32_t bits16 = Peek(16);
        for (int len = kFastBits + 1; len <= 16; ++len) {
            const int32_t code = int32_t(bits16 >> (16 - len));
            if (code <= t.maxCode[len]) {
                Skip(len);
                return t.values[size_t((t.valueOffset[len] + code) & 0xFF)];
            }
        }
        return -1;
    }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    uint64_t buf_ = 0;
    int bits_ = 0;
};

// The N-point inverse DCT's factors for N = 1 to 8: [N][x * 8 + u], sample x of coefficient u.
const std::array<std::array<float, 64>, 9>& Cosines() {
    static const auto table = [] {
        std::array<std::array<float, 64>, 9> t{};
        for (int n = 1; n <= 8; ++n) {
            for (int x = 0; x < n; ++x) {
                for (int u = 0; u < n; ++u) {
                    const double cu = u == 0 ? std::sqrt(0.5) : 1.0;
                    t[size_t(n)][size_t(x * 8 + u)] =
                        float(cu / 2.0 * std::cos((2.0 * x + 1.0) * u * std::numbers::pi / (2.0 * n)));
                }
            }
        }
        return t;
    }();
    return table;
}

struct Component {
    int id = 0;
    int h = 1, v = 1;  // sampling factors
    int quantTable = 0;
    bool quantLatched = false;
    std::array<uint16_t, 64> quant{};  // natural order, taken at the component's first scan
    int nh = 1, nv = 1;                // output samples a block gives across and down
    int slots = 1;                     // coefficients kept a block: the top-left nh x nv
    std::array<int8_t, 64> slotOfZigzag{};
    uint64_t keptMask = 0;               // bit k: the coefficient at zigzag index k is kept
    int blocksWide = 0, blocksHigh = 0;  // the whole MCU grid's blocks
    int codedWide = 0, codedHigh = 0;    // the blocks a scan of this component alone codes
    uint64_t* nonZero = nullptr;         // a block: bit k, the coefficient at zigzag index k is non-zero
    int16_t* values = nullptr;           // slots a block
};

// A scan as its header gives it, with where its data lies in the file.
struct Scan {
    int count = 0;
    std::array<int, 4> components{};
    std::array<const Huffman*, 4> dc{}, ac{};
    int ss = 0, se = 0, ah = 0, al = 0;
    uint32_t restartInterval = 0;
    size_t dataStart = 0, dataEnd = 0;
    // The chain of scans it is decoded in: 0 for DC scans, 1 + c for the AC scans of component c.
    int chain = 0;
};

// The entropy-coded data of a scan, from `start` to `end` of the picture's bytes, a restart
// interval at a time: each freed of its stuffed zeros where it stands, its bytes moved towards
// its start. Only the scan's own bytes are written, so threads decoding other scans of the
// picture may read theirs meanwhile; the bit reader's look at the 8 bytes after an interval
// stays among the bytes of its scan, of the segment header that follows it, or of the 8 bytes
// after the picture's.
class Intervals {
public:
    Intervals(uint8_t* data, size_t start, size_t end) : data_(data), pos_(start), end_(end) {}
    // The next interval into `bytes` and `size`: false when none is left, or when its restart
    // marker is not the one that should come.
    bool Next(const uint8_t*& bytes, size_t& size) {
        if (ended_) return false;
        uint8_t* const first = data_ + pos_;
        uint8_t* out = first;
        size_t pos = pos_;
        for (;;) {
            const void* found = std::memchr(data_ + pos, 0xFF, end_ - pos);
            const size_t at = found ? size_t(static_cast<const uint8_t*>(found) - data_) : end_;
            std::memmove(out, data_ + pos, at - pos);
            out += at - pos;
            if (at == end_) {
                ended_ = true;
                break;
            }
            size_t next = at + 1;
            while (next < end_ && data_[next] == 0xFF) ++next;
            if (next >= end_) return false;
            const uint8_t m = data_[next];
            pos = next + 1;
            if (m == 0x00) {
                *out++ = 0xFF;
                continue;
            }
            // Only restart markers lie inside the scan's data.
            if (m - 0xD0 != expected_) return false;
            expected_ = (expected_ + 1) & 7;
            break;
        }
        pos_ = pos;
        bytes = first;
        size = size_t(out - first);
        return true;
    }
    // The last interval has been given.
    bool Ended() const { return ended_; }

private:
    uint8_t* data_;
    size_t pos_, end_;
    int expected_ = 0;
    bool ended_ = false;
};

class Decoder {
public:
    Decoder(uint8_t* data, size_t size, unsigned scale, bool ycc, uint64_t memoryLimit,
            bool exactEnds = false)
        : data_(data),
          size_(size),
          scale_(int(scale)),
          ycc_(ycc),
          memoryLimit_(memoryLimit),
          exactEnds_(exactEnds) {}

    // Reads the frame header alone, taking no memory; Memory then tells what decoding takes.
    bool MeasureFrame(const uint8_t* seg, size_t size) {
        frameOnly_ = true;
        return readFrame(seg, size);
    }
    uint64_t Memory() const { return memory_; }
    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }

    // Reads every marker and scan to the end of the picture; false for anything left to libjpeg.
    bool Read() {
        if (size_ < 4 || data_[0] != 0xFF || data_[1] != 0xD8) return false;
        size_t pos = 2;
        for (;;) {
            if (pos >= size_ || data_[pos] != 0xFF) return false;
            while (pos < size_ && data_[pos] == 0xFF) ++pos;
            if (pos >= size_) return false;
            const uint8_t marker = data_[pos++];
            if (marker == 0xD9) return frameRead_ && !scans_.empty();
            if (pos + 2 > size_) return false;
            const size_t length = Be16(data_ + pos);
            if (length < 2 || pos + length > size_) return false;
            const uint8_t* seg = data_ + pos + 2;
            const size_t segSize = length - 2;
            pos += length;
            switch (marker) {
                case 0xC2:
                    if (frameRead_ || !readFrame(seg, segSize)) return false;
                    break;
                case 0xC4:
                    if (!readHuffman(seg, segSize)) return false;
                    break;
                case 0xDB:
                    if (!readQuant(seg, segSize)) return false;
                    break;
                case 0xDD:
                    if (segSize != 2) return false;
                    restartInterval_ = Be16(seg);
                    break;
                case 0xDA:
                    if (!frameRead_ || !readScan(seg, segSize, pos)) return false;
                    break;
                default:
                    // Application data and comments carry nothing the pixels need.
                    if (!((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE)) return false;
                    break;
            }
        }
    }

    // Decodes the chains of scans, the one with the most data first. When this runs on a worker
    // pool, threads of the pool that have nothing else to do take the other chains: the help
    // waits in the pool's queue behind the work posted before it.
    bool DecodeScans() {
        std::array<uint64_t, 5> bytes{};
        for (const Scan& scan : scans_) bytes[size_t(scan.chain)] += scan.dataEnd - scan.dataStart + 1;
        auto shared = std::make_shared<Chains>();
        for (int i = 0; i < int(bytes.size()); ++i)
            if (bytes[size_t(i)]) shared->order.push_back(i);
        std::sort(shared->order.begin(), shared->order.end(),
                  [&](int a, int b) { return bytes[size_t(a)] > bytes[size_t(b)]; });
        if (platform::WorkerPool* pool = platform::WorkerPool::Current()) {
            for (size_t i = 1; i < shared->order.size(); ++i) {
                try {
                    // A helper that finds every chain taken returns without touching the decoder.
                    pool->Post([shared, this] { takeChains(*shared); });
                } catch (const std::bad_alloc&) {
                    break;
                }
            }
        }
        takeChains(*shared);
        std::unique_lock lock(shared->m);
        shared->finished.wait(lock, [&] { return shared->done == shared->order.size(); });
        return !shared->failed;
    }

    // The output rows, top first, BGRX; rows.Add() gives each one. False when the program's end
    // stops it between two rows of MCUs.
    bool Emit(uint32_t width, uint32_t height, TopDownRows& rows) {
        const int maxH = maxH_, maxV = maxV_;
        const size_t planeWidth = size_t(mcusWide_) * size_t(maxH) * size_t(scale_);
        const int bandRows = maxV * scale_;
        std::vector<uint8_t> planes[3];
        for (size_t c = 0; c < components_.size(); ++c) planes[c].resize(planeWidth * size_t(bandRows));
        std::array<float, 64> sample{};
        std::array<Idct, 3> idct;
        for (size_t c = 0; c < components_.size(); ++c) idct[c] = idctOf(components_[c]);
        uint32_t y = 0;
        for (int my = 0; my < mcusHigh_ && y < height; ++my) {
            if (readstop::Stopped()) return false;
            for (size_t ci = 0; ci < components_.size(); ++ci) {
                const Component& c = components_[ci];
                for (int by = 0; by < c.v; ++by) {
                    const int row = my * c.v + by;
                    for (int bx = 0; bx < c.blocksWide; ++bx) {
                        inverseDct(c, idct[ci], size_t(row) * size_t(c.blocksWide) + size_t(bx), sample);
                        uint8_t* out = planes[ci].data() + size_t(by * c.nv) * planeWidth + size_t(bx * c.nh);
                        for (int sy = 0; sy < c.nv; ++sy, out += planeWidth)
                            for (int sx = 0; sx < c.nh; ++sx)
                                out[sx] = ClampSample(sample[size_t(sy * c.nh + sx)]);
                    }
                }
            }
            for (int r = 0; r < bandRows && y < height; ++r, ++y) {
                // Every byte of the row is written.
                uint8_t* dst = rows.AddForOverwrite();
                const size_t at = size_t(r) * planeWidth;
                if (components_.size() == 1) {
                    const uint8_t* g = planes[0].data() + at;
                    for (uint32_t x = 0; x < width; ++x, dst += 4) {
                        dst[0] = dst[1] = dst[2] = g[x];
                        dst[3] = 0;
                    }
                } else {
                    ColourRow(planes[0].data() + at, planes[1].data() + at, planes[2].data() + at, width,
                              dst);
                }
            }
        }
        return true;
    }

private:
    // The chains of one picture as the threads decoding them share them.
    struct Chains {
        std::vector<int> order;
        std::atomic<size_t> next{0};
        std::mutex m;
        std::condition_variable finished;
        size_t done = 0;
        bool failed = false;
    };

    // Decodes chains until none is left to take.
    void takeChains(Chains& chains) {
        for (;;) {
            const size_t i = chains.next.fetch_add(1);
            if (i >= chains.order.size()) return;
            const bool ok = decodeChain(chains.order[i]);
            {
                std::lock_guard lock(chains.m);
                chains.failed = chains.failed || !ok;
                ++chains.done;
            }
            chains.finished.notify_all();
        }
    }

    // The sample v + 128 rounded to the nearest level, within 0 to 255.
    static uint8_t ClampSample(float v) {
        const float s = std::clamp(v + 128.5f, 0.0f, 255.0f);
        return uint8_t(s);
    }

    // YCbCr to BGRX with the JFIF coefficients, in 16-bit fixed point as libjpeg does it.
    void ColourRow(const uint8_t* yp, const uint8_t* cb, const uint8_t* cr, uint32_t width,
                   uint8_t* dst) const {
        const auto clamp = [](int v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); };
        for (uint32_t x = 0; x < width; ++x, dst += 4) {
            const int Y = yp[x];
            dst[3] = 0;
            if (!ycc_) {
                dst[0] = cr[x];
                dst[1] = cb[x];
                dst[2] = uint8_t(Y);
                continue;
            }
            const int b = cb[x] - 128, r = cr[x] - 128;
            dst[2] = clamp(Y + ((91881 * r + 32768) >> 16));
            dst[1] = clamp(Y + ((-22554 * b - 46802 * r + 32768) >> 16));
            dst[0] = clamp(Y + ((116130 * b + 32768) >> 16));
        }
    }

    // A component's inverse DCT as tables: the quantisation step and the row cosines together,
    // qth[(v * nh + x) * nh + u], and the column cosines, tv[y * 8 + v].
    struct Idct {
        std::array<float, 512> qth{};
        const float* tv = nullptr;
    };

    Idct idctOf(const Component& c) const {
        Idct t;
        const float* th = Cosines()[size_t(c.nh)].data();
        for (int v = 0; v < c.nv; ++v)
            for (int x = 0; x < c.nh; ++x)
                for (int u = 0; u < c.nh; ++u)
                    t.qth[size_t((v * c.nh + x) * c.nh + u)] =
                        float(c.quant[size_t(v * 8 + u)]) * th[x * 8 + u];
        t.tv = Cosines()[size_t(c.nv)].data();
        return t;
    }

    // The nh x nv samples (less 128) of block `index`: the N-point inverse DCT of its top-left
    // N x N coefficients, which keeps the block's mean level. A block whose kept AC coefficients
    // are all zero is flat.
    void inverseDct(const Component& c, const Idct& t, size_t index, std::array<float, 64>& out) const {
        const int16_t* coef = c.values + index * size_t(c.slots);
        const int samples = c.nh * c.nv;
        if ((c.nonZero[index] & c.keptMask) == 0) {
            const float flat = float(coef[0]) * t.qth[0] * t.tv[0];
            for (int i = 0; i < samples; ++i) out[size_t(i)] = flat;
            return;
        }
        std::array<float, 64> rowPass{};
        // Rows of coefficients, each turned into nh samples.
        for (int v = 0; v < c.nv; ++v) {
            const int16_t* row = coef + v * c.nh;
            for (int x = 0; x < c.nh; ++x) {
                const float* w = t.qth.data() + (v * c.nh + x) * c.nh;
                float sum = 0.0f;
                for (int u = 0; u < c.nh; ++u) sum += float(row[u]) * w[u];
                rowPass[size_t(v * c.nh + x)] = sum;
            }
        }
        for (int y = 0; y < c.nv; ++y) {
            const float* w = t.tv + y * 8;
            for (int x = 0; x < c.nh; ++x) {
                float sum = 0.0f;
                for (int v = 0; v < c.nv; ++v) sum += rowPass[size_t(v * c.nh + x)] * w[v];
                out[size_t(y * c.nh + x)] = sum;
            }
        }
    }

    bool readFrame(const uint8_t* seg, size_t size) {
        if (size < 6 || seg[0] != 8) return false;
        height_ = Be16(seg + 1);
        width_ = Be16(seg + 3);
        const int count = seg[5];
        if (width_ == 0 || height_ == 0 || size != 6 + size_t(count) * 3) return false;
        if (count != 1 && count != 3) return false;
        if (!frame_.Read(0xC2, seg, size)) return false;
        ledger_.SetFrame(frame_);
        components_.resize(size_t(count));
        for (int i = 0; i < count; ++i) {
            Component& c = components_[size_t(i)];
            const uint8_t* p = seg + 6 + i * 3;
            c.id = p[0];
            c.h = p[1] >> 4;
            c.v = p[1] & 15;
            c.quantTable = p[2];
            if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.quantTable > 3) return false;
            for (int j = 0; j < i; ++j)
                if (components_[size_t(j)].id == c.id) return false;
            maxH_ = std::max(maxH_, c.h);
            maxV_ = std::max(maxV_, c.v);
        }
        // A grey picture's one component is its own MCU, whatever its sampling factors say.
        if (count == 1) components_[0].h = components_[0].v = maxH_ = maxV_ = 1;
        mcusWide_ = int((uint64_t(width_) + 8 * maxH_ - 1) / (8 * uint64_t(maxH_)));
        mcusHigh_ = int((uint64_t(height_) + 8 * maxV_ - 1) / (8 * uint64_t(maxV_)));
        uint64_t memory = 0;
        for (Component& c : components_) {
            if (maxH_ % c.h || maxV_ % c.v) return false;
            c.nh = scale_ * maxH_ / c.h;
            c.nv = scale_ * maxV_ / c.v;
            if (c.nh > 8 || c.nv > 8) return false;
            c.slots = c.nh * c.nv;
            for (int k = 0; k < 64; ++k) {
                const int n = kNatural[size_t(k)];
                c.slotOfZigzag[size_t(k)] =
                    int8_t(n / 8 < c.nv && n % 8 < c.nh ? (n / 8) * c.nh + n % 8 : -1);
                if (c.slotOfZigzag[size_t(k)] >= 0) c.keptMask |= uint64_t(1) << k;
            }
            c.blocksWide = mcusWide_ * c.h;
            c.blocksHigh = mcusHigh_ * c.v;
            const uint64_t sampledW =
                (uint64_t(width_) * uint64_t(c.h) + uint64_t(maxH_) - 1) / uint64_t(maxH_);
            const uint64_t sampledH =
                (uint64_t(height_) * uint64_t(c.v) + uint64_t(maxV_) - 1) / uint64_t(maxV_);
            c.codedWide = int((sampledW + 7) / 8);
            c.codedHigh = int((sampledH + 7) / 8);
            memory += uint64_t(c.blocksWide) * uint64_t(c.blocksHigh) * (uint64_t(c.slots) * 2 + 8);
        }
        memory_ = memory;
        if (frameOnly_) {
            frameRead_ = true;
            return true;
        }
        if (memory > memoryLimit_) return false;
        // One block for every component's masks, then their coefficients: a large one is
        // taken in large pages, and kept for the next picture as the program's large blocks are.
        coefficients_.reset(new (std::nothrow) uint8_t[size_t(memory)]);
        if (!coefficients_) return false;
        std::memset(coefficients_.get(), 0, size_t(memory));
        uint8_t* at = coefficients_.get();
        for (Component& c : components_) {
            const size_t blocks = size_t(c.blocksWide) * size_t(c.blocksHigh);
            c.nonZero = reinterpret_cast<uint64_t*>(at);
            at += blocks * sizeof(uint64_t);
        }
        for (Component& c : components_) {
            const size_t blocks = size_t(c.blocksWide) * size_t(c.blocksHigh);
            c.values = reinterpret_cast<int16_t*>(at);
            at += blocks * size_t(c.slots) * sizeof(int16_t);
        }
        frameRead_ = true;
        return true;
    }

    bool readHuffman(const uint8_t* seg, size_t size) {
        size_t p = 0;
        while (p < size) {
            if (p + 17 > size) return false;
            const int cls = seg[p] >> 4, id = seg[p] & 15;
            if (cls > 1 || id > 3) return false;
            int total = 0;
            for (int i = 0; i < 16; ++i) total += seg[p + 1 + size_t(i)];
            if (total > 256 || p + 17 + size_t(total) > size) return false;
            // Each table costs some kilobytes for the 17 bytes that define it: a file that defines
            // more than real files do is left to libjpeg, which keeps only the current ones.
            if (tables_.size() >= kMostTables) return false;
            Huffman& t = tables_.emplace_back();
            if (!BuildHuffman(seg + p + 1, seg + p + 17, total, t)) return false;
            (cls ? acCurrent_ : dcCurrent_)[size_t(id)] = &t;
            p += 17 + size_t(total);
        }
        return true;
    }

    bool readQuant(const uint8_t* seg, size_t size) {
        size_t p = 0;
        while (p < size) {
            const int precision = seg[p] >> 4, id = seg[p] & 15;
            if (precision > 1 || id > 3) return false;
            const size_t bytes = precision ? 128 : 64;
            if (p + 1 + bytes > size) return false;
            for (int k = 0; k < 64; ++k) {
                const uint16_t q = precision ? Be16(seg + p + 1 + size_t(k) * 2) : seg[p + 1 + size_t(k)];
                quant_[size_t(id)][kNatural[size_t(k)]] = q;
            }
            quantDefined_[size_t(id)] = true;
            p += 1 + bytes;
        }
        return true;
    }

    // The end of the entropy-coded data starting at `pos`: the first marker that is not a
    // restart marker. False when the file ends first.
    bool FindScanEnd(size_t pos, size_t& end) const {
        for (;;) {
            const void* found = std::memchr(data_ + pos, 0xFF, size_ - pos);
            if (!found) return false;
            size_t next = size_t(static_cast<const uint8_t*>(found) - data_) + 1;
            while (next < size_ && data_[next] == 0xFF) ++next;
            if (next >= size_) return false;
            const uint8_t m = data_[next];
            if (m != 0x00 && (m < 0xD0 || m > 0xD7)) {
                end = next - 1;
                while (end > pos && data_[end - 1] == 0xFF) --end;
                return true;
            }
            pos = next + 1;
        }
    }

    // Reads a scan header and checks the scan against the progression so far; the scan's data
    // is only found here, and decoded with the other scans of its chain.
    bool readScan(const uint8_t* seg, size_t size, size_t& pos) {
        JpegScanHeader header;
        if (!header.Read(frame_, seg, size)) return false;
        Scan scan;
        const int count = header.count;
        scan.count = count;
        for (int i = 0; i < count; ++i) {
            const int index = header.components[size_t(i)];
            for (int j = 0; j < i; ++j)
                if (scan.components[size_t(j)] == index) return false;
            scan.components[size_t(i)] = index;
            const int dcTable = seg[2 + i * 2] >> 4, acTable = seg[2 + i * 2] & 15;
            if (dcTable > 3 || acTable > 3) return false;
            scan.dc[size_t(i)] = dcCurrent_[size_t(dcTable)];
            scan.ac[size_t(i)] = acCurrent_[size_t(acTable)];
        }
        const int ss = header.ss, se = header.se, ah = header.ah, al = header.al;
        scan.ss = ss;
        scan.se = se;
        scan.ah = ah;
        scan.al = al;
        // Only the progression libjpeg accepts without a warning (DC scans alone, AC scans of one
        // component after its DC, each band refined one bit at a time), within what the ledger
        // lets a read's scans take.
        const ScanLedger::Terms terms = ledger_.Take(header, restartInterval_ != 0);
        if (terms.refused || !terms.verdict.inOrder) return false;
        int blocksInMcu = 0;
        for (int i = 0; i < count; ++i) {
            Component& c = components_[size_t(scan.components[size_t(i)])];
            if (!c.quantLatched) {
                if (!quantDefined_[size_t(c.quantTable)]) return false;
                c.quant = quant_[size_t(c.quantTable)];
                c.quantLatched = true;
            }
            blocksInMcu += count == 1 ? 1 : c.h * c.v;
            if (ah == 0 && ss == 0 && !scan.dc[size_t(i)]) return false;
            if (ss > 0 && !scan.ac[size_t(i)]) return false;
        }
        if (blocksInMcu > 10) return false;
        scan.restartInterval = restartInterval_;
        scan.dataStart = pos;
        if (!FindScanEnd(pos, scan.dataEnd)) return false;
        pos = scan.dataEnd;
        // DC scans change only the DC coefficients, AC scans of a component only its AC ones:
        // scans of different chains never touch the same memory.
        scan.chain = ss == 0 ? 0 : 1 + scan.components[0];
        scans_.push_back(scan);
        return true;
    }

    // Decodes the scans of one chain in file order.
    bool decodeChain(int chainIndex) {
        for (const Scan& scan : scans_)
            if (scan.chain == chainIndex && !decodeScan(scan)) return false;
        return true;
    }

    // Everything it calls is built into it, and GCC builds it also for processors with a
    // population count instruction, which the refinement scans use for every block.
    DECODE_SCAN_ATTRIBUTES bool decodeScan(const Scan& scan) {
        Intervals intervals(data_, scan.dataStart, scan.dataEnd);
        const uint8_t* bytes = nullptr;
        size_t size = 0;
        if (!intervals.Next(bytes, size)) return false;
        const int count = scan.count, ss = scan.ss, se = scan.se, ah = scan.ah, al = scan.al;
        Component& first = components_[size_t(scan.components[0])];
        const uint64_t mcus = count == 1 ? uint64_t(first.codedWide) * uint64_t(first.codedHigh)
                                         : uint64_t(mcusWide_) * uint64_t(mcusHigh_);
        const uint32_t interval = scan.restartInterval;
        // The DC predictions of the scan's components, the scan's own.
        std::array<int, 4> predictor{};
        uint32_t eobRun = 0;
        // The reader is the loop's own, so its state stays in registers.
        BitReader br;
        br.Start(bytes, size);
        uint32_t left = interval;
        static const Huffman kNone{};
        const Huffman& ac = ss > 0 ? *scan.ac[0] : kNone;
        // The MCU's column and row, counted as the scan goes.
        const uint64_t mcusAcross = count == 1 ? uint64_t(first.codedWide) : uint64_t(mcusWide_);
        uint64_t mx = 0, my = 0;
        for (uint64_t m = 0; m < mcus; ++m, ++mx) {
            if (mx == mcusAcross) {
                mx = 0;
                ++my;
                if (readstop::Stopped()) return false;
            }
            if (interval) {
                if (left == 0) {
                    if (!ended(br) || !intervals.Next(bytes, size)) return false;
                    br.Start(bytes, size);
                    predictor = {};
                    eobRun = 0;
                    left = interval;
                }
                --left;
            }
            bool ok = true;
            if (count == 1) {
                const size_t block = size_t(my) * size_t(first.blocksWide) + size_t(mx);
                if (ss == 0)
                    ok = ah == 0 ? dcFirst(br, predictor[0], first, *scan.dc[0], block, al)
                                 : dcRefine(br, first, block, al);
                else
                    ok = ah == 0 ? acFirst(br, eobRun, first, ac, block, ss, se, al)
                                 : acRefine(br, eobRun, first, ac, block, ss, se, al);
            } else {
                for (int i = 0; i < count && ok; ++i) {
                    Component& c = components_[size_t(scan.components[size_t(i)])];
                    for (int by = 0; by < c.v && ok; ++by) {
                        for (int bx = 0; bx < c.h && ok; ++bx) {
                            const size_t block =
                                (size_t(my) * size_t(c.v) + size_t(by)) * size_t(c.blocksWide) +
                                size_t(mx) * size_t(c.h) + size_t(bx);
                            ok = ah == 0
                                     ? dcFirst(br, predictor[size_t(i)], c, *scan.dc[size_t(i)], block, al)
                                     : dcRefine(br, c, block, al);
                        }
                    }
                }
            }
            if (!ok) return false;
        }
        // Every interval was decoded, and no restart marker is left after the last.
        return ended(br) && eobRun == 0 && intervals.Ended();
    }

    // Whether an interval's decode ends within its data, and with exactEnds_ where its data does.
    bool ended(const BitReader& br) const { return !br.Overran() && (!exactEnds_ || br.UsedUp()); }

    static bool Store(Component& c, size_t block, int k, int value) {
        if (value < INT16_MIN || value > INT16_MAX) return false;
        const int slot = c.slotOfZigzag[size_t(k)];
        if (slot >= 0) c.values[block * size_t(c.slots) + size_t(slot)] = int16_t(value);
        return true;
    }

    bool dcFirst(BitReader& br, int& predictor, Component& c, const Huffman& t, size_t block, int al) {
        br.Refill();
        const int s = br.Decode(t);
        if (s < 0 || s > 15) return false;
        br.Refill();
        predictor += Extend(br.Get(s), s);
        if (predictor < -32768 || predictor > 32767) return false;
        return Store(c, block, 0, predictor * (1 << al));
    }

    bool dcRefine(BitReader& br, Component& c, size_t block, int al) {
        if (br.Bit())
            c.values[block * size_t(c.slots)] = int16_t(c.values[block * size_t(c.slots)] | (1 << al));
        return true;
    }

    bool acFirst(BitReader& br, uint32_t& eobRun, Component& c, const Huffman& t, size_t block, int ss,
                 int se, int al) {
        if (eobRun > 0) {
            --eobRun;
            return true;
        }
        uint64_t& nonZero = c.nonZero[block];
        for (int k = ss; k <= se; ++k) {
            br.Refill();
            int value;
            if (const int32_t f = t.fastValue[br.Peek(kFastBits)]) {
                br.Skip(f & 15);
                k += (f >> 4) & 15;
                value = f >> 8;
            } else {
                const int rs = br.Decode(t);
                if (rs < 0) return false;
                const int r = rs >> 4, s = rs & 15;
                if (!s) {
                    if (r == 15) {
                        k += 15;
                        continue;
                    }
                    eobRun = 1u << r;
                    if (r) eobRun += br.Get(r);
                    --eobRun;
                    break;
                }
                k += r;
                value = Extend(br.Get(s), s);
            }
            if (k > se) return false;
            if (!Store(c, block, k, value * (1 << al))) return false;
            nonZero |= uint64_t(1) << k;
        }
        return true;
    }

    // One correction bit for each coefficient in `bits` (all already non-zero), in zigzag order.
    // Only the kept coefficients take theirs; the others' bits are passed over together.
    void correct(BitReader& br, Component& c, size_t block, uint64_t bits, int p1) {
        const int count = __builtin_popcountll(bits);
        uint64_t kept = bits & c.keptMask;
        if (!kept) {
            br.Pass(count);
            return;
        }
        int16_t* values = c.values + block * size_t(c.slots);
        const auto apply = [&](int k) {
            int16_t& v = values[c.slotOfZigzag[size_t(k)]];
            if ((v & p1) == 0) v = int16_t(v >= 0 ? v + p1 : v - p1);
        };
        if (count <= 48) {
            // All the bits at once; each kept coefficient's is at its place among them.
            br.Refill();
            const uint64_t word = br.Peek64(count);
            br.Skip(count);
            while (kept) {
                const int k = __builtin_ctzll(kept);
                kept &= kept - 1;
                const int before = __builtin_popcountll(bits & ((uint64_t(1) << k) - 1));
                if (word >> (count - 1 - before) & 1) apply(k);
            }
            return;
        }
        int passed = 0;  // of the bits, those already read or passed over
        while (kept) {
            const int k = __builtin_ctzll(kept);
            kept &= kept - 1;
            const int before = __builtin_popcountll(bits & ((uint64_t(1) << k) - 1));
            br.Pass(before - passed);
            passed = before + 1;
            if (br.Bit()) apply(k);
        }
        br.Pass(count - passed);
    }

    // The coefficients of zigzag indices from..to (inclusive), as bits.
    static uint64_t Band(int from, int to) { return (~uint64_t(0) >> (63 - to)) & (~uint64_t(0) << from); }

    bool acRefine(BitReader& br, uint32_t& eobRun, Component& c, const Huffman& t, size_t block, int ss,
                  int se, int al) {
        const int p1 = 1 << al;
        uint64_t& nonZero = c.nonZero[block];
        int k = ss;
        if (eobRun == 0) {
            for (; k <= se; ++k) {
                br.Refill();
                int r, s, value = 0;
                if (const int32_t f = t.fastValue[br.Peek(kFastBits)]) {
                    // A new coefficient of one bit: its sign.
                    br.Skip(f & 15);
                    r = (f >> 4) & 15;
                    s = 1;
                    value = f >> 8;
                    if (value != 1 && value != -1) return false;
                    value *= p1;
                } else {
                    const int rs = br.Decode(t);
                    if (rs < 0) return false;
                    r = rs >> 4;
                    s = rs & 15;
                    if (s) {
                        if (s != 1) return false;
                        value = br.Get(1) ? p1 : -p1;
                    } else if (r != 15) {
                        eobRun = 1u << r;
                        if (r) eobRun += br.Get(r);
                        break;
                    }
                }
                // Passes r zero coefficients and stops on the next zero one (where the new value
                // goes), correcting the non-zero ones on the way; past the band when it has too
                // few zeros.
                // The stop p is where [k, p] holds r + 1 zeros, p = k + r + (non-zero ones in
                // [k, p]): counting from p = k + r reaches it in a step or two, the non-zero
                // coefficients being few.
                int stop = k + r;
                uint64_t onTheWay = stop <= se ? nonZero & Band(k, stop) : 1;
                if (onTheWay) {
                    for (;;) {
                        if (stop > se) {
                            stop = se + 1;
                            break;
                        }
                        const int next = k + r + __builtin_popcountll(nonZero & Band(k, stop));
                        if (next == stop) break;
                        stop = next;
                    }
                    if (stop > k) correct(br, c, block, nonZero & Band(k, stop - 1), p1);
                }
                k = stop;
                if (s) {
                    if (k > se) return false;
                    const int slot = c.slotOfZigzag[size_t(k)];
                    if (slot >= 0) c.values[block * size_t(c.slots) + size_t(slot)] = int16_t(value);
                    nonZero |= uint64_t(1) << k;
                }
            }
        }
        if (eobRun > 0) {
            if (k <= se) correct(br, c, block, nonZero & Band(k, se), p1);
            --eobRun;
        }
        return true;
    }

    uint8_t* data_;
    size_t size_;
    int scale_;
    bool ycc_;
    uint64_t memoryLimit_;
    bool exactEnds_;
    bool frameRead_ = false;
    uint32_t width_ = 0, height_ = 0;
    int maxH_ = 1, maxV_ = 1;
    int mcusWide_ = 0, mcusHigh_ = 0;
    uint32_t restartInterval_ = 0;
    std::vector<Component> components_;
    // Every Huffman table the file defines, a redefinition adding a new one, so each scan keeps
    // the tables it was coded with.
    std::deque<Huffman> tables_;
    std::array<const Huffman*, 4> dcCurrent_{}, acCurrent_{};
    std::vector<Scan> scans_;
    JpegFrame frame_;
    ScanLedger ledger_;
    std::array<std::array<uint16_t, 64>, 4> quant_{};
    std::array<bool, 4> quantDefined_{};

    bool frameOnly_ = false;
    uint64_t memory_ = 0;
    std::unique_ptr<uint8_t[]> coefficients_;
};

}  // namespace

bool DecodeProgressiveReduced(uint8_t* data, size_t size, unsigned scaleNum, bool ycc, uint32_t width,
                              uint32_t height, uint64_t memoryLimit, bool exactEnds, TopDownRows& rows) {
    if (scaleNum < 1 || scaleNum > 4) return false;
    bool decoded = false;
    try {
        Decoder d(data, size, scaleNum, ycc, memoryLimit, exactEnds);
        decoded = d.Read() && d.DecodeScans() && (uint64_t(d.Width()) * scaleNum + 7) / 8 == width &&
                  (uint64_t(d.Height()) * scaleNum + 7) / 8 == height && d.Emit(width, height, rows);
    } catch (const std::bad_alloc&) {
        decoded = false;
    }
    return decoded;
}

uint64_t ProgressiveReducedBytes(const uint8_t* frame, size_t size, unsigned scaleNum) {
    if (scaleNum < 1 || scaleNum > 4) return 0;
    Decoder d(nullptr, 0, scaleNum, true, 0);
    return d.MeasureFrame(frame, size) ? d.Memory() : 0;
}

}  // namespace codec::detail
