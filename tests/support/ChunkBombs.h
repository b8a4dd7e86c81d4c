#pragma once
// Small picture files whose cost lies outside their pixels: chunks, extensions and tags that
// declare or unpack to far more bytes than the file holds, or that repeat thousands of times.
// Each is a 16 x 16 picture (or its header) so that what loading it costs is what the extra
// parts cost.
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace chunkbombs {

inline constexpr int kSide = 16;

// The colour of the pixel (x, y) of the fixtures' pictures, counted from the top: red, green,
// blue.
inline std::array<uint8_t, 3> PixelAt(int x, int y) {
    return {uint8_t(x * 16), uint8_t(y * 16), uint8_t(128 + x + y)};
}

// The CRC-32 of PNG chunks, by table (a private chunk may hold 8,000,000 bytes); `crc` goes on
// from the check of the bytes before these.
inline uint32_t Crc32(const std::string& bytes, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            t[n] = c;
        }
        return t;
    }();
    // Plain pointers: the tests' unoptimised builds check megabytes of chunks.
    const uint32_t* t = table.data();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    crc = ~crc;
    for (size_t i = 0; i < bytes.size(); ++i) crc = t[(crc ^ p[i]) & 255] ^ (crc >> 8);
    return ~crc;
}

inline void PutBe32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 255);
}
inline void PutLe16(std::string& s, uint32_t v) {
    s += char(v & 255), s += char((v >> 8) & 255);
}
inline void PutLe32(std::string& s, uint32_t v) {
    PutLe16(s, v & 0xFFFF), PutLe16(s, v >> 16);
}

// One PNG chunk with its length and check sum.
inline std::string PngChunk(const std::string& type, const std::string& data) {
    std::string c;
    c.reserve(data.size() + 12);
    PutBe32(c, uint32_t(data.size()));
    c += type;
    c += data;
    PutBe32(c, Crc32(data, Crc32(type)));
    return c;
}

inline const std::string& PngSignature() {
    static const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
    return kSignature;
}

// The IHDR chunk of a 16 x 16 8-bit RGB picture.
inline std::string PngHeaderChunk() {
    std::string ihdr;
    PutBe32(ihdr, kSide), PutBe32(ihdr, kSide);
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    return PngChunk("IHDR", ihdr);
}

// The 16 x 16 picture written by libpng, with `texts` (zTXt when `compress`, else tEXt) before
// its pixels.
inline std::string WritePng(const std::vector<std::pair<std::string, std::string>>& texts = {},
                            bool compress = false) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
        },
        nullptr);
    png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_text> entries(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        entries[i] = png_text{};
        entries[i].compression = compress ? PNG_TEXT_COMPRESSION_zTXt : PNG_TEXT_COMPRESSION_NONE;
        entries[i].key = const_cast<char*>(texts[i].first.c_str());
        entries[i].text = const_cast<char*>(texts[i].second.c_str());
        entries[i].text_length = texts[i].second.size();
    }
    if (!entries.empty()) png_set_text(png, info, entries.data(), int(entries.size()));
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(kSide) * 3);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const auto c = PixelAt(x, y);
            std::memcpy(&row[size_t(x) * 3], c.data(), 3);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The picture with `chunks` (whole chunks, bytes as they stand) put before its pixels.
inline std::string PngWithChunksBeforeData(const std::string& chunks) {
    std::string png = WritePng();
    png.insert(PngSignature().size() + 25, chunks);
    return png;
}

// 57 bytes: a 16 x 16 header and an ancillary chunk `type` that declares 0x3FFFFFFF bytes and
// ends with the file after 16 of them (as libpng's own huge_*_chunk.png test files do).
inline std::string HugeChunkPng(const std::string& type) {
    std::string png = PngSignature() + PngHeaderChunk();
    PutBe32(png, 0x3FFFFFFFu);
    return png + type + std::string(16, '\0');
}

// The picture with `count` zTXt chunks before its pixels, each inflating to `inflated` bytes
// (about a thousandth of that in the file).
inline std::string ManyZtxtPng(int count, size_t inflated) {
    const std::string one = WritePng({{"Comment", std::string(inflated, 'z')}}, true);
    const size_t at = one.find("zTXt");
    if (at == std::string::npos || at < 4) return {};
    const uint32_t length = (uint32_t(uint8_t(one[at - 4])) << 24) | (uint32_t(uint8_t(one[at - 3])) << 16) |
                            (uint32_t(uint8_t(one[at - 2])) << 8) | uint32_t(uint8_t(one[at - 1]));
    const std::string chunk = one.substr(at - 4, size_t(length) + 12);
    std::string chunks;
    chunks.reserve(chunk.size() * size_t(count));
    for (int i = 0; i < count; ++i) chunks += chunk;
    return PngWithChunksBeforeData(chunks);
}

