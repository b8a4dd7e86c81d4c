#include "imaging/cDIBSave.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/cDIBDither.h"
#include "imaging/cDIBPal.h"
#include "imaging/cDib.h"
#include "platform/AtomicFile.h"

namespace {

void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = (v >> (8 * i)) & 0xFF;
}

// The 14-byte file header, the 40-byte info header and room for P bytes of colour table.
std::vector<uint8_t> headers(int width, int height, int bitCount, uint32_t tableBytes, uint32_t pixelBytes) {
    std::vector<uint8_t> h(54 + tableBytes, 0);
    h[0] = 'B';
    h[1] = 'M';
    put32(h, 2, 54 + tableBytes + pixelBytes);
    put32(h, 10, 54 + tableBytes);
    put32(h, 14, 40);
    put32(h, 18, static_cast<uint32_t>(width));
    put32(h, 22, static_cast<uint32_t>(height));
    put16(h, 26, 1);
    put16(h, 28, static_cast<uint32_t>(bitCount));
    return h;
}

bool writeParts(const std::string& path, const std::vector<uint8_t>& head, const uint8_t* pixels,
                size_t pixelBytes, std::string* error) {
    return atomicfile::WriteFile(
        path,
        [&](std::FILE* f) {
            return std::fwrite(head.data(), 1, head.size(), f) == head.size() &&
                   std::fwrite(pixels, 1, pixelBytes, f) == pixelBytes;
        },
        error);
}

}  // namespace

namespace {

// The 24-bit BMP of `pixels`: its rows are converted a strip at a time straight into the file,
// so no second picture-sized buffer is taken.
bool writeBmp24(const std::string& path, const PixelView& pixels, std::string* error, bool workFile) {
    if (!pixels.bits || pixels.width <= 0 || pixels.height <= 0) return false;
    const int64_t rowBytes = ((int64_t{pixels.width} * 24 + 31) / 32) * 4;
    const int64_t total = rowBytes * pixels.height;
    if (total + 54 > INT32_MAX) return false;
    const auto head = headers(pixels.width, pixels.height, 24, 0, static_cast<uint32_t>(total));
    const auto write = [&](std::FILE* f) {
        if (std::fwrite(head.data(), 1, head.size(), f) != head.size()) return false;
        const int stripRows = static_cast<int>(std::max<int64_t>(1, (int64_t{1} << 20) / rowBytes));
        // The padding at each row's end stays zero.
        std::vector<uint8_t> strip(static_cast<size_t>(rowBytes * std::min(stripRows, pixels.height)), 0);
        const size_t w = static_cast<size_t>(pixels.width);
        for (int y0 = 0; y0 < pixels.height; y0 += stripRows) {
            const int rows = std::min(stripRows, pixels.height - y0);
            for (int r = 0; r < rows; ++r) {
                const uint8_t* from = pixels.bits + static_cast<size_t>(y0 + r) * w * 4;
                uint8_t* to = strip.data() + static_cast<size_t>(r) * static_cast<size_t>(rowBytes);
                // Four bytes at a time; each pixel's fourth byte is overwritten by the next one.
                for (size_t x = 0; x + 1 < w; ++x) std::memcpy(to + x * 3, from + x * 4, 4);
                std::memcpy(to + (w - 1) * 3, from + (w - 1) * 4, 3);
            }
            const size_t bytes = static_cast<size_t>(rows) * static_cast<size_t>(rowBytes);
            if (std::fwrite(strip.data(), 1, bytes, f) != bytes) return false;
        }
        return true;
    };
    return workFile ? atomicfile::WriteWorkFile(path, write, error)
                    : atomicfile::WriteFile(path, write, error);
}

}  // namespace

bool cDIBSave::WriteBmp24(const std::string& FileName, const PixelView& Pixels, std::string* Error) {
    return writeBmp24(FileName, Pixels, Error, false);
}

bool cDIBSave::WriteWorkBmp24(const std::string& FileName, const PixelView& Pixels, std::string* Error) {
    return writeBmp24(FileName, Pixels, Error, true);
}

bool cDIBSave::Save_BMP(const std::string& FileName, cDib& Dib, cDIBPal& Pal, cDIBDither& Dither,
                        uint8_t BitCount) {
    if (Dib.hDIB() == 0) return false;
    if (BitCount == 24) return WriteBmp24(FileName, Dib.View());
    if (BitCount != 1 && BitCount != 4 && BitCount != 8) return false;

    const int colours = 1 << BitCount;
    const int64_t rowBytes = ((int64_t{Dib.Width()} * BitCount + 31) / 32) * 4;
    const int64_t total = rowBytes * Dib.Height();
    // The colour table needs every entry, and the index bitmap must be this picture's.
    if (Pal.Count() < colours) return false;
    if (Dither.PalIDRowBytes() != rowBytes || Dither.PalIDHeight() != Dib.Height() ||
        Dither.PalID().size() != static_cast<size_t>(total))
        return false;

    auto head = headers(Dib.Width(), Dib.Height(), BitCount, static_cast<uint32_t>(colours * 4),
                        static_cast<uint32_t>(total));
    for (int i = 0; i < colours; ++i) {
        const auto index = static_cast<uint8_t>(i);
        const size_t at = 54 + static_cast<size_t>(i) * 4;
        head[at] = Pal.rgbB(index);
        head[at + 1] = Pal.rgbG(index);
        head[at + 2] = Pal.rgbR(index);
        head[at + 3] = 0;
    }
    return writeParts(FileName, head, Dither.PalID().data(), Dither.PalID().size(), nullptr);
}
