#pragma once
// What a JPEG's scans may cost a read, taken a scan at a time as the read meets them: the bytes
// each scan's data may take, and the work libjpeg spends decoding it. libjpeg's source credits
// the data of each row of blocks it begins, and the reduced progressive decoder's walk each whole
// scan, from the same ledger, so that both draw the same line between a picture and a file that
// goes on where its picture cannot.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace codec::detail {

// The most scans a JPEG is read with. A progressive photo has about ten, jpegtran's scan scripts
// take 100 at most, and each scan costs a pass over every block it names however few bytes it
// holds: a file of thousands of empty scans is refused as damaged.
inline constexpr int kMostJpegScans = 256;

// The coefficient decodes a read lets a JPEG's scans spend on what sends nothing new: a
// coefficient finished before the scan sent again, a bit sent again, a repeated scan, bits sent
// out of libjpeg's order. libjpeg decodes every coefficient of a scan's band in every block it
// codes, however little the scan adds, but no encoder writes such scans: a scan in libjpeg's
// order decodes each coefficient of each block once in a first scan and at most 13 times in
// refinements. Under a tenth of a second of libjpeg's decoding, over the whole read.
inline constexpr uint64_t kResentDecodes = uint64_t(1) << 24;

// What a JPEG's scans have coded so far of each coefficient of each component: the lowest bit
// of it, as a progression sends a coefficient's bits from the highest in one scan and refines
// them a bit a scan, and the lowest bit of the last scan that sent it, which libjpeg expects the
// next scan of it to refine; a sequential scan sends every bit of every coefficient of its
// components.
// From it a scan that codes a bit no earlier scan coded is told from one that repeats what
// earlier scans sent (the same band or bit again, or a scan of nothing new), and a progression in
// the order libjpeg takes without a warning from one out of it; and for each coefficient of a
// scan's band, whether the scan sends bits of it that no earlier scan did where libjpeg's order
// expects them, and whether every bit of every coefficient has been sent.
class ScanProgression {
public:
    // libjpeg's most components a frame, and a scan.
    static constexpr int kComponents = 10;
    static constexpr int kScanComponents = 4;
    // For each coefficient of each of a scan's first kScanComponents components: 1 where the scan
    // sends bits of it that no earlier scan sent, where libjpeg's order expects them.
    using Gains = std::array<std::array<uint8_t, 64>, kScanComponents>;
    struct Verdict {
        bool codesNew = false;  // some coefficient gets a bit no earlier scan sent
        bool inOrder = false;   // DC scans alone, AC scans of one component after its DC
                                // coefficients, each band's bits from the highest, one a scan
    };
    // Takes the next scan: `count` components (indices into the frame's, below kComponents), the
    // band of coefficients `ss` to `se` and the bits from `al` up (`ah` the bit a refinement
    // follows, 0 for a band's first scan) of a progressive picture, or all of them in a
    // sequential one. `gains`, when given, receives what the scan sends of each coefficient of
    // each of its first kScanComponents components that no earlier scan sent (0 outside its
    // band). libjpeg reads with a warning, decoding all the same, the bits a scan sends where its
    // order does not expect them: of the AC coefficients of a component whose DC coefficient no
    // scan has sent yet, and of a coefficient whose last scan's lowest bit is not the scan's `ah`
    // (a first scan of a coefficient earlier scans sent bits of, a refinement of one they did
    // not, or of another bit); such bits are no gain, though they count as sent.
    Verdict Take(const int* components, int count, int ss, int se, int ah, int al, bool progressive,
                 Gains* gains = nullptr) {
        ++scans_;
        if (!progressive) ss = 0, se = 63, ah = 0, al = 0;
        if (gains) *gains = Gains{};
        Verdict v;
        v.inOrder = (ss == 0 ? se == 0 || !progressive : se >= ss && se <= 63 && count == 1) &&
                    (ah == 0 || al == ah - 1) && al <= 13 && count >= 1;
        for (int i = 0; i < count; ++i) {
            if (components[i] < 0 || components[i] >= kComponents) {
                v.inOrder = false;
                continue;
            }
            std::array<int8_t, 64>& low = low_[size_t(components[i])];
            std::array<int8_t, 64>& last = last_[size_t(components[i])];
            uint8_t* gained = gains && i < kScanComponents ? (*gains)[size_t(i)].data() : nullptr;
            const bool acBeforeDc = ss > 0 && last[0] == kNone;
            if (acBeforeDc) v.inOrder = false;
            for (int k = std::max(ss, 0); k <= std::min(se, 63); ++k) {
                const bool expected = !acBeforeDc && (last[size_t(k)] == kNone ? 0 : last[size_t(k)]) == ah;
                if (!expected) v.inOrder = false;
                last[size_t(k)] = int8_t(std::clamp(al, 0, int(kNone) - 1));
                if (al < low[size_t(k)]) {
                    v.codesNew = true;
                    if (gained && expected) gained[k] = 1;
                    low[size_t(k)] = int8_t(al);
                }
            }
        }
        return v;
    }
    // Whether every bit of every coefficient of the frame's first `components` components has
    // been sent: the whole picture.
    bool Complete(int components) const {
        if (components < 1 || components > kComponents) return false;
        for (int c = 0; c < components; ++c)
            for (const int8_t low : low_[size_t(c)])
                if (low != 0) return false;
        return true;
    }
    // The scans taken.
    int Scans() const { return scans_; }

private:
    static constexpr int8_t kNone = 16;  // no bit of the coefficient sent yet
    static constexpr std::array<std::array<int8_t, 64>, kComponents> None() {
        std::array<std::array<int8_t, 64>, kComponents> all{};
        for (auto& c : all) c.fill(kNone);
        return all;
    }
    std::array<std::array<int8_t, 64>, kComponents> low_ = None(), last_ = None();
    int scans_ = 0;
};

