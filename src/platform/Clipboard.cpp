/*
 * Keeps one replaceable handler and one reader in function-local statics, built on first use, and
 * forwards image transfers to them.
 */
#include "platform/Clipboard.h"

#include <utility>

namespace clipboard {

namespace {
ImageHandler& handler() {
    static ImageHandler h;
    return h;
}
ImageReader& reader() {
    static ImageReader r;
    return r;
}
}  // namespace

void SetImageHandler(ImageHandler h) {
    handler() = std::move(h);
}

bool PutImage(const PixelView& pixels) {
    // Calling an empty std::function would throw, so that is tested first.
    if (!handler() || pixels.bits == nullptr || pixels.width <= 0 || pixels.height <= 0) return false;
    return handler()(pixels);
}

void SetImageReader(ImageReader r) {
    reader() = std::move(r);
}

bool GetImage(Picture& out) {
    out = Picture{};
    if (!reader()) return false;
    if (reader()(out) && !out.isNull()) return true;
    // A reader that failed may already have written to `out`.
    out = Picture{};
    return false;
}

}  // namespace clipboard
