#pragma once
// The palette-index bitmap of a 1-, 4- or 8-bit picture (PalID), packed exactly as the bits
// of a bottom-up DIB of that depth (rows padded to 4 bytes, the leftmost pixel in the high
// bits), and the routines that reduce a working image to a palette and write it: to black and
// white (Stucki error diffusion around the mean grey), to greys and to any palette
// (Floyd-Steinberg), plus a colour count.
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

    // Two colours (palette entry 0 black, 1 white), threshold at the picture's mean grey, the
    // error spread over the Stucki kernel and scaled by 10 / ErrorDivisor (10 passes it whole).
    // An ErrorDivisor of 0 is refused: nothing changes and no event is raised.
    void DitherToBlackAndWhite(cDib& Dib, int32_t ErrorDivisor);
    // 2, 16 or 256 greys by the palette's count (index = grey, grey / 17, or black/white);
    // other counts are refused. The palette's entries are not read.
    void DitherToGreyPalette(cDib& Dib, cDIBPal& Pal, bool DiffuseErrors);
    // Any palette of 2, 16 or 256 entries with its nearest-colour search (made by one of its
    // Create operations); others are refused.
    void DitherToColorPalette(cDib& Dib, cDIBPal& Pal, bool DiffuseErrors);
    // Changes nothing; reports Progress 0 ... Height, then ProgressEnd.
    void DitherToTrueColor(cDib& Dib);
    // The number of distinct colours (the fourth byte plays no part); 0 without an image.
    int32_t CountColors(cDib& Dib);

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
