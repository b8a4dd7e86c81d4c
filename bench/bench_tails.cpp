// One road a picture file takes through the codec layer, for one file, in this process alone, so
// that the caller can take the process's resident peak and wall time for that road only:
//
//   bench_tails size FILE   the size read (codec::ReadPictureSize), as the strip, the browsers
//                           and Next ask it before anything is decoded
//   bench_tails whole FILE  the whole decode (codec::LoadPicture), as a picture is opened
//   bench_tails sized FILE  the decode at a size, to cover 800 x 600 (codec::LoadPictureScaled),
//                           as a picture is read to be resized
//   bench_tails box FILE    the reduced decode for a 160 x 120 box (codec::ReadPictureScaled,
//                           the load for a box without a claim), as thumbnails are made
//
// Prints "<status> <width>x<height> <seconds> <peak MB>": the codec's status name, the picture's
// own size (0x0 when it was not read), the seconds the road took inside the process and the
// process's resident peak when it ended.
//
//   bench_tails make KIND SOURCE FILE   writes FILE, made from the picture file SOURCE:
//     chunks   a PNG with 4096 private chunks of 8,000,000 zeros (32 GB, holes of the file)
//              between its header chunk and the rest
//     deflate  a PNG whose image data begins with 256 MiB of empty deflate blocks
//     clears   a GIF whose first frame's LZW data begins with 256 MiB of clear codes
//     strip    SOURCE's picture as a TIFF of one deflate strip (stored blocks) whose byte count
//              claims 2 GiB, in a file of that length (holes)
//     rle-runs   an RLE8 BMP of 3 x 2 whose bottom row is one run, followed by 64 MiB of runs of
//                255 pixels past that row's end, and no more (SOURCE is not read)
//     rle-moves  the same followed by 256 MiB of moves by (0, 0) (SOURCE is not read)
//     rle-pixels 1500 x 200 pixels of SOURCE in grey as an RLE8 BMP in its longest plain form:
//                every pixel a run of its own, every row ended by an end-of-line code
//     progressive SOURCE's picture as a progressive JPEG (as cjpeg -progressive writes it), at
//                quality 90
//     progressive-444  the same without subsampling (cjpeg -quality 90 -progressive -sample 1x1)
//     restarts   SOURCE's picture as a progressive JPEG with a restart marker every row of
//                blocks (as cjpeg -progressive -restart 1 writes it), at quality 90
//     gaps=N     the JPEG SOURCE with N zero bytes (holes) before each of its restart markers
//     app1=N     the JPEG SOURCE with N APP1 segments of the longest (65,535 bytes, their bodies
//                holes) between its start marker and the rest
//     baseline-restarts  SOURCE's picture as a baseline JPEG with a restart marker every row of
//                blocks (cjpeg -restart 1), at quality 90
//     block-restarts     SOURCE's picture as a progressive JPEG with a restart marker after every
//                block, at quality 90
//     hole=N     the JPEG SOURCE with N zero bytes (a hole) before its first restart marker
//     acgaps=N   the JPEG SOURCE with N zero bytes (holes) before each restart marker of its scans
//                of AC coefficients, none before those of its DC scans
//     empty=N    the JPEG SOURCE with N empty refinement scans of its first component's DC
//                coefficients before its end marker
//     fill=P     the JPEG SOURCE with zeros before its restart markers, each restart interval of
//                a scan filled to P % of what the scan's data may take
//     repeat=N   fill=95 of SOURCE, its last scan then repeated N times before its end marker
//     xmp=N      the JPEG SOURCE with EXIF, a 4 MiB ICC profile and N MiB of Extended XMP in
//                segments of the longest, as exiftool writes a depth map, after its start marker
//                (the packet's bytes holes)
//     newbits=N  the progressive JPEG SOURCE cut after its DC scan, then N first scans of its
//                brightness's AC coefficients, each sending a bit of one coefficient that no scan
//                before it sent and its band's others again (bands 63 to 63, 62 to 63, ... 1 to 63
//                at bit 13, then at bit 12 ...), under a table whose zeros decode at 31 bits a
//                coefficient; each scan's data the zeros its blocks decode (holes)
//     newfillP=N the same, each scan's data zeros to P % of the most its band may take, each of its
//                restart intervals its share
//     firsts=B   the progressive JPEG SOURCE cut after its DC scan, then for each bit from B down to
//                0 a first scan of each component's AC coefficients 1 to 63 from that bit (each but
//                a component's first sending every coefficient's bits again to add one bit, where
//                a refinement would send it), under a table whose zeros decode at 31 bits a
//                coefficient; each scan's data the zeros its blocks decode (holes). firsts=0 has
//                the costliest first scans a file of the picture may have
//     noise=Q    noise of SOURCE's size, encoded by libjpeg at quality Q, progressive, without
//                subsampling (cjpeg -quality Q -progressive -sample 1x1): the densest photo an
//                encoder writes (SOURCE's pixels are not used)
//     arith-progressive  SOURCE's picture as a progressive JPEG coded arithmetically (libjpeg's
//                simple progression with arith_code, cjpeg -progressive -arithmetic), at quality 90
//     arith-progressive-444  the same without subsampling
//     eleven-444 SOURCE's picture at quality 90 without subsampling in 44 scans that send each
//                coefficient from bit 10, the highest libjpeg's encoder starts from: the DC
//                coefficients, each component's AC coefficients 1 to 63 and their 10 refinements,
//                then the DC coefficients' refinements (testsupport::ElevenBitScans)
//     arith-eleven-444  the same coded arithmetically, 44 scans: the legal arithmetic file that
//                the arithmetic files sending scans again are read beside
//     most       the Huffman-coded JPEG SOURCE of eleven-444 with each component's first AC scan
//                from bit 10 replaced by a first scan from bit 13 and refinements of bits 13, 12
//                and 11 in runs of ends of band: the legal file whose scans decode the most, each
//                AC coefficient 14 times, with SOURCE's pixels
//     widen0     the progressive JPEG SOURCE (without restart intervals) cut after its DC scan,
//                then for each component first scans from bit 0 of its AC bands 63 to 63, 62 to
//                63, ... 1 to 63, each sending one coefficient no scan before it sent and its
//                band's others again; Huffman-coded, each scan's data the zeros its blocks decode
//                under a table whose one code is a value of one bit (2 bits a coefficient, holes),
//                arithmetic-coded, scans without data (testsupport::WidenedAtBitZero)
//     widen0z    the same, the table's one code a run of 16 zeros
//     resent=N   the progressive JPEG SOURCE (without restart intervals), whole, followed by N
//                rounds of a first scan of its brightness's AC coefficients 1 to 63 from bit 13
//                and its 13 refinements, sending nothing new: Huffman-coded in runs of ends of
//                band that leave the picture as it was, arithmetic-coded without data
//                (testsupport::ResentRounds)
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../tests/support/ChunkBombs.h"
#include "../tests/support/JpegMetadata.h"
#include "../tests/support/LibjpegFiles.h"
#include "../tests/support/ResentScans.h"
#include "../tests/support/RleBmp.h"
#include "platform/PictureCodec.h"

