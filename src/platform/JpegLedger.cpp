#include "platform/JpegLedger.h"

#include "platform/ByteOrder.h"

namespace codec::detail {

namespace {

// What a scan codes of each block it holds: the whole block in a sequential picture; in a
// progressive one the DC coefficient (Ss and Se 0) or the band of AC coefficients Ss to Se, for
// the first time (Ah 0) or refined by one bit.
struct ScanBand {
    bool progressive = false;
    int ss = 0, se = 63, ah = 0;

    bool Dc() const { return ss == 0 && se == 0; }
    // The coefficients of an AC band; a band libjpeg refuses counts as the widest.
    uint64_t Coefficients() const { return ss >= 1 && se >= ss && se <= 63 ? uint64_t(se - ss + 1) : 63; }
    // The coefficients libjpeg decodes in each block of the scan.
    uint64_t Decoded() const { return !progressive ? 64 : (Dc() ? 1 : Coefficients()); }
};

ScanBand BandOf(const JpegFrame& frame, const JpegScanHeader& scan) {
    return ScanBand{frame.Progressive(), scan.ss, scan.se, scan.ah};
}

// The most a block of a scan of `band` takes, in bits of Huffman-coded data or in decisions of
// arithmetic coding: so much for each coefficient the scan sends of it, the DC one or an AC one,
// and so much once a block for the codes that send no coefficient (the runs that end a band or
// pass over its zeros).
struct BlockCost {
    uint64_t dc = 0, ac = 0, once = 0;
};

// Huffman coding. A code is at most 16 bits, and the bits of a value after it at most 15 (a DC
// difference of 8-bit samples takes 11, of 12-bit ones 15; an AC value 10 or 14; the count of an
// end-of-band run 14): 31 bits.
// - Sequential: the DC difference and at most 63 AC codes, each moving on at least one
//   coefficient (a run of 16 zeros moves on 16) but the end of the block, which comes only where
//   the values stopped short of the last coefficient: 64 codes, 1,984 bits.
// - A first DC scan: the difference, 31 bits. A DC refinement: one bit.
// - A first AC scan of a band of n coefficients: its codes move on at least one coefficient each,
//   but the end-of-band runs. A run is written before the first value of the block after it, at a
//   restart, and where it reaches 32,767 blocks: a block takes at most two, the run before it and
//   one it ends itself, and a block that ends a run has a coefficient its values do not reach.
//   At most n + 1 codes of 31 bits: 31(n + 1) bits.
// - An AC refinement of n coefficients: at most n + 1 codes the same way (a value that becomes
//   non-zero, 16 zeros, or a run), of 16 bits, two of them runs with 14 bits of count, and one
//   bit for each coefficient, the sign of one that becomes non-zero or the correction of one that
//   was: 16(n + 1) + 28 + n bits (a run's correction bits are those of its blocks), 17 a
//   coefficient and 44 a block.
// Arithmetic coding. A DC difference: whether it is zero, its sign, at most 16 for the size of its
// magnitude (up to 2^14) and 14 for its bits, 32. An AC value: the end of the band or not, whether
// it is zero, its sign, at most 16 for its size and 14 for its bits, 33; a zero passed over, 1;
// and the end of the band, 1.
// - Sequential: the DC difference and 63 AC coefficients: 32 + 33 x 63 + 1 = 2,112.
// - A first DC scan: 32. A DC refinement: its bit, 1.
// - A first AC scan of n coefficients: 33n + 1.
// - An AC refinement of n coefficients: for each the end of the band, whether it becomes non-zero,
//   and its sign or correction: 3n + 1.
BlockCost CostOf(const ScanBand& band, bool arithmetic) {
    BlockCost cost;
    if (!band.progressive) {
        cost.dc = arithmetic ? 32 : 31;
        cost.ac = arithmetic ? 33 : 31;
        cost.once = arithmetic ? 1 : 0;
    } else if (band.Dc()) {
        cost.dc = band.ah == 0 ? (arithmetic ? 32 : 31) : 1;
    } else if (band.ah == 0) {
        cost.ac = arithmetic ? 33 : 31;
        cost.once = arithmetic ? 1 : 31;
    } else {
        cost.ac = arithmetic ? 3 : 17;
        cost.once = arithmetic ? 1 : 44;
    }
    return cost;
}

// What a block of a scan of `band` takes at the most, every coefficient of its band sent.
uint64_t BlockUnits(const ScanBand& band, bool arithmetic) {
    const BlockCost cost = CostOf(band, arithmetic);
    if (!band.progressive) return cost.dc + 63 * cost.ac + cost.once;
    if (band.Dc()) return cost.dc;
    return band.Coefficients() * cost.ac + cost.once;
}

// What a block of one component earns in a scan of `band` whose coefficients gain from it what
// `gained` says (ScanProgression::Gains): what the scan takes of each coefficient it sends bits
// of that no earlier scan sent, where libjpeg's order expects them, and the block's codes that
// send no coefficient when it earns anything. A scan in libjpeg's order earns the coefficients
// of its band that earlier scans have not finished (its whole band, BlockUnits, where none has
// been), one that sends nothing new nothing, and bits sent out of that order nothing. `count`
// receives the coefficients it earns for.
uint64_t EarnedBlockUnits(const ScanBand& band, bool arithmetic, const std::array<uint8_t, 64>& gained,
                          uint64_t& count) {
    const BlockCost cost = CostOf(band, arithmetic);
    const int from = band.progressive ? std::max(band.ss, 0) : 0,
              to = band.progressive ? std::min(band.se, 63) : 63;
    uint64_t units = 0;
    count = 0;
    for (int k = from; k <= to; ++k) {
        if (!gained[size_t(k)]) continue;
        ++count;
        units += k == 0 ? cost.dc : cost.ac;
    }
    return count ? units + cost.once : 0;
}

// The most bytes of entropy-coded data `units` (BlockCost's, of all the blocks together) take in
// `intervals` restart intervals, as any encoder writes them.
// Huffman coded, each byte of the bits may be 0xFF and take a stuffed zero after it, and each
// restart interval ends in at most 7 bits of padding (a byte, 2 stuffed) and a 2-byte marker:
// 2 x the bits' bytes, and 4 bytes an interval. A sequential block takes 1,984 bits, 248 bytes,
// 496 stuffed, 500 with a restart after it; a first DC scan's block 31 bits, 8 bytes stuffed, 12
// with a restart; a first AC scan's block of the band 1 to 5 186 bits, 48 bytes stuffed, 52 with
// a restart.
// Arithmetic coded, a decision leaves a coding interval of at least 1 (the smallest probability
// estimate) where a whole one is at least 2^15: it is doubled back at most 15 times, each time a
// bit of data, counted as 2 bytes a decision. An interval ends in at most 4 bytes that flush the
// coder; each byte may be stuffed, and the interval ends in a 2-byte marker: 4 bytes a decision
// and 10 an interval. A sequential block takes 8,458 bytes with a restart after it, a first DC
// scan's 138.
uint64_t DataBytes(bool arithmetic, uint64_t units, uint64_t intervals) {
    if (arithmetic) return 4 * units + 10 * intervals;
    return 2 * ((units + 7) / 8) + 4 * intervals;
}

// The bytes earned by a scan whose components' blocks (blocks[i], of a row or of the whole scan)
// each earn earned[i] (EarnedBlockUnits), with a restart marker after every block when
// `restarts`: nothing when no block earns anything.
uint64_t EarnedBytes(bool arithmetic, const uint64_t* blocks, const uint64_t* earned, int count,
                     bool restarts) {
    uint64_t units = 0, earning = 0;
    for (int i = 0; i < count; ++i) {
        if (earned[i] == 0) continue;
        units += blocks[i] * earned[i];
        earning += blocks[i];
    }
    if (earning == 0) return 0;
    return DataBytes(arithmetic, units, restarts ? earning : 1);
}

uint64_t RoundUpDivide(uint64_t n, uint64_t d) {
    return (n + d - 1) / d;
}

}  // namespace

bool JpegFrame::Read(uint8_t marker, const uint8_t* segment, size_t size) {
    if (size < 6) return false;
    const int count = segment[5];
    if (count < 1 || count > kComponents || size != 6 + size_t(count) * 3) return false;
    std::array<int, kComponents> ids{}, h{}, v{};
    for (int i = 0; i < count; ++i) {
        const uint8_t* p = segment + 6 + i * 3;
        ids[size_t(i)] = p[0];
        h[size_t(i)] = p[1] >> 4;
        v[size_t(i)] = p[1] & 15;
    }
    const bool progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
    return Set(Be16(segment + 3), Be16(segment + 1), count, ids.data(), h.data(), v.data(), progressive,
               marker > 0xC8);
}

bool JpegFrame::Set(uint32_t width, uint32_t height, int count, const int* ids, const int* h, const int* v,
                    bool progressive, bool arithmetic) {
    if (count < 1 || count > kComponents) return false;
    maxH_ = maxV_ = 1;
    for (int i = 0; i < count; ++i) {
        if (h[i] < 1 || h[i] > 4 || v[i] < 1 || v[i] > 4) return false;
        ids_[size_t(i)] = ids[i];
        h_[size_t(i)] = h[i];
        v_[size_t(i)] = v[i];
        maxH_ = std::max(maxH_, h[i]);
        maxV_ = std::max(maxV_, v[i]);
    }
    width_ = width;
    height_ = height;
    count_ = count;
    progressive_ = progressive;
    arithmetic_ = arithmetic;
    return true;
}

int JpegFrame::IndexOf(int id) const {
    for (int i = 0; i < count_; ++i)
        if (ids_[size_t(i)] == id) return i;
    return -1;
}

uint64_t JpegFrame::Blocks(int c, bool interleaved) const {
    if (c < 0 || c >= count_) return 0;
    const uint64_t h = uint64_t(h_[size_t(c)]), v = uint64_t(v_[size_t(c)]);
    if (interleaved) return RoundUpDivide(width_, 8 * uint64_t(maxH_)) * Rows() * h * v;
    return RoundUpDivide(RoundUpDivide(uint64_t(width_) * h, uint64_t(maxH_)), 8) *
           RoundUpDivide(RoundUpDivide(uint64_t(height_) * v, uint64_t(maxV_)), 8);
}

uint64_t JpegFrame::RowBlocks(int c) const {
    if (c < 0 || c >= count_) return 0;
    return RoundUpDivide(width_, 8 * uint64_t(maxH_)) * uint64_t(h_[size_t(c)]) * uint64_t(v_[size_t(c)]);
}

uint64_t JpegFrame::Rows() const {
    return RoundUpDivide(height_, 8 * uint64_t(maxV_));
}

bool JpegScanHeader::Read(const JpegFrame& frame, const uint8_t* segment, size_t size) {
    if (size < 1) return false;
    const int n = segment[0];
    if (n < 1 || n > int(components.size()) || size != 1 + size_t(n) * 2 + 3) return false;
    for (int i = 0; i < n; ++i) {
        const int index = frame.IndexOf(segment[1 + i * 2]);
        if (index < 0) return false;
        components[size_t(i)] = index;
    }
    count = n;
    const uint8_t* tail = segment + 1 + 2 * size_t(n);
    ss = tail[0];
    se = tail[1];
    ah = tail[2] >> 4;
    al = tail[2] & 15;
    return true;
}

ScanLedger::Terms ScanLedger::Take(const JpegScanHeader& scan, bool restarts) {
    Terms terms;
    const ScanBand band = BandOf(frame_, scan);
    const bool arithmetic = frame_.Arithmetic();
    ScanProgression::Gains gains;
    terms.verdict = progression_.Take(scan.components.data(), scan.count, scan.ss, scan.se, scan.ah, scan.al,
                                      band.progressive, &gains);
    const int count = std::clamp(scan.count, 0, ScanProgression::kScanComponents);
    std::array<uint64_t, ScanProgression::kScanComponents> blocks{}, rowBlocks{}, earned{};
    uint64_t gainedDecodes = 0;
    for (int i = 0; i < count; ++i) {
        const int c = scan.components[size_t(i)];
        blocks[size_t(i)] = frame_.Blocks(c, count > 1);
        rowBlocks[size_t(i)] = frame_.RowBlocks(c);
        terms.decodes += blocks[size_t(i)] * band.Decoded();
        uint64_t gained = 0;
        if (terms.verdict.codesNew)
            earned[size_t(i)] = EarnedBlockUnits(band, arithmetic, gains[size_t(i)], gained);
        gainedDecodes += blocks[size_t(i)] * gained;
    }
    terms.resent = terms.decodes - std::min(terms.decodes, gainedDecodes);
    terms.bytes = EarnedBytes(arithmetic, blocks.data(), earned.data(), count, restarts);
    terms.rowBytes = EarnedBytes(arithmetic, rowBlocks.data(), earned.data(), count, restarts);
    terms.refused = progression_.Scans() > kMostJpegScans || terms.resent > kResentDecodes - resent_;
    resent_ += std::min(terms.resent, kResentDecodes - resent_);
    return terms;
}

uint64_t ScanDataBytes(const JpegFrame& frame, const JpegScanHeader& scan, bool restarts) {
    uint64_t blocks = 0;
    for (int i = 0; i < std::clamp(scan.count, 0, ScanProgression::kScanComponents); ++i)
        blocks += frame.Blocks(scan.components[size_t(i)], scan.count > 1);
    return DataBytes(frame.Arithmetic(), BlockUnits(BandOf(frame, scan), frame.Arithmetic()) * blocks,
                     restarts ? blocks : 1);
}

}  // namespace codec::detail
