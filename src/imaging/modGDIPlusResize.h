#pragma once
// Loads a picture file drawn at a requested size: stretched, or centred with its aspect kept
// on a solid background. A large JPEG asked for at half its size or less is decoded straight
// at a reduced scale, which is much faster and lighter than decoding it whole.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Picture.h"

namespace modGDIPlusResize {

// The codec layer needs no start-up; these keep the callers' bracketing. The token is never 0.
intptr_t StartGdiPlus();
void StopGdiPlus(intptr_t Token);

// Width or Height -1 asks for the picture's own size, and both are then set to it. The result
// is a Width x Height 32-bit picture on BackColor (0x00BBGGRR), the picture drawn with bicubic
// resampling. nullptr when the file cannot be loaded or a size is not positive; Error (when
// given) then receives "Error loading picture " and the file name.
std::shared_ptr<Picture> LoadPictureAtSize(const std::string& FileName, int& Width, int& Height,
                                           uint32_t BackColor, bool KeepAspect, std::string* Error = nullptr);

}  // namespace modGDIPlusResize
