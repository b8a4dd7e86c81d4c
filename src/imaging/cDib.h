#pragma once
// The working image: a 32-bit picture in memory, 4 bytes a pixel (blue, green, red, a fourth
// byte the filters leave alone), rows of 4 x Width bytes with no padding, the first row in
// memory being the bottom row as shown. Every change to pixels happens on a cDib.
#include <cstdint>
#include <memory>

#include "platform/Events.h"

class cDib {
public:
    cDib() = default;
    ~cDib() = default;
    cDib(const cDib&) = delete;
    cDib& operator=(const cDib&) = delete;

    // Makes a new image of the given size with every pixel FillColor (0x00BBGGRR).
    bool Create(int Width, int Height, int32_t FillColor = 0);
    // Frees the pixels; Width, Height and Size keep reporting the former size.
    void Destroy();

    // Non-zero while an image exists.
    intptr_t hDIB() const { return bits_ ? reinterpret_cast<intptr_t>(bits_.get()) : 0; }
    uint8_t* lpBits() { return bits_.get(); }
    const uint8_t* lpBits() const { return bits_.get(); }
    int32_t Size() const { return sizeImage_; }
    int32_t BytesPerScanLine() const { return 4 * width_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

    Event<int32_t> Progress;
    Event<> ProgressEnd;

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t sizeImage_ = 0;
    std::unique_ptr<uint8_t[]> bits_;
};
