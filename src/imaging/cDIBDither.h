#pragma once
// The palette-index bitmap of a 1-, 4- or 8-bit picture (PalID), packed exactly as the bits
// of a bottom-up DIB of that depth (rows padded to 4 bytes), and the dithering routines that
// write it.
#include <cstdint>
#include <vector>

#include "platform/Events.h"

class cDib;
class cDIBPal;

class cDIBDither {
public:
    // Replaces PalID with rowBytes x Height zero bytes; returns the first byte, or nullptr
    // when the size is not legal (then PalID keeps its former contents).
    uint8_t* InitializePalID(int32_t Width, int32_t Height, uint8_t BitCount);
    const std::vector<uint8_t>& PalID() const { return palID_; }
    uint8_t* PalIDPtr() { return palID_.empty() ? nullptr : palID_.data(); }
    int32_t PalIDRowBytes() const { return rowBytes_; }
    int32_t PalIDHeight() const { return rows_; }

    Event<int32_t> Progress;
    Event<> ProgressEnd;

private:
    std::vector<uint8_t> palID_;
    int32_t rowBytes_ = 0;
    int32_t rows_ = 0;
};
