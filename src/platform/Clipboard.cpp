#include "platform/Clipboard.h"

#include <utility>

namespace clipboard {

namespace {
ImageHandler& handler() {
    static ImageHandler h;
    return h;
}
}  // namespace

void SetImageHandler(ImageHandler h) {
    handler() = std::move(h);
}

bool PutImage(const PixelView& pixels) {
    if (!handler() || pixels.bits == nullptr || pixels.width <= 0 || pixels.height <= 0) return false;
    return handler()(pixels);
}

}  // namespace clipboard
