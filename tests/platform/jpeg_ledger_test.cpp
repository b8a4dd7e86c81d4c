// What a JPEG's scans may cost a read, as the scans' ledger takes them one at a time, the entry
// libjpeg's source and the reduced decoder's walk both take them through: the bytes each scan's
// data may take, and the coefficients libjpeg decodes for it. Over generated progressions of
// every kind, the bounds are the format's own, counted here from the scan headers apart from the
// code: the data no more than the picture coded once in its costliest progression, and the
// decodes of the scans a read accepts no more than those libjpeg spends on what they send new,
// with the allowance the program promises besides.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/JpegLedger.h"
#include "support/Joined.h"

namespace {

// The coefficient decodes the program promises a read lets scans take over the whole file for
// what sends nothing libjpeg's order expects new, no encoder writing such scans: 2^24, under a
// tenth of a second of libjpeg's decoding.
constexpr uint64_t kResentAllowance = 16'777'216;

// A JPEG scan as its header names it: the frame's components (indices), its band of coefficients
// and its bits.
struct ScanSpec {
    std::vector<int> components;
    int ss = 0, se = 0, ah = 0, al = 0;
};

// The indices of `count` components.
std::vector<int> AllOf(int count) {
    std::vector<int> all;
    for (int c = 0; c < count; ++c) all.push_back(c);
    return all;
}

// A frame header (the segment's bytes after its length) of a width x height picture of 8-bit
// samples, `count` components numbered from 1, the first sampled h x v and the others 1 x 1.
std::string FrameHeader(int width, int height, int count, int h, int v) {
    std::string f{char(8),          char(height >> 8), char(height & 255),
                  char(width >> 8), char(width & 255), char(count)};
    for (int c = 0; c < count; ++c) f += {char(c + 1), char(c == 0 ? h << 4 | v : 0x11), '\0'};
    return f;
}

std::string ScanHeader(const ScanSpec& scan) {
    std::string h(1, char(scan.components.size()));
    for (const int c : scan.components) h += {char(c + 1), '\0'};
    return h + std::string{char(scan.ss), char(scan.se), char(scan.ah << 4 | scan.al)};
}

// A picture's frame as the scans of a generated progression see it.
struct Frame {
    const char* name;
    uint8_t marker;  // 0xC2 progressive Huffman, 0xCA progressive arithmetic, 0xC0 and 0xC9 sequential
    std::string header;
    int components;
    bool restarts;

