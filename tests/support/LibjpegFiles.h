#pragma once
// JPEG files written straight with libjpeg, as other programs write them, and the pictures libjpeg
// itself makes of them, for the reader's tests.
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/JpegLedger.h"
#include "platform/Picture.h"

namespace testsupport {

// `samples` (rows top first, one grey, three RGB or four CMYK samples a pixel) encoded by libjpeg
// at `quality`, after `configure` has set what the file takes besides libjpeg's defaults (its
// sampling, a restart interval, a progression, arithmetic coding).
inline std::string LibjpegFile(int width, int height, int components, const std::vector<uint8_t>& samples,
                               int quality,
                               const std::function<void(jpeg_compress_struct&)>& configure = {}) {
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_compress_struct j;
    jpeg_error_mgr err;
    j.err = jpeg_std_error(&err);
    jpeg_create_compress(&j);
    jpeg_mem_dest(&j, &mem, &size);
    j.image_width = JDIMENSION(width);
    j.image_height = JDIMENSION(height);
    j.input_components = components;
    j.in_color_space = components == 1 ? JCS_GRAYSCALE : (components == 3 ? JCS_RGB : JCS_CMYK);
    jpeg_set_defaults(&j);
    jpeg_set_quality(&j, quality, TRUE);
    if (configure) configure(j);
    jpeg_start_compress(&j, TRUE);
    for (int y = 0; y < height; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(y) * size_t(width) * size_t(components));
        jpeg_write_scanlines(&j, &row, 1);
    }
    jpeg_finish_compress(&j);
    jpeg_destroy_compress(&j);
    std::string bytes(reinterpret_cast<char*>(mem), size);
    std::free(mem);
    return bytes;
}

// Every component sampled 1 x 1, as cjpeg -sample 1x1 writes a picture.
inline void SampledOneToOne(jpeg_compress_struct& j) {
    for (int i = 0; i < j.num_components; ++i)
        j.comp_info[i].h_samp_factor = j.comp_info[i].v_samp_factor = 1;
}

// Scans for a progressive encode (its scan script), kept alive while it encodes.
struct ScanScript {
    std::vector<jpeg_scan_info> scans;
    void Add(std::vector<int> components, int ss, int se, int ah, int al) {
        jpeg_scan_info scan{};
        scan.comps_in_scan = int(components.size());
        for (size_t i = 0; i < components.size(); ++i) scan.component_index[i] = components[i];
        scan.Ss = ss, scan.Se = se, scan.Ah = ah, scan.Al = al;
        scans.push_back(scan);
    }
    void Use(jpeg_compress_struct& j) const {
        j.scan_info = scans.data();
        j.num_scans = int(scans.size());
    }
    // The DC coefficients of all three components, then each component's AC coefficients in 63
    // scans of one coefficient (the first), or bands of 3 or 4 (the others): 100 scans, each with
    // tables of its own.
    static ScanScript HundredScans() {
        ScanScript s;
        s.Add({0, 1, 2}, 0, 0, 0, 0);
        for (int k = 1; k <= 63; ++k) s.Add({0}, k, k, 0, 0);
        for (const int c : {1, 2})
            for (int k = 1; k <= 63; k += k < 36 ? 4 : 3)
                s.Add({c}, k, std::min(k + (k < 36 ? 3 : 2), 63), 0, 0);
        return s;
    }
    // Three components' coefficients in bands whose refinements split them otherwise: the DC
    // coefficients from bit 1 and then bit 0 a component at a time; each component's AC
    // coefficients 1 to 63 from bit 2, then bit 1 in bands 1 to 5 and 6 to 63, then bit 0 in
    // bands 1 to 20, 21 to 40 and 41 to 63.
    static ScanScript SplitRefinements() {
        ScanScript s;
        s.Add({0, 1, 2}, 0, 0, 0, 1);
        for (const int c : {0, 1, 2}) s.Add({c}, 0, 0, 1, 0);
        for (const int c : {0, 1, 2}) {
            s.Add({c}, 1, 63, 0, 2);
            s.Add({c}, 1, 5, 2, 1), s.Add({c}, 6, 63, 2, 1);
            s.Add({c}, 1, 20, 1, 0), s.Add({c}, 21, 40, 1, 0), s.Add({c}, 41, 63, 1, 0);
        }
        return s;
    }
    // Every coefficient of `components` sent a bit a scan: the DC coefficients' 11 bits from the
    // highest, then each component's AC coefficients' 10 bits likewise.
    static ScanScript BitByBit(int components) {
        ScanScript s;
        std::vector<int> all;
        for (int c = 0; c < components; ++c) all.push_back(c);
        s.Add(all, 0, 0, 0, 10);
        for (int bit = 10; bit > 0; --bit) s.Add(all, 0, 0, bit, bit - 1);
        for (int c = 0; c < components; ++c) {
            s.Add({c}, 1, 63, 0, 9);
            for (int bit = 9; bit > 0; --bit) s.Add({c}, 1, 63, bit, bit - 1);
        }
        return s;
    }
};