namespace {

constexpr uint64_t kMiB = uint64_t(1) << 20;

using chunkbombs::Crc32;
using chunkbombs::PngChunk;
using chunkbombs::PutBe32;
using chunkbombs::PutLe16;
using chunkbombs::PutLe32;

uint32_t GetBe32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | uint8_t(s[at + i]);
    return v;
}

// Writes each piece at its offset, the file reaching `length`; the bytes between are holes.
bool WritePieces(const std::string& path, const std::vector<std::pair<uint64_t, std::string>>& pieces,
                 uint64_t length) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    for (const auto& [at, bytes] : pieces)
        ok = ok && ::pwrite(fd, bytes.data(), bytes.size(), off_t(at)) == ssize_t(bytes.size());
    ok = ok && ::ftruncate(fd, off_t(length)) == 0;
    return ::close(fd) == 0 && ok;
}

bool Chunks(const std::string& png, const std::string& out) {
    constexpr uint32_t kLength = 8000000;
    const uint32_t crc = Crc32(std::string(kLength, '\0'), Crc32("lmZa"));
    std::vector<std::pair<uint64_t, std::string>> pieces{{0, png.substr(0, 33)}};
    uint64_t at = 33;
    for (int i = 0; i < 4096; ++i, at += 12 + kLength) {
        std::string header, tail;
        PutBe32(header, kLength);
        PutBe32(tail, crc);
        pieces.emplace_back(at, header + "lmZa");
        pieces.emplace_back(at + 8 + kLength, tail);
    }
    pieces.emplace_back(at, png.substr(33));
    return WritePieces(out, pieces, at + png.size() - 33);
}

