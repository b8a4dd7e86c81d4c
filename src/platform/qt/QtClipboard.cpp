#include "platform/qt/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "platform/Clipboard.h"
#include "platform/PictureCodec.h"

namespace {

bool PutQtImage(const PixelView& pixels) {
    QClipboard* board = QGuiApplication::clipboard();
    if (!board) return false;
    QImage image(pixels.width, pixels.height, QImage::Format_RGB32);
    if (image.isNull()) return false;
    // The working image is stored bottom row first, a QImage top row first. RGB32 wants
    // 0xFF in the fourth byte, which the working image never uses.
    const size_t rowBytes = static_cast<size_t>(pixels.width) * 4;
    for (int y = 0; y < pixels.height; ++y) {
        const uint8_t* from = pixels.bits + static_cast<size_t>(pixels.height - 1 - y) * rowBytes;
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < pixels.width; ++x, from += 4) to[x] = qRgb(from[2], from[1], from[0]);
    }
    board->setImage(image);
    return true;
}

// The clipboard's image as a loaded picture: the loaders' size limits apply before our pixel
// memory is taken, and transparency is laid over black as the PNG loader does.
bool GetQtImage(Picture& out) {
    QClipboard* board = QGuiApplication::clipboard();
    if (!board) return false;
    const QImage held = board->image();
    if (held.isNull()) return false;
    const int w = held.width(), h = held.height();
    if (w > codec::kMaxSide || h > codec::kMaxSide || int64_t(w) * h > codec::kMaxPixels) return false;
    const QImage image = held.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return false;
    out.width = w;
    out.height = h;
    out.bitsPerPixel = 24;
    out.bits.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uint8_t* to = out.bits.data() + static_cast<size_t>(h - 1 - y) * w * 4;
        for (int x = 0; x < w; ++x, to += 4) {
            const unsigned a = unsigned(qAlpha(from[x]));
            to[0] = uint8_t((unsigned(qBlue(from[x])) * a + 127) / 255);
            to[1] = uint8_t((unsigned(qGreen(from[x])) * a + 127) / 255);
            to[2] = uint8_t((unsigned(qRed(from[x])) * a + 127) / 255);
            to[3] = 0;
        }
    }
    return true;
}

}  // namespace

void InstallQtClipboard() {
    clipboard::SetImageHandler(PutQtImage);
    clipboard::SetImageReader(GetQtImage);
}