// A width x height picture of noise, `components` samples a pixel, encoded by libjpeg at
// `quality` (100 by default) without subsampling, baseline or progressive, with `more` set after
// the progression: a non-zero value in nearly every coefficient, each of many bits, the densest
// data an encoder writes.
inline std::string NoiseJpeg(int width, int height, int components, bool progressive,
                             const std::function<void(jpeg_compress_struct&)>& more = {}, int quality = 100) {
    std::vector<uint8_t> samples(size_t(width) * size_t(height) * size_t(components));
    uint32_t state = 2463534242u;
    for (uint8_t& sample : samples) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        sample = uint8_t(state >> 24);
    }
    return LibjpegFile(width, height, components, samples, quality, [&](jpeg_compress_struct& j) {
        SampledOneToOne(j);
        if (progressive) jpeg_simple_progression(&j);
        if (more) more(j);
    });
}

// The picture libjpeg itself makes of the JPEG `bytes`, in the program's layout (bottom-up BGRX,
// the fourth byte 0): whole, or with minWidth and minHeight at the smallest scale n/8 whose size
// still covers them, as a reduced load asks libjpeg. CMYK inks are shown over white, each colour
// the rounded product of its ink's and black's stored values over 255 (Photoshop's files, which
// carry an Adobe segment, store them inverted; others as they are). Null when libjpeg refuses
// the file.
// A libjpeg decompressor reading `bytes`, quiet on warnings, whose errors jump to where the caller
// last called setjmp(jump); destroyed with it.
struct QuietDecompressor {
    struct Errors {
        jpeg_error_mgr pub;
        std::jmp_buf jump;
    } err;
    jpeg_decompress_struct d;
    explicit QuietDecompressor(const std::string& bytes) {
        d.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<Errors*>(c->err)->jump, 1); };
        err.pub.emit_message = [](j_common_ptr, int) {};
        jpeg_create_decompress(&d);
        jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    }
    ~QuietDecompressor() { jpeg_destroy_decompress(&d); }
    QuietDecompressor(const QuietDecompressor&) = delete;
    QuietDecompressor& operator=(const QuietDecompressor&) = delete;
};

