// How far a read of a picture goes when bytes around or inside its picture make the file long
// without the picture needing them, on every road (the size read, the whole and the sized load,
// the load for a box): segments, chunks, extensions and strip lengths it does not use are sought
// past or read freely, and the picture's own data no further than its rows can take. Files at
// the edge of each bound, as phones, cameras and other programs write them, give the pictures
// the formats' own libraries make of their plain forms; a file a bound refuses is reported as a
// damaged picture, never passed over as a file that holds none.
#include <fcntl.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/CodecInternal.h"
#include "platform/PictureCodec.h"
#include "support/BytesRead.h"
#include "support/ChunkBombs.h"
#include "support/Joined.h"
#include "support/JpegMetadata.h"
#include "support/LibjpegFiles.h"
#include "support/ReadFaults.h"
#include "support/ResentScans.h"
#include "support/RleBmp.h"
#include "support/TestSupport.h"

namespace {

using chunkbombs::PutBe32;
using chunkbombs::PutLe16;
using chunkbombs::PutLe32;
using testsupport::IccSegments;
using testsupport::NoiseJpeg;
using testsupport::PhoneXmpSegments;
using testsupport::ScanScript;
using testsupport::TempDir;
using testsupport::XmpPacket;
using testsupport::XmpSegments;

constexpr uint64_t kMiB = uint64_t(1) << 20;

// What a road may read besides the picture's own bytes: the few megabytes a reader walks
// through before it judges a file, and a block or two it reads ahead.
constexpr uint64_t kAllowance = 8 * kMiB;
// And in system reads: besides those that read its bytes a block at a time, a few thousand for
// the parts it seeks past (each such seek a read of its own): a walk through a file seeks past
// no more than 4,096, and a load may walk the 2,100 segments of a phone's most metadata three
// times (its own header walk, libjpeg's, and the reduced decoder's).
constexpr uint64_t kReadsAllowance = 8192;

// A file's bytes: pieces at their offsets, each `times` copies of its bytes one after the other,
// and zeros between them that the file system keeps as holes, up to `length`. A piece of many
// copies is written a block of them at a time, never held whole.
struct SparseFile {
    struct Piece {
        uint64_t at;
        std::string bytes;
        uint64_t times;
    };
    std::vector<Piece> pieces;
    uint64_t length = 0;

    void Add(uint64_t at, std::string bytes, uint64_t times = 1) {
        length = std::max(length, at + bytes.size() * times);
        pieces.push_back({at, std::move(bytes), times});
    }
    // `bytes` with `times` copies of `unit` put at `at`.
    static SparseFile Spliced(const std::string& bytes, size_t at, const std::string& unit, uint64_t times) {
        SparseFile file;
        file.Add(0, bytes.substr(0, at));
        file.Add(at, unit, times);
        file.Add(at + unit.size() * times, bytes.substr(at));
        return file;
    }
    void Write(const std::string& path) const {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        for (const Piece& piece : pieces) {
            const uint64_t perBlock = std::clamp<uint64_t>(kMiB / std::max<size_t>(piece.bytes.size(), 1), 1,
                                                           std::max<uint64_t>(piece.times, 1));
            std::string copies;
            for (uint64_t i = 0; perBlock > 1 && i < perBlock; ++i) copies += piece.bytes;
            const std::string& block = perBlock > 1 ? copies : piece.bytes;
            for (uint64_t done = 0; done < piece.times; done += perBlock) {
                const size_t n = size_t(std::min(perBlock, piece.times - done)) * piece.bytes.size();
                const off_t at = off_t(piece.at + done * piece.bytes.size());
                ASSERT_EQ(::pwrite(fd, block.data(), n, at), ssize_t(n));
            }
        }
        ASSERT_EQ(::ftruncate(fd, off_t(length)), 0);
        ::close(fd);
    }
};

uint32_t Adler32(const std::string& bytes) {
    uint32_t a = 1, b = 0;
    for (const unsigned char c : bytes) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// `data` as a zlib stream of stored (uncompressed) deflate blocks, after `emptyBlocks` stored
// blocks of nothing.
std::string StoredZlib(const std::string& data, uint64_t emptyBlocks = 0) {
    std::string z("\x78\x01", 2);
    const std::string empty("\x00\x00\x00\xFF\xFF", 5);
    z.reserve(z.size() + emptyBlocks * empty.size() + data.size() + data.size() / 65535 * 5 + 16);
    for (uint64_t i = 0; i < emptyBlocks; ++i) z += empty;
    size_t at = 0;
    do {
        const size_t n = std::min<size_t>(65535, data.size() - at);
        z += char(at + n == data.size() ? 1 : 0);
        PutLe16(z, uint32_t(n)), PutLe16(z, uint32_t(n ^ 0xFFFF));
        z.append(data, at, n);
        at += n;
    } while (at < data.size());
    PutBe32(z, Adler32(data));
    return z;
}

// The fixtures' 16 x 16 RGB rows as a PNG filters them (filter 0 before each row).
std::string FilteredRows() {
    std::string rows;
    for (int y = 0; y < chunkbombs::kSide; ++y) {
        rows += '\0';
        for (int x = 0; x < chunkbombs::kSide; ++x)
            for (const uint8_t c : chunkbombs::PixelAt(x, y)) rows += char(c);
    }
    return rows;
}

// The fixtures' 16 x 16 PNG: its signature and header, `before` (whole chunks), and then its
// image data `zlib` in IDAT chunks of at most a MiB, and its end.
std::string PngOf(const std::string& before, const std::string& zlib) {
    std::string png = chunkbombs::PngSignature() + chunkbombs::PngHeaderChunk() + before;
    for (size_t at = 0; at < zlib.size(); at += kMiB)
        png += chunkbombs::PngChunk("IDAT", zlib.substr(at, kMiB));
    return png + chunkbombs::PngChunk("IEND", "");
}

// `png` at `at` of `file`, with `chunks` private chunks of `length` zeros each (by default
// 8,000,000, the most libpng takes in one) between its header chunk and the rest; their zeros
// are holes.
void AddPngWithPrivateChunks(SparseFile& file, uint64_t at, const std::string& png, int chunks,
                             uint32_t length = 8000000) {
    const uint32_t crc = chunkbombs::Crc32("lmZa" + std::string(length, '\0'));
    const size_t head = chunkbombs::PngSignature().size() + 25;
    file.Add(at, png.substr(0, head));
    uint64_t next = at + head;
    for (int i = 0; i < chunks; ++i, next += 12 + length) {
        std::string header, tail;
        PutBe32(header, length);
        PutBe32(tail, crc);
        file.Add(next, header + "lmZa");
        file.Add(next + 8 + length, tail);
    }
    file.Add(next, png.substr(head));
}

// An icon whose one entry, at byte 22, is a 16 x 16 PNG of `size` bytes.
std::string IcoHeader(uint64_t size) {
    std::string ico;
    PutLe16(ico, 0), PutLe16(ico, 1), PutLe16(ico, 1);
    ico += std::string("\x10\x10\x00\x00", 4);
    PutLe16(ico, 1), PutLe16(ico, 32), PutLe32(ico, uint32_t(size)), PutLe32(ico, 22);
    return ico;
}

// GIF: a width x height picture of `indices` (top row first) on a grey palette of 2^bits
// entries, after `extensions`, its LZW codes a clear code before each pixel (codes of bits + 1
// bits at most, as the simplest encoders write them), after `clears` more clear codes.
std::string GifOf(int width, int height, int bits, const std::vector<uint8_t>& indices, uint64_t clears = 0,
                  const std::string& extensions = {}) {
    std::string g = "GIF89a";
    PutLe16(g, uint32_t(width)), PutLe16(g, uint32_t(height));
    g += char(0x80 | (bits - 1)), g += '\0', g += '\0';
    const int colours = 1 << bits;
    for (int i = 0; i < colours; ++i) g += std::string(3, char(i * 255 / (colours - 1)));
    g += extensions + ',';
    PutLe16(g, 0), PutLe16(g, 0), PutLe16(g, uint32_t(width)), PutLe16(g, uint32_t(height));
    g += '\0';
    const int minCode = std::max(bits, 2), codeBits = minCode + 1;
    const uint32_t clear = 1u << minCode;
    std::string data;
    uint64_t acc = 0;
    int held = 0;
    const auto put = [&](uint32_t code) {
        acc |= uint64_t(code) << held;
        held += codeBits;
        while (held >= 8) data += char(acc & 255), acc >>= 8, held -= 8;
    };
    // Eight codes fill a whole number of bytes: the clear codes before the picture are one
    // such pattern repeated.
    for (int i = 0; i < 8; ++i) put(clear);
    const std::string eight = data;
    data.clear();
    data.reserve(eight.size() * (clears / 8) + indices.size() * 3 + 16);
    for (uint64_t i = 0; i < clears / 8; ++i) data += eight;
    for (uint64_t i = 0; i < clears % 8; ++i) put(clear);
    for (const uint8_t index : indices) put(clear), put(index);
    put(clear + 1);
    if (held > 0) data += char(acc & 255);
    g += char(minCode);
    g.reserve(g.size() + data.size() + data.size() / 255 + 8);
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        g += char(n);
        g.append(data, at, n);
    }
    g += '\0';
    return g + ';';
}

// Where the LZW codes of a GIF made by GifOf without extensions start: after its screen, its
// palette of 2^bits entries, its frame's description and its code size.
size_t GifCodesAt(int bits) {
    return 13 + 3 * (size_t(1) << bits) + 10 + 1;
}

// GifOf's GIF whose codes start with `subBlocks` sub-blocks of 255 bytes of clear codes: GifOf
// writes the first, the others are copies of it. Its codes are of 3 or 5 bits (bits 1, 2 or 4),
// whole codes to a sub-block.
SparseFile GifWithClearSubBlocks(int width, int height, int bits, const std::vector<uint8_t>& indices,
                                 uint64_t subBlocks) {
    const int codeBits = std::max(bits, 2) + 1;
    EXPECT_EQ(255 % codeBits, 0);
    const std::string gif = GifOf(width, height, bits, indices, 255 * 8 / uint64_t(codeBits));
    const size_t at = GifCodesAt(bits);
    return SparseFile::Spliced(gif, at, gif.substr(at, 256), subBlocks - 1);
}

// 209,715 empty stored deflate blocks (a byte under a MiB) in an IDAT chunk: image data that
// gives no rows.
std::string EmptyBlocksChunk() {
    constexpr uint64_t kBlocks = 209715;
    return chunkbombs::PngChunk("IDAT", StoredZlib("", kBlocks).substr(2, 5 * kBlocks));
}

// The same picture as giflib writes it.
void SaveGifOf(const std::string& path, int width, int height, int bits,
               const std::vector<uint8_t>& indices) {
    const int colours = 1 << bits;
    std::vector<uint32_t> palette;
    for (int i = 0; i < colours; ++i) palette.push_back(uint32_t(i * 255 / (colours - 1)) * 0x010101u);
    std::vector<uint8_t> bottomUp(indices.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(&bottomUp[size_t(height - 1 - y) * size_t(width)], &indices[size_t(y) * size_t(width)],
                    size_t(width));
    ASSERT_EQ(codec::SaveGif(path, width, height, palette, bottomUp), GpStatus::Ok);
}

// A pattern of indices below 2^bits, top row first.
std::vector<uint8_t> Indices(int width, int height, int bits) {
    std::vector<uint8_t> v(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            v[size_t(y) * size_t(width) + size_t(x)] = uint8_t((x * 7 + y * 13) % (1 << bits));
    return v;
}

// TIFF: a little-endian width x height RGB picture of 8-bit samples in strips of rowsPerStrip
// rows, compressed as `compression` says; each strip's bytes follow the directory, one after
// the other, and the directory gives each strip the byte count `claimed` names (the strip's
// own length where it names 0). The file reaches to the end of the longest claim.
SparseFile TiffOf(int width, int height, uint16_t compression, int rowsPerStrip,
                  const std::vector<std::string>& strips, const std::vector<uint64_t>& claimed) {
    const uint32_t count = uint32_t(strips.size());
    constexpr uint32_t kEntries = 10;
    const uint32_t samplesAt = 8 + 2 + kEntries * 12 + 4;
    const uint32_t offsetsAt = samplesAt + 6, countsAt = offsetsAt + 4 * count, dataAt = countsAt + 4 * count;
    std::vector<uint32_t> offsets, counts;
    uint32_t next = dataAt;
    for (uint32_t i = 0; i < count; ++i) {
        offsets.push_back(next);
        counts.push_back(uint32_t(claimed[i] ? claimed[i] : strips[i].size()));
        next += uint32_t(strips[i].size());
    }
    std::string t("II*\0", 4);
    PutLe32(t, 8);
    PutLe16(t, kEntries);
    const auto entry = [&](uint16_t tag, uint16_t type, uint32_t n, uint32_t value) {
        PutLe16(t, tag), PutLe16(t, type), PutLe32(t, n);
        if (type == 3 && n == 1) {
            PutLe16(t, value), PutLe16(t, 0);
        } else {
            PutLe32(t, value);
        }
    };
    entry(256, 4, 1, uint32_t(width));
    entry(257, 4, 1, uint32_t(height));
    entry(258, 3, 3, samplesAt);
    entry(259, 3, 1, compression);
    entry(262, 3, 1, 2);
    entry(273, 4, count, count == 1 ? offsets[0] : offsetsAt);
    entry(277, 3, 1, 3);
    entry(278, 4, 1, uint32_t(rowsPerStrip));
    entry(279, 4, count, count == 1 ? counts[0] : countsAt);
    entry(284, 3, 1, 1);
    PutLe32(t, 0);
    for (int i = 0; i < 3; ++i) PutLe16(t, 8);
    for (const uint32_t o : offsets) PutLe32(t, o);
    for (const uint32_t c : counts) PutLe32(t, c);
    SparseFile file;
    file.Add(0, t);
    for (uint32_t i = 0; i < count; ++i) {
        file.Add(offsets[i], strips[i]);
        file.length = std::max(file.length, uint64_t(offsets[i]) + counts[i]);
    }
    return file;
}

// The RGB samples of a width x height picture, top row first, and the same as the program holds
// it (bottom-up BGRX).
std::string RgbRows(int width, int height) {
    std::string rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) rgb += char(x * 5 + y), rgb += char(y * 3), rgb += char(x ^ y);
    return rgb;
}
std::vector<uint8_t> Bgrx(int width, int height) {
    const std::string rgb = RgbRows(width, height);
    std::vector<uint8_t> bits(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const char* s = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            uint8_t* d = &bits[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
            d[0] = uint8_t(s[2]), d[1] = uint8_t(s[1]), d[2] = uint8_t(s[0]);
        }
    return bits;
}

// A PNG written by libpng: width x height 8-bit samples `rows` (top row first) of
// `colourType`; with `stored`, its rows stored uncompressed, and an empty block flushed after
// each.
std::string LibpngFile(int width, int height, int colourType, const std::string& rows, bool interlaced,
                       bool stored) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (stored) {
        png_set_compression_level(png, 0);
        png_set_flush(png, 1);
    }
    png_write_info(png, info);
    const size_t stride = rows.size() / size_t(height);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y)
            png_write_row(png, reinterpret_cast<png_const_bytep>(rows.data() + size_t(y) * stride));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A grey PNG 1 pixel wide of the samples `column` (top first), written as plainly as can be:
// each row a stored deflate block in an IDAT chunk of its own.
std::string ChunkPerRowPng(const std::string& column) {
    std::string ihdr;
    PutBe32(ihdr, 1), PutBe32(ihdr, uint32_t(column.size()));
    ihdr += std::string("\x08\x00\x00\x00\x00", 5);
    std::string png = chunkbombs::PngSignature() + chunkbombs::PngChunk("IHDR", ihdr), filtered;
    for (size_t y = 0; y < column.size(); ++y) {
        const std::string row = std::string(1, '\0') + column[y];
        filtered += row;
        std::string data = y == 0 ? std::string("\x78\x01", 2) : std::string();
        data += char(y + 1 == column.size() ? 1 : 0);
        PutLe16(data, 2), PutLe16(data, 0xFFFD);
        data += row;
        if (y + 1 == column.size()) PutBe32(data, Adler32(filtered));
        png += chunkbombs::PngChunk("IDAT", data);
    }
    return png + chunkbombs::PngChunk("IEND", "");
}

// The picture libpng itself makes of the PNG `bytes`, expanded to 8-bit BGRA, in the program's
// layout (bottom-up BGRX) with a transparent pixel black; no fixture has a pixel partly
// transparent. Null when libpng refuses the file.
Picture LibpngPicture(const std::string& bytes) {
    struct Cursor {
        const std::string& bytes;
        size_t at;
    } cursor{bytes, 0};
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, [](png_structp, png_const_charp) {});
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    png_set_read_fn(png, &cursor, [](png_structp p, png_bytep data, png_size_t n) {
        auto* c = static_cast<Cursor*>(png_get_io_ptr(p));
        if (n > c->bytes.size() - c->at) png_error(p, "the file ends");
        std::memcpy(data, c->bytes.data() + c->at, n);
        c->at += n;
    });
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    Picture pic;
    pic.width = int(png_get_image_width(png, info));
    pic.height = int(png_get_image_height(png, info));
    pic.bitsPerPixel = 24;
    pic.bits.assign(size_t(pic.width) * size_t(pic.height) * 4, 0);
    std::vector<png_bytep> rows(size_t(pic.height));
    for (int y = 0; y < pic.height; ++y)
        rows[size_t(y)] = pic.bits.data() + size_t(pic.height - 1 - y) * size_t(pic.width) * 4;
    // From here a jump leaves `pic` and `rows` as they are and only the pixels are written.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    size_t partly = 0;
    for (size_t i = 0; i < pic.bits.size(); i += 4) {
        uint8_t* px = &pic.bits[i];
        partly += px[3] != 0 && px[3] != 255;
        if (px[3] == 0) px[0] = px[1] = px[2] = 0;
        px[3] = 0;
    }
    EXPECT_EQ(partly, 0u) << "pixels partly transparent";
    return pic;
}

// The picture giflib itself makes of the GIF file `path`: its first frame, which covers the
// screen in every fixture, through its colour table, in the program's layout. Null when giflib
// refuses the file.
Picture GiflibPicture(const std::string& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return {};
    Picture pic;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        const SavedImage& frame = gif->SavedImages[0];
        const GifImageDesc& desc = frame.ImageDesc;
        const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        EXPECT_TRUE(desc.Left == 0 && desc.Top == 0 && desc.Width == gif->SWidth &&
                    desc.Height == gif->SHeight);
        pic.width = desc.Width;
        pic.height = desc.Height;
        pic.bitsPerPixel = 24;
        pic.bits.assign(size_t(pic.width) * size_t(pic.height) * 4, 0);
        for (int y = 0; colours && y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x) {
                const int index = frame.RasterBits[size_t(y) * size_t(pic.width) + size_t(x)];
                if (index >= colours->ColorCount) continue;
                const GifColorType& c = colours->Colors[index];
                uint8_t* px = &pic.bits[(size_t(pic.height - 1 - y) * size_t(pic.width) + size_t(x)) * 4];
                px[0] = c.Blue, px[1] = c.Green, px[2] = c.Red;
            }
    }
    DGifCloseFile(gif, &error);
    return pic;
}