// The picture's zlib stream keeps its header and then, before its first block, empty stored
// blocks (5 bytes each, each starting and ending on a byte).
bool Deflate(const std::string& png, const std::string& out) {
    std::string before, data, after;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = GetBe32(png, at);
        const std::string type = png.substr(at + 4, 4), whole = png.substr(at, 12 + size_t(length));
        if (type == "IDAT") {
            data += png.substr(at + 8, length);
        } else {
            (data.empty() ? before : after) += whole;
        }
        at += 12 + size_t(length);
    }
    if (data.size() < 2) return false;
    std::string empties;
    for (uint64_t i = 0; i < 256 * kMiB / 5; ++i) empties += std::string("\x00\x00\x00\xFF\xFF", 5);
    const std::string stream = data.substr(0, 2) + empties + data.substr(2);
    std::ofstream f(out, std::ios::binary);
    f << png.substr(0, 8) << before;
    for (size_t at = 0; at < stream.size(); at += kMiB) f << PngChunk("IDAT", stream.substr(at, kMiB));
    f << after;
    return bool(f);
}

// The first frame's LZW data begins with clear codes, eight at a time (a whole number of bytes:
// the picture's own data follows from a byte).
bool Clears(const std::string& gif, const std::string& out) {
    size_t at = 13;
    if (gif.size() < at) return false;
    if (uint8_t(gif[10]) & 0x80) at += 3u << ((uint8_t(gif[10]) & 7) + 1);
    const auto subBlocks = [&](size_t& p, std::string* data) {
        while (p < gif.size() && gif[p] != 0) {
            const size_t n = uint8_t(gif[p]);
            if (data) *data += gif.substr(p + 1, n);
            p += 1 + n;
        }
        ++p;
    };
    while (at < gif.size() && gif[at] == '!') {
        at += 2;
        subBlocks(at, nullptr);
    }
    if (at + 11 > gif.size() || gif[at] != ',') return false;
    const uint8_t flags = uint8_t(gif[at + 9]);
    at += 10;
    if (flags & 0x80) at += 3u << ((flags & 7) + 1);
    const int minCode = uint8_t(gif[at]);
    const size_t dataAt = at + 1;
    size_t end = dataAt;
    std::string data;
    subBlocks(end, &data);
    std::string eight;
    uint64_t acc = 0;
    int held = 0;
    for (int i = 0; i < 8; ++i) {
        acc |= uint64_t(1u << minCode) << held;
        held += minCode + 1;
        while (held >= 8) eight += char(acc & 255), acc >>= 8, held -= 8;
    }
    std::string stream;
    stream.reserve(256 * kMiB + data.size());
    while (stream.size() < 256 * kMiB) stream += eight;
    stream += data;
    std::string blocks;
    blocks.reserve(stream.size() + stream.size() / 255 + 2);
    for (size_t p = 0; p < stream.size(); p += 255) {
        const size_t n = std::min<size_t>(255, stream.size() - p);
        blocks += char(n);
        blocks.append(stream, p, n);
    }
    blocks += '\0';
    std::ofstream f(out, std::ios::binary);
    f << gif.substr(0, dataAt) << blocks << gif.substr(end);
    return bool(f);
}

// The picture's pixels as RGB samples, rows top first.
std::vector<uint8_t> RgbRows(const Picture& p) {
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(p.width) * size_t(p.height) * 3);
    for (int y = p.height - 1; y >= 0; --y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* px = &p.bits[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
            rgb.insert(rgb.end(), {px[2], px[1], px[0]});
        }
    return rgb;
}