    // The frame as the ledger reads it from its header.
    codec::detail::JpegFrame Read() const {
        codec::detail::JpegFrame frame;
        EXPECT_TRUE(frame.Read(marker, reinterpret_cast<const uint8_t*>(header.data()), header.size()));
        return frame;
    }
    // The scan as the ledger reads it from its header.
    codec::detail::JpegScanHeader Read(const codec::detail::JpegFrame& frame, const ScanSpec& scan) const {
        const std::string h = ScanHeader(scan);
        codec::detail::JpegScanHeader read;
        EXPECT_TRUE(read.Read(frame, reinterpret_cast<const uint8_t*>(h.data()), h.size()));
        return read;
    }
    // The blocks of component `c` a scan codes: alone, its own; with others, its blocks of every
    // MCU (those past the picture's edge too).
    uint64_t Blocks(int c, bool interleaved) const {
        const auto at = [&](size_t i) { return uint64_t(uint8_t(header[i])); };
        const uint64_t height = at(1) << 8 | at(2), width = at(3) << 8 | at(4);
        uint64_t maxH = 1, maxV = 1;
        for (int i = 0; i < components; ++i)
            maxH = std::max(maxH, at(7 + 3 * size_t(i)) >> 4),
            maxV = std::max(maxV, at(7 + 3 * size_t(i)) & 15);
        const uint64_t h = at(7 + 3 * size_t(c)) >> 4, v = at(7 + 3 * size_t(c)) & 15;
        if (interleaved)
            return (width + 8 * maxH - 1) / (8 * maxH) * ((height + 8 * maxV - 1) / (8 * maxV)) * h * v;
        return ((width * h + maxH - 1) / maxH + 7) / 8 * (((height * v + maxV - 1) / maxV + 7) / 8);
    }
    // The coefficients libjpeg decodes for `scan`: each of its band in each block it codes (a
    // sequential scan's band is the whole block).
    uint64_t Decodes(const ScanSpec& scan, bool progressive) const {
        const uint64_t band = !progressive ? 64 : uint64_t(scan.se - scan.ss + 1);
        uint64_t decodes = 0;
        for (const int c : scan.components) decodes += Blocks(c, scan.components.size() > 1) * band;
        return decodes;
    }
};

// What the format lets a block of a scan take at the most, from its own limits, in bits of
// Huffman-coded data or in decisions of arithmetic coding, as libjpeg decodes it.
// Huffman: a code is at most 16 bits, and the value after it at most 15 (libjpeg takes sizes up to
// 15): 31.
// - A DC coefficient's first bits are a code and a value, 31; a refinement sends one bit a block.
// - An AC coefficient's first bits take no more than a code and a value, 31: each code of a first
//   scan places a coefficient, or passes 16 zeros. A refinement sends at most a code of a
//   coefficient that becomes non-zero and its sign, 17, or one bit of correction.
// - A block of an AC scan takes besides at most two codes that send no coefficient: the run of
//   ends of band it ends with, and one written before its values, each a code and a count of
//   14 bits, 30.
// - A sequential block: a DC difference and 63 AC codes, each at most a code and a value.
// Arithmetic: a DC difference takes whether it is zero, its sign, 15 for the size of its
// magnitude (to 2^14) and 14 for its bits, 32; an AC value whether the band ends there, whether
// it is zero, its sign, 15 for its size and 14 for its bits, 33, and a zero passed over 1; a DC
// refinement 1; an AC refinement for each coefficient whether the band ends, whether it becomes
// non-zero, and its sign or correction, 3; a block of an AC scan or a sequential one besides
// the end of its band, 1.
struct FormatLimits {
    uint64_t dcFirst, dcRefine, acFirst, acRefine, acBlock;
    uint64_t sequential;  // a sequential block
    static FormatLimits Of(bool arithmetic) {
        if (arithmetic) return {32, 1, 33, 3, 1, 32 + 63 * 33 + 1};
        return {31, 1, 31, 17, 60, 64 * 31};
    }
    // The most bytes `units` of all a scan's blocks take in `intervals` restart intervals.
    // Huffman-coded data takes its bits' bytes, each of which may be 0xFF and take a stuffed zero
    // after it, and each interval ends in at most 7 bits of padding (a byte, perhaps stuffed) and
    // a 2-byte restart marker. The arithmetic decoder takes a byte of data for each 8 doublings of
    // its coding interval, and a decision leaves no less than the smallest probability estimate, 1
    // in 2^15 of a whole interval: 15 doublings, 2 bytes, stuffed 4; an interval ends in at most
    // 4 bytes that flush the coder, each perhaps stuffed, and a 2-byte marker.
    static uint64_t Bytes(bool arithmetic, uint64_t units, uint64_t intervals) {
        return arithmetic ? 4 * units + 10 * intervals : 2 * ((units + 7) / 8) + 4 * intervals;
    }
};

// libjpeg's view of a progression as it takes each scan, kept apart from the reader's: for each
// coefficient of each component the lowest bit of the last scan that sent it, which libjpeg
// expects the next scan of it to refine (it warns of any other, and of an AC scan of a component
// whose DC coefficient no scan has sent), and the lowest bit sent at all.
class LibjpegProgression {
public:
    // What a scan sends that libjpeg's order expects and no earlier scan sent.
    struct Sent {
        // The most its data takes for those bits (nothing when it sends none), with a restart
        // marker after every block it earns for when `restarts`.
        uint64_t bytes = 0;
        // The coefficients libjpeg decodes that get those bits: each such coefficient of the
        // scan's band in each block the scan codes.
        uint64_t decodes = 0;
    };
    // The scan taken.
    Sent Take(const Frame& frame, const ScanSpec& scan, bool progressive) {
        const bool arithmetic = frame.marker > 0xC8;
        const FormatLimits limits = FormatLimits::Of(arithmetic);
        const int ss = progressive ? scan.ss : 0, se = progressive ? scan.se : 63,
                  ah = progressive ? scan.ah : 0, al = progressive ? scan.al : 0;
        uint64_t units = 0, blocks = 0;
        Sent sent;
        for (const int c : scan.components) {
            uint64_t perBlock = 0, gains = 0;
            const bool acBeforeDc = ss > 0 && last_[size_t(c)][0] < 0;
            for (int k = ss; k <= se; ++k) {
                int& last = last_[size_t(c)][size_t(k)];
                int& lowest = lowest_[size_t(c)][size_t(k)];
                const bool expected = !acBeforeDc && std::max(last, 0) == ah;
                last = al;
                if (al >= lowest) continue;
                const bool first = lowest > 13;
                lowest = al;
                if (!expected) continue;
                ++gains;
                if (!progressive) continue;
                perBlock += k == 0 ? (first ? limits.dcFirst : limits.dcRefine)
                                   : (first ? limits.acFirst : limits.acRefine);
            }
            if (gains == 0) continue;
            if (!progressive)
                perBlock = limits.sequential;
            else if (ss > 0)
                perBlock += limits.acBlock;
            const uint64_t n = frame.Blocks(c, scan.components.size() > 1);
            units += n * perBlock;
            blocks += n;
            sent.decodes += n * gains;
        }
        if (blocks > 0) sent.bytes = FormatLimits::Bytes(arithmetic, units, frame.restarts ? blocks : 1);
        return sent;
    }

private:
    std::array<std::array<int, 64>, 4> last_ = [] {
        std::array<std::array<int, 64>, 4> all{};
        for (auto& c : all) c.fill(-1);
        return all;
    }();
    std::array<std::array<int, 64>, 4> lowest_ = [] {
        std::array<std::array<int, 64>, 4> all{};
        for (auto& c : all) c.fill(14);
        return all;
    }();
};

// The most `scans` scans of the picture of `frame` take in a progression libjpeg's order allows
// (FormatLimits): each bit of each coefficient sent once, its first bits from bit 13 at the
// most and each of the 13 below in a refinement of its own, a DC coefficient in the blocks of
// its MCUs where those are more; and each scan an AC scan of the component of the most blocks,
// with a restart marker after each block of the picture's MCUs when `frame.restarts`.
uint64_t Costliest(const Frame& frame, uint64_t scans) {
    const bool arithmetic = frame.marker > 0xC8;
    const FormatLimits limits = FormatLimits::Of(arithmetic);
    uint64_t units = 0, most = 0, mcuBlocks = 0;
    for (int c = 0; c < frame.components; ++c) {
        const uint64_t alone = frame.Blocks(c, false), together = frame.Blocks(c, true);
        units += std::max(alone, together) * (limits.dcFirst + 13 * limits.dcRefine) +
                 alone * 63 * (limits.acFirst + 13 * limits.acRefine);
        most = std::max(most, alone);
        mcuBlocks += std::max(alone, together);
    }
    units += scans * most * limits.acBlock;
    // Each scan's bytes rounded up apart.
    return FormatLimits::Bytes(arithmetic, units, frame.restarts ? scans * mcuBlocks : scans) + 2 * scans;
}

// Progressions of scans as a read may meet them: in libjpeg's order, with scans repeated,
// shuffled, resent a bit lower as first scans, the order a hostile file takes, and at random.
class Progressions {
public:
    Progressions(int components, uint32_t seed) : components_(components), random_(seed) {}

