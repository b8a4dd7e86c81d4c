#pragma once
// The clipboard as the picture code sees it: a settable handler that receives an image and one
// that hands the image the clipboard holds. The program installs the desktop's clipboard
// (platform/qt/QtClipboard.h) at start-up; without handlers nothing is put anywhere and nothing
// is read.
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

// Fills `out` with the clipboard's image in the working image's layout (bottom-up BGRX, the
// fourth byte 0, transparency laid over black, bitsPerPixel 24); false, leaving `out` empty,
// when the clipboard holds no image or one past the loaders' size limits.
using ImageReader = std::function<bool(Picture& out)>;
void SetImageReader(ImageReader reader);
bool GetImage(Picture& out);

}  // namespace clipboard