bool Strip(const std::string& source, const std::string& out) {
    Picture p;
    if (codec::LoadPicturePixels(source, p) != GpStatus::Ok) return false;
    const std::vector<uint8_t> rgb = RgbRows(p);
    // A zlib stream of stored blocks, and its Adler-32.
    std::string z("\x78\x01", 2);
    uint32_t a = 1, b = 0;
    for (const uint8_t c : rgb) a = (a + c) % 65521, b = (b + a) % 65521;
    for (size_t at = 0; at < rgb.size(); at += 65535) {
        const size_t n = std::min<size_t>(65535, rgb.size() - at);
        z += char(at + n == rgb.size() ? 1 : 0);
        PutLe16(z, uint32_t(n)), PutLe16(z, uint32_t(n ^ 0xFFFF));
        z.append(reinterpret_cast<const char*>(rgb.data() + at), n);
    }
    PutBe32(z, (b << 16) | a);
    // The directory: width, height, 8-bit samples (three, at 134), deflate, RGB, the strip at
    // 140, three samples, every row in it, its claimed byte count, contiguous samples.
    constexpr uint32_t kClaim = uint32_t(2) << 30;
    const uint32_t fields[10][4] = {{256, 4, 1, uint32_t(p.width)},
                                    {257, 4, 1, uint32_t(p.height)},
                                    {258, 3, 3, 134},
                                    {259, 3, 1, 8},
                                    {262, 3, 1, 2},
                                    {273, 4, 1, 140},
                                    {277, 3, 1, 3},
                                    {278, 4, 1, uint32_t(p.height)},
                                    {279, 4, 1, kClaim},
                                    {284, 3, 1, 1}};
    std::string t("II*\0\x08\0\0\0", 8);
    PutLe16(t, 10);
    for (const auto& e : fields) {
        PutLe16(t, e[0]), PutLe16(t, e[1]), PutLe32(t, e[2]);
        if (e[1] == 3 && e[2] == 1) {
            PutLe16(t, e[3]), PutLe16(t, 0);
        } else {
            PutLe32(t, e[3]);
        }
    }
    PutLe32(t, 0);
    PutLe16(t, 8), PutLe16(t, 8), PutLe16(t, 8);
    return WritePieces(out, {{0, t}, {140, z}}, 140 + uint64_t(kClaim));
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
    return bool(f);
}

// The bottom 200 rows of SOURCE's picture, their first 1500 pixels each, as grey indices.
bool RlePixels(const std::string& source, const std::string& out) {
    constexpr int kWidth = 1500, kHeight = 200;
    Picture p;
    if (codec::LoadPicturePixels(source, p) != GpStatus::Ok || p.width < kWidth || p.height < kHeight)
        return false;
    std::vector<std::vector<uint8_t>> rows(kHeight, std::vector<uint8_t>(kWidth));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* px = &p.bits[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
            rows[size_t(y)][size_t(x)] = uint8_t((px[0] * 29 + px[1] * 150 + px[2] * 77) >> 8);
        }
    return WriteFile(out, rlebmp::File(kWidth, kHeight, 8, rlebmp::OnePixelCodes(rows, false, false)));
}

// How SOURCE's picture is restarted as a JPEG: never, after every row of blocks, or after every
// block.
enum class Restart { None, EveryRow, EveryBlock };

// SOURCE's picture encoded by libjpeg at quality 90, after `configure` has set what the file
// takes besides libjpeg's defaults.
bool Encoded(const std::string& source, const std::string& out,
             const std::function<void(jpeg_compress_struct&)>& configure) {
    Picture p;
    if (codec::LoadPicturePixels(source, p) != GpStatus::Ok) return false;
    return WriteFile(out, testsupport::LibjpegFile(p.width, p.height, 3, RgbRows(p), 90, configure));
}

// SOURCE's picture at quality 90, progressive or not, restarted as `restart` says, its colour
// subsampled as libjpeg does by default or, with `full`, every component sampled 1 x 1.
bool Restarts(const std::string& source, bool progressive, Restart restart, const std::string& out,
              bool full = false) {
    return Encoded(source, out, [&](jpeg_compress_struct& j) {
        if (full) testsupport::SampledOneToOne(j);
        if (progressive) jpeg_simple_progression(&j);
        if (restart == Restart::EveryBlock) j.restart_interval = 1;
        if (restart == Restart::EveryRow) j.restart_in_rows = 1;
    });
}

// SOURCE's picture without subsampling in the scans of testsupport::ElevenBitScans, Huffman- or
// arithmetic-coded.
bool ElevenBits(const std::string& source, bool arithmetic, const std::string& out) {
    const testsupport::ScanScript script = testsupport::ElevenBitScans(3);
    return Encoded(source, out, [&](jpeg_compress_struct& j) {
        testsupport::SampledOneToOne(j);
        script.Use(j);
        j.arith_code = arithmetic;
    });
}

// Noise of SOURCE's size at `quality`, progressive, every component sampled 1 x 1.
bool Noise(const std::string& source, int quality, const std::string& out) {
    int width = 0, height = 0;
    if (codec::ReadPictureSize(source, width, height) != GpStatus::Ok) return false;
    return WriteFile(out, testsupport::NoiseJpeg(width, height, 3, true, {}, quality));
}