    int Below(int n) { return int(random_() % uint32_t(n)); }

    // A progression in libjpeg's order: each component's DC coefficients first (all together,
    // or in groups), from a top bit down to a last one, a group of scans a bit; each component's
    // AC coefficients in groups of bands, each group from its own top bit to its own last one,
    // each bit's scans splitting the group's band anew; the groups' scans interleaved at random,
    // an AC scan after its component's first DC scan.
    std::vector<ScanSpec> InOrder() {
        std::vector<std::vector<ScanSpec>> queues;
        const std::vector<int> all = AllOf(components_);
        std::vector<ScanSpec> dc;
        const int dcTop = Below(14), dcLast = Below(dcTop + 1);
        size_t dcFirsts = 0;  // the first bit's scans
        for (int al = dcTop; al >= dcLast; --al) {
            if (al == dcTop - 1) dcFirsts = dc.size();
            std::vector<int> order = all;
            std::shuffle(order.begin(), order.end(), random_);
            for (size_t from = 0; from < order.size();) {
                const size_t n = 1 + size_t(Below(int(order.size() - from)));
                dc.push_back({{order.begin() + long(from), order.begin() + long(from + n)},
                              0,
                              0,
                              al == dcTop ? 0 : al + 1,
                              al});
                from += n;
            }
        }
        if (dcFirsts == 0) dcFirsts = dc.size();
        queues.push_back(dc);
        for (int c = 0; c < components_; ++c) {
            for (int from = 1; from <= 63;) {
                const int to = std::min(63, from + Below(20));
                const int top = Below(14), last = Below(top + 1);
                std::vector<ScanSpec> group;
                for (int al = top; al >= last; --al)
                    for (int ss = from; ss <= to;) {
                        const int se = std::min(to, ss + Below(to - from + 1));
                        group.push_back({{c}, ss, se, al == top ? 0 : al + 1, al});
                        ss = se + 1;
                    }
                if (Below(3) > 0) queues.push_back(group);
                from = to + 1;
            }
        }
        // The components whose first DC scans have been taken.
        std::vector<bool> started(size_t(components_), false);
        std::vector<ScanSpec> out;
        std::vector<size_t> next(queues.size());
        for (;;) {
            std::vector<size_t> ready;
            for (size_t q = 0; q < queues.size(); ++q)
                if (next[q] < queues[q].size() &&
                    (q == 0 || started[size_t(queues[q][next[q]].components[0])]))
                    ready.push_back(q);
            if (ready.empty()) break;
            const size_t q = ready[size_t(Below(int(ready.size())))];
            const ScanSpec& scan = queues[q][next[q]++];
            if (q == 0 && next[0] <= dcFirsts)
                for (const int c : scan.components) started[size_t(c)] = true;
            out.push_back(scan);
        }
        if (out.size() > size_t(codec::detail::kMostJpegScans))
            out.resize(size_t(codec::detail::kMostJpegScans));
        return out;
    }