// `whole` reduced as a load reduces a picture that is no JPEG to cover minWidth x minHeight: by
// the largest whole factor that keeps it twice that size, each pixel the mean of its block
// (blocks from the top left corner, the last ones of a row or column smaller), rounded half up.
Picture MeansOfBlocks(const Picture& whole, int minWidth, int minHeight) {
    const int k = std::max(std::min(whole.width / minWidth, whole.height / minHeight) / 2, 1);
    Picture out = testsupport::BlockMeans(whole, k);
    out.bitsPerPixel = 24;
    return out;
}

// How far a sample of a progressive JPEG reduced to half its size or less may lie from libjpeg's
// own reduced decode: such a load has a decoder of its own, whose inverse DCT and upsampling
// round otherwise (by 3 at the most on the photo here).
constexpr int kReducedProgressiveTolerance = 4;

// What every road should give for a file whose plain form is `plain`: the picture the format's
// own library makes of the plain form (libjpeg, libpng, giflib; our own load for a format without
// a library in the tree), whole, and reduced to cover a quarter of it as a sized load asks: a
// JPEG at the smallest scale that covers it, other formats by the means of blocks.
struct Expected {
    Picture whole, reduced;
    int minWidth = 4, minHeight = 4;
    int tolerance = 0;  // on the reduced roads
};

void ExpectedOf(const std::string& plain, Expected& e) {
    const std::string bytes = testsupport::readFile(plain);
    const codec::Format format = codec::DetectFormat(plain);
    if (format == codec::Format::Jpeg) {
        e.whole = testsupport::LibjpegPicture(bytes);
    } else if (format == codec::Format::Png) {
        e.whole = LibpngPicture(bytes);
    } else if (format == codec::Format::Gif) {
        e.whole = GiflibPicture(plain);
    } else {
        ASSERT_EQ(codec::LoadPicture(plain, e.whole), GpStatus::Ok);
    }
    ASSERT_FALSE(e.whole.isNull()) << "the library refused the plain file";
    e.minWidth = std::max(e.whole.width / 4, 1);
    e.minHeight = std::max(e.whole.height / 4, 1);
    if (format == codec::Format::Jpeg) {
        e.reduced = testsupport::LibjpegPicture(bytes, e.minWidth, e.minHeight);
        const bool progressive = testsupport::JpegSegmentAt(bytes, 0xC2) != std::string::npos;
        if (progressive && e.reduced.width * 2 <= e.whole.width) e.tolerance = kReducedProgressiveTolerance;
    } else if (format == codec::Format::Png || format == codec::Format::Gif) {
        e.reduced = MeansOfBlocks(e.whole, e.minWidth, e.minHeight);
    } else {
        ASSERT_EQ(codec::LoadPictureScaled(plain, e.minWidth, e.minHeight, e.reduced), GpStatus::Ok);
    }
}

// `got` against `expected`: the same size, and no sample further from it than `tolerance`.
void ExpectPicture(const Picture& got, const Picture& expected, int tolerance, const char* road) {
    SCOPED_TRACE(road);
    ASSERT_EQ(got.width, expected.width);
    ASSERT_EQ(got.height, expected.height);
    ASSERT_EQ(got.bits.size(), expected.bits.size());
    int worst = 0;
    size_t differing = 0;
    for (size_t i = 0; i < got.bits.size(); ++i) {
        const int d = std::abs(int(got.bits[i]) - int(expected.bits[i]));
        worst = std::max(worst, d);
        differing += d != 0;
    }
    EXPECT_LE(worst, tolerance) << differing << " of " << got.bits.size()
                                << " bytes differ from the library's picture";
}

