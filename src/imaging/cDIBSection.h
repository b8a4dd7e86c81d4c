#pragma once
// A 24-bit picture buffer: 3 bytes a pixel (blue, green, red), rows padded to a multiple of 4
// bytes, the first row in memory being the bottom row as shown. It carries pictures to the
// JPEG writer (mIntelJPEGLibrary).
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/Surface.h"
#include "platform/Picture.h"

class cDIBSection {
public:
    cDIBSection() = default;
    ~cDIBSection() { ClearUp(); }
    cDIBSection(const cDIBSection&) = delete;
    cDIBSection& operator=(const cDIBSection&) = delete;

    // Puts the picture on the clipboard as a bitmap (AsDIB false); true when the clipboard took
    // it. AsDIB true is not supported and gives false.
    bool CopyToClipboard(bool AsDIB = false) const;
    // Makes the section for a 24-bit picture of that size; hDIB receives its handle (0 on
    // failure). True when it was made.
    bool CreateDIB(int Width, int Height, intptr_t& hDIB);
    // Copies a picture in at its own size; leaves no picture when it cannot be made.
    void CreateFromPicture(const Picture& Picture);
    // A new black picture of that size; the former one is gone in any case.
    bool Create(int Width, int Height);
    int32_t BytesPerScanLine() const { return (width_ * 3 + 3) & ~3; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // Copies from a surface onto this picture at (0, 0); a width or height below 0 means the
    // picture's own.
    void LoadPictureBlt(const Surface& SrcDC, int xSrc, int ySrc, int Width = -1, int Height = -1);
    // Copies this picture onto a surface at (x, y); a width or height below 0 means the
    // picture's own.
    void PaintPicture(const Surface& DC, int x, int y, int Width = -1, int Height = -1, int xSrc = 0,
                      int ySrc = 0) const;
    intptr_t hDIB() const { return bits_.empty() ? 0 : reinterpret_cast<intptr_t>(bits_.data()); }
    uint8_t* DIBSectionBitsPtr() { return bits_.empty() ? nullptr : bits_.data(); }
    const uint8_t* DIBSectionBitsPtr() const { return bits_.empty() ? nullptr : bits_.data(); }
    // Fills every pixel with noise: one random grey level each (Grey), or blue 0 with random
    // green and red.
    void RandomiseBits(bool Grey = false);
    // Frees the picture; Width and Height keep the former size.
    void ClearUp();
    // A new picture of NewWidth x NewHeight (note the order: height first): a copy when the
    // size is unchanged, else resampled bilinearly. nullptr when it cannot be made.
    std::unique_ptr<cDIBSection> Resample(int NewHeight, int NewWidth) const;

    // The picture in the working image's layout (bottom-up BGRX), for the writers.
    PixelBytes ToBGRX() const;

private:
    void ResampleInto(cDIBSection& Target) const;

    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint8_t> bits_;
};
