#pragma once
// Writes one picture as an icon file (ICO) holding a single 16 x 16 or 32 x 32 image at 1, 4, 8
// or 24 bits a pixel. Pixels of the mask colour become transparent.
#include <cstdint>
#include <string>

#include "platform/Picture.h"

namespace modICO {

// The mask colour as a colour value (red + 256 x green + 65536 x blue): red 255, green 192,
// blue 128.
inline constexpr uint32_t kMaskColor = 0x80C0FF;

// The icon file's bytes for the top-left N x N pixels of `source` (bottom-up BGRX); empty for a
// bit depth other than 1, 4, 8 and 24 or a size other than 16 and 32. Pixels of the mask colour
// are written black with mask bit 1; a source smaller than N x N is padded with black.
std::string IconBytes(const Picture& source, int BitDepth, int N);

// Writes the icon to FileName, replacing any older file only after a complete write. False
// (and no file written) for an unsupported depth or size, or when the file cannot be written.
bool CreateIcon(const std::string& FileName, const Picture& source, int BitDepth, int N,
                std::string* error = nullptr);

}  // namespace modICO
