#include "imaging/cDib.h"

#include <cstring>
#include <limits>
#include <new>

bool cDib::Create(int Width, int Height, int32_t FillColor) {
    Destroy();
    width_ = Width;
    if (Width <= 0 || Height <= 0) return false;
    const int64_t bytes = int64_t{4} * Width * Height;
    if (bytes > std::numeric_limits<int32_t>::max()) return false;
    height_ = Height;
    sizeImage_ = static_cast<int32_t>(bytes);
    bits_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]);
    if (!bits_) return false;
    const uint8_t b = (FillColor >> 16) & 0xFF, g = (FillColor >> 8) & 0xFF, r = FillColor & 0xFF;
    if (b == 0 && g == 0 && r == 0) {
        std::memset(bits_.get(), 0, static_cast<size_t>(bytes));
    } else {
        uint8_t* p = bits_.get();
        for (int64_t i = 0; i < bytes; i += 4) {
            p[i] = b;
            p[i + 1] = g;
            p[i + 2] = r;
            p[i + 3] = 0;
        }
    }
    return true;
}

void cDib::Destroy() { bits_.reset(); }
