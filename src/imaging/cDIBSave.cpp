/*
 * Checks that image, colour table and packed index rows fit together before handing them to the
 * codec. Save_BMP passes 24-bit requests on from the image's own pixels and ignores Pal and
 * Dither; for 1, 4 or 8 bits the pixels come from Dither's PalID, which must have been filled for
 * this image beforehand.
 */
#include "imaging/cDIBSave.h"

#include <vector>

#include "imaging/cDIBDither.h"
#include "imaging/cDIBPal.h"
#include "imaging/cDib.h"
#include "platform/PictureCodec.h"

bool cDIBSave::WriteBmp24(const std::string& FileName, const PixelView& Pixels, std::string* Error) {
    return codec::SaveBmp(FileName, Pixels, Error) == GpStatus::Ok;
}

bool cDIBSave::WriteWorkBmp24(const std::string& FileName, const PixelView& Pixels, std::string* Error) {
    return codec::SaveWorkBmp(FileName, Pixels, Error) == GpStatus::Ok;
}

bool cDIBSave::Save_BMP(const std::string& FileName, cDib& Dib, cDIBPal& Pal, cDIBDither& Dither,
                        uint8_t BitCount) {
    if (Dib.hDIB() == 0) return false;
    if (BitCount == 24) return WriteBmp24(FileName, Dib.View());
    if (BitCount != 1 && BitCount != 4 && BitCount != 8) return false;

    const int colours = 1 << BitCount;
    // Rows are padded to 32 bits: 10 pixels at 4 bits are 40 bits, giving 8 bytes.
    const int64_t rowBytes = ((int64_t{Dib.Width()} * BitCount + 31) / 32) * 4;
    const int64_t total = rowBytes * Dib.Height();
    // The colour table needs every entry, and the index bitmap must be this picture's.
    if (Pal.Count() < colours) return false;
    if (Dither.PalIDRowBytes() != rowBytes || Dither.PalIDHeight() != Dib.Height() ||
        Dither.PalID().size() != static_cast<size_t>(total))
        return false;

    std::vector<uint32_t> palette(static_cast<size_t>(colours));
    for (int i = 0; i < colours; ++i) {
        const auto index = static_cast<uint8_t>(i);
        // Red sits in bits 16 to 23 and blue lowest, so pure red is 0x00FF0000.
        palette[static_cast<size_t>(i)] =
            uint32_t{Pal.rgbB(index)} | uint32_t{Pal.rgbG(index)} << 8 | uint32_t{Pal.rgbR(index)} << 16;
    }
    return codec::SaveBmpIndexed(FileName, Dib.Width(), Dib.Height(), BitCount, palette, Dither.PalID()) ==
           GpStatus::Ok;
}