inline Picture LibjpegPicture(const std::string& bytes, int minWidth = 0, int minHeight = 0) {
    QuietDecompressor q(bytes);
    jpeg_decompress_struct& d = q.d;
    if (setjmp(q.err.jump)) return {};
    jpeg_read_header(&d, TRUE);
    const bool cmyk = d.jpeg_color_space == JCS_CMYK || d.jpeg_color_space == JCS_YCCK;
    d.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    d.scale_denom = 8;
    for (d.scale_num = minWidth > 0 && minHeight > 0 ? 1 : 8;; ++d.scale_num) {
        jpeg_calc_output_dimensions(&d);
        if (d.scale_num == 8 || (int(d.output_width) >= minWidth && int(d.output_height) >= minHeight)) break;
    }
    Picture pic;
    pic.width = int(d.output_width);
    pic.height = int(d.output_height);
    pic.bitsPerPixel = 24;
    pic.bits.assign(size_t(pic.width) * size_t(pic.height) * 4, 0);
    // From here a jump leaves `pic` as it is and only its pixels are written.
    if (setjmp(q.err.jump)) return {};
    jpeg_start_decompress(&d);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row =
            pic.bits.data() + size_t(pic.height - 1 - int(d.output_scanline)) * size_t(pic.width) * 4;
        jpeg_read_scanlines(&d, &row, 1);
    }
    const bool inverted = d.saw_Adobe_marker;
    for (size_t i = 0; i < pic.bits.size(); i += 4) {
        uint8_t* px = &pic.bits[i];
        if (cmyk) {
            unsigned ink[4] = {px[0], px[1], px[2], px[3]};
            for (unsigned& v : ink) v = inverted ? v : 255 - v;
            px[0] = uint8_t((ink[2] * ink[3] + 127) / 255);
            px[1] = uint8_t((ink[1] * ink[3] + 127) / 255);
            px[2] = uint8_t((ink[0] * ink[3] + 127) / 255);
        }
        px[3] = 0;
    }
    return pic;
}

// A JPEG segment: its marker, its length and `payload` (at most 65,533 bytes).
inline std::string JpegSegment(uint8_t marker, const std::string& payload) {
    const size_t length = payload.size() + 2;
    return std::string{char(0xFF), char(marker), char(length >> 8), char(length & 255)} + payload;
}

// Where the first segment with `marker` starts in `jpeg`, walking the segments from its start
// marker; npos when none comes before the first scan.
inline size_t JpegSegmentAt(const std::string& jpeg, uint8_t marker) {
    size_t at = 2;
    while (at + 4 <= jpeg.size() && uint8_t(jpeg[at]) == 0xFF && uint8_t(jpeg[at + 1]) != 0xDA) {
        if (uint8_t(jpeg[at + 1]) == marker) return at;
        at += 2 + ((size_t(uint8_t(jpeg[at + 2])) << 8) | uint8_t(jpeg[at + 3]));
    }
    return std::string::npos;
}

// A scan of a JPEG as its bytes hold it: the frame header that `frameMarker` starts and the scan
// header (each segment's bytes after its length), whether a restart interval was defined before
// it, and where its entropy-coded data lies: from the end of its header to the first marker that
// is not a restart marker.
struct JpegScan {
    uint8_t frameMarker = 0;
    std::string frame, header;
    bool restarts = false;
    size_t dataAt = 0, dataEnd = 0;
    // Where its header segment's marker stands.
    size_t headerAt() const { return dataAt - header.size() - 4; }
};

// The scans of the JPEG `jpeg`, walked from its start marker to its end marker.
inline std::vector<JpegScan> JpegScans(const std::string& jpeg) {
    const auto byte = [&](size_t at) { return at < jpeg.size() ? uint8_t(jpeg[at]) : uint8_t(0); };
    std::vector<JpegScan> scans;
    JpegScan next;
    size_t at = 2;
    while (at + 4 <= jpeg.size() && byte(at) == 0xFF) {
        const uint8_t marker = byte(at + 1);
        if (marker == 0xD9) break;
        const size_t length = (size_t(byte(at + 2)) << 8) | byte(at + 3);
        const std::string body = jpeg.substr(at + 4, length - 2);
        at += 2 + length;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            next.frameMarker = marker;
            next.frame = body;
        } else if (marker == 0xDD) {
            next.restarts = body.size() == 2 && (body[0] != 0 || body[1] != 0);
        } else if (marker == 0xDA) {
            next.header = body;
            next.dataAt = at;
            while (at + 1 < jpeg.size() &&
                   !(byte(at) == 0xFF && byte(at + 1) != 0 && (byte(at + 1) < 0xD0 || byte(at + 1) > 0xD7)))
                at += byte(at) == 0xFF ? 2 : 1;
            next.dataEnd = at;
            scans.push_back(next);
        }
    }
    return scans;
}