    // Any scan libjpeg decodes, in order or not: the DC coefficients of a few components, or a
    // band of one's AC coefficients, a first scan from any bit or a refinement of any bit.
    ScanSpec AnyScan() {
        ScanSpec scan;
        if (Below(4) == 0) {
            std::vector<int> all = AllOf(components_);
            std::shuffle(all.begin(), all.end(), random_);
            scan.components.assign(all.begin(), all.begin() + 1 + Below(components_));
        } else {
            scan.components = {Below(components_)};
            scan.ss = 1 + Below(63);
            scan.se = Below(2) ? 63 : scan.ss + Below(64 - scan.ss);
        }
        if (Below(2)) {
            scan.al = Below(14);
        } else {
            scan.al = Below(13);
            scan.ah = scan.al + 1;
        }
        return scan;
    }

    std::vector<ScanSpec> AtRandom() {
        std::vector<ScanSpec> out(size_t(1 + Below(codec::detail::kMostJpegScans)));
        for (ScanSpec& scan : out) scan = AnyScan();
        return out;
    }

    // A progression in order, then scans at random.
    std::vector<ScanSpec> InOrderThenAtRandom() {
        std::vector<ScanSpec> out = InOrder();
        while (out.size() < size_t(codec::detail::kMostJpegScans) && Below(40)) out.push_back(AnyScan());
        return out;
    }

    // A progression in order shuffled: AC scans before their DC ones, refinements before their
    // first scans, bits out of order, bands overlapping.
    std::vector<ScanSpec> Shuffled() {
        std::vector<ScanSpec> out = InOrder();
        std::shuffle(out.begin(), out.end(), random_);
        return out;
    }

    // Every coefficient of every component sent as a first scan from bit 13, then again, whole
    // bands at a time, as first scans of each lower bit: each adds a bit, which libjpeg's order
    // sends as a refinement.
    std::vector<ScanSpec> ResentLower() {
        std::vector<ScanSpec> out;
        const std::vector<int> all = AllOf(components_);
        for (int al = 13; al >= 0 && out.size() + size_t(components_) < 256; --al) {
            out.push_back({all, 0, 0, 0, al});
            for (int c = 0; c < components_; ++c) out.push_back({{c}, 1, 63, 0, al});
        }
        return out;
    }

