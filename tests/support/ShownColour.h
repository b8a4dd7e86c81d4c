#pragma once
// Where the pixels of one colour show in a grabbed view, so that a test can tell a picture
// drawn one pixel thin from a view that draws nothing.
#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdlib>
#include <string>

namespace testsupport {

// A picture colour that no view's background, frame or control shares.
inline constexpr QRgb kVivid = 0xFFE8108Cu;

struct ColourArea {
    QRect box;  // the smallest rectangle holding every pixel of the colour; empty when none shows
    int pixels = 0;
    // Every pixel of the box has the colour: a solid block.
    bool solid() const { return !box.isEmpty() && pixels == box.width() * box.height(); }
};

// A size as "w x h", so that a comparison of sizes reads plainly when it fails.
inline std::string SizeText(QSize size) {
    return std::to_string(size.width()) + " x " + std::to_string(size.height());
}

// The pixels of `shot` within `tolerance` of `colour` in each of red, green and blue (a JPEG
// copy of a one-colour picture is a few steps off).
inline ColourArea FindColour(const QImage& shot, QRgb colour, int tolerance = 0) {
    const QImage img = shot.convertToFormat(QImage::Format_RGB32);
    const auto near = [&](QRgb px) {
        return std::abs(qRed(px) - qRed(colour)) <= tolerance &&
               std::abs(qGreen(px) - qGreen(colour)) <= tolerance &&
               std::abs(qBlue(px) - qBlue(colour)) <= tolerance;
    };
    ColourArea area;
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if (!near(row[x])) continue;
            area.box |= QRect(x, y, 1, 1);
            ++area.pixels;
        }
    }
    return area;
}

}  // namespace testsupport