// A JPEG frame as its scans code it: the picture's size, its components' sampling factors, and
// whether it is progressive and arithmetic-coded; the blocks each scan codes are counted on it.
class JpegFrame {
public:
    static constexpr int kComponents = ScanProgression::kComponents;
    // Reads the frame header (the segment's bytes after its length) that `marker` starts; false
    // for a header libjpeg does not take: no component, more than kComponents, a sampling factor
    // outside 1 to 4, a length that does not match its components.
    bool Read(uint8_t marker, const uint8_t* segment, size_t size);
    // The same from its parts, as libjpeg's decompressor holds them: `count` components with the
    // numbers `ids` and the sampling factors `h` and `v`.
    bool Set(uint32_t width, uint32_t height, int count, const int* ids, const int* h, const int* v,
             bool progressive, bool arithmetic);
    int Components() const { return count_; }
    bool Progressive() const { return progressive_; }
    bool Arithmetic() const { return arithmetic_; }
    // The index of the component numbered `id` (the first so numbered); -1 for none.
    int IndexOf(int id) const;
    // The blocks of component `c` a scan codes: alone, its own; with others, its blocks of every
    // MCU (those past the picture's edge too).
    uint64_t Blocks(int c, bool interleaved) const;
    // The blocks of component `c` a row of MCUs holds, which libjpeg decodes as one row of a scan:
    // of a scan of it alone, the rows of its own blocks that row holds, at most as many.
    uint64_t RowBlocks(int c) const;
    // The rows of MCUs.
    uint64_t Rows() const;

private:
    uint32_t width_ = 0, height_ = 0;
    int count_ = 0;
    std::array<int, kComponents> ids_{}, h_{}, v_{};
    int maxH_ = 1, maxV_ = 1;
    bool progressive_ = false, arithmetic_ = false;
};

// A scan as its header names it: its components (indices of the frame's), its band of
// coefficients and its bits.
struct JpegScanHeader {
    int count = 0;
    std::array<int, ScanProgression::kScanComponents> components{};
    int ss = 0, se = 63, ah = 0, al = 0;
    // Reads a scan header (the segment's bytes after its length) of a scan of `frame`; false for
    // one of no component or more than four, of a length that does not match them, or naming a
    // component the frame does not have.
    bool Read(const JpegFrame& frame, const uint8_t* segment, size_t size);
};

// A JPEG's scans as a read meets them, and what each may cost it.
// - Bytes: a scan's data may take what its blocks take, at the most, of the coefficients it
//   sends bits of that no earlier scan sent, where libjpeg's order expects them: a scan in that
//   order, of coefficients no earlier scan finished, its whole band in its longest legal form;
//   one that sends nothing new nothing. Over a whole read the scans earn no more than the
//   picture's every bit takes coded once in the costliest progression libjpeg's order allows.
// - Work: libjpeg decodes each coefficient of a scan's band in each block the scan codes, and
//   passes over those blocks. A scan's decodes that send nothing libjpeg's order expects new
//   draw on kResentDecodes over the read; the scan that would pass it, or the scan past
//   kMostJpegScans, is refused before it is decoded. So the work of any file a read accepts is
//   at most its picture's legal maximum (each coefficient of each block decoded once in a first
//   scan and at most 13 times in refinements, in at most kMostJpegScans scans) and that
//   allowance.
class ScanLedger {
public:
    struct Terms {
        bool refused = false;  // past kMostJpegScans scans or kResentDecodes: not to be decoded
        ScanProgression::Verdict verdict;
        uint64_t bytes = 0;     // the most its data may take, its blocks all together
        uint64_t rowBytes = 0;  // the most the data of one of its rows of MCUs may take
        uint64_t decodes = 0;   // the coefficients libjpeg decodes for it, a band's in each block
        uint64_t resent = 0;    // of those, the decodes that send nothing new where libjpeg's order
                                // expects it
    };
    ScanLedger() = default;
    explicit ScanLedger(const JpegFrame& frame) : frame_(frame), framed_(true) {}
    // The frame the scans are counted on, given once the header has been read.
    void SetFrame(const JpegFrame& frame) {
        frame_ = frame;
        framed_ = true;
    }
    bool HasFrame() const { return framed_; }
    // Takes the next scan, with a restart marker after each of its blocks at the most when
    // `restarts`.
    Terms Take(const JpegScanHeader& scan, bool restarts);
    // Every bit of every coefficient of every component has been sent.
    bool Complete() const { return progression_.Complete(frame_.Components()); }
    int Scans() const { return progression_.Scans(); }
    // The decodes the scans taken spent on what sent nothing new.
    uint64_t Resent() const { return resent_; }

private:
    JpegFrame frame_;
    bool framed_ = false;
    ScanProgression progression_;
    uint64_t resent_ = 0;
};

// The most bytes of entropy-coded data any encoder writes for a scan of `frame` whose header is
// `scan`: each block the scan codes at the most its band of coefficients takes, Huffman- or
// arithmetic-coded as the frame is, with a restart marker after every block when `restarts`.
uint64_t ScanDataBytes(const JpegFrame& frame, const JpegScanHeader& scan, bool restarts);

}  // namespace codec::detail