// A file to read, what each road should give, and what the picture needs.
struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
    std::string plain;  // a file of the same picture, written plainly; empty: refused as damaged
    // What the size read gives; none for a refused file whose size may read or be refused.
    std::optional<GpStatus> size;
    uint64_t need;  // the bytes the picture needs read
    // The reduced roads give what the program's own reduced load of the plain file gives: for a
    // progressive picture of noise, whose reduced decoder keeps a block's top-left coefficients
    // where libjpeg's reduced inverse DCT takes others too, and lies far from it.
    bool reducedAsPlain = false;
};

// How a load for a box ended.
struct BoxOutcome {
    GpStatus status = GpStatus::GenericError;
    bool refused = false, headerRead = false;
    Picture picture;
};

BoxOutcome LoadBox(const std::string& path, const codec::BoxPlan& plan) {
    BoxOutcome out;
    const codec::BoxLoad load = codec::LoadForBox(
        path, [&](int, int) { return plan; }, {}, [&](Picture& decoded) { out.picture = decoded; });
    out.status = load.status, out.refused = load.refused, out.headerRead = load.headerRead;
    return out;
}

// Makes the case's file and reads it on every road: its size, the whole picture, the picture
// sized to cover a quarter of it, and loads for a box whose plan asks that reduction or the
// whole. No road reads more than the picture needs (a box load, which reads the header for its
// plan and again for its decode, twice that) and a few megabytes, nor makes more system reads
// than those bytes take and a few thousand. A file with a plain form
// gives on each road what the format's library makes of that form; one without is refused as
// damaged by every load, and reported so: its size read gives its size or the refusal, and the
// box loads its header or the refusal, never a file passed over as no picture.
void Check(const Case& c, const std::string& path) {
    SCOPED_TRACE(c.name);
    // The last case's file goes first: truncated, its blocks would be written out.
    std::filesystem::remove(path);
    c.make(path);
    Expected e;
    if (!c.plain.empty()) {
        ASSERT_NO_FATAL_FAILURE(ExpectedOf(c.plain, e));
    }
    if (c.reducedAsPlain) {
        ASSERT_EQ(codec::LoadPictureScaled(c.plain, e.minWidth, e.minHeight, e.reduced), GpStatus::Ok);
        e.tolerance = 0;
    }
    const auto road = [&](const char* name, uint64_t reads, const std::function<void()>& read) {
        const uint64_t before = testsupport::BytesRead();
        const testsupport::NumberedReadFault counted(path, testsupport::NumberedReadFault::Never, EIO);
        read();
        EXPECT_LT(testsupport::BytesRead() - before, reads * c.need + kAllowance) << "by the " << name;
        EXPECT_LT(counted.Reads(), reads * (c.need / codec::kReadBlock + kReadsAllowance))
            << "system reads by the " << name;
    };
    int w = 0, h = 0;
    bool refused = false;
    GpStatus size = GpStatus::GenericError, loaded = size, sized = size;
    Picture whole, small;
    BoxOutcome boxSmall, boxWhole;
    road("size read", 1, [&] { size = codec::ReadPictureSize(path, w, h, &refused); });
    road("whole load", 1, [&] { loaded = codec::LoadPicture(path, whole); });
    road("sized load", 1, [&] { sized = codec::LoadPictureScaled(path, e.minWidth, e.minHeight, small); });
    // A box load reads the picture's header twice: for its plan, and for its decode.
    road("box load asking a reduction", 2, [&] { boxSmall = LoadBox(path, {e.minWidth, e.minHeight}); });
    road("box load asking the whole", 2, [&] { boxWhole = LoadBox(path, {}); });
    if (c.size) {
        EXPECT_EQ(size, *c.size);
    }
    if (c.plain.empty()) {
        EXPECT_TRUE(size == GpStatus::Ok || refused) << "the size read passed the file over as no picture";
        EXPECT_EQ(loaded, GpStatus::InvalidParameter);
        EXPECT_EQ(sized, GpStatus::InvalidParameter);
        for (const BoxOutcome* box : {&boxSmall, &boxWhole}) {
            SCOPED_TRACE(box == &boxSmall ? "box load asking a reduction" : "box load asking the whole");
            EXPECT_EQ(box->status, GpStatus::InvalidParameter);
            EXPECT_TRUE(box->refused || box->headerRead) << "passed the file over as no picture";
        }
        return;
    }
    EXPECT_EQ(size, GpStatus::Ok);
    EXPECT_FALSE(refused);
    EXPECT_EQ(w, e.whole.width);
    EXPECT_EQ(h, e.whole.height);
    EXPECT_EQ(loaded, GpStatus::Ok);
    ExpectPicture(whole, e.whole, 0, "whole load");
    EXPECT_EQ(sized, GpStatus::Ok);
    ExpectPicture(small, e.reduced, e.tolerance, "sized load");
    EXPECT_EQ(boxSmall.status, GpStatus::Ok);
    ExpectPicture(boxSmall.picture, e.reduced, e.tolerance, "box load asking a reduction");
    EXPECT_EQ(boxWhole.status, GpStatus::Ok);
    ExpectPicture(boxWhole.picture, e.whole, 0, "box load asking the whole");
}

// The EXIF a camera writes, as the TIFF structure an APP1 segment holds after "Exif\0\0" and a
// PNG's eXIf chunk holds: the camera's make, and orientation 1.
std::string ExifTiff() {
    return std::string(
        "MM\0*\0\0\0\x08\0\x02"
        "\x01\x0F\0\x02\0\0\0\x06\0\0\0\x26"
        "\x01\x12\0\x03\0\0\0\x01\0\x01\0\0"
        "\0\0\0\0"
        "Lumar\0",
        44);
}

// `jpeg` with `segments` put at `at`.
std::string Inserted(const std::string& jpeg, size_t at, const std::string& segments) {
    return jpeg.substr(0, at) + segments + jpeg.substr(at);
}

// XMP in a GIF as Adobe writes it: an application extension "XMP DataXMP" whose data is the
// packet of `bytes` bytes as it stands (a reader that does not know it takes its bytes for
// sub-block lengths), then the magic trailer of 258 bytes (1, then 255 down to 0, then the
// terminator) that brings any such reader to the extension's end.
std::string GifXmpExtension(size_t bytes) {
    std::string e = "!\xFF\x0BXMP DataXMP" + XmpPacket(bytes) + '\x01';
    for (int v = 255; v >= 0; --v) e += char(v);
    return e + '\0';
}

// `png` with its image data in IDAT chunks of `size` bytes each (the last one shorter), as a
// writer that flushes its chunks that often writes it; with `emptyHalfway` empty IDAT chunks
// after the chunk that reaches half way through the data.
std::string ImageDataInChunksOf(const std::string& png, size_t size, uint64_t emptyHalfway = 0) {
    std::string before, data, after;
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t length = (size_t(uint8_t(png[at])) << 24) | (size_t(uint8_t(png[at + 1])) << 16) |
                              (size_t(uint8_t(png[at + 2])) << 8) | uint8_t(png[at + 3]);
        if (png.compare(at + 4, 4, "IDAT") == 0) {
            data += png.substr(at + 8, length);
        } else {
            (data.empty() ? before : after) += png.substr(at, length + 12);
        }
        at += length + 12;
    }
    const std::string empty = chunkbombs::PngChunk("IDAT", "");
    std::string out = png.substr(0, 8) + before;
    out.reserve(out.size() + data.size() / size * 12 + data.size() + emptyHalfway * empty.size() +
                after.size());
    for (size_t at = 0; at < data.size(); at += size) {
        out += chunkbombs::PngChunk("IDAT", data.substr(at, size));
        if (at < data.size() / 2 && at + size >= data.size() / 2)
            for (uint64_t i = 0; i < emptyHalfway; ++i) out += empty;
    }
    return out + after;
}

// A phone's metadata before a PNG's image data: its EXIF (an eXIf chunk) and `xmp` bytes of XMP
// packet in an iTXt chunk.
std::string PhoneChunks(size_t xmp) {
    return chunkbombs::PngChunk("eXIf", ExifTiff()) +
           chunkbombs::PngChunk("iTXt", std::string("XML:com.adobe.xmp\0\0\0\0\0", 22) + XmpPacket(xmp));
}

// What a JPEG's encoder is set to besides libjpeg's defaults.
using JpegSettings = std::function<void(jpeg_compress_struct&)>;

// A width x height photo encoded by libjpeg at quality 90, baseline or progressive, with `more`
// set after the progression: soft gradients in each colour, as a photo's.
std::string Photo(bool progressive, const JpegSettings& more = {}, int width = 640, int height = 480) {
    const auto ramp = [](int v) { return uint8_t(std::min(std::abs(v % 512 - 256), 255)); };
    std::vector<uint8_t> rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgb.insert(rgb.end(), {ramp(x + y / 2), ramp(2 * y + 100), ramp(x / 2 + y + 50)});
    return testsupport::LibjpegFile(width, height, 3, rgb, 90, [&](jpeg_compress_struct& j) {
        if (progressive) jpeg_simple_progression(&j);
        if (more) more(j);
    });
}

// Arithmetic coding in place of Huffman coding.
void CodedArithmetically(jpeg_compress_struct& j) {
    j.arith_code = TRUE;
}

// A restart marker after every MCU, or after every row of MCUs.
void RestartEveryBlock(jpeg_compress_struct& j) {
    j.restart_interval = 1;
}
void RestartEveryRow(jpeg_compress_struct& j) {
    j.restart_in_rows = 1;
}

// The JPEG `jpeg` with `zeros` zeros (holes of the file) before each restart marker of its scans,
// or of its scan number `scan` (from 0) alone.
SparseFile ZerosBeforeRestarts(const std::string& jpeg, uint64_t zeros, std::optional<size_t> scan = {}) {
    const std::vector<size_t> markers = testsupport::JpegRestartMarkers(jpeg, scan);
    EXPECT_FALSE(markers.empty()) << "the scan has no restart markers";
    SparseFile file;
    for (auto& [at, bytes] : testsupport::WithZerosBefore(jpeg, markers, zeros)) file.Add(at, std::move(bytes));
    return file;
}

// `jpeg` with `count` segments of `marker` at `at` (by default right after its start marker),
// each as long as a segment goes (65,535 bytes) and its body a hole of the file.
SparseFile WithLongestSegments(const std::string& jpeg, uint8_t marker, uint64_t count, size_t at = 2) {
    constexpr uint64_t kSegment = 2 + 65535;
    SparseFile file;
    file.Add(0, jpeg.substr(0, at));
    for (uint64_t i = 0; i < count; ++i)
        file.Add(at + i * kSegment, std::string{'\xFF', char(marker), '\xFF', '\xFF'});
    file.Add(at + count * kSegment, jpeg.substr(at));
    return file;
}

// `jpeg` with a phone's metadata at `at` (testsupport::WithPhoneMetadata), its packet's bytes
// holes of the file.
SparseFile WithPhoneMetadata(const std::string& jpeg, size_t at, const std::string& exif, uint64_t bytes,
                             size_t payload) {
    SparseFile file;
    for (auto& [offset, piece] : testsupport::WithPhoneMetadata(jpeg, at, exif, bytes, payload))
        file.Add(offset, std::move(piece));
    return file;
}