// Where the restart markers of the JPEG `jpeg` stand: those of every scan, or of its scan number
// `scan` (from 0) alone.
inline std::vector<size_t> JpegRestartMarkers(const std::string& jpeg, std::optional<size_t> scan = {}) {
    const std::vector<JpegScan> scans = JpegScans(jpeg);
    std::vector<size_t> markers;
    for (size_t i = 0; i < scans.size(); ++i) {
        if (scan && i != *scan) continue;
        for (size_t at = scans[i].dataAt; at + 1 < scans[i].dataEnd; ++at)
            if (uint8_t(jpeg[at]) == 0xFF && (uint8_t(jpeg[at + 1]) & 0xF8) == 0xD0) markers.push_back(at);
    }
    return markers;
}

// The JPEG `jpeg` with `zeros` zeros before each of the restart markers at `markers`, as the
// pieces of a sparse file (where each stands, and its bytes): the zeros are its holes.
inline std::vector<std::pair<uint64_t, std::string>> WithZerosBefore(const std::string& jpeg,
                                                                      const std::vector<size_t>& markers,
                                                                      uint64_t zeros) {
    std::vector<std::pair<uint64_t, std::string>> pieces;
    size_t from = 0;
    uint64_t moved = 0;
    for (const size_t at : markers) {
        pieces.emplace_back(from + moved, jpeg.substr(from, at - from));
        from = at;
        moved += zeros;
    }
    pieces.emplace_back(from + moved, jpeg.substr(from));
    return pieces;
}

// The JPEG `jpeg` with `times` more copies of `scan` (a scan's header segment and data) before
// its end marker.
inline std::string WithScansBeforeEnd(const std::string& jpeg, const std::string& scan, uint64_t times) {
    std::string out = jpeg.substr(0, jpeg.size() - 2);
    out.reserve(jpeg.size() + scan.size() * times);
    for (uint64_t i = 0; i < times; ++i) out += scan;
    return out + jpeg.substr(jpeg.size() - 2);
}

// The last scan of the JPEG `jpeg`: its header segment and its data.
inline std::string LastScan(const std::string& jpeg) {
    const std::vector<JpegScan> scans = JpegScans(jpeg);
    if (scans.empty()) return {};
    const size_t at = scans.back().headerAt();
    return jpeg.substr(at, scans.back().dataEnd - at);
}

// A scan that refines the DC coefficients of the component numbered 1 from bit 1 to bit 0, with
// no data: in a file whose progression sent that bit already, a scan of nothing new.
inline const std::string kEmptyDcRefinement("\xFF\xDA\x00\x08\x01\x01\x00\x00\x00\x10", 10);

// A frame's component as a scan of it alone codes it: its number in the frame header, and its
// blocks across and down.
struct ScanComponent {
    char id = 0;
    uint64_t wide = 0, high = 0;
    uint64_t Blocks() const { return wide * high; }
};

// The components of the frame a JPEG's first scan follows; empty when it has no scan.
inline std::vector<ScanComponent> ScanComponents(const std::string& jpeg) {
    const std::vector<JpegScan> scans = JpegScans(jpeg);
    if (scans.empty() || scans[0].frame.size() < 6) return {};
    const std::string& frame = scans[0].frame;
    const auto byte = [&](size_t at) { return uint64_t(uint8_t(frame[at])); };
    const uint64_t height = byte(1) << 8 | byte(2), width = byte(3) << 8 | byte(4), count = byte(5);
    uint64_t maxH = 1, maxV = 1;
    for (size_t c = 0; c < count; ++c)
        maxH = std::max(maxH, byte(7 + 3 * c) >> 4), maxV = std::max(maxV, byte(7 + 3 * c) & 15);
    std::vector<ScanComponent> out;
    for (size_t c = 0; c < count; ++c) {
        const uint64_t h = byte(7 + 3 * c) >> 4, v = byte(7 + 3 * c) & 15;
        out.push_back({frame[6 + 3 * c], ((width * h + maxH - 1) / maxH + 7) / 8,
                       ((height * v + maxV - 1) / maxV + 7) / 8});
    }
    return out;
}

