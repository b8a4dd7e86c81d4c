#pragma once
// The working image: a 32-bit picture in memory, 4 bytes a pixel (blue, green, red, a fourth
// byte the filters leave alone), rows of 4 x Width bytes with no padding, the first row in
// memory being the bottom row as shown. Every change to pixels happens on a cDib.
//
// Its drawing surface (hDC) is a Surface over its own bits; blits and stretches between
// surfaces are our own routines (imaging/Surface.h).
#include <cstdint>
#include <vector>

#include "imaging/Surface.h"
#include "platform/Events.h"
#include "platform/Picture.h"

class cDIBPal;
class cDIBDither;

class cDib {
public:
    cDib() = default;
    ~cDib() = default;
    cDib(const cDib&) = delete;
    cDib& operator=(const cDib&) = delete;

    // Makes a new image of the given size with every pixel FillColor (0x00BBGGRR). The former
    // image is gone in any case; false when the size is empty, too large for 4 x Width x Height
    // to fit a signed 32-bit number, or the memory cannot be had.
    bool Create(int Width, int Height, int32_t FillColor = 0);
    // Replaces the image with a copy of the picture's pixels. A paletted source (1 to 8 bits)
    // also fills Pal with its colour table and Dither with its packed index bitmap. Returns the
    // source's bits per pixel when 1 to 8, 24 for deeper sources, 0 when nothing was copied
    // (an empty picture leaves the image as it was).
    int CreateFromStdPicture(const Picture& Picture, cDIBPal& Pal, cDIBDither& Dither);
    // The same, taking the picture's pixel buffer over instead of copying it.
    int CreateFromStdPicture(Picture&& Picture, cDIBPal& Pal, cDIBDither& Dither);
    // Copies a Width x Height block from (xSrc, ySrc) of another surface over the whole image.
    void LoadBlt(const Surface& SrcDC, int xSrc, int ySrc);
    // Stretches the whole of SrcDib onto the whole of this image.
    void LoadDIBBlt(cDib& SrcDib);
    // Draws the whole image at (x, y) of a surface, Zoom times its size.
    void Paint(const Surface& DC, int x, int y, int Zoom = 1) const;
    // Draws a source rectangle of the image into a target rectangle of a surface, keeping the
    // nearest pixel (the only stretch mode callers use).
    void Stretch(const Surface& DC, int x, int y, int w, int h, int xSrc, int ySrc, int wSrc, int hSrc,
                 int StretchMode = COLORONCOLOR) const;
    // Frees the pixels; Width, Height and Size keep reporting the former size.
    void Destroy();
    // A quarter turn counter-clockwise (RotateLeft), then a left-right mirror, then a top-bottom
    // flip, as shown. Raises Progress per source row of a turn and ProgressEnd once. When the
    // memory for a turn cannot be had, the pixels stay as they were.
    void Orientation(bool RotateLeft, bool MirrorLeftRight, bool FlipTopBottom);
    // Where and how large the image is drawn inside a DstW x DstH area, aspect kept; never
    // less than one pixel a side in an area that has any.
    void GetBestFitInfo(int DstW, int DstH, int& Left, int& Top, int& Width, int& Height,
                        bool StretchFit = false) const;
    // Hands the image to the clipboard through the platform's clipboard hook.
    void CopyToClipboard() const;

    // The image's drawing surface; a null surface when there is no image.
    Surface hDC() { return Surface{width_, height_, lpBits()}; }
    // Non-zero while an image exists.
    intptr_t hDIB() const { return bits_.empty() ? 0 : reinterpret_cast<intptr_t>(bits_.data()); }
    uint8_t* lpBits() { return bits_.empty() ? nullptr : bits_.data(); }
    const uint8_t* lpBits() const { return bits_.empty() ? nullptr : bits_.data(); }
    int32_t Size() const { return sizeImage_; }
    int32_t BytesPerScanLine() const { return 4 * width_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

    // A read-only look at the pixels for the writers (empty when there is no image).
    PixelView View() const { return bits_.empty() ? PixelView{} : PixelView{width_, height_, bits_.data()}; }
    // Exchanges the images of two objects (pixels and sizes; event handlers stay).
    void Swap(cDib& Other);
    // Takes a complete pixel buffer of Width x Height over as the image; false (nothing
    // changed) when the buffer does not hold exactly 4 x Width x Height bytes.
    bool Adopt(int Width, int Height, PixelBytes&& Bits);
    // Hands the pixel buffer over (4 x Width x Height bytes) and leaves no image.
    PixelBytes TakeBits();

    Event<int32_t> Progress;
    Event<> ProgressEnd;

private:
    int fromPicture(const Picture& picture, PixelBytes* take, cDIBPal& pal, cDIBDither& dither);

    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t sizeImage_ = 0;
    PixelBytes bits_;
};
