#pragma once
// Writes a working image as a Windows BMP file: a picture that came from a paletted source
// keeps its depth (its colour table from the cDIBPal, its packed indices from the cDIBDither
// that loading filled); any other picture is written with 24 bits a pixel.
#include <cstdint>
#include <string>

#include "platform/Picture.h"

class cDib;
class cDIBPal;
class cDIBDither;

class cDIBSave {
public:
    // BitCount 1, 4, 8 or 24. True when the file was written. Nothing is written (and an
    // existing file is kept) when the image is empty, the bit count is not one of those, the
    // palette has fewer than 2^BitCount entries, the index bitmap does not match the image,
    // or the write fails.
    bool Save_BMP(const std::string& FileName, cDib& Dib, cDIBPal& Pal, cDIBDither& Dither, uint8_t BitCount);

    // A 24-bit BMP of pixels in the working image's layout (what a BMP encoder writes).
    static bool WriteBmp24(const std::string& FileName, const PixelView& Pixels,
                           std::string* Error = nullptr);
    // The same file as a work file (the untouched copy): replaced as safely, but without waiting
    // for the disk, since the work folder dies with the process.
    static bool WriteWorkBmp24(const std::string& FileName, const PixelView& Pixels,
                               std::string* Error = nullptr);
};