// The most bytes the reader lets the data of `scan` take (codec::detail::ScanDataBytes); 0 for a
// frame or scan header the reader does not take.
inline uint64_t ScanDataBound(const JpegScan& scan) {
    codec::detail::JpegFrame frame;
    codec::detail::JpegScanHeader header;
    if (!frame.Read(scan.frameMarker, reinterpret_cast<const uint8_t*>(scan.frame.data()),
                    scan.frame.size()) ||
        !header.Read(frame, reinterpret_cast<const uint8_t*>(scan.header.data()), scan.header.size()))
        return 0;
    return codec::detail::ScanDataBytes(frame, header, scan.restarts);
}

// The JPEG `jpeg` with zeros before the restart markers of its scans, so that each restart
// interval of a scan but its last (which ends at the segment after the scan) takes `fraction` of
// its share of the bytes the reader lets the scan's data take (ScanDataBound), or what it takes
// already where that is more.
inline std::string FilledRestartIntervals(const std::string& jpeg, double fraction) {
    const std::vector<JpegScan> scans = JpegScans(jpeg);
    std::string out;
    size_t from = 0;
    for (size_t i = 0; i < scans.size(); ++i) {
        const std::vector<size_t> markers = JpegRestartMarkers(jpeg, i);
        const uint64_t fill = uint64_t(fraction * double(ScanDataBound(scans[i])) / double(markers.size() + 1));
        size_t start = scans[i].dataAt;
        for (const size_t at : markers) {
            out += jpeg.substr(from, at - from);
            const uint64_t taken = at + 2 - start;
            if (fill > taken) out.append(size_t(fill - taken), '\0');
            from = at;
            start = at + 2;
        }
    }
    return out + jpeg.substr(from);
}

// The progressive JPEG `jpeg` (libjpeg's, its first scan the DC coefficients of all its
// components) cut after that scan, then `count` first scans of the AC coefficients of its first
// component, each sending a bit of one coefficient that no scan before it sent and bits of others
// again: bands 63 to 63, 62 to 63, ... 1 to 63 at bit 13, then the same at bit 12, and so on
// (libjpeg reads them with a warning, decoding each whole band). Each is coded under a Huffman
// table whose one code, 16 zero bits, is a value of 15 bits, so that zeros decode at 31 bits a
// coefficient, and each scan's data is the zeros its blocks decode or, with `fill`, zeros to
// that share of the most a scan of its band may take (ScanDataBound), in each restart interval
// its share, a restart marker after each interval but the last. Then the end marker. As the
// pieces of a sparse file (where each stands, and its bytes): the zeros are its holes.
inline std::vector<std::pair<uint64_t, std::string>> WithNewBitScans(const std::string& jpeg, int count,
                                                                     double fill = 0) {
    const std::vector<JpegScan> scans = JpegScans(jpeg);
    if (scans.empty() || scans[0].frame.size() < 9) return {};
    const JpegScan& first = scans[0];
    const auto byte = [](const std::string& s, size_t at) { return size_t(uint8_t(s[at])); };
    const std::string& frame = first.frame;
    // The first component's blocks, coded alone.
    const uint64_t blocks = ScanComponents(jpeg)[0].Blocks();
    const size_t dri = JpegSegmentAt(jpeg, 0xDD);
    const uint64_t interval = dri == std::string::npos ? 0 : (byte(jpeg, dri + 4) << 8 | byte(jpeg, dri + 5));
    const uint64_t intervals = interval ? (blocks + interval - 1) / interval : 1;
    // An AC table of one code of 16 bits, for a run of 0 and a value of 15 bits.
    std::string table(1, '\x10');
    table += std::string(15, '\0') + '\x01' + '\x0F';
    std::vector<std::pair<uint64_t, std::string>> pieces{
        {0, jpeg.substr(0, first.dataEnd) + JpegSegment(0xC4, table)}};
    uint64_t at = pieces[0].second.size();
    for (int i = 0; i < count; ++i) {
        const int al = 13 - i / 63, ss = 63 - i % 63;
        if (al < 0) break;
        JpegScan scan = first;
        scan.header = std::string{'\x01', frame[6], '\0', char(ss), '\x3F', char(al)};
        scan.restarts = interval != 0;
        const std::string sos = JpegSegment(0xDA, scan.header);
        pieces.emplace_back(at, sos);
        at += sos.size();
        const uint64_t bound = ScanDataBound(scan);
        for (uint64_t n = 0; n < intervals; ++n) {
            const uint64_t inInterval = interval ? std::min(interval, blocks - n * interval) : blocks;
            const uint64_t decoded = (inInterval * uint64_t(64 - ss) * 31 + 7) / 8;
            at += std::max(decoded, uint64_t(fill * double(bound) / double(intervals)));
            if (n + 1 < intervals) {
                pieces.emplace_back(at, std::string{'\xFF', char(0xD0 + n % 8)});
                at += 2;
            }
        }
    }
    pieces.emplace_back(at, "\xFF\xD9");
    return pieces;
}