// A camera's MPF segment (APP2) naming two pictures: the file's own, `size` bytes, and one of
// `second` bytes that follows it.
std::string MpfSegment(uint32_t size, uint32_t second) {
    std::string t("MM\0*\0\0\0\x08\0\x03", 10);
    const auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        chunkbombs::PutBe32(t, (uint32_t(tag) << 16) | type);
        chunkbombs::PutBe32(t, count);
        chunkbombs::PutBe32(t, value);
    };
    entry(0xB000, 7, 4, 0x30313030);  // "0100"
    entry(0xB001, 4, 1, 2);
    entry(0xB002, 7, 32, 8 + 2 + 3 * 12 + 4);
    chunkbombs::PutBe32(t, 0);
    for (const auto& [attribute, length, offset] :
         {std::array<uint32_t, 3>{0x20030000, size, 0}, std::array<uint32_t, 3>{0x00020002, second, size}}) {
        chunkbombs::PutBe32(t, attribute), chunkbombs::PutBe32(t, length), chunkbombs::PutBe32(t, offset);
        chunkbombs::PutBe32(t, 0);
    }
    return testsupport::JpegSegment(0xE2, std::string("MPF\0", 4) + t);
}

// The rows of a 1500 x 200 picture of 256 grey levels, bottom row first.
std::vector<std::vector<uint8_t>> GreyRows() {
    std::vector<std::vector<uint8_t>> rows(200, std::vector<uint8_t>(1500));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) rows[y][x] = uint8_t(x * 7 + y * 13);
    return rows;
}

// An icon of `count` entries, each a 1 x 1 bitmap of its own, one after the other.
std::string IconOfBitmaps(uint32_t count) {
    std::string bitmap;  // its header, its one pixel and its row of mask
    PutLe32(bitmap, 40), PutLe32(bitmap, 1), PutLe32(bitmap, 2), PutLe16(bitmap, 1), PutLe16(bitmap, 32);
    bitmap += std::string(24, '\0') + "\x10\x20\x30\xFF" + std::string(4, '\0');
    std::string ico, bitmaps;
    PutLe16(ico, 0), PutLe16(ico, 1), PutLe16(ico, count);
    for (uint32_t i = 0; i < count; ++i) {
        ico += std::string("\x01\x01\x00\x00", 4);
        PutLe16(ico, 1), PutLe16(ico, 32);
        PutLe32(ico, uint32_t(bitmap.size())), PutLe32(ico, uint32_t(6 + count * 16 + bitmaps.size()));
        bitmaps += bitmap;
    }
    return ico + bitmaps;
}

// `png` with `bytes` of text in tEXt chunks of `chunk` bytes each before its image data, and as
// much after it.
std::string WithTextAround(const std::string& png, size_t bytes, size_t chunk) {
    std::string text;
    for (size_t n = 0; n < bytes; n += chunk)
        text += chunkbombs::PngChunk("tEXt", std::string("Comment\0", 8) + std::string(chunk - 8, 't'));
    const size_t data = png.find("IDAT") - 4, end = png.size() - 12;
    return png.substr(0, data) + text + png.substr(data, end - data) + text + png.substr(end);
}

// `png` as an animated PNG of `frames` frames whose first is its image: the animation's control
// and the first frame's before its image data, and each other frame (the same data in fdAT
// chunks) after it.
std::string Animated(const std::string& png, uint32_t frames) {
    const size_t data = png.find("IDAT") - 4, end = png.size() - 12;
    const std::string ihdr = png.substr(16, 13);
    uint32_t sequence = 0;
    const auto control = [&] {
        std::string fctl;
        PutBe32(fctl, sequence++);
        // The whole picture at (0, 0), shown for 1/10 of a second.
        fctl += ihdr.substr(0, 8) + std::string(8, '\0') + std::string("\0\x01\0\x0A\0\0", 6);
        return chunkbombs::PngChunk("fcTL", fctl);
    };
    std::string actl;
    PutBe32(actl, frames), PutBe32(actl, 0);
    std::string out = png.substr(0, data) + chunkbombs::PngChunk("acTL", actl) + control();
    std::string rest;
    for (size_t at = data; at < end;) {
        const size_t length = (size_t(uint8_t(png[at])) << 24) | (size_t(uint8_t(png[at + 1])) << 16) |
                              (size_t(uint8_t(png[at + 2])) << 8) | uint8_t(png[at + 3]);
        rest += png.substr(at + 8, length);
        at += length + 12;
    }
    out += png.substr(data, end - data);
    for (uint32_t i = 1; i < frames; ++i) {
        out += control();
        std::string fdat;
        PutBe32(fdat, sequence++);
        out += chunkbombs::PngChunk("fdAT", fdat + rest);
    }
    return out + png.substr(end);
}

// A case's file: `bytes`.
std::function<void(const std::string& path)> Writes(std::string bytes) {
    return [bytes = std::move(bytes)](const std::string& path) { testsupport::writeFile(path, bytes); };
}

// Writes the pieces of a sparse file (where each stands, and its bytes).
std::function<void(const std::string& path)> WritesPieces(
    std::vector<std::pair<uint64_t, std::string>> pieces) {
    return [pieces = std::move(pieces)](const std::string& path) {
        SparseFile file;
        for (const auto& [at, bytes] : pieces) file.Add(at, bytes);
        file.Write(path);
    };
}

// A 600 x 400 RGB PNG stored uncompressed, an empty block flushed after each row: 1,811 bytes of
// image data a row, the most a writer gives.
std::string StoredRgbPng() {
    return LibpngFile(600, 400, PNG_COLOR_TYPE_RGB, RgbRows(600, 400), false, true);
}

// Files made long by bytes their pictures do not need: before the picture, inside its
// compressed data, or in a strip's claimed length. A file whose extra bytes the reader passes
// over or reads freely (chunks it seeks past, a comment it reads through) gives the plain file's
// picture; one whose extra bytes stand where its picture should be is refused as damaged (a
// GIF's, as a GIF cut short is), and so is one that walks more than a few megabytes before its
// picture.
TEST(CodecBounds, BytesAPictureDoesNotNeedAreNeitherReadNorWalkedThrough) {
    TempDir dir;
    const std::string plainPng = dir.file("plain.png"), plainIco = dir.file("plain.ico");
    const std::string png = PngOf("", StoredZlib(FilteredRows()));
    testsupport::writeFile(plainPng, png);
    testsupport::writeFile(plainIco, IcoHeader(png.size()) + png);
    const int side = chunkbombs::kSide;
    const std::vector<uint8_t> indices = Indices(side, side, 2);
    const std::string plainGif = dir.file("plain.gif");
    SaveGifOf(plainGif, side, side, 2, indices);
    const std::string rgb = RgbRows(1, 1);
    // After the signature and the header chunk.
    const size_t afterHeader = chunkbombs::PngSignature().size() + 25;
    const Case cases[] = {
        {"a PNG with 1 GB of private chunks before its picture",
         [&](const std::string& path) {
             SparseFile f;
             AddPngWithPrivateChunks(f, 0, png, 128);
             f.Write(path);
         },
         plainPng, GpStatus::Ok, png.size()},
        {"an icon whose PNG has 1 GB of private chunks before its picture",
         [&](const std::string& path) {
             SparseFile f;
             AddPngWithPrivateChunks(f, 22, png, 128);
             f.Add(0, IcoHeader(f.length - 22));
             f.Write(path);
         },
         plainIco, GpStatus::Ok, png.size()},
        {"a PNG with 32 MiB of empty private chunks before its picture",
         [&](const std::string& path) {
             const std::string chunk = chunkbombs::PngChunk("lmZa", "");
             SparseFile::Spliced(png, afterHeader, chunk, 32 * kMiB / chunk.size()).Write(path);
         },
         "", GpStatus::Ok, png.size()},
        {"a PNG whose image data holds 32 MiB of empty deflate blocks before its rows",
         [&](const std::string& path) {
             // The zlib header in an IDAT chunk of its own, the empty blocks after it.
             const std::string z = StoredZlib(FilteredRows());
             const std::string zlibHeader = chunkbombs::PngChunk("IDAT", z.substr(0, 2));
             SparseFile::Spliced(PngOf(zlibHeader, z.substr(2)), afterHeader + zlibHeader.size(),
                                 EmptyBlocksChunk(), 32)
                 .Write(path);
         },
         "", GpStatus::Ok, png.size()},
        {"a GIF with 32 MiB of comment before its picture",
         [&](const std::string& path) {
             const std::string gif =
                 GifOf(side, side, 2, indices, 0, chunkbombs::GifExtension(0xFE, std::string(255, 'c')));
             // Its one sub-block, after the extension's introducer and label, copied.
             const size_t at = gif.find("!\xFE") + 2;
             SparseFile::Spliced(gif, at, gif.substr(at, 256), 32 * kMiB / 256).Write(path);
         },
         plainGif, GpStatus::Ok, 33 * kMiB},
        {"a GIF whose image data holds 32 MiB of clear codes before its pixels",
         [&](const std::string& path) {
             GifWithClearSubBlocks(side, side, 2, indices, 32 * kMiB / 256).Write(path);
         },
         "", GpStatus::Ok, 1024},
        {"a 1 x 1 TIFF whose deflate strip claims 2 GiB",
         [&](const std::string& path) {
             TiffOf(1, 1, 8, 1, {StoredZlib(rgb)}, {uint64_t(2) << 30}).Write(path);
         },
         "", GpStatus::InvalidParameter, 1024},
        {"a 1000 x 1000 TIFF whose deflate strip claims 2 GiB",
         [&](const std::string& path) {
             TiffOf(1000, 1000, 8, 1000, {StoredZlib(RgbRows(1000, 1000))}, {uint64_t(2) << 30}).Write(path);
         },
         "", GpStatus::InvalidParameter, 3 * 1000 * 1000},
    };
    for (const Case& c : cases) Check(c, dir.file("long"));
}

// A large picture whose compressed data starts with a long run that gives no rows (empty
// deflate blocks, LZW clear codes) is refused once that run has gone past what a row can take,
// not after what the whole picture could: its first megabyte shows it.
TEST(CodecBounds, DataThatGivesNoRowsIsReadNoFurtherThanARowCanTake) {
    TempDir dir;
    constexpr int kSide = 8000;
    std::string header;
    PutBe32(header, kSide), PutBe32(header, kSide);
    header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey
    const std::string png = chunkbombs::PngSignature() + chunkbombs::PngChunk("IHDR", header) +
                            chunkbombs::PngChunk("IDAT", StoredZlib("").substr(0, 2));
    const std::pair<const char*, SparseFile> files[] = {
        {"an 8000 x 8000 PNG whose image data is 16 MiB of empty deflate blocks",
         SparseFile::Spliced(png, png.size(), EmptyBlocksChunk(), 16)},
        {"an 8000 x 8000 GIF whose image data is 16 MiB of clear codes",
         GifWithClearSubBlocks(kSide, kSide, 2, {}, 16 * kMiB / 256)},
    };
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        const std::string path = dir.file("flood");
        file.Write(path);
        int w = 0, h = 0;
        EXPECT_EQ(codec::ReadPictureSize(path, w, h), GpStatus::Ok);
        Picture whole, small;
        uint64_t before = testsupport::BytesRead();
        EXPECT_EQ(codec::LoadPicture(path, whole), GpStatus::InvalidParameter);
        EXPECT_LT(testsupport::BytesRead() - before, kMiB) << "by the whole load";
        before = testsupport::BytesRead();
        EXPECT_EQ(codec::LoadPictureScaled(path, 200, 200, small), GpStatus::InvalidParameter);
        EXPECT_LT(testsupport::BytesRead() - before, kMiB) << "by the reduced load";
    }
}

