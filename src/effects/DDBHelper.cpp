/*
 * Converts between pixel buffers, either packed display formats or 32-bit QImages, and an array of
 * colour triplets. ReadPixels and WritePixels mirror each other: both take the row stride from
 * RowBytes, which also rejects unknown depths, and both refuse 8 bits without a palette.
 * SetBitmapPixels uses WritePixels just for its clamping of the caller's array, then scales the
 * packed channels up to 8 bits itself. Failures of depth or palette leave as a DDBError.
 */
#include "effects/DDBHelper.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace DDBHelper {

namespace {

[[noreturn]] void DepthError(int16_t bitsPerPixel, const char* source) {
    throw DDBError(1001, source, "Invalid number of bits per pixel: " + std::to_string(bitsPerPixel));
}

[[noreturn]] void PaletteError() {
    throw DDBError(1002, "DDBHelper.MatchColorPalette", "Error matching bitmap palette");
}

uint8_t NearestIndex(const std::vector<uint32_t>& palette, const RGBTriplet& c) {
    int best = 0;
    int bestDistance = INT_MAX;
    // Entries past 256 are not looked at, since the index has to fit in one byte.
    for (size_t i = 0; i < palette.size() && i < 256; ++i) {
        const int r = static_cast<int>(palette[i] & 0xFF) - c.red;
        const int g = static_cast<int>((palette[i] >> 8) & 0xFF) - c.green;
        const int b = static_cast<int>((palette[i] >> 16) & 0xFF) - c.blue;
        const int d = r * r + g * g + b * b;
        // The distance is the sum of squared channel differences, and the strict comparison lets
        // the lowest index win a tie. With black at 0 and white at 1, a grey of 128 scores 49152
        // against 48387 and takes index 1.
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return static_cast<uint8_t>(best);
}

// A raw 5- or 6-bit channel brought to the 8-bit scale of our pictures.
uint8_t Expand(int value, int top) {
    // Adding half of top rounds to the nearest step: 16 of 31 gives 4095 / 31 = 132, and 31 of 31
    // gives 255. The value must not exceed top, or the result no longer fits the byte.
    return static_cast<uint8_t>((value * 255 + top / 2) / top);
}

}  // namespace

void PixelArray::Resize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // Old contents are dropped even when the size stays the same; every triplet starts out black.
    data_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), RGBTriplet{});
}

size_t RowBytes(int width, int16_t bitsPerPixel, const char* source) {
    size_t bytes = 0;
    const auto w = static_cast<size_t>(std::max(width, 0));
    switch (bitsPerPixel) {
        case 8:
            bytes = w;
            break;
        case 15:
        case 16:
            bytes = 2 * w;
            break;
        case 24:
            bytes = 3 * w;
            break;
        case 32:
            bytes = 4 * w;
            break;
        default:
            DepthError(bitsPerPixel, source);
    }
    // Odd lengths get one padding byte to fill the last 16-bit word: 5 pixels at 24 bits need 15
    // bytes and take 16.
    return bytes + (bytes & 1);
}

void ReadPixels(const DeviceBitmap& bitmap, PixelArray& pixels) {
    const char* source = "DDBHelper.GetBitmapPixels";
    const size_t rowBytes = RowBytes(bitmap.width, bitmap.bitsPerPixel, source);
    // Both checks come before the resize, so an error leaves the caller's array as it was.
    if (bitmap.bitsPerPixel == 8 && bitmap.palette.empty()) PaletteError();
    pixels.Resize(bitmap.width, bitmap.height);
    const auto w = static_cast<size_t>(pixels.Width());
    for (int y = 0; y < pixels.Height(); ++y) {
        // The bitmap's bits must hold rowBytes times height bytes; the row pointers are computed
        // on that basis.
        const uint8_t* row = bitmap.bits.data() + static_cast<size_t>(y) * rowBytes;
        RGBTriplet* out = pixels.Row(y);
        switch (bitmap.bitsPerPixel) {
            case 8:
                for (size_t x = 0; x < w; ++x) {
                    // A pixel index beyond the end of a short palette reads as black.
                    const uint32_t entry = row[x] < bitmap.palette.size() ? bitmap.palette[row[x]] : 0;
                    out[x] = {static_cast<uint8_t>(entry >> 16), static_cast<uint8_t>(entry >> 8),
                              static_cast<uint8_t>(entry)};
                }
                break;
            case 15:
            case 16:
                for (size_t x = 0; x < w; ++x) {
                    // The low byte comes first. At 16 bits the bytes E0 07 make 2016, which splits
                    // into blue 0, green 63 and red 0.
                    const unsigned v = row[2 * x + 1] * 256u + row[2 * x];
                    if (bitmap.bitsPerPixel == 15)
                        out[x] = {static_cast<uint8_t>(v % 32), static_cast<uint8_t>((v / 32) % 32),
                                  static_cast<uint8_t>(v / 1024 % 32)};
                    else
                        out[x] = {static_cast<uint8_t>(v % 32), static_cast<uint8_t>((v / 32) % 64),
                                  static_cast<uint8_t>(v / 2048)};
                }
                break;
            case 24:
                // Works because a triplet is three bytes in the order blue, green, red; a padding
                // byte at the row's end is not copied.
                std::memcpy(out, row, 3 * w);
                break;
            default:
                for (size_t x = 0; x < w; ++x) out[x] = {row[4 * x], row[4 * x + 1], row[4 * x + 2]};
                break;
        }
    }
}