    // The hostile file's order: the DC coefficients, then first scans of one component's bands
    // 63 to 63, 62 to 63, ... 1 to 63 from bit 13, then the same from bit 12 and so on: each
    // adds a bit of one coefficient and sends its band's others again.
    static std::vector<ScanSpec> WideningBands(int components) {
        const std::vector<int> all = AllOf(components);
        std::vector<ScanSpec> out{{all, 0, 0, 0, 1}};
        for (int i = 0; out.size() < size_t(codec::detail::kMostJpegScans); ++i)
            out.push_back({{0}, 63 - i % 63, 63, 0, 13 - i / 63});
        return out;
    }

    // The DC coefficients, then each component's AC bands 63 to 63, 62 to 63, ... 1 to 63 from
    // bit 0: in libjpeg's order (a first scan of coefficients whose last bit sent was bit 0), each
    // sends one coefficient new and decodes its band's others again.
    static std::vector<ScanSpec> WideningAtBitZero(int components) {
        std::vector<ScanSpec> out{{AllOf(components), 0, 0, 0, 0}};
        for (int c = 0; c < components; ++c)
            for (int ss = 63; ss >= 1 && out.size() < size_t(codec::detail::kMostJpegScans); --ss)
                out.push_back({{c}, ss, 63, 0, 0});
        return out;
    }

    // The whole picture from bit 0, then rounds of a first scan of the first component's AC
    // coefficients from bit 13 and its 13 refinements, in libjpeg's order and sending nothing new,
    // as far as the scans go.
    static std::vector<ScanSpec> ResentRounds(int components) {
        std::vector<ScanSpec> out{{AllOf(components), 0, 0, 0, 0}};
        for (int c = 0; c < components; ++c) out.push_back({{c}, 1, 63, 0, 0});
        while (out.size() < size_t(codec::detail::kMostJpegScans)) {
            out.push_back({{0}, 1, 63, 0, 13});
            for (int bit = 13; bit >= 1 && out.size() < size_t(codec::detail::kMostJpegScans); --bit)
                out.push_back({{0}, 1, 63, bit, bit - 1});
        }
        return out;
    }