// PNG, GIF, TIFF and BMP files as legitimate encoders write them at the edge of each bound: image
// data stored uncompressed with a chunk a row or split into chunks of a few bytes, a colour key
// among chunks passed over, strips padded past their data, an uncompressed strip claiming far more
// than it holds, RLE codes a run a pixel; and the megabytes of metadata around a picture, none of
// it the picture's (EXIF, XMP and text in chunks of every size around a PNG's image data, an
// animated PNG's frames). Each gives on every road the picture its plain form gives.
TEST(CodecBounds, PngTiffAndBmpFilesAtTheEdgeOfEachBoundGiveTheirPictures) {
    TempDir dir;
    // 1 x 30000 grey: each 2-byte row takes 19 bytes of file.
    std::string grey;
    for (int y = 0; y < 30000; ++y) grey += char(y * 7);
    const std::string thinPlain = dir.file("thin.png"), rgbPlain = dir.file("rgb.png");
    testsupport::writeFile(thinPlain, LibpngFile(1, 30000, PNG_COLOR_TYPE_GRAY, grey, false, false));
    const std::vector<uint8_t> bgrx = Bgrx(600, 400);
    ASSERT_EQ(codec::SavePng(rgbPlain, PixelView{600, 400, bgrx.data()}), GpStatus::Ok);
    const std::string stored = StoredRgbPng();
    // The colour of the pixel (3, 5) as a key: three 16-bit samples.
    std::string key;
    for (const uint8_t c : chunkbombs::PixelAt(3, 5)) key += '\0', key += char(c);
    const std::string trns = chunkbombs::PngChunk("tRNS", key), keyed = dir.file("keyed.png");
    testsupport::writeFile(keyed, PngOf(trns, StoredZlib(FilteredRows())));
    const std::string tiffPlain = dir.file("plain.tif");
    const std::vector<uint8_t> tiffBits = Bgrx(300, 200);
    ASSERT_EQ(codec::SaveTiff(tiffPlain, PixelView{300, 200, tiffBits.data()}), GpStatus::Ok);
    const std::string rleRows = dir.file("rle-plain.bmp");
    {
        std::vector<uint32_t> palette(256);
        for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010101u;
        std::vector<uint8_t> packed;
        for (const std::vector<uint8_t>& row : GreyRows())
            packed.insert(packed.end(), row.begin(), row.end());
        ASSERT_EQ(codec::SaveBmpIndexed(rleRows, 1500, 200, 8, palette, packed), GpStatus::Ok);
    }
    const std::string rgbPng = testsupport::readFile(rgbPlain);

    const Case cases[] = {
        {"a PNG 1 pixel wide whose rows are each stored uncompressed in a chunk of their own",
         [&](const std::string& path) { testsupport::writeFile(path, ChunkPerRowPng(grey)); }, thinPlain,
         GpStatus::Ok, 30000 * 19},
        {"an interlaced PNG whose rows are stored uncompressed, an empty block after each",
         [&](const std::string& path) {
             testsupport::writeFile(path,
                                    LibpngFile(600, 400, PNG_COLOR_TYPE_RGB, RgbRows(600, 400), true, true));
         },
         rgbPlain, GpStatus::Ok, 2 * 600 * 400 * 3},
        {"a PNG whose image data stored uncompressed is split into IDAT chunks of 1 byte",
         Writes(ImageDataInChunksOf(stored, 1)), rgbPlain, GpStatus::Ok, 13 * stored.size()},
        {"a PNG whose image data stored uncompressed is split into IDAT chunks of 8 bytes",
         Writes(ImageDataInChunksOf(stored, 8)), rgbPlain, GpStatus::Ok, 3 * stored.size()},
        {"a PNG whose image data stored uncompressed is split into IDAT chunks of 16 bytes",
         Writes(ImageDataInChunksOf(stored, 16)), rgbPlain, GpStatus::Ok, 2 * stored.size()},
        {"a phone's PNG with its EXIF and 6 MiB of XMP before its image data",
         [&](const std::string& path) {
             std::string png = testsupport::readFile(rgbPlain);
             png.insert(chunkbombs::PngSignature().size() + 25, PhoneChunks(6 * kMiB));
             testsupport::writeFile(path, png);
         },
         rgbPlain, GpStatus::Ok, 2 * 600 * 400 * 3},
        {"a PNG whose colour key stands among text and private chunks",
         [&](const std::string& path) {
             const std::string around =
                 chunkbombs::PngChunk("tEXt", std::string("Comment\0a key", 13)) +
                 chunkbombs::PngChunk("lmZa", std::string(1000, 'z')) + trns +
                 chunkbombs::PngChunk("pHYs", std::string("\0\0\x0b\x13\0\0\x0b\x13\x01", 9)) +
                 chunkbombs::PngChunk("lmZb", "");
             testsupport::writeFile(path, PngOf(around, StoredZlib(FilteredRows())));
         },
         keyed, GpStatus::Ok, 2048},
        // Text in chunks of 4 KiB is read with the blocks around it, a few reads a megabyte, not
        // a seek a chunk.
        {"a PNG with 8 MiB of text in chunks of 4 KiB before its image data and as much after it",
         Writes(WithTextAround(rgbPng, 8 * kMiB, 4096)), rgbPlain, GpStatus::Ok, 8 * kMiB},
        {"an animated PNG of 100 frames whose first is its image", Writes(Animated(rgbPng, 100)), rgbPlain,
         GpStatus::Ok, 2 * 600 * 400 * 3},
        {"a TIFF whose deflate strips of a row are stored uncompressed and padded to 4 KiB",
         [&](const std::string& path) {
             const std::string rows = RgbRows(300, 200);
             std::vector<std::string> strips;
             for (size_t at = 0; at < rows.size(); at += 300 * 3) {
                 std::string strip = StoredZlib(rows.substr(at, 300 * 3));
                 strip.resize(4096, '\0');
                 strips.push_back(strip);
             }
             TiffOf(300, 200, 8, 1, strips, std::vector<uint64_t>(strips.size(), 0)).Write(path);
         },
         tiffPlain, GpStatus::Ok, 200 * 4096},
        {"an uncompressed TIFF whose one strip claims 2 GiB, of which libtiff reads the strip's size",
         [&](const std::string& path) {
             TiffOf(300, 200, 1, 200, {RgbRows(300, 200)}, {uint64_t(2) << 30}).Write(path);
         },
         tiffPlain, GpStatus::Ok, 300 * 200 * 3},
        {"a 1500 x 200 RLE8 BMP written a run a pixel and an end of line a row",
         Writes(rlebmp::File(1500, 200, 8, rlebmp::OnePixelCodes(GreyRows(), false, false))), rleRows,
         GpStatus::Ok, 2 * 1500 * 200 + 2048},
    };
    for (const Case& c : cases) Check(c, dir.file("edge"));

    // The colour key still keys: its pixel is black, the one beside it is not.
    Picture pic;
    ASSERT_EQ(codec::LoadPicture(keyed, pic), GpStatus::Ok);
    const auto shown = [&](int x, int y) {
        uint32_t v;
        std::memcpy(&v, &pic.bits[(size_t(chunkbombs::kSide - 1 - y) * chunkbombs::kSide + size_t(x)) * 4],
                    4);
        return v;
    };
    EXPECT_EQ(shown(3, 5), 0u);
    EXPECT_NE(shown(4, 5), 0u);
}

// GIFs as legitimate encoders write them at the edge of each bound: LZW codes a clear code before
// each pixel, more of them than the loose bytes a read walks between a picture's parts; and
// extensions of every kind before the frame, comments and XMP among them. Each gives on every
// road the picture giflib makes of its plain form.
TEST(CodecBounds, GifFilesAtTheEdgeOfEachBoundGiveTheirPictures) {
    TempDir dir;
    const std::string gifPlain = dir.file("plain.gif");
    // 2000 x 1200 of 256 colours: 5.4 MB of codes a clear code before each pixel, more than the
    // loose bytes a read walks between a picture's parts.
    const std::vector<uint8_t> indices = Indices(2000, 1200, 8);
    SaveGifOf(gifPlain, 2000, 1200, 8, indices);
    const int side = chunkbombs::kSide;
    const std::vector<uint8_t> smallIndices = Indices(side, side, 2);
    const std::string smallGifPlain = dir.file("small.gif");
    SaveGifOf(smallGifPlain, side, side, 2, smallIndices);
    // Extensions of every kind before a GIF's frame: a graphic control, a loop count, 80
    // comments of 64 KiB and 5 MiB of XMP.
    std::string extensions = chunkbombs::GifExtension(0xF9, std::string("\0\x0A\0\0", 4)) +
                             chunkbombs::GifExtension(0xFF, std::string("NETSCAPE2.0\x01\0\0", 14));
    for (int i = 0; i < 80; ++i) extensions += chunkbombs::GifExtension(0xFE, std::string(64 * 1024, 'c'));
    extensions += GifXmpExtension(5 * kMiB);

    const Case cases[] = {
        {"a GIF of 256 colours whose every pixel follows a clear code",
         [&](const std::string& path) { testsupport::writeFile(path, GifOf(2000, 1200, 8, indices)); },
         gifPlain, GpStatus::Ok, 2000 * 1200 * 9 / 4},
        {"a GIF with a comment of 5 MiB before its frame",
         Writes(GifOf(side, side, 2, smallIndices, 0,
                      chunkbombs::GifExtension(0xFE, std::string(5 * kMiB, 'c')))),
         smallGifPlain, GpStatus::Ok, 6 * kMiB},
        {"a GIF with 5 MiB of XMP before its frame, as Adobe writes it",
         Writes(GifOf(side, side, 2, smallIndices, 0, GifXmpExtension(5 * kMiB))), smallGifPlain,
         GpStatus::Ok, 6 * kMiB},
        {"a GIF with 10 MiB of extensions before its frame",
         Writes(GifOf(side, side, 2, smallIndices, 0, extensions)), smallGifPlain, GpStatus::Ok, 11 * kMiB},
    };
    for (const Case& c : cases) Check(c, dir.file("edge"));
}

// The plain JPEG photos the other forms of a JPEG test's files are read beside, in `dir`.
struct PlainPhotos {
    explicit PlainPhotos(const TempDir& dir)
        : baseline(Photo(false)), progressive(Photo(true)), baselinePlain(dir.file("baseline.jpg")),
          progressivePlain(dir.file("progressive.jpg")) {
        testsupport::writeFile(baselinePlain, baseline);
        testsupport::writeFile(progressivePlain, progressive);
    }
    const std::string baseline, progressive;
    const std::string baselinePlain, progressivePlain;
};

