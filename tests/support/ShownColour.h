#pragma once
// Where the pixels of one colour show in a grabbed view, so that a test can tell a picture
// drawn one pixel thin from a view that draws nothing.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <algorithm>
#include <cmath>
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

// Pictures one pixel thin (1 x 5000, 5000 x 1) and a single pixel, named so that a list sorted
// by name keeps this order.
struct Thin {
    const char* name;
    int w, h;
    QSize size() const { return {w, h}; }
};
inline constexpr Thin kThin[] = {{"a_tall.png", 1, 5000}, {"b_wide.png", 5000, 1}, {"c_dot.png", 1, 1}};

// What a view of `view` pixels shows of a one-colour `picture` at `zoom` (1 when fitted): the
// picture's thin side is never cut, its long side at most fills the view.
inline QSize Expected(QSize picture, int zoom, QSize view) {
    return {std::min(picture.width() * zoom, view.width()), std::min(picture.height() * zoom, view.height())};
}

// Checks that `view` shows a `picture` in kVivid at `zoom` as a solid block of the expected size.
inline void ExpectShown(QWidget* view, QSize picture, int zoom, int tolerance = 0) {
    const ColourArea shown = FindColour(view->grab().toImage(), kVivid, tolerance);
    EXPECT_EQ(SizeText(shown.box.size()), SizeText(Expected(picture, zoom, view->size()))) << "zoom " << zoom;
    EXPECT_TRUE(shown.solid()) << "zoom " << zoom;
}

// A side `shown` pixels long covers its zoomed length `exact` to within a pixel, and is never
// less than one pixel.
inline bool Covers(int shown, double exact) {
    return shown >= 1 && std::abs(shown - exact) < 1;
}

}  // namespace testsupport
