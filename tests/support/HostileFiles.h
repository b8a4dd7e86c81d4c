#pragma once
// Valid files of few bytes whose pictures are as large as the loader's limits allow
// (16,000 x 15,625), and the process's resident peak, to see what loading them costs.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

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
