// How far a PNG, GIF, TIFF or ICO read goes when bytes around or inside its picture make the
// file long without the picture needing them: chunks, extensions and strip lengths it does not
// use are sought past or refused, and compressed data is read no further than the picture's
// rows can take; files at the edge of each bound still give their pictures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/PictureCodec.h"
#include "support/BytesRead.h"
#include "support/ChunkBombs.h"
#include "support/TestSupport.h"

namespace {

using chunkbombs::PutBe32;
using chunkbombs::PutLe16;
using chunkbombs::PutLe32;
using testsupport::TempDir;

constexpr uint64_t kMiB = uint64_t(1) << 20;

// What a road may read besides the picture's own bytes: the few megabytes a reader walks
// through before it judges a file, and a block or two it reads ahead.
constexpr uint64_t kAllowance = 8 * kMiB;

// A file's bytes: pieces at their offsets, zeros between them that the file system keeps as
// holes, up to `length`.
struct SparseFile {
    std::vector<std::pair<uint64_t, std::string>> pieces;
    uint64_t length = 0;

    void Add(uint64_t at, std::string bytes) {
        length = std::max(length, at + bytes.size());
        pieces.emplace_back(at, std::move(bytes));
    }
    void Write(const std::string& path) const {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        for (const auto& [at, bytes] : pieces)
            ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), off_t(at)), ssize_t(bytes.size()));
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

