#pragma once
// Pixel arrays of pictures: a picture's pixels as a two-dimensional array of colour triplets,
// read in one pass and written back in one pass. Our picture boxes hold 32-bit pictures, so
// the read always reports 32 bits a pixel; the packings of the other display depths (8, 15,
// 16 and 24 bits) are kept as pure conversions between a display-format bitmap and the array.
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace DDBHelper {

struct RGBTriplet {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
};

// Indexed (x, y), y = 0 the top row; the triplets of one row lie next to each other. Indices
// are size_t, so every width a picture may have works.
class PixelArray {
public:
    void Resize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    RGBTriplet& operator()(int x, int y) { return data_[index(x, y)]; }
    const RGBTriplet& operator()(int x, int y) const { return data_[index(x, y)]; }
    RGBTriplet* Row(int y) { return data_.data() + index(0, y); }
    const RGBTriplet* Row(int y) const { return data_.data() + index(0, y); }

private:
    size_t index(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(width_) + x; }
    int width_ = 0;
    int height_ = 0;
    std::vector<RGBTriplet> data_;
};

// An error of these routines, with its number (1001 depth, 1002 palette), source and text.
class DDBError : public std::runtime_error {
public:
    DDBError(int number, std::string source, const std::string& description)
        : std::runtime_error(description), Number(number), Source(std::move(source)) {}
    int Number;
    std::string Source;
};

// A bitmap in a display format: rows from the top, each a whole number of 16-bit words.
// At 8 bits each byte indexes `palette` (0x00BBGGRR entries).
struct DeviceBitmap {
    int width = 0;
    int height = 0;
    int16_t bitsPerPixel = 32;
    std::vector<uint8_t> bits;
    std::vector<uint32_t> palette;
};

// Bytes in one row of a display-format bitmap; raises error 1001 for a depth other than 8,
// 15, 16, 24 or 32.
size_t RowBytes(int width, int16_t bitsPerPixel, const char* source);

// The display format to the array: channels are not rescaled, so 15 and 16 bits give the raw
// 5- and 6-bit values. Raises 1001 for a depth it does not know, 1002 at 8 bits without a palette.
void ReadPixels(const DeviceBitmap& bitmap, PixelArray& pixels);
// The array to the display format. At 15 and 16 bits channels above the format's top are
// first lowered to it in the caller's array itself; at 8 bits each pixel takes the nearest
// palette entry. Raises as ReadPixels.
DeviceBitmap WritePixels(PixelArray& pixels, int16_t bitsPerPixel, const std::vector<uint32_t>& palette = {});

// Our pictures carry no palette to bring in line with a system palette: nothing to match.
void MatchColorPalette(QImage& picture);
// The picture's pixels into `pixels` (sized to the picture) and its depth, always 32.
void GetBitmapPixels(const QImage& picture, PixelArray& pixels, int16_t& bitsPerPixel);
// The array into `picture`, which takes the array's size. `bitsPerPixel` says how the array's
// channels are scaled (as GetBitmapPixels or ReadPixels delivered them); raises 1001 for an
// unknown depth and clamps at 15 and 16 bits as WritePixels does.
void SetBitmapPixels(QImage& picture, int16_t bitsPerPixel, PixelArray& pixels);

}  // namespace DDBHelper