    // Every coefficient of every component in a first scan of its own from bit 0, as far as the
    // scans go: each component's DC coefficients, then their AC coefficients one at a time.
    static std::vector<ScanSpec> OneCoefficientAScan(int components) {
        std::vector<ScanSpec> out;
        for (int c = 0; c < components; ++c) out.push_back({{c}, 0, 0, 0, 0});
        for (int k = 1; k <= 63; ++k)
            for (int c = 0; c < components && out.size() < size_t(codec::detail::kMostJpegScans); ++c)
                out.push_back({{c}, k, k, 0, 0});
        return out;
    }

private:
    int components_;
    std::mt19937 random_;
};

// Whatever the order, number and overlap of its scans, a read lets a JPEG's scans take no more
// data than the picture coded once in the costliest progression libjpeg's order allows, with as
// many scans, and no scan more than the format lets its band take: a scan earns the coefficients
// it sends bits of that no earlier scan sent where libjpeg's order expects them, so that one that
// sends a band again as a first scan to add a bit (libjpeg decodes it with a warning) earns
// nothing, one that adds nothing earns nothing, and a scan in libjpeg's order earns its whole
// band. And the coefficients libjpeg decodes for the scans a read accepts, a scan's band in each
// of its blocks, are no more than those that get bits no earlier scan sent where libjpeg's order
// expects them and the allowance the program promises for the rest, in no more than
// kMostJpegScans scans; a progression in libjpeg's order that sends nothing twice is read whole.
// The bounds are the format's own (FormatLimits), the progression and what each scan sends new
// libjpeg's (LibjpegProgression), the allowance the program's (kResentAllowance). Over thousands
// of generated progressions (in order, with repeats, shuffled, at random, resent lower, bands
// widening from bit 13 and from bit 0, rounds of a band's bits sent again, one coefficient a
// scan), for grey, colour and CMYK pictures, small and of 4000 x 3000 pixels, Huffman- and
// arithmetic-coded, with and without restarts, progressive and sequential.
TEST(JpegLedger, AJpegsScansTakeNoMoreThanItsCostliestLegalProgression) {
    using codec::detail::ScanLedger;
    const std::pair<const char*, std::string> pictures[] = {
        {"grey 203 x 131", FrameHeader(203, 131, 1, 1, 1)},
        {"colour 4:2:0 203 x 131", FrameHeader(203, 131, 3, 2, 2)},
        {"CMYK 64 x 48", FrameHeader(64, 48, 4, 1, 1)},
        {"colour 4000 x 3000 without subsampling", FrameHeader(4000, 3000, 3, 1, 1)},
        {"colour 4:2:0 4000 x 3000", FrameHeader(4000, 3000, 3, 2, 2)},
    };
    for (const auto& [name, header] : pictures) {
        const int components = uint8_t(header[5]);
        for (const uint8_t marker : {0xC2, 0xCA, 0xC0, 0xC9}) {
            const bool progressive = marker == 0xC2 || marker == 0xCA;
            for (const bool restarts : {false, true}) {
                const Frame frame{name, marker, header, components, restarts};
                const codec::detail::JpegFrame read = frame.Read();
                SCOPED_TRACE(testsupport::Joined(name, marker > 0xC8 ? ", arithmetic" : ", Huffman",
                                                 restarts ? ", restarts" : "",
                                                 progressive ? "" : ", sequential"));
                // How a progression's scans are to earn: each its band, or no more than libjpeg's
                // order lets it.
                enum class Expect { Bounded, WholeBands };
                const auto check = [&](const char* kind, const std::vector<ScanSpec>& scans, Expect expect,
                                       const std::vector<bool>& repeats = {}) {
                    SCOPED_TRACE(kind);
                    ScanLedger ledger(read);
                    LibjpegProgression libjpeg;
                    // Of the scans taken: the bytes their data may take, the coefficients libjpeg
                    // decodes for them, and of those the ones that get new bits.
                    uint64_t total = 0, decodes = 0, gaining = 0;
                    size_t taken = 0;
                    for (; taken < scans.size(); ++taken) {
                        const ScanSpec& scan = scans[taken];
                        const codec::detail::JpegScanHeader header = frame.Read(read, scan);
                        const ScanLedger::Terms terms = ledger.Take(header, restarts);
                        const LibjpegProgression::Sent sent = libjpeg.Take(frame, scan, progressive);
                        // The read ends before it decodes the scan.
                        if (terms.refused) break;
                        decodes += frame.Decodes(scan, progressive);
                        gaining += sent.decodes;
                        total += terms.bytes;
                        ASSERT_LE(terms.bytes, sent.bytes) << "scan " << taken;
                        if (taken < repeats.size() && repeats[taken]) {
                            ASSERT_EQ(terms.bytes, 0u) << "scan " << taken << ", a repeat";
                        } else if (expect == Expect::WholeBands) {
                            ASSERT_EQ(terms.bytes, codec::detail::ScanDataBytes(read, header, restarts))
                                << "scan " << taken << ", in libjpeg's order";
                        }
                    }
                    if (expect == Expect::WholeBands && repeats.empty()) {
                        ASSERT_EQ(taken, scans.size()) << "a progression in libjpeg's order was refused";
                    }
                    ASSERT_LE(taken, size_t(codec::detail::kMostJpegScans));
                    ASSERT_LE(total, Costliest(frame, taken)) << taken << " scans";
                    ASSERT_LE(decodes, gaining + kResentAllowance) << taken << " scans";
                };
                if (!progressive) {
                    // A scan a component, then each again, then all together; the first component
                    // alone, then all together, then all again: a scan of components none of whose
                    // coefficients came earlier earns their blocks whole, again nothing; one of
                    // several components some of which came earlier earns only the others' blocks,
                    // with their restart intervals alone.
                    std::vector<ScanSpec> again;
                    for (int pass = 0; pass < 2; ++pass)
                        for (int c = 0; c < components; ++c) again.push_back({{c}, 0, 63, 0, 0});
                    again.push_back({AllOf(components), 0, 63, 0, 0});
                    std::vector<ScanSpec> together{{{0}, 0, 63, 0, 0},
                                                   {AllOf(components), 0, 63, 0, 0},
                                                   {AllOf(components), 0, 63, 0, 0}};
                    for (const std::vector<ScanSpec>* scans : {&again, &together}) {
                        std::vector<bool> repeats;
                        LibjpegProgression libjpeg;
                        for (const ScanSpec& scan : *scans)
                            repeats.push_back(libjpeg.Take(frame, scan, false).bytes == 0);
                        check(scans == &again ? "a scan a component, then again" : "one, then all twice",
                              *scans, Expect::Bounded, repeats);
                    }
                    // Every component in a scan of its own: read whole, each its blocks whole.
                    std::vector<ScanSpec> each;
                    for (int c = 0; c < components; ++c) each.push_back({{c}, 0, 63, 0, 0});
                    check("a scan a component", each, Expect::WholeBands);
                    continue;
                }
                Progressions make(components, 20261217u + marker + restarts);
                for (int round = 0; round < 40; ++round) {
                    check("in order", make.InOrder(), Expect::WholeBands);
                    // Copies of scans put in after them earn nothing, and leave the scans after
                    // them in libjpeg's order (a copy of an earlier scan than the last of its
                    // coefficients would not: libjpeg expects the next to refine the copy's bits).
                    std::vector<ScanSpec> repeated = make.InOrder(), scans;
                    std::vector<bool> repeats;
                    for (const ScanSpec& scan : repeated) {
                        scans.push_back(scan);
                        repeats.push_back(false);
                        if (make.Below(3) == 0 && scans.size() + 1 < size_t(codec::detail::kMostJpegScans)) {
                            scans.push_back(scan);
                            repeats.push_back(true);
                        }
                    }
                    scans.resize(std::min(scans.size(), size_t(codec::detail::kMostJpegScans)));
                    check("in order with repeats", scans, Expect::WholeBands, repeats);
                    check("in order, then at random", make.InOrderThenAtRandom(), Expect::Bounded);
                    check("shuffled", make.Shuffled(), Expect::Bounded);
                    check("at random", make.AtRandom(), Expect::Bounded);
                }
                check("resent lower", make.ResentLower(), Expect::Bounded);
                check("widening bands", Progressions::WideningBands(components), Expect::Bounded);
                check("widening bands from bit 0", Progressions::WideningAtBitZero(components),
                      Expect::Bounded);
                check("rounds of a band's bits sent again", Progressions::ResentRounds(components),
                      Expect::Bounded);
                check("one coefficient a scan", Progressions::OneCoefficientAScan(components),
                      Expect::WholeBands);
            }
        }
    }
}

// The ledger refuses the scan whose decodes that send nothing new would pass the allowance, and
// none before it: of a 640 x 480 picture without subsampling whose AC bands widen from bit 0, it
// takes the brightness's scans (each sending one coefficient new and decoding its band's others
// again) and refuses the first of the next component's that passes what is left.
TEST(JpegLedger, TheScanThatWouldPassTheAllowanceIsRefusedBeforeItIsDecoded) {
    using codec::detail::ScanLedger;
    const Frame frame{"colour 640 x 480", 0xC2, FrameHeader(640, 480, 3, 1, 1), 3, false};
    const codec::detail::JpegFrame read = frame.Read();
    ScanLedger ledger(read);
    uint64_t resent = 0;
    const std::vector<ScanSpec> scans = Progressions::WideningAtBitZero(3);
    size_t i = 0;
    for (; i < scans.size(); ++i) {
        const ScanLedger::Terms terms = ledger.Take(frame.Read(read, scans[i]), false);
        // Each scan sends one coefficient of each of its blocks new, the band's others again.
        const uint64_t again = frame.Decodes(scans[i], true) - frame.Blocks(scans[i].components[0], false);
        EXPECT_EQ(terms.resent, i == 0 ? 0 : again) << "scan " << i;
        if (resent + terms.resent > kResentAllowance) {
            EXPECT_TRUE(terms.refused) << "scan " << i;
            break;
        }
        EXPECT_FALSE(terms.refused) << "scan " << i;
        resent += terms.resent;
    }
    EXPECT_GT(i, size_t(1 + 63)) << "the brightness's scans fit in the allowance";
    EXPECT_LT(i, size_t(1 + 2 * 63)) << "the next component's pass it";
}

}  // namespace
