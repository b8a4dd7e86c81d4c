#pragma once
// Small picture files for the browser tests, written through the program's own writers: a
// colour gradient of a given size in each format, a JPEG that carries an EXIF orientation,
// and files that only look like pictures.
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/cDIBSave.h"
#include "platform/PictureCodec.h"
#include "support/TestSupport.h"

namespace picturefiles {

// A gradient with a tint, so that sizes, turns and colours all show in the pixels.
inline Picture Gradient(int width, int height, uint8_t tint = 60) {
    Picture p;
    p.width = width;
    p.height = height;
    p.bitsPerPixel = 32;
    p.bits.resize(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* px = &p.bits[(size_t(y) * width + x) * 4];
            px[0] = tint;
            px[1] = uint8_t(255 * x / std::max(1, width - 1));
            px[2] = uint8_t(255 * y / std::max(1, height - 1));
            px[3] = 0;
        }
    return p;
}

inline PixelView View(const Picture& p) {
    return PixelView{p.width, p.height, p.bits.data()};
}

// Writes the gradient in the format the extension names (jpg/jpeg, png, tif/tiff, bmp, gif).
inline bool Write(const std::string& path, int width, int height, uint8_t tint = 60) {
    const Picture p = Gradient(width, height, tint);
    std::string ext = path.substr(path.find_last_of('.') + 1);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "jpg" || ext == "jpeg") return codec::SaveJpeg(path, View(p), 95) == GpStatus::Ok;
    if (ext == "png") return codec::SavePng(path, View(p)) == GpStatus::Ok;
    if (ext == "tif" || ext == "tiff") return codec::SaveTiff(path, View(p)) == GpStatus::Ok;
    if (ext == "bmp") return cDIBSave::WriteBmp24(path, View(p));
    if (ext == "gif") {
        // Grey levels of the green ramp.
        std::vector<uint32_t> palette(256);
        for (uint32_t i = 0; i < 256; ++i) palette[i] = i | (i << 8) | (i << 16);
        std::vector<uint8_t> indices(size_t(width) * height);
        for (size_t i = 0; i < indices.size(); ++i) indices[i] = p.bits[i * 4 + 1];
        return codec::SaveGif(path, width, height, palette, indices) == GpStatus::Ok;
    }
    return false;
}

// A JPEG whose EXIF block asks for the given orientation (6: turn a quarter clockwise).
inline bool WriteOrientedJpeg(const std::string& path, int width, int height, int orientation) {
    std::vector<uint8_t> jpeg;
    const Picture p = Gradient(width, height);
    if (codec::EncodeJpeg(View(p), 95, jpeg) != GpStatus::Ok) return false;
    const uint8_t tiff[] = {
        'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, uint8_t(orientation),
        0,   0,   0,  0, 0, 0, 0};
    std::string app1 =
        std::string("Exif\0\0", 6) + std::string(reinterpret_cast<const char*>(tiff), sizeof tiff);
    const size_t length = app1.size() + 2;
    std::string bytes(reinterpret_cast<const char*>(jpeg.data()), 2);
    bytes += char(0xFF);
    bytes += char(0xE1);
    bytes += char(length >> 8);
    bytes += char(length & 0xFF);
    bytes += app1;
    bytes.append(reinterpret_cast<const char*>(jpeg.data()) + 2, jpeg.size() - 2);
    testsupport::writeFile(path, bytes);
    return true;
}

// A PNG header that claims 100000 x 100000 pixels, with nothing behind it.
inline void WriteHugePngHeader(const std::string& path) {
    std::string ihdr("IHDR", 4);
    for (uint32_t v : {100000u, 100000u}) {
        for (int s = 24; s >= 0; s -= 8) ihdr += char((v >> s) & 0xFF);
    }
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    bytes += std::string("\0\0\0\x0d", 4) + ihdr;
    const uint32_t crc = testsupport::crc32(ihdr);
    for (int s = 24; s >= 0; s -= 8) bytes += char((crc >> s) & 0xFF);
    testsupport::writeFile(path, bytes);
}

}  // namespace picturefiles
