#pragma once
// Files of few bytes whose pictures are as large as the loader's limits allow (16,000 x 15,625),
// valid or cut short, and the process's resident peak, to see what loading them costs.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// libjpeg's headers need size_t and FILE declared before them.
#include <jpeglib.h>

namespace hostilefiles {

inline constexpr uint32_t kWidth = 16000, kHeight = 15625;

// A GIF of 35 bytes: the large logical screen with a frame of one pixel on it.
inline std::string ScreenGif() {
    std::string g = "GIF89a";
    for (uint32_t v : {kWidth, kHeight}) g += char(v & 255), g += char(v >> 8);
    g += std::string("\x80\x00\x00\x00\x00\x00\xff\xff\xff", 9);  // two colours
    g += std::string(",\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
    // LZW codes of 3 bits: clear, 0, end.
    g += std::string("\x02\x02\x44\x01\x00;", 6);
    return g;
}

// Writes a 1-bit palette PNG of the large size, every row zero: about 30 KB.
inline bool WriteOneBitPng(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, kWidth, kHeight, 1, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[2] = {{0, 0, 0}, {255, 255, 255}};
    png_set_PLTE(png, info, colours, 2);
    png_write_info(png, info);
    std::vector<png_byte> row(kWidth / 8, 0);
    for (uint32_t y = 0; y < kHeight; ++y) png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

// An RGB JPEG of width x height in memory at `quality`, Huffman- or arithmetic-coded, baseline
// or progressive; `fill(y, row)` gives row y's 3 x width samples, each row starting as grey.
inline std::string EncodeRgbJpeg(uint32_t width, uint32_t height, int quality, bool arithmetic, bool progressive,
                                 const std::function<void(uint32_t, JSAMPLE*)>& fill = {}) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = width;
    c.image_height = height;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    c.arith_code = arithmetic ? TRUE : FALSE;
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * 3, 128);
    JSAMPROW r = row.data();
    while (c.next_scanline < c.image_height) {
        if (fill) fill(c.next_scanline, row.data());
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    std::string s(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    jpeg_destroy_compress(&c);
    return s;
}

// A flat grey JPEG `width` wide and `rows` high, Huffman- or arithmetic-coded, whose frame
// header then claims the large size; the file is cut to at most `keep` bytes, so it ends in
// the middle of its scan. A progressive one keeps its first scan and ends there.
inline std::string ClaimingJpeg(uint32_t width, uint32_t rows, bool arithmetic, size_t keep,
                                bool progressive = false) {
    std::string s = EncodeRgbJpeg(width, rows, 50, arithmetic, progressive);
    const size_t sof =
        s.find(progressive ? (arithmetic ? "\xFF\xCA" : "\xFF\xC2") : (arithmetic ? "\xFF\xC9" : "\xFF\xC0"));
    const size_t sos = s.find("\xFF\xDA");
    if (sof == std::string::npos || sos == std::string::npos) return {};
    s[sof + 5] = char(kHeight >> 8), s[sof + 6] = char(kHeight & 255);
    s[sof + 7] = char(kWidth >> 8), s[sof + 8] = char(kWidth & 255);
    // At least a few bytes of the scan are kept.
    const size_t scan = sos + 2 + ((size_t(uint8_t(s[sos + 2])) << 8) | uint8_t(s[sos + 3]));
    s.resize(std::min(s.size() - 2, std::max(keep, scan + 4)));
    // Arithmetic coding reads a marker in its data as the end of the data, the rest zeros: the
    // first scan, ended so, stands for every block of the picture.
    if (progressive) s += "\xFF\xD9";
    return s;
}

// The resident peak of the process in kB (VmHWM).
inline long PeakKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// Starts the resident peak afresh from the present resident size; false where the system
// does not allow it.
inline bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

}  // namespace hostilefiles