// The picture with one tEXt chunk of `bytes` bytes before its pixels.
inline std::string BigTextPng(size_t bytes) {
    std::string text = "Comment";
    text += '\0';
    text.resize(bytes, 't');
    return PngWithChunksBeforeData(PngChunk("tEXt", text));
}

// A 16 x 16 GIF of two colours (left half black, right half white) whose frame follows
// `extensions`.
inline std::string GifWithExtensions(const std::string& extensions) {
    std::string g = "GIF89a";
    PutLe16(g, kSide), PutLe16(g, kSide);
    g += std::string("\x80\x00\x00\x00\x00\x00\xff\xff\xff", 9);
    g += extensions;
    g += ',';
    PutLe16(g, 0), PutLe16(g, 0), PutLe16(g, kSide), PutLe16(g, kSide);
    g += '\0';
    // LZW with a minimum code size of 2, codes of 3 bits: a clear code before every pixel keeps
    // the coder simple (and the codes short).
    std::string data;
    uint32_t acc = 0;
    int bits = 0;
    const auto put = [&](uint32_t code) {
        acc |= code << bits;
        bits += 3;
        while (bits >= 8) data += char(acc & 255), acc >>= 8, bits -= 8;
    };
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) put(4), put(x < kSide / 2 ? 0 : 1);
    put(5);
    if (bits > 0) data += char(acc & 255);
    g += '\2';
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        g += char(n);
        g += data.substr(at, n);
    }
    g += '\0';
    return g + ';';
}

// An extension block: `label`, then `bytes` in sub-blocks of up to 255, then the terminator.
inline std::string GifExtension(uint8_t label, const std::string& bytes) {
    std::string e = "!";
    e += char(label);
    for (size_t at = 0; at < bytes.size(); at += 255) {
        const size_t n = std::min<size_t>(255, bytes.size() - at);
        e += char(n);
        e += bytes.substr(at, n);
    }
    return e + '\0';
}

// The GIF with one comment of `bytes` bytes and `applications` application extensions of a
// kilobyte each before its frame.
inline std::string CommentGif(size_t bytes, int applications) {
    std::string ext = GifExtension(0xFE, std::string(bytes, 'c'));
    const std::string app = GifExtension(0xFF, "LUMARIND1.0" + std::string(1024, 'a'));
    for (int i = 0; i < applications; ++i) ext += app;
    return GifWithExtensions(ext);
}

// A 16 x 16 uncompressed grey TIFF whose directory also holds `tags` private tags (65000
// upwards), each an array of bytes naming the same `blob` bytes of the file: the directory
// claims tags times blob bytes, and the file holds the blob once.
inline std::string ManyTagsTiff(int tags, uint32_t blob) {
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    std::vector<Entry> entries = {{256, 4, 1, kSide}, {257, 4, 1, kSide}, {258, 3, 1, 8},
                                  {259, 3, 1, 1},     {262, 3, 1, 1},     {273, 4, 1, 0},
                                  {277, 3, 1, 1},     {278, 4, 1, kSide}, {279, 4, 1, kSide * kSide}};
    const uint32_t directory = 8;
    const uint32_t directoryBytes = 2 + 12 * uint32_t(entries.size() + size_t(tags)) + 4;
    const uint32_t pixels = directory + directoryBytes;
    const uint32_t blobAt = pixels + kSide * kSide;
    entries[5].value = pixels;
    for (int i = 0; i < tags; ++i) entries.push_back({uint16_t(65000 + i), 1, blob, blobAt});
    std::string t("II*\0", 4);
    PutLe32(t, directory);
    PutLe16(t, uint32_t(entries.size()));
    for (const Entry& e : entries) {
        PutLe16(t, e.tag), PutLe16(t, e.type), PutLe32(t, e.count);
        if (e.type == 3) {
            PutLe16(t, e.value), PutLe16(t, 0);
        } else {
            PutLe32(t, e.value);
        }
    }
    PutLe32(t, 0);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) t += char(PixelAt(x, y)[0]);
    return t + std::string(blob, 'b');
}

}  // namespace chunkbombs
