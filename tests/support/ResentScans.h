#pragma once
// JPEG scans that send again what earlier scans of their file sent, and the legal file whose
// scans decode each coefficient as many times as the format lets them: the files that show how
// much work a read lets a JPEG's scans take, for the tests and the benchmarks.
#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/LibjpegFiles.h"

namespace testsupport {

// Huffman-coded data as an encoder writes it: bits from the highest, a zero stuffed after each
// 0xFF byte, the last byte padded with ones.
class HuffmanBits {
public:
    void Put(uint32_t bits, int n) {
        for (int i = n - 1; i >= 0; --i) {
            byte_ = uint8_t(byte_ << 1 | ((bits >> i) & 1));
            if (++count_ == 8) Flush();
        }
    }
    void Zeros(uint64_t n) {
        while (n > 0 && count_ != 0) Put(0, 1), --n;
        bytes_.append(size_t(n / 8), '\0');
        Put(0, int(n % 8));
    }
    std::string Take() {
        if (count_ > 0) Put(0xFF, 8 - count_);
        return std::move(bytes_);
    }

private:
    void Flush() {
        bytes_ += char(byte_);
        if (byte_ == 0xFF) bytes_ += '\0';
        byte_ = 0;
        count_ = 0;
    }
    std::string bytes_;
    uint8_t byte_ = 0;
    int count_ = 0;
};

// For each block of component `c` of the JPEG `jpeg`, in the order a scan of it alone codes
// them, how many of its AC coefficients are not zero once libjpeg has read the whole file; and
// the largest magnitude of any of them. Empty when libjpeg refuses the file.
inline std::vector<uint8_t> NonZeroAcCoefficients(const std::string& jpeg, int c, int* largest = nullptr) {
    QuietDecompressor q(jpeg);
    jpeg_decompress_struct& d = q.d;
    std::vector<uint8_t> counts;
    if (setjmp(q.err.jump)) return {};
    jpeg_read_header(&d, TRUE);
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&d);
    if (c < 0 || c >= d.num_components) return {};
    const jpeg_component_info& comp = d.comp_info[c];
    int most = 0;
    counts.reserve(size_t(comp.width_in_blocks) * comp.height_in_blocks);
    for (JDIMENSION y = 0; y < comp.height_in_blocks; ++y) {
        JBLOCKARRAY row =
            (*d.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&d), arrays[c], y, 1, FALSE);
        for (JDIMENSION x = 0; x < comp.width_in_blocks; ++x) {
            uint8_t n = 0;
            for (int k = 1; k < 64; ++k) {
                const int value = row[0][x][k];
                n = uint8_t(n + (value != 0));
                most = std::max(most, std::abs(value));
            }
            counts.push_back(n);
        }
    }
    if (largest) *largest = most;
    return counts;
}

// A DHT segment defining AC table `id` with `lengths[i]` codes of i + 1 bits for `symbols`.
inline std::string AcTableSegment(int id, const std::array<uint8_t, 16>& lengths,
                                  const std::string& symbols) {
    std::string payload(1, char(0x10 | id));
    for (const uint8_t n : lengths) payload += char(n);
    return JpegSegment(0xC4, payload + symbols);
}

// An AC table whose codes are the runs of ends of band of 1 to 14 bits of count (symbols 0x00 to
// 0xE0), each of 4 bits: the code of a run of 2^r to 2^(r+1) - 1 blocks is r.
inline std::string EndOfBandRunTable(int id) {
    std::string symbols;
    for (int r = 0; r <= 14; ++r) symbols += char(r << 4);
    std::array<uint8_t, 16> lengths{};
    lengths[3] = 15;
    return AcTableSegment(id, lengths, symbols);
}