// The progressive JPEG `jpeg` (libjpeg's, its first scan the DC coefficients of all its
// components, no restart markers) cut after that scan, then for each bit of `bits` in turn a
// first scan of band 1 to 63 of each component's AC coefficients from that bit: with bits 13, 12
// ... 0, each scan after a component's first sends every coefficient's bits again to add one
// bit, where libjpeg's order sends that bit in a refinement (libjpeg reads them with a warning,
// decoding each whole band as a first scan); with bit 0 alone, the costliest first scans a file
// of the picture may have. Each is coded under a Huffman table whose one code, 16 zero bits, is a
// value of 15 bits, so that zeros decode at 31 bits a coefficient, and each scan's data is the
// zeros its blocks decode. Then the end marker. As the pieces of a sparse file (where each
// stands, and its bytes): the zeros are its holes. `scanData`, when given, receives the bytes of
// each scan's data.
inline std::vector<std::pair<uint64_t, std::string>> WithFirstScansFrom(
    const std::string& jpeg, const std::vector<int>& bits, std::vector<uint64_t>* scanData = nullptr) {
    const std::vector<JpegScan> scans = JpegScans(jpeg);
    const std::vector<ScanComponent> components = ScanComponents(jpeg);
    if (components.empty() || scans[0].restarts) return {};
    // An AC table of one code of 16 bits, for a run of 0 and a value of 15 bits.
    std::string table(1, '\x10');
    table += std::string(15, '\0') + '\x01' + '\x0F';
    std::vector<std::pair<uint64_t, std::string>> pieces{
        {0, jpeg.substr(0, scans[0].dataEnd) + JpegSegment(0xC4, table)}};
    uint64_t at = pieces[0].second.size();
    for (const int al : bits) {
        for (const ScanComponent& c : components) {
            const std::string sos = JpegSegment(0xDA, std::string{'\x01', c.id, '\0', '\x01', '\x3F', char(al)});
            pieces.emplace_back(at, sos);
            const uint64_t data = (c.Blocks() * 63 * 31 + 7) / 8;
            if (scanData) scanData->push_back(data);
            at += sos.size() + data;
        }
    }
    pieces.emplace_back(at, "\xFF\xD9");
    return pieces;
}

// `bytes` or a little more of quantization tables in DQT segments as full as they go, each table
// of steps of 1 defining table 3, which no component of libjpeg's files uses: tables no encoder
// writes so many of.
inline std::string QuantizationTableSegments(size_t bytes) {
    std::string tables;
    while (tables.size() + 65 <= 65533) tables += '\x03' + std::string(64, '\x01');
    const std::string segment = JpegSegment(0xDB, tables);
    std::string out;
    out.reserve(bytes + segment.size());
    while (out.size() < bytes) out += segment;
    return out;
}

}  // namespace testsupport
