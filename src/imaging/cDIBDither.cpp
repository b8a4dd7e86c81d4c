#include "imaging/cDIBDither.h"

#include <limits>

uint8_t* cDIBDither::InitializePalID(int32_t Width, int32_t Height, uint8_t BitCount) {
    const int64_t rowBytes = ((int64_t{BitCount} * Width + 31) / 32) * 4;
    if (rowBytes < 1 || Height < 1) return nullptr;
    if (rowBytes * Height > std::numeric_limits<int32_t>::max()) return nullptr;
    palID_.assign(static_cast<size_t>(rowBytes * Height), 0);
    rowBytes_ = static_cast<int32_t>(rowBytes);
    rows_ = Height;
    return palID_.data();
}
