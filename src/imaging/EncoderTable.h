#pragma once
// The picture encoders the program can write with, in the order they are listed: each with its
// class identifier, its MIME type and its file-name patterns (as "*.JPG;*.JPEG;...").
#include <array>
#include <cstdint>
#include <string>

#include "platform/Picture.h"

struct Guid {
    uint8_t Data[16] = {};
    bool operator==(const Guid&) const = default;
};

// Reads a GUID in its braced text form ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"), in the byte
// order of a class identifier in memory. False (Out unchanged) when the text is not one.
bool GuidFromText(const std::string& Text, Guid& Out);

namespace encoders {

enum class Kind { Bmp, Jpeg, Gif, Tiff, Png };

struct Encoder {
    Kind kind;
    const char* clsid;  // braced text
    const char* mimeType;
    const char* extensions;
};

inline constexpr std::array<Encoder, 5> kEncoders = {{
    {Kind::Bmp, "{4C6D6172-696E-6400-0001-42D0E4C0DE01}", "image/bmp", "*.BMP;*.DIB;*.RLE"},
    {Kind::Jpeg, "{4C6D6172-696E-6400-0001-42D0E4C0DE02}", "image/jpeg", "*.JPG;*.JPEG;*.JPE;*.JFIF"},
    {Kind::Gif, "{4C6D6172-696E-6400-0001-42D0E4C0DE03}", "image/gif", "*.GIF"},
    {Kind::Tiff, "{4C6D6172-696E-6400-0001-42D0E4C0DE04}", "image/tiff", "*.TIF;*.TIFF"},
    {Kind::Png, "{4C6D6172-696E-6400-0001-42D0E4C0DE05}", "image/png", "*.PNG"},
}};

// Writes pixels (bottom-up BGRX) with one encoder: JPEG at `quality` (1 to 100), GIF with an
// optimal 256-colour palette, PNG 8-bit RGB, TIFF uncompressed 24-bit, BMP 24-bit. The target
// is replaced only after a complete write.
GpStatus Write(Kind kind, const PixelView& pixels, const std::string& path, int quality);

}  // namespace encoders