// JPEG scans of every kind as legitimate encoders write them: a restart marker after every block
// or row, 100 scans each with its tables, coefficients a bit a scan, refinements split otherwise
// than their first scans, arithmetic coding, CMYK; the
// densest data, noise at quality 100 without subsampling, one of it far past the loose bytes and
// one whose rows of blocks each take several of the reader's blocks; and photos whose every
// restart interval is filled to 90 % of what its scan's data may take. Each gives on every road
// the picture libjpeg makes of its plain form.
TEST(CodecBounds, JpegScansAtTheEdgeOfEachBoundGiveTheirPictures) {
    TempDir dir;
    const PlainPhotos photos(dir);
    // Noise at quality 100 without subsampling, the densest data an encoder writes: its plain forms
    // without restart markers, in colour and in CMYK, one large enough that its scan goes far
    // past the loose bytes a read walks, and one wide enough that a row of its blocks takes
    // 170 KB.
    const std::string noisePlain = dir.file("noise.jpg"), noiseProgressivePlain = dir.file("noise-p.jpg"),
                      cmykPlain = dir.file("cmyk.jpg"), largeNoisePlain = dir.file("large-noise.jpg"),
                      wideNoisePlain = dir.file("wide-noise.jpg");
    testsupport::writeFile(noisePlain, NoiseJpeg(160, 120, 3, false));
    testsupport::writeFile(noiseProgressivePlain, NoiseJpeg(160, 120, 3, true));
    testsupport::writeFile(cmykPlain, NoiseJpeg(160, 120, 4, false));
    testsupport::writeFile(largeNoisePlain, NoiseJpeg(1280, 1024, 3, false));
    testsupport::writeFile(wideNoisePlain, NoiseJpeg(4000, 64, 3, false));
    const ScanScript hundred = ScanScript::HundredScans(), bitByBit = ScanScript::BitByBit(3),
                     cmykBitByBit = ScanScript::BitByBit(4), split = ScanScript::SplitRefinements();
    const std::string& baselinePlain = photos.baselinePlain;
    const std::string& progressivePlain = photos.progressivePlain;
    const uint64_t baselineNeeds = 2 * photos.baseline.size(), progressiveNeeds = 2 * photos.progressive.size();
    const std::string filledRows = testsupport::FilledRestartIntervals(Photo(false, RestartEveryRow), 0.9),
                      filledBlocks = testsupport::FilledRestartIntervals(Photo(true, RestartEveryBlock), 0.9);
    // The costliest first scans a picture without subsampling may have: after its DC scan, each
    // component's AC coefficients from bit 0 in a scan of their own, whose zeros decode at 31 bits
    // a coefficient (it is its own plain form).
    const std::string firstsPlain = dir.file("firsts.jpg");
    const auto firsts =
        WritesPieces(testsupport::WithFirstScansFrom(Photo(true, testsupport::SampledOneToOne), {0}));
    firsts(firstsPlain);
    // The most decodes a picture's scans may take: each AC coefficient of each block decoded in a
    // first scan from bit 13 and in 13 refinements (its plain form libjpeg's own file, from bit
    // 10); and a photo followed by a round of scans that send its brightness's AC coefficients
    // again, from bit 13 to bit 0, their decodes within what a read lets such scans take.
    const ScanScript elevenBits = testsupport::ElevenBitScans(3);
    const std::string elevenBitsPhoto = Photo(true, [&](jpeg_compress_struct& j) { elevenBits.Use(j); }),
                      elevenBitsPlain = dir.file("eleven-bits.jpg");
    testsupport::writeFile(elevenBitsPlain, elevenBitsPhoto);
    const std::string mostDecoded = testsupport::MostDecodedAcCoefficients(elevenBitsPhoto),
                      resentOnce = testsupport::ResentRounds(photos.progressive, 1);
    ASSERT_FALSE(mostDecoded.empty());
    ASSERT_FALSE(resentOnce.empty());

    const Case cases[] = {
        {"a baseline photo with a restart marker after every block", Writes(Photo(false, RestartEveryBlock)),
         baselinePlain, GpStatus::Ok, baselineNeeds},
        {"a progressive photo with a restart marker after every block",
         Writes(Photo(true, RestartEveryBlock)), progressivePlain, GpStatus::Ok, progressiveNeeds},
        {"a progressive photo of 100 scans, each with tables of its own",
         Writes(Photo(true, [&](jpeg_compress_struct& j) { hundred.Use(j); })), progressivePlain,
         GpStatus::Ok, progressiveNeeds},
        {"a progressive photo whose coefficients come a bit a scan",
         Writes(Photo(true, [&](jpeg_compress_struct& j) { bitByBit.Use(j); })), progressivePlain,
         GpStatus::Ok, progressiveNeeds},
        {"a progressive photo whose refinements split its bands otherwise than its first scans",
         Writes(Photo(true, [&](jpeg_compress_struct& j) { split.Use(j); })), progressivePlain, GpStatus::Ok,
         progressiveNeeds},
        {"a baseline photo coded arithmetically", Writes(Photo(false, CodedArithmetically)), baselinePlain,
         GpStatus::Ok, baselineNeeds},
        {"a progressive picture whose AC coefficients come in the costliest first scans", firsts, firstsPlain,
         GpStatus::Ok, 2 * std::filesystem::file_size(firstsPlain)},
        {"a progressive photo whose AC coefficients come from bit 13, each decoded 14 times",
         Writes(mostDecoded), elevenBitsPlain, GpStatus::Ok, 2 * mostDecoded.size()},
        {"a progressive photo followed by its brightness's AC coefficients sent again from bit 13 to bit 0",
         Writes(resentOnce), progressivePlain, GpStatus::Ok, 2 * resentOnce.size()},
        {"a progressive photo coded arithmetically with a restart marker after every block",
         Writes(Photo(true,
                      [&](jpeg_compress_struct& j) {
                          CodedArithmetically(j);
                          RestartEveryBlock(j);
                      })),
         progressivePlain, GpStatus::Ok, progressiveNeeds},
        // Rows of blocks of 120 KB at the most, each walked over two or three of the reader's
        // blocks, the zeros before their restart markers among them.
        {"a baseline photo restarted at each row of blocks, each row filled with zeros to 90 % of its bound",
         Writes(filledRows), baselinePlain, GpStatus::Ok, 2 * filledRows.size()},
        {"a progressive photo restarted at every block, each block filled with zeros to 90 % of its bound",
         Writes(filledBlocks), progressivePlain, GpStatus::Ok, 2 * filledBlocks.size()},
        {"noise at quality 100 with a restart marker after every block",
         Writes(NoiseJpeg(160, 120, 3, false, RestartEveryBlock)), noisePlain, GpStatus::Ok,
         2 * 160 * 120 * 3},
        {"progressive noise at quality 100 with a restart marker after every block",
         Writes(NoiseJpeg(160, 120, 3, true, RestartEveryBlock)), noiseProgressivePlain, GpStatus::Ok,
         2 * 160 * 120 * 3, true},
        {"progressive noise at quality 100 whose coefficients come a bit a scan",
         Writes(NoiseJpeg(160, 120, 3, true, [&](jpeg_compress_struct& j) { bitByBit.Use(j); })),
         noiseProgressivePlain, GpStatus::Ok, 2 * 160 * 120 * 3, true},
        {"progressive noise at quality 100 coded arithmetically with a restart marker after every block",
         Writes(NoiseJpeg(160, 120, 3, true,
                          [&](jpeg_compress_struct& j) {
                              CodedArithmetically(j);
                              RestartEveryBlock(j);
                          })),
         noisePlain, GpStatus::Ok, 2 * 160 * 120 * 3},
        {"CMYK noise at quality 100, progressive a bit a scan, with a restart marker after every block",
         Writes(NoiseJpeg(160, 120, 4, true,
                          [&](jpeg_compress_struct& j) {
                              cmykBitByBit.Use(j);
                              RestartEveryBlock(j);
                          })),
         cmykPlain, GpStatus::Ok, 2 * 160 * 120 * 4},
        {"noise at quality 100 of 1280 x 1024 with a restart marker after every block",
         Writes(NoiseJpeg(1280, 1024, 3, false, RestartEveryBlock)), largeNoisePlain, GpStatus::Ok,
         2 * 1280 * 1024 * 3},
        {"noise at quality 100 of 4000 x 64 with a restart marker after every row of blocks",
         Writes(NoiseJpeg(4000, 64, 3, false, RestartEveryRow)), wideNoisePlain, GpStatus::Ok,
         2 * 4000 * 64 * 3},
    };
    for (const Case& c : cases) Check(c, dir.file("edge"));
}

// A JPEG without its end marker opens only where its file ends where that marker should stand and
// libjpeg found nothing wrong in it, before that end or after: then on every road with the
// picture libjpeg makes of the whole file. Such a file ends in its last scan's data or right
// after it, with the marker's 0xFF at the most: without the marker, or its last byte. Every other
// file without its end marker is refused on every road as libjpeg's own reading refuses it:
// - one that ends before that place: inside a scan's data (each of its last bytes cut), before a
//   restart marker or just after it, before its last scan (a progression that stops short, a
//   component's scan missing), or with the data of any scan before its last, which the reduced
//   decoder's walk would take for a whole picture without the end marker;
// - one whose last scan is cut, or whole, and followed by bytes no row takes: a marker (a restart
//   marker, a marker of no length, the start of a segment), stray bytes, or zeros as a download
//   into a file filled in advance leaves them;
// - one whose header libjpeg warned of (stray bytes before a table, a JFIF segment of version 2,
//   before the first scan or after it), which opens with its end marker.
// Arithmetic-coded data may end before its last decisions, the decoder reading zeros in place of
// the bytes its encoder leaves out and saying nothing of a marker there, so such a file is refused
// without its end marker, cut or not.
TEST(CodecBounds, AJpegWithoutItsEndMarkerOpensOnlyWhereItsFileEndsWhereThatMarkerShouldStand) {
    TempDir dir;
    // The three components' coefficients in a sequential scan each.
    ScanScript perComponent;
    for (const int c : {0, 1, 2}) perComponent.Add({c}, 0, 63, 0, 0);
    const ScanScript dcLast = testsupport::ElevenBitScans(3);
    const struct {
        const char* name;
        bool progressive;
        JpegSettings settings;
        bool arithmetic;
    } kinds[] = {
        {"baseline", false, {}, false},
        {"baseline restarted at each row of blocks", false, RestartEveryRow, false},
        {"sequential in a scan a component", false, [&](jpeg_compress_struct& j) { perComponent.Use(j); },
         false},
        {"progressive, its last scan one component's AC coefficients", true, {}, false},
        {"progressive restarted at every block", true, RestartEveryBlock, false},
        {"progressive, its last scan a refinement of the DC coefficients", true,
         [&](jpeg_compress_struct& j) { dcLast.Use(j); }, false},
        {"baseline coded arithmetically", false, CodedArithmetically, true},
        {"progressive coded arithmetically", true, CodedArithmetically, true},
    };
    std::string stray;
    for (int i = 0; i < 40; ++i) stray += char(0x21 + i * 37 % 200);
    const std::pair<const char*, std::string> tails[] = {
        {"nothing", ""},
        {"a restart marker", "\xFF\xD0"},
        {"a marker of no length", "\xFF\x01"},
        {"the start of a segment", "\xFF\xE1\xFF\xFF"},
        {"40 stray bytes", stray},
        {"100,000 zeros", std::string(100000, '\0')},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string photo = Photo(kind.progressive, kind.settings, 160, 120);
        const std::string plain = dir.file("whole.jpg");
        testsupport::writeFile(plain, photo);
        const std::vector<testsupport::JpegScan> scans = testsupport::JpegScans(photo);
        ASSERT_FALSE(scans.empty());
        const testsupport::JpegScan& last = scans.back();
        const std::string unended = photo.substr(0, photo.size() - 2);
        // The files, and whether each opens.
        std::vector<std::tuple<std::string, std::string, bool>> files;
        for (size_t cut = 0; cut <= 40; ++cut)
            files.emplace_back(testsupport::Joined("cut by ", cut, " bytes"),
                               photo.substr(0, photo.size() - cut),
                               cut == 0 || (cut <= 2 && !kind.arithmetic));
        const std::vector<size_t> markers = testsupport::JpegRestartMarkers(photo, scans.size() - 1);
        if (!markers.empty()) {
            files.emplace_back("before its last restart marker", photo.substr(0, markers.back()), false);
            files.emplace_back("after its last restart marker", photo.substr(0, markers.back() + 2), false);
        }
        for (size_t i = 0; i + 1 < scans.size(); ++i)
            files.emplace_back(testsupport::Joined("ending with the data of its scan ", i),
                               photo.substr(0, scans[i].dataEnd), false);
        if (scans.size() > 1)
            files.emplace_back("before its last scan", photo.substr(0, last.headerAt()), false);
        for (const auto& [then, tail] : tails) {
            for (const size_t into : {size_t(3), (last.dataEnd - last.dataAt) / 2})
                files.emplace_back(
                    testsupport::Joined("its last scan cut ", into, " bytes into its data, then ", then),
                    photo.substr(0, last.dataAt + into) + tail, false);
            if (!tail.empty())
                files.emplace_back(testsupport::Joined("whole, then ", then, " and no end marker"),
                                   unended + tail, false);
        }
        // libjpeg warns of stray bytes before a marker of the header and reads the file on.
        std::string warned = photo;
        warned.insert(testsupport::JpegSegmentAt(photo, 0xDB), std::string(4, '\0'));
        files.emplace_back("4 zero bytes before its first table", warned, true);
        files.emplace_back("4 zero bytes before its first table, without its end marker",
                           warned.substr(0, warned.size() - 2), false);
        for (const auto& [where, bytes, opens] : files)
            Check({where.c_str(), Writes(bytes), opens ? plain : "", std::nullopt, photo.size()},
                  dir.file("end.jpg"));
    }
    // libjpeg warns of a JFIF segment of a major version other than 1 wherever it stands, and
    // reads the file on.
    const auto jfif2 = [](jpeg_compress_struct& j) { j.JFIF_major_version = 2; };
    const std::string versioned = Photo(true, jfif2, 400, 250), plain = dir.file("jfif2.jpg");
    testsupport::writeFile(plain, versioned);
    const std::string segment =
        testsupport::JpegSegment(0xE0, std::string("JFIF\0\x02\x01\0\0\x01\0\x01\0\0", 14));
    const std::string photo = Photo(true, {}, 400, 250);
    const size_t afterFirstScan = testsupport::JpegScans(photo)[0].dataEnd;
    const std::string later = photo.substr(0, afterFirstScan) + segment + photo.substr(afterFirstScan);
    const Case cases[] = {
        {"a JFIF segment of version 2.01", Writes(versioned), plain, GpStatus::Ok, versioned.size()},
        {"a JFIF segment of version 2.01, without its end marker",
         Writes(versioned.substr(0, versioned.size() - 2)), "", std::nullopt, versioned.size()},
        {"a JFIF segment of version 2.01 after its first scan, without its end marker",
         Writes(later.substr(0, later.size() - 2)), "", std::nullopt, later.size()},
    };
    for (const Case& c : cases) Check(c, dir.file("jfif.jpg"));
}