// `png` at `at` of `file`, with `chunks` private chunks of 8,000,000 zeros each (the most
// libpng takes in one) between its header chunk and the rest; their zeros are holes.
void AddPngWithPrivateChunks(SparseFile& file, uint64_t at, const std::string& png, int chunks) {
    constexpr uint32_t kLength = 8000000;
    static const uint32_t crc = chunkbombs::Crc32("lmZa" + std::string(kLength, '\0'));
    const size_t head = chunkbombs::PngSignature().size() + 25;
    file.Add(at, png.substr(0, head));
    uint64_t next = at + head;
    for (int i = 0; i < chunks; ++i, next += 12 + kLength) {
        std::string header, tail;
        PutBe32(header, kLength);
        PutBe32(tail, crc);
        file.Add(next, header + "lmZa");
        file.Add(next + 8 + kLength, tail);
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

// A file to read, what each road should give, and what the picture needs.
struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
    std::string plain;  // a file of the same picture, written plainly; empty: refused as damaged
    GpStatus size;      // what the size read gives
    uint64_t need;      // the picture's own bytes
};

// Makes the case's file and reads its size, then loads it whole and reduced (to cover a
// quarter of the plain picture): each road reads no more than the picture needs and a few
// megabytes, and the loads give the plain file's pictures, or are refused as damaged.
void Check(const Case& c, const std::string& path) {
    SCOPED_TRACE(c.name);
    c.make(path);
    Picture plainWhole, plainSmall, whole, small;
    int quarterW = 4, quarterH = 4;
    if (!c.plain.empty()) {
        ASSERT_EQ(codec::LoadPicture(c.plain, plainWhole), GpStatus::Ok);
        quarterW = std::max(plainWhole.width / 4, 1), quarterH = std::max(plainWhole.height / 4, 1);
        ASSERT_EQ(codec::LoadPictureScaled(c.plain, quarterW, quarterH, plainSmall), GpStatus::Ok);
    }
    uint64_t before = testsupport::BytesRead();
    int w = 0, h = 0;
    EXPECT_EQ(codec::ReadPictureSize(path, w, h), c.size);
    EXPECT_LT(testsupport::BytesRead() - before, c.need + kAllowance) << "by the size read";
    before = testsupport::BytesRead();
    const GpStatus loaded = codec::LoadPicture(path, whole);
    EXPECT_LT(testsupport::BytesRead() - before, c.need + kAllowance) << "by the whole load";
    before = testsupport::BytesRead();
    const GpStatus reduced = codec::LoadPictureScaled(path, quarterW, quarterH, small);
    EXPECT_LT(testsupport::BytesRead() - before, c.need + kAllowance) << "by the reduced load";
    if (c.plain.empty()) {
        EXPECT_EQ(loaded, GpStatus::InvalidParameter);
        EXPECT_EQ(reduced, GpStatus::InvalidParameter);
        return;
    }
    ASSERT_EQ(loaded, GpStatus::Ok);
    EXPECT_EQ(whole.width, plainWhole.width);
    EXPECT_EQ(whole.height, plainWhole.height);
    EXPECT_TRUE(whole.bits == plainWhole.bits) << "the whole picture differs";
    ASSERT_EQ(reduced, GpStatus::Ok);
    EXPECT_EQ(small.width, plainSmall.width);
    EXPECT_TRUE(small.bits == plainSmall.bits) << "the reduced picture differs";
}

// Files made long by bytes their pictures do not need: before the picture, inside its
// compressed data, or in a strip's claimed length. A file whose extra bytes the reader passes
// over gives the plain file's picture; one whose extra bytes stand where its picture should be
// is refused as damaged (a GIF's, as a GIF cut short is), and so is one that walks more than a
// few megabytes before its picture.
TEST(CodecBounds, BytesAPictureDoesNotNeedAreNeitherReadNorWalkedThrough) {
    TempDir dir;
    const std::string plainPng = dir.file("plain.png"), plainIco = dir.file("plain.ico");
    const std::string png = PngOf("", StoredZlib(FilteredRows()));
    testsupport::writeFile(plainPng, png);
    testsupport::writeFile(plainIco, IcoHeader(png.size()) + png);
    const int side = chunkbombs::kSide;
    const std::vector<uint8_t> indices = Indices(side, side, 2);
    const std::string rgb = RgbRows(1, 1);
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
             std::string chunks;
             for (uint64_t n = 0; n < 32 * kMiB / chunk.size(); ++n) chunks += chunk;
             testsupport::writeFile(path, PngOf(chunks, StoredZlib(FilteredRows())));
         },
         "", GpStatus::Ok, png.size()},
        {"a PNG whose image data holds 32 MiB of empty deflate blocks before its rows",
         [&](const std::string& path) {
             testsupport::writeFile(path, PngOf("", StoredZlib(FilteredRows(), 32 * kMiB / 5)));
         },
         "", GpStatus::Ok, png.size()},
        {"a GIF with 32 MiB of comment before its picture",
         [&](const std::string& path) {
             const std::string comment = chunkbombs::GifExtension(0xFE, std::string(32 * kMiB, 'c'));
             testsupport::writeFile(path, GifOf(side, side, 2, indices, 0, comment));
         },
         "", GpStatus::InvalidParameter, 1024},
        {"a GIF whose image data holds 32 MiB of clear codes before its pixels",
         [&](const std::string& path) {
             testsupport::writeFile(path, GifOf(side, side, 2, indices, 32 * kMiB * 8 / 3));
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
    const std::string emptyBlocks = StoredZlib("", 16 * kMiB / 5);
    std::string png = chunkbombs::PngSignature() + chunkbombs::PngChunk("IHDR", header);
    for (size_t at = 0; at < emptyBlocks.size(); at += kMiB)
        png += chunkbombs::PngChunk("IDAT", emptyBlocks.substr(at, kMiB));
    const std::pair<const char*, std::string> files[] = {
        {"an 8000 x 8000 PNG whose image data is 16 MiB of empty deflate blocks", png},
        {"an 8000 x 8000 GIF whose image data is 16 MiB of clear codes",
         GifOf(kSide, kSide, 2, {}, 16 * kMiB * 8 / 3)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::string path = dir.file("flood");
        testsupport::writeFile(path, bytes);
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

// Files as legitimate encoders write them at the edge of each bound: image data stored
// uncompressed with a chunk a row, a colour key among chunks passed over, LZW codes a clear
// code before each pixel, strips padded past their data, an uncompressed strip claiming far
// more than it holds. Each gives the picture its plain form gives.
TEST(CodecBounds, FilesAtTheEdgeOfEachBoundGiveTheirPictures) {
    TempDir dir;
    // 1 x 30000 grey: each 2-byte row takes 19 bytes of file.
    std::string grey;
    for (int y = 0; y < 30000; ++y) grey += char(y * 7);
    const std::string thinPlain = dir.file("thin.png"), rgbPlain = dir.file("rgb.png");
    testsupport::writeFile(thinPlain, LibpngFile(1, 30000, PNG_COLOR_TYPE_GRAY, grey, false, false));
    const std::vector<uint8_t> bgrx = Bgrx(600, 400);
    ASSERT_EQ(codec::SavePng(rgbPlain, PixelView{600, 400, bgrx.data()}), GpStatus::Ok);
    // The colour of the pixel (3, 5) as a key: three 16-bit samples.
    std::string key;
    for (const uint8_t c : chunkbombs::PixelAt(3, 5)) key += '\0', key += char(c);
    const std::string trns = chunkbombs::PngChunk("tRNS", key), keyed = dir.file("keyed.png");
    testsupport::writeFile(keyed, PngOf(trns, StoredZlib(FilteredRows())));
    const std::string gifPlain = dir.file("plain.gif"), tiffPlain = dir.file("plain.tif");
    const std::vector<uint8_t> indices = Indices(2500, 2000, 8);
    SaveGifOf(gifPlain, 2500, 2000, 8, indices);
    const std::vector<uint8_t> tiffBits = Bgrx(300, 200);
    ASSERT_EQ(codec::SaveTiff(tiffPlain, PixelView{300, 200, tiffBits.data()}), GpStatus::Ok);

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
        {"a GIF of 256 colours whose every pixel follows a clear code",
         [&](const std::string& path) { testsupport::writeFile(path, GifOf(2500, 2000, 8, indices)); },
         gifPlain, GpStatus::Ok, 2500 * 2000 * 9 / 4},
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

}  // namespace