// `jpeg` with `zeros` zero bytes (holes) before each of the restart markers at `markers`.
bool RestartGaps(const std::string& jpeg, const std::vector<size_t>& markers, uint64_t zeros,
                 const std::string& out) {
    if (markers.empty()) return false;
    return WritePieces(out, testsupport::WithZerosBefore(jpeg, markers, zeros), jpeg.size() + markers.size() * zeros);
}

// The restart markers of the scans of AC coefficients of `jpeg`.
std::vector<size_t> AcRestartMarkers(const std::string& jpeg) {
    const std::vector<testsupport::JpegScan> scans = testsupport::JpegScans(jpeg);
    std::vector<size_t> markers;
    for (size_t i = 0; i < scans.size(); ++i) {
        const std::string& h = scans[i].header;
        if (h.empty() || uint8_t(h[1 + 2 * size_t(uint8_t(h[0]))]) == 0) continue;
        for (const size_t at : testsupport::JpegRestartMarkers(jpeg, i)) markers.push_back(at);
    }
    std::sort(markers.begin(), markers.end());
    return markers;
}

bool App1Segments(const std::string& jpeg, uint64_t count, const std::string& out) {
    if (jpeg.size() < 4) return false;
    // Only each segment's marker and length are written.
    const std::string segment = testsupport::JpegSegment(0xE1, std::string(65533, '\0'));
    std::vector<std::pair<uint64_t, std::string>> pieces{{0, jpeg.substr(0, 2)}};
    for (uint64_t i = 0; i < count; ++i) pieces.emplace_back(2 + i * segment.size(), segment.substr(0, 4));
    const uint64_t rest = 2 + count * segment.size();
    pieces.emplace_back(rest, jpeg.substr(2));
    return WritePieces(out, pieces, rest + jpeg.size() - 2);
}

