#pragma once
// RLE8 and RLE4 BMP files for the tests and the benchmarks: a picture's codes in the longest forms
// encoders write, and the file around any codes.
#include <cstdint>
#include <string>
#include <vector>

namespace rlebmp {

inline void PutLe16(std::string& s, uint32_t v) {
    s += char(v & 255), s += char((v >> 8) & 255);
}
inline void PutLe32(std::string& s, uint32_t v) {
    PutLe16(s, v & 0xFFFF), PutLe16(s, v >> 16);
}

// The BMP of a width x height picture at `bitCount` bits (8: RLE8, 4: RLE4) whose pixel data are
// `codes`, their length given in the header, with a grey palette of every index the depth has.
inline std::string File(int width, int height, int bitCount, const std::string& codes) {
    const uint32_t entries = 1u << bitCount;
    std::string info;
    PutLe32(info, 40), PutLe32(info, uint32_t(width)), PutLe32(info, uint32_t(height)), PutLe16(info, 1);
    PutLe16(info, uint32_t(bitCount)), PutLe32(info, bitCount == 8 ? 1 : 2),
        PutLe32(info, uint32_t(codes.size()));
    PutLe32(info, 2835), PutLe32(info, 2835), PutLe32(info, entries), PutLe32(info, 0);
    for (uint32_t i = 0; i < entries; ++i) PutLe32(info, (i * 255 / (entries - 1)) * 0x010101u);
    std::string file = "BM";
    const uint32_t offset = uint32_t(14 + info.size());
    PutLe32(file, uint32_t(offset + codes.size())), PutLe32(file, 0), PutLe32(file, offset);
    return file + info + codes;
}

// The codes of `rows` (a row of indices each, bottom row first) in the longest forms encoders
// write: every pixel a run of its own (2 bytes), or, with `moveZeros`, a pixel of index 0 skipped
// by a move of one pixel (4 bytes); every row ended by an end-of-line code and the picture by an
// end-of-picture code. `four` writes RLE4 runs (an index 0 to 15 in both halves of the byte).
inline std::string OnePixelCodes(const std::vector<std::vector<uint8_t>>& rows, bool four, bool moveZeros) {
    std::string codes;
    for (const auto& row : rows) {
        for (const uint8_t index : row) {
            if (moveZeros && index == 0) {
                codes += std::string("\0\2\1\0", 4);
            } else {
                codes += char(1), codes += char(four ? (index << 4) | index : index);
            }
        }
        codes += std::string("\0\0", 2);
    }
    return codes + std::string("\0\1", 2);
}

// `code` `times` over.
inline std::string Repeated(const std::string& code, uint64_t times) {
    std::string out;
    out.reserve(code.size() * times);
    for (uint64_t i = 0; i < times; ++i) out += code;
    return out;
}

}  // namespace rlebmp