DeviceBitmap WritePixels(PixelArray& pixels, int16_t bitsPerPixel, const std::vector<uint32_t>& palette) {
    const char* source = "DDBHelper.SetBitmapPixels";
    DeviceBitmap bitmap;
    bitmap.width = pixels.Width();
    bitmap.height = pixels.Height();
    bitmap.bitsPerPixel = bitsPerPixel;
    const size_t rowBytes = RowBytes(bitmap.width, bitsPerPixel, source);
    if (bitsPerPixel == 8 && palette.empty()) PaletteError();
    bitmap.palette = palette;
    // The zero fill also settles the bytes no loop writes: the row padding and the fourth byte at
    // 32 bits.
    bitmap.bits.assign(rowBytes * static_cast<size_t>(bitmap.height), 0);
    const auto w = static_cast<size_t>(bitmap.width);
    for (int y = 0; y < bitmap.height; ++y) {
        uint8_t* row = bitmap.bits.data() + static_cast<size_t>(y) * rowBytes;
        RGBTriplet* in = pixels.Row(y);
        switch (bitsPerPixel) {
            case 8:
                for (size_t x = 0; x < w; ++x) row[x] = NearestIndex(palette, in[x]);
                break;
            case 15:
            case 16:
                for (size_t x = 0; x < w; ++x) {
                    // A reference, not a copy: the clamped channels must land in the caller's
                    // array, where SetBitmapPixels reads them afterwards.
                    RGBTriplet& c = in[x];
                    const uint8_t greenTop = bitsPerPixel == 15 ? 31 : 63;
                    c.red = std::min<uint8_t>(c.red, 31);
                    c.green = std::min<uint8_t>(c.green, greenTop);
                    c.blue = std::min<uint8_t>(c.blue, 31);
                    // Red takes the top bits and blue the lowest five. At 16 bits, red 31, green
                    // 63 and blue 0 give 2047 * 32 = 65504, stored as E0 FF.
                    const unsigned v = bitsPerPixel == 15 ? (c.red * 32u + c.green) * 32u + c.blue
                                                          : (c.red * 64u + c.green) * 32u + c.blue;
                    row[2 * x] = static_cast<uint8_t>(v % 256);
                    row[2 * x + 1] = static_cast<uint8_t>(v / 256);
                }
                break;
            case 24:
                std::memcpy(row, in, 3 * w);
                break;
            default:
                for (size_t x = 0; x < w; ++x) {
                    row[4 * x] = in[x].blue;
                    row[4 * x + 1] = in[x].green;
                    row[4 * x + 2] = in[x].red;
                }
                break;
        }
    }
    return bitmap;
}

void MatchColorPalette(QImage& picture) {
    (void)picture;
}

void GetBitmapPixels(const QImage& picture, PixelArray& pixels, int16_t& bitsPerPixel) {
    // Anything but 32 bits is converted first, because the loop below reads four bytes a pixel.
    const QImage image = picture.depth() == 32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    bitsPerPixel = 32;
    pixels.Resize(image.width(), image.height());
    const auto w = static_cast<size_t>(image.width());
    for (int y = 0; y < image.height(); ++y) {
        const uint8_t* row = image.constScanLine(y);
        RGBTriplet* out = pixels.Row(y);
        for (size_t x = 0; x < w; ++x) out[x] = {row[4 * x], row[4 * x + 1], row[4 * x + 2]};
    }
}

void SetBitmapPixels(QImage& picture, int16_t bitsPerPixel, PixelArray& pixels) {
    // The row size itself is discarded; the call is there to raise 1001 before the array or the
    // picture is touched.
    const char* source = "DDBHelper.SetBitmapPixels";
    (void)RowBytes(pixels.Width(), bitsPerPixel, source);
    int redTop = 255, greenTop = 255, blueTop = 255;
    if (bitsPerPixel == 15 || bitsPerPixel == 16) {
        // The clamping of the packed formats, in the caller's array, before the write.
        (void)WritePixels(pixels, bitsPerPixel);
        redTop = blueTop = 31;
        greenTop = bitsPerPixel == 15 ? 31 : 63;
    }
    if (picture.width() != pixels.Width() || picture.height() != pixels.Height() ||
        picture.format() != QImage::Format_RGB32)
        picture = QImage(pixels.Width(), pixels.Height(), QImage::Format_RGB32);
    // An array without pixels ends here with a null picture, and so does a failed allocation.
    if (picture.isNull()) return;
    const auto w = static_cast<size_t>(pixels.Width());
    // At 8, 24 and 32 bits the channels already span 0 to 255 and are copied; the packed depths,
    // clamped above, go through Expand.
    const bool full = redTop == 255;
    for (int y = 0; y < pixels.Height(); ++y) {
        uint8_t* row = picture.scanLine(y);
        const RGBTriplet* in = pixels.Row(y);
        for (size_t x = 0; x < w; ++x) {
            row[4 * x] = full ? in[x].blue : Expand(in[x].blue, blueTop);
            row[4 * x + 1] = full ? in[x].green : Expand(in[x].green, greenTop);
            row[4 * x + 2] = full ? in[x].red : Expand(in[x].red, redTop);
            row[4 * x + 3] = 0xFF;
        }
    }
}

}  // namespace DDBHelper