// Stray bytes and fill bytes (0xFF, which may stand before any marker) around a JPEG's picture
// data draw on the one allowance of 4 MiB of loose bytes, with its tables and headers, wherever
// they stand: before its first scan, between two scans, or after its last scan's data before its
// end marker, where libjpeg's decoders take fill bytes in as they look for the marker. A file
// with 4 MiB of them less its own size opens on every road with its plain form's picture; one
// with 4 MiB and 64 KiB and a byte, past the most a read walks (the allowance, and a read of the
// file's not yet counted), is refused on every road.
TEST(CodecBounds, AJpegsStrayAndFillBytesDrawOnOneAllowanceWhereverTheyStand) {
    TempDir dir;
    constexpr uint64_t kLoose = uint64_t(4) << 20;
    const struct {
        const char* name;
        bool progressive;
        JpegSettings settings;
    } kinds[] = {
        {"baseline", false, {}},
        {"progressive", true, {}},
        {"progressive coded arithmetically", true, CodedArithmetically},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string photo = Photo(kind.progressive, kind.settings, 640, 480);
        const std::string plain = dir.file("plain.jpg");
        testsupport::writeFile(plain, photo);
        const std::vector<testsupport::JpegScan> scans = testsupport::JpegScans(photo);
        ASSERT_FALSE(scans.empty());
        std::vector<std::pair<std::string, size_t>> places = {{"before its first scan", scans[0].headerAt()},
                                                              {"before its end marker", photo.size() - 2}};
        if (scans.size() > 1) places.emplace_back("between its first two scans", scans[0].dataEnd);
        for (const auto& [where, at] : places)
            for (const char byte : {'\0', '\xFF'})
                for (const uint64_t n : {kLoose - photo.size(), kLoose + (uint64_t(64) << 10) + 1}) {
                    const std::string name = testsupport::Joined(n, byte ? " fill bytes " : " zeros ", where);
                    const std::string bytes = photo.substr(0, at) + std::string(n, byte) + photo.substr(at);
                    // Each load walks them twice: the header's walk and libjpeg's read.
                    Check({name.c_str(), Writes(bytes), n < kLoose ? plain : "", std::nullopt,
                           2 * bytes.size()},
                          dir.file("loose.jpg"));
                }
    }
}

// The metadata phones, cameras and editors write around a JPEG's picture, none of it the
// picture's, as much as they write: XMP, Extended XMP (a portrait's depth map, 128 MiB of it as
// exiftool writes it, and 48 MiB in segments of 40,000 bytes, each beside EXIF and an ICC profile
// of 64 segments), an ICC profile, MPF and Photoshop's resources. Each gives on every road the
// picture libjpeg makes of its plain form.
TEST(CodecBounds, JpegMetadataAtTheEdgeOfEachBoundGivesThePicture) {
    TempDir dir;
    const PlainPhotos photos(dir);
    const std::string &baseline = photos.baseline, &progressive = photos.progressive;
    const std::string &baselinePlain = photos.baselinePlain, &progressivePlain = photos.progressivePlain;
    // After the JFIF segment, libjpeg's first table.
    const size_t afterJfif = testsupport::JpegSegmentAt(baseline, 0xDB);
    ASSERT_EQ(afterJfif, testsupport::JpegSegmentAt(progressive, 0xDB));
    const std::string exif = testsupport::JpegSegment(0xE1, std::string("Exif\0\0", 6) + ExifTiff());
    const std::string exifPlain = dir.file("exif.jpg");
    testsupport::writeFile(exifPlain, Inserted(baseline, afterJfif, exif));
    const std::string second = Photo(false, {}, 160, 120);
    const size_t mpfBytes = MpfSegment(0, 0).size();

    const Case cases[] = {
        {"a baseline photo with XMP and 6 MiB of Extended XMP after its JFIF segment",
         Writes(Inserted(baseline, afterJfif, PhoneXmpSegments(6 * kMiB))), baselinePlain, GpStatus::Ok,
         2 * baseline.size()},
        {"a progressive photo with XMP and 6 MiB of Extended XMP after its JFIF segment",
         Writes(Inserted(progressive, afterJfif, PhoneXmpSegments(6 * kMiB))), progressivePlain, GpStatus::Ok,
         2 * progressive.size()},
        {"a photo with 12 MiB of XMP right after its start marker",
         Writes(Inserted(baseline, 2, XmpSegments(12 * kMiB, false))), baselinePlain, GpStatus::Ok,
         2 * baseline.size()},
        {"a photo with its EXIF, then 6 MiB of XMP",
         Writes(Inserted(baseline, afterJfif, exif + XmpSegments(6 * kMiB, false))), exifPlain, GpStatus::Ok,
         2 * baseline.size()},
        {"a photo with its EXIF, then 6 MiB of XMP in Photoshop's resources",
         Writes(Inserted(baseline, afterJfif, exif + XmpSegments(6 * kMiB, true))), exifPlain, GpStatus::Ok,
         2 * baseline.size()},
        {"a progressive photo with XMP and 48 MiB of Extended XMP after its JFIF segment",
         Writes(Inserted(progressive, afterJfif, PhoneXmpSegments(48 * kMiB))), progressivePlain,
         GpStatus::Ok, 2 * progressive.size()},
        {"a progressive photo with EXIF, a 4 MiB ICC profile and 128 MiB of Extended XMP as exiftool writes it",
         [&](const std::string& path) {
             WithPhoneMetadata(progressive, afterJfif, exif, 128 * kMiB, 65533).Write(path);
         },
         progressivePlain, GpStatus::Ok, 2 * progressive.size()},
        {"a photo with EXIF, a 4 MiB ICC profile and 48 MiB of Extended XMP in segments of 40,000 bytes",
         [&](const std::string& path) {
             WithPhoneMetadata(baseline, afterJfif, exif, 48 * kMiB, 40000).Write(path);
         },
         baselinePlain, GpStatus::Ok, 2 * baseline.size()},
        {"a photo with a 4 MB ICC profile in 64 APP2 segments",
         Writes(Inserted(baseline, afterJfif, IccSegments(64 * 65519))), baselinePlain, GpStatus::Ok,
         2 * baseline.size()},
        {"a camera's photo whose MPF segment names a second picture after it",
         Writes(Inserted(baseline, afterJfif,
                         MpfSegment(uint32_t(baseline.size() + mpfBytes), uint32_t(second.size()))) +
                second),
         baselinePlain, GpStatus::Ok, 2 * baseline.size()},
    };
    for (const Case& c : cases) Check(c, dir.file("edge"));
}

// The scans of the densest files encoders write each lie within the bytes ScanDataBytes gives
// their bands, the bound a read takes a scan's data to: noise at quality 100 without
// subsampling (and with, and grey, and CMYK), sequential and progressive (a band of coefficients a
// scan, each coefficient's bits a scan, 100 scans), Huffman- and arithmetic-coded, with and
// without a restart marker after every block.
TEST(CodecBounds, EveryScanOfTheDensestFilesEncodersWriteLiesWithinItsBound) {
    const ScanScript hundred = ScanScript::HundredScans(), bitByBit = ScanScript::BitByBit(3),
                     greyBitByBit = ScanScript::BitByBit(1), cmykBitByBit = ScanScript::BitByBit(4);
    const auto with = [](bool arithmetic, bool restarts, const ScanScript* script) {
        return [=](jpeg_compress_struct& j) {
            j.arith_code = arithmetic;
            if (restarts) RestartEveryBlock(j);
            if (script) script->Use(j);
        };
    };
    const struct {
        const char* name;
        int components;
        bool progressive;
        const ScanScript* script;
    } pictures[] = {
        {"colour, sequential", 3, false, nullptr},      {"colour, progressive", 3, true, nullptr},
        {"colour, a bit a scan", 3, true, &bitByBit},   {"colour, 100 scans", 3, true, &hundred},
        {"grey, a bit a scan", 1, true, &greyBitByBit}, {"CMYK, a bit a scan", 4, true, &cmykBitByBit},
    };
    for (const auto& picture : pictures) {
        for (const bool arithmetic : {false, true}) {
            for (const bool restarts : {false, true}) {
                for (const bool subsampled : {false, true}) {
                    if (subsampled && picture.components != 3) continue;
                    SCOPED_TRACE(testsupport::Joined(picture.name, arithmetic ? ", arithmetic" : ", Huffman",
                                                     restarts ? ", a restart after every block" : "",
                                                     subsampled ? ", 4:2:0" : ""));
                    const JpegSettings settings = with(arithmetic, restarts, picture.script);
                    const std::string jpeg = NoiseJpeg(
                        128, 96, picture.components, picture.progressive, [&](jpeg_compress_struct& j) {
                            if (subsampled) j.comp_info[0].h_samp_factor = j.comp_info[0].v_samp_factor = 2;
                            settings(j);
                        });
                    const std::vector<testsupport::JpegScan> scans = testsupport::JpegScans(jpeg);
                    ASSERT_FALSE(scans.empty());
                    for (size_t i = 0; i < scans.size(); ++i) {
                        const testsupport::JpegScan& scan = scans[i];
                        const uint64_t bound = testsupport::ScanDataBound(scan);
                        EXPECT_LE(scan.dataEnd - scan.dataAt, bound) << "scan " << i;
                    }
                }
            }
        }
    }
}