int Make(const std::string& name, const std::string& source, const std::string& out) {
    // A kind may carry a count: gaps=N, app1=N.
    const size_t equals = name.find('=');
    const std::string kind = name.substr(0, equals);
    const uint64_t count =
        equals == std::string::npos ? 0 : std::strtoull(name.c_str() + equals + 1, nullptr, 10);
    std::ifstream in(source, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    bool ok = false;
    // The bottom row of the RLE8 files of 3 x 2: a run of three pixels.
    const std::string bottom("\x03\x01", 2);
    if (kind == "rle-runs")
        ok = WriteFile(out, rlebmp::File(3, 2, 8, bottom + rlebmp::Repeated("\xFF\x05", 32 * kMiB)));
    if (kind == "rle-moves")
        ok = WriteFile(
            out, rlebmp::File(3, 2, 8, bottom + rlebmp::Repeated(std::string("\0\2\0\0", 4), 64 * kMiB)));
    if (kind == "rle-pixels") ok = RlePixels(source, out);
    if (kind == "chunks") ok = Chunks(bytes.str(), out);
    if (kind == "deflate") ok = Deflate(bytes.str(), out);
    if (kind == "clears") ok = Clears(bytes.str(), out);
    if (kind == "strip") ok = Strip(source, out);
    const std::string jpeg = bytes.str();
    if (kind == "progressive") ok = Restarts(source, true, Restart::None, out);
    if (kind == "progressive-444") ok = Restarts(source, true, Restart::None, out, true);
    if (kind == "restarts") ok = Restarts(source, true, Restart::EveryRow, out);
    if (kind == "baseline-restarts") ok = Restarts(source, false, Restart::EveryRow, out);
    if (kind == "block-restarts") ok = Restarts(source, true, Restart::EveryBlock, out);
    if (kind == "noise" && count > 0) ok = Noise(source, int(count), out);
    const auto arithmeticProgression = [](jpeg_compress_struct& j) {
        jpeg_simple_progression(&j);
        j.arith_code = TRUE;
    };
    if (kind == "arith-progressive") ok = Encoded(source, out, arithmeticProgression);
    if (kind == "arith-progressive-444")
        ok = Encoded(source, out, [&](jpeg_compress_struct& j) {
            testsupport::SampledOneToOne(j);
            arithmeticProgression(j);
        });
    if (kind == "eleven-444") ok = ElevenBits(source, false, out);
    if (kind == "arith-eleven-444") ok = ElevenBits(source, true, out);
    if (kind == "most") {
        const std::string most = testsupport::MostDecodedAcCoefficients(jpeg);
        ok = !most.empty() && WriteFile(out, most);
    }
    if (kind == "widen0" || kind == "widen0z") {
        const auto pieces = testsupport::WidenedAtBitZero(jpeg, kind == "widen0z");
        ok = !pieces.empty() && WritePieces(out, pieces, pieces.back().first + pieces.back().second.size());
    }
    if (kind == "resent" && count > 0) {
        const std::string resent = testsupport::ResentRounds(jpeg, int(count));
        ok = !resent.empty() && WriteFile(out, resent);
    }
    // newbits=N, and newfillP=N with the share P of each scan's bound its data fills.
    if (kind.rfind("new", 0) == 0 && count > 0) {
        const double fill = kind.rfind("newfill", 0) == 0 ? std::strtod(kind.c_str() + 7, nullptr) / 100 : 0;
        const auto pieces = testsupport::WithNewBitScans(jpeg, int(count), fill);
        ok = (kind == "newbits" || fill > 0) && !pieces.empty() &&
             WritePieces(out, pieces, pieces.back().first + pieces.back().second.size());
    }
    // firsts=B, B at most 13: the highest bit libjpeg lets a scan start from.
    if (kind == "firsts" && equals != std::string::npos && count <= 13) {
        std::vector<int> bits;
        for (int bit = int(count); bit >= 0; --bit) bits.push_back(bit);
        const auto pieces = testsupport::WithFirstScansFrom(jpeg, bits);
        ok = !pieces.empty() && WritePieces(out, pieces, pieces.back().first + pieces.back().second.size());
    }
    if (kind == "gaps" && count > 0) ok = RestartGaps(jpeg, testsupport::JpegRestartMarkers(jpeg), count, out);
    if (kind == "hole" && count > 0) {
        const std::vector<size_t> markers = testsupport::JpegRestartMarkers(jpeg);
        ok = !markers.empty() && RestartGaps(jpeg, {markers.front()}, count, out);
    }
    if (kind == "acgaps" && count > 0) ok = RestartGaps(jpeg, AcRestartMarkers(jpeg), count, out);
    if (kind == "app1" && count > 0) ok = App1Segments(jpeg, count, out);
    if (kind == "empty" && count > 0 && jpeg.size() > 2)
        ok = WriteFile(out, testsupport::WithScansBeforeEnd(jpeg, testsupport::kEmptyDcRefinement, count));
    if (kind == "fill" && count > 0) ok = WriteFile(out, testsupport::FilledRestartIntervals(jpeg, double(count) / 100));
    if (kind == "repeat" && count > 0 && jpeg.size() > 2) {
        const std::string filled = testsupport::FilledRestartIntervals(jpeg, 0.95);
        ok = WriteFile(out, testsupport::WithScansBeforeEnd(filled, testsupport::LastScan(filled), count));
    }
    if (kind == "xmp" && count > 0 && jpeg.size() > 2) {
        const std::string exif = testsupport::JpegSegment(0xE1, std::string("Exif\0\0MM\0*\0\0\0\x08\0\0\0\0\0\0", 20));
        const auto pieces = testsupport::WithPhoneMetadata(jpeg, 2, exif, count * kMiB, 65533);
        ok = WritePieces(out, pieces, pieces.back().first + pieces.back().second.size());
    }
    if (!ok) std::fprintf(stderr, "bench_tails: cannot make %s from %s\n", name.c_str(), source.c_str());
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "make") return Make(argv[2], argv[3], argv[4]);
    const std::string road = argc == 3 ? argv[1] : "";
    if (road != "size" && road != "whole" && road != "sized" && road != "box") {
        std::fprintf(stderr,
                     "usage: bench_tails size|whole|sized|box FILE, or bench_tails make KIND SOURCE FILE\n");
        return 2;
    }
    const std::string file = argv[2];
    int width = 0, height = 0;
    GpStatus status = GpStatus::GenericError;
    const auto t0 = std::chrono::steady_clock::now();
    if (road == "size") {
        status = codec::ReadPictureSize(file, width, height);
    } else if (road == "whole") {
        Picture picture;
        status = codec::LoadPicture(file, picture);
        width = picture.width;
        height = picture.height;
    } else if (road == "sized") {
        Picture picture;
        status = codec::LoadPictureScaled(file, 800, 600, picture, &width, &height);
    } else {
        status = codec::ReadPictureScaled(
            file, 160, 120, [](const PixelView&) {}, &width, &height);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    if (status != GpStatus::Ok) width = height = 0;
    std::printf("%s %dx%d %.3f %.0f\n", codec::StatusName(status), width, height, seconds,
                usage.ru_maxrss / 1024.0);
    return 0;
}