// The data of a scan of one component's AC band in runs of ends of band under EndOfBandRunTable:
// every block of the band zero in a first scan, and in a refinement (`corrections` given, one
// count a block) no coefficient becoming non-zero and a correction bit of 0 for each that is.
inline std::string EndOfBandRuns(uint64_t blocks, const std::vector<uint8_t>* corrections = nullptr) {
    HuffmanBits bits;
    for (uint64_t at = 0; at < blocks;) {
        const uint64_t run = std::min<uint64_t>(blocks - at, 32767);
        int r = 0;
        while ((uint64_t(2) << r) <= run) ++r;
        bits.Put(uint32_t(r), 4);
        bits.Put(uint32_t(run - (uint64_t(1) << r)), r);
        if (corrections)
            for (uint64_t b = at; b < at + run; ++b) bits.Zeros((*corrections)[size_t(b)]);
        at += run;
    }
    return bits.Take();
}

// A scan header segment of one component numbered `id`: AC table `table`, band ss to se, bits
// from al up (a refinement of bit ah when ah is not 0).
inline std::string OneComponentScan(char id, int table, int ss, int se, int ah, int al) {
    return JpegSegment(0xDA, std::string{'\x01', id, char(table), char(ss), char(se), char(ah << 4 | al)});
}

// The progressive JPEG `jpeg` (libjpeg's, without restart intervals; Huffman- or
// arithmetic-coded, its first scan the DC coefficients of all its components) cut after that
// scan, then for each component first scans from bit 0 of its AC bands 63 to 63, 62 to 63, ... 1
// to 63: each sends one coefficient no scan before it sent and its band's others again, in
// libjpeg's order (a first scan of coefficients whose last bit sent was bit 0), and libjpeg
// decodes each whole band. Huffman-coded, each scan's data is the zeros its blocks decode under
// an AC table whose one code, 0, is a value of one bit, two bits a coefficient; arithmetic-coded,
// the scans hold no data (the decoder reads zeros where a scan's data ends). With `runsOfZeros`,
// the Huffman table's one code, 0, is a run of 16 zeros instead, so that a block's band takes a
// bit for each 16 of its coefficients. Then the end marker. As the pieces of a sparse file: the
// zeros are its holes. Empty for a file it cannot take.
inline std::vector<std::pair<uint64_t, std::string>> WidenedAtBitZero(const std::string& jpeg,
                                                                      bool runsOfZeros = false) {
    const std::vector<JpegScan> scans = JpegScans(jpeg);
    const std::vector<ScanComponent> components = ScanComponents(jpeg);
    if (components.empty() || scans[0].restarts) return {};
    const bool arithmetic = scans[0].frameMarker > 0xC8;
    std::array<uint8_t, 16> oneBit{};
    oneBit[0] = 1;
    std::vector<std::pair<uint64_t, std::string>> pieces{
        {0, jpeg.substr(0, scans[0].dataEnd) +
                (arithmetic ? "" : AcTableSegment(0, oneBit, runsOfZeros ? "\xF0" : "\x01"))}};
    uint64_t at = pieces[0].second.size();
    for (const ScanComponent& c : components) {
        for (int ss = 63; ss >= 1; --ss) {
            const std::string sos = OneComponentScan(c.id, 0, ss, 63, 0, 0);
            pieces.emplace_back(at, sos);
            const uint64_t bits = runsOfZeros ? (uint64_t(64 - ss) + 15) / 16 : uint64_t(64 - ss) * 2;
            at += sos.size() + (arithmetic ? 0 : (c.Blocks() * bits + 7) / 8);
        }
    }
    pieces.emplace_back(at, "\xFF\xD9");
    return pieces;
}