// What no encoder writes where a picture's parts or its own data stand: megabytes of JPEG tables
// or fill bytes before its frame, megabytes of zeros before each restart marker of a scan, a
// JPEG scan's data far more than its band of coefficients can take, RLE runs that go on past the
// picture's last row, millions of empty IDAT chunks in the middle of a PNG's image data; and
// thousands of parts to seek past (segments, chunks, an icon's pictures), each a read of its own.
// A read goes no further into them than a few megabytes and a few thousand seeks, refuses the
// file as damaged, and reports it so on every road.
TEST(CodecBounds, FilesABoundRefusesAreReportedAsDamaged) {
    TempDir dir;
    const std::string photo = Photo(false);
    const size_t frame = testsupport::JpegSegmentAt(photo, 0xC0);
    // A 3 x 2 picture's runs without the last row's end of line and the end of the picture, then
    // runs of 255 pixels.
    std::string runs = rlebmp::OnePixelCodes({{1, 2, 3}, {4, 5, 6}}, false, false);
    runs.resize(runs.size() - 4);
    runs += rlebmp::Repeated(std::string("\xFF\x05", 2), 8 * kMiB);
    const std::string stored = StoredRgbPng();
    // Segments the picture does not use cost nothing, but their markers and lengths are walked.
    std::string comments;
    while (comments.size() < 5 * kMiB) comments += testsupport::JpegSegment(0xFE, "");
    // A progressive photo with a restart marker after each row of MCUs: its first scan holds the
    // DC coefficients, one a block.
    const std::string restarted = Photo(true, RestartEveryRow);
    const std::string smallRestarted = Photo(true, RestartEveryRow, 128, 64);
    const std::string png = PngOf("", StoredZlib(FilteredRows()));
    // A baseline photo whose rows of blocks may take 120 KB each, more than a block the reader
    // reads: its restart markers come after each row of them.
    const std::string rowRestarted = Photo(false, RestartEveryRow);
    const std::vector<size_t> rowMarkers = testsupport::JpegRestartMarkers(rowRestarted);
    ASSERT_FALSE(rowMarkers.empty());
    // A progressive photo, and one restarted at every block whose restart intervals are filled to
    // 95 % of what they may take.
    const std::string progressive = Photo(true);
    const std::string filled = testsupport::FilledRestartIntervals(Photo(true, RestartEveryBlock), 0.95);
    const size_t secondScan = testsupport::JpegScans(progressive)[0].dataEnd;
    // The photo cut after its DC scan, then first scans of its brightness's AC coefficients each
    // sending one coefficient's bit that no scan before it did.
    const auto newBitScans = [](const std::string& jpeg, int count, double fill) {
        return WritesPieces(testsupport::WithNewBitScans(jpeg, count, fill));
    };
    // A progressive photo without subsampling cut after its DC scan, then first scans of each
    // component's AC coefficients from bit 13, then again from bit 12, and so on to bit 0: those
    // from bit 13 are the picture's costliest first scans, the picture needs them.
    const std::string full = Photo(true, testsupport::SampledOneToOne);
    std::vector<uint64_t> scanData;
    const auto resent =
        testsupport::WithFirstScansFrom(full, {13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, &scanData);
    ASSERT_EQ(scanData.size(), 42u);
    // Scans in libjpeg's order that decode each a band of coefficients and send one of them new,
    // or none: a photo without subsampling cut after its DC scan, then each component's bands 63
    // to 63, 62 to 63 ... 1 to 63 from bit 0; a whole photo followed by 17 rounds of a first scan
    // of its brightness's AC coefficients from bit 13 and its 13 refinements, in runs of ends of
    // band. Huffman- and arithmetic-coded.
    const std::string fullArithmetic = Photo(true, [&](jpeg_compress_struct& j) {
        testsupport::SampledOneToOne(j);
        CodedArithmetically(j);
    });
    const std::string progressiveArithmetic = Photo(true, CodedArithmetically);
    const auto widened = testsupport::WidenedAtBitZero(full),
               widenedInRuns = testsupport::WidenedAtBitZero(full, true),
               widenedArithmetic = testsupport::WidenedAtBitZero(fullArithmetic);
    const std::string rounds = testsupport::ResentRounds(progressive, 17),
                      roundsArithmetic = testsupport::ResentRounds(progressiveArithmetic, 17);
    ASSERT_FALSE(widened.empty());
    ASSERT_FALSE(widenedInRuns.empty());
    ASSERT_FALSE(widenedArithmetic.empty());
    ASSERT_FALSE(rounds.empty());
    ASSERT_FALSE(roundsArithmetic.empty());
    // Its brightness's and first colour's widening scans.
    const uint64_t widenedNeeds = widened[63 * 2 + 1].first;
    const Case cases[] = {
        // The bytes walked in one row of blocks draw on its data allowance once, however many of
        // the reader's blocks they take.
        {"a baseline photo restarted at each row of blocks with 64 MiB of zeros before its first restart "
         "marker",
         [&](const std::string& path) {
             SparseFile file;
             for (auto& [at, bytes] :
                  testsupport::WithZerosBefore(rowRestarted, {rowMarkers.front()}, 64 * kMiB))
                 file.Add(at, std::move(bytes));
             file.Write(path);
         },
         "", std::nullopt, rowRestarted.size()},
        {"a progressive photo restarted at each row of blocks, 2,000,000 zeros before each restart marker of "
         "its widest band of AC coefficients alone",
         [&](const std::string& path) { ZerosBeforeRestarts(restarted, 2000000, 4).Write(path); }, "",
         std::nullopt, restarted.size()},
        // A scan that repeats what earlier scans coded earns nothing, and a file holds no more
        // scans than encoders write.
        // The photo's own refinement of its first component's DC coefficients sent the bit the
        // empty refinements code again.
        {"a progressive photo with 10,000 empty refinements of its DC coefficients before its end",
         Writes(testsupport::WithScansBeforeEnd(progressive, testsupport::kEmptyDcRefinement, 10000)), "",
         std::nullopt, progressive.size()},
        {"a progressive photo restarted at every block whose last scan comes 10 times more, each time filled "
         "with zeros to 95 % of its bound",
         Writes(testsupport::WithScansBeforeEnd(filled, testsupport::LastScan(filled), 10)), "", std::nullopt,
         filled.size()},
        // A scan earns only what its new bits take: one that sends a bit of one coefficient and
        // its band's others again earns one coefficient's allowance, not its band's.
        {"a progressive photo cut after its DC scan, then 250 first scans of its brightness's AC "
         "coefficients "
         "each sending one coefficient's bit that no scan before it did, their zeros decoding at 31 bits a "
         "coefficient",
         newBitScans(progressive, 250, 0), "", std::nullopt, progressive.size()},
        {"the same of a photo restarted at each row of blocks, 256 such scans, each restart interval filled "
         "with zeros to 95 % of its bound",
         newBitScans(restarted, 256, 0.95), "", std::nullopt, restarted.size()},
        {"the same of 257 such scans, their zeros decoding at 31 bits a coefficient",
         newBitScans(progressive, 257, 0), "", std::nullopt, progressive.size()},
        // Bits sent where libjpeg's order does not expect them earn nothing: a band sent again as
        // a first scan to add a bit, where that bit comes in a refinement.
        {"a progressive photo cut after its DC scan, then first scans of each component's AC coefficients "
         "from bit 13, 12 ... 0, their zeros decoding at 31 bits a coefficient",
         WritesPieces(resent), "", std::nullopt, full.size() + scanData[0] + scanData[1] + scanData[2]},
        // Scans that decode bands whose coefficients earlier scans sent take no more than a small
        // allowance of work, however few bytes they hold.
        {"a progressive photo without subsampling cut after its DC scan, then each component's AC bands "
         "63 to 63, 62 to 63 ... 1 to 63 from bit 0, their zeros decoding at 2 bits a coefficient",
         WritesPieces(widened), "", std::nullopt, widenedNeeds},
        {"the same, its zeros runs of 16 zeros of a bit each, so that its data is no more than its new "
         "coefficients may take",
         WritesPieces(widenedInRuns), "", std::nullopt, widenedInRuns.back().first},
        {"the same coded arithmetically, its scans without data", WritesPieces(widenedArithmetic), "",
         std::nullopt, fullArithmetic.size()},
        {"a progressive photo followed by 17 rounds of its brightness's AC coefficients sent again from bit 13 "
         "to bit 0 in runs of ends of band",
         Writes(rounds), "", std::nullopt, rounds.size()},
        {"the same coded arithmetically, its scans without data", Writes(roundsArithmetic), "", std::nullopt,
         roundsArithmetic.size()},
        {"a progressive photo whose first scan is followed by 5,000 APP1 segments of 65,535 bytes",
         [&](const std::string& path) {
             WithLongestSegments(progressive, 0xE1, 5000, secondScan).Write(path);
         },
         "", std::nullopt, progressive.size()},
        {"a progressive photo whose DC scan holds 200,000 zeros before each restart marker",
         [&](const std::string& path) { ZerosBeforeRestarts(restarted, 200000, 0).Write(path); }, "",
         std::nullopt, restarted.size()},
        // Each row of blocks walks 2,000,000 zeros before its restart marker: the loose bytes are
        // one allowance for the whole read, not one a row. A reduced load walks the scans twice,
        // for the reduced decoder's pieces and with libjpeg, each as far as the loose bytes go.
        {"a progressive photo restarted at each row of blocks, 2,000,000 zeros before each restart marker",
         [&](const std::string& path) { ZerosBeforeRestarts(smallRestarted, 2000000).Write(path); }, "",
         std::nullopt, smallRestarted.size() + 4 * kMiB},
        // A part sought past costs a read of its own: millions of them are not sought past for
        // the few bytes of their markers and lengths.
        {"a JPEG whose start marker is followed by 5,000 APP1 segments of 65,535 bytes",
         [&](const std::string& path) { WithLongestSegments(photo, 0xE1, 5000).Write(path); }, "",
         std::nullopt, photo.size()},
        {"a PNG whose header chunk is followed by 5,000 private chunks of 64 KiB",
         [&](const std::string& path) {
             SparseFile f;
             AddPngWithPrivateChunks(f, 0, png, 5000, 65536);
             f.Write(path);
         },
         "", std::nullopt, png.size()},
        // Each of its pictures' headers is read where it stands, a read of its own, however near.
        {"an icon of 65,535 bitmaps", Writes(IconOfBitmaps(65535)), "", std::nullopt, 1024},
        {"a JPEG with 5 MiB of quantization tables before its frame",
         Writes(Inserted(photo, frame, testsupport::QuantizationTableSegments(5 * kMiB))), "", std::nullopt,
         photo.size()},
        {"a JPEG with 5 MiB of fill bytes before its frame's marker",
         Writes(Inserted(photo, frame, std::string(5 * kMiB, '\xFF'))), "", std::nullopt, photo.size()},
        {"a JPEG with 5 MiB of stray bytes before its frame",
         Writes(Inserted(photo, frame, std::string(5 * kMiB, '\x55'))), "", std::nullopt, photo.size()},
        {"a JPEG with 5 MiB of empty comment segments before its frame",
         Writes(Inserted(photo, frame, comments)), "", std::nullopt, photo.size()},
        {"a 3 x 2 RLE8 BMP whose last row goes on in 16 MiB of runs of 255 pixels",
         Writes(rlebmp::File(3, 2, 8, runs)), "", std::nullopt, 1024},
        {"a PNG whose image data breaks off half way for 2 million empty IDAT chunks",
         Writes(ImageDataInChunksOf(stored, 65536, 2'000'000)), "", std::nullopt, stored.size()},
    };
    for (const Case& c : cases) Check(c, dir.file("refused"));
}

}  // namespace
