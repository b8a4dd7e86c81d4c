#include "platform/qt/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "platform/Clipboard.h"

void InstallQtClipboard() {
    clipboard::SetImageHandler([](const PixelView& pixels) {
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
    });
}
