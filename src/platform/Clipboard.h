#pragma once
// The clipboard as the picture code sees it: a settable handler that receives an image. The
// program installs the desktop's clipboard (platform/qt/QtClipboard.h) at start-up; without a
// handler nothing is put anywhere.
#include <functional>

#include "platform/Picture.h"

namespace clipboard {

// Receives the pixels in the working image's layout (bottom-up BGRX); true when the clipboard
// took the image.
using ImageHandler = std::function<bool(const PixelView&)>;

// Installs (or, with an empty handler, removes) the handler.
void SetImageHandler(ImageHandler handler);
// Puts an image on the clipboard; false when no handler is installed or the handler refused.
bool PutImage(const PixelView& pixels);

}  // namespace clipboard
