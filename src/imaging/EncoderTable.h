#pragma once
// The picture encoders the program writes with: every format of the format table
// (platform/PictureFormats.h) that has a writer, and the class identifiers that name them.
#include <cstdint>
#include <string>

#include "platform/Picture.h"
#include "platform/PictureCodec.h"

struct Guid {
    uint8_t Data[16] = {};
    bool operator==(const Guid&) const = default;
};

// Reads a GUID in its braced text form ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"), in the byte
// order of a class identifier in memory. False (Out unchanged) when the text is not one.
bool GuidFromText(const std::string& Text, Guid& Out);

namespace encoders {

// Writes pixels (bottom-up BGRX) in `format` with its writer of the format table: JPEG at
// `quality` (1 to 100), GIF with an optimal 256-colour palette, PNG 8-bit RGB, TIFF uncompressed
// 24-bit, BMP 24-bit. The target is replaced only after a complete write. InvalidParameter for
// no pixels or a format the table has no writer for.
GpStatus Write(codec::Format format, const PixelView& pixels, const std::string& path, int quality);

}  // namespace encoders