// The progressive JPEG `jpeg` (libjpeg's, without restart intervals), whole, then `rounds` rounds
// of a first scan of its first component's AC coefficients 1 to 63 from bit 13 and its 13
// refinements down to bit 0, in libjpeg's order and sending nothing new: Huffman-coded in runs of
// ends of band, a correction bit of 0 for each coefficient that is not zero, so that the picture
// stays as the photo's; arithmetic-coded with no data. Then the end marker. Empty for a file it
// cannot take.
inline std::string ResentRounds(const std::string& jpeg, int rounds) {
    const std::vector<JpegScan> scans = JpegScans(jpeg);
    const std::vector<ScanComponent> components = ScanComponents(jpeg);
    if (components.empty() || scans[0].restarts || jpeg.size() < 2) return {};
    const bool arithmetic = scans[0].frameMarker > 0xC8;
    const ScanComponent& y = components[0];
    std::string first, refinement;
    if (!arithmetic) {
        const std::vector<uint8_t> counts = NonZeroAcCoefficients(jpeg, 0);
        if (counts.size() != y.Blocks()) return {};
        first = EndOfBandRuns(y.Blocks());
        refinement = EndOfBandRuns(y.Blocks(), &counts);
    }
    std::string out = jpeg.substr(0, jpeg.size() - 2);
    if (!arithmetic) out += EndOfBandRunTable(0);
    for (int round = 0; round < rounds; ++round) {
        out += OneComponentScan(y.id, 0, 1, 63, 0, 13) + first;
        for (int bit = 13; bit >= 1; --bit)
            out += OneComponentScan(y.id, 0, 1, 63, bit, bit - 1) + refinement;
    }
    return out + "\xFF\xD9";
}

// A progression whose scans decode each coefficient many times, as libjpeg's encoder writes the
// most: the DC coefficients of `components` from bit 10 (the highest it takes for 8-bit
// samples); each component's AC coefficients 1 to 63 from bit 10 and their refinements down to
// bit 0; then the DC coefficients' refinements. 11 scans of each band: 44 for three components.
inline ScanScript ElevenBitScans(int components) {
    ScanScript s;
    std::vector<int> all;
    for (int c = 0; c < components; ++c) all.push_back(c);
    s.Add(all, 0, 0, 0, 10);
    for (int c = 0; c < components; ++c) {
        s.Add({c}, 1, 63, 0, 10);
        for (int bit = 10; bit >= 1; --bit) s.Add({c}, 1, 63, bit, bit - 1);
    }
    for (int bit = 10; bit >= 1; --bit) s.Add(all, 0, 0, bit, bit - 1);
    return s;
}

// The Huffman-coded JPEG `jpeg` of ElevenBitScans (libjpeg's, without restart intervals, no AC
// coefficient of 1024 or more) with each component's first AC scan from bit 10 replaced by a
// first scan from bit 13 and refinements of bits 13, 12 and 11, in runs of ends of band: the
// coefficients and pixels are the file's, and each AC coefficient of each block is decoded 14
// times, the most the format allows (a first scan from bit 13 and 13 refinements). Empty for a
// file it cannot take.
inline std::string MostDecodedAcCoefficients(const std::string& jpeg) {
    const std::vector<JpegScan> scans = JpegScans(jpeg);
    const std::vector<ScanComponent> components = ScanComponents(jpeg);
    if (components.empty() || scans[0].restarts || scans[0].frameMarker > 0xC8) return {};
    for (size_t c = 0; c < components.size(); ++c) {
        int largest = 0;
        if (NonZeroAcCoefficients(jpeg, int(c), &largest).empty() || largest >= 1024) return {};
    }
    std::string out;
    size_t from = 0;
    for (const JpegScan& scan : scans) {
        const std::string& h = scan.header;
        if (h.size() != 6 || h[0] != '\x01' || h[3] != '\x01' || h[4] != '\x3F' || h[5] != '\x0A') continue;
        const auto c = std::find_if(components.begin(), components.end(),
                                    [&](const ScanComponent& sc) { return sc.id == h[1]; });
        if (c == components.end()) return {};
        out += jpeg.substr(from, scan.headerAt() - from) + EndOfBandRunTable(3);
        const std::string runs = EndOfBandRuns(c->Blocks());
        out += OneComponentScan(c->id, 3, 1, 63, 0, 13) + runs;
        for (int bit = 13; bit >= 11; --bit) out += OneComponentScan(c->id, 3, 1, 63, bit, bit - 1) + runs;
        from = scan.dataEnd;
    }
    return from == 0 ? std::string() : out + jpeg.substr(from);
}

}  // namespace testsupport
