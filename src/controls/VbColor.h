#pragma once
// Colours as the windows store them: 0x00BBGGRR values, or from &H80000000 upward a system
// colour index, which maps to a role of the application's palette.
#include <QColor>
#include <QPalette>
#include <cmath>
#include <cstdint>

#include "platform/Rounding.h"

namespace vbcolor {

// Rounds to the nearest whole number, halves to the even neighbour.
inline long nearest(double v) {
    return rounding::RoundHalfEvenTo<long>(v);
}

inline constexpr long RGB(int r, int g, int b) {
    return r + 256L * g + 65536L * b;
}

// A system colour has the top bit of its 32-bit value set, whether it arrives as the signed
// value the windows store (-2147483633) or as the unsigned one (&H8000000F).
inline bool IsSystemColor(long c) {
    return (static_cast<uint32_t>(c) & 0x80000000u) != 0 && (c < 0 || c <= 0xFFFFFFFFL);
}

// The palette role that stands in for a system colour index (COLOR_BTNFACE and the like).
QPalette::ColorRole SystemRole(int index, QPalette::ColorGroup* group = nullptr);

// A colour value to a plain 0x00BBGGRR value: system colours take the palette's current
// colour; anything that cannot be translated is black.
long OleTranslateColor(long color);

QColor ToQColor(long color);
inline QRgb ToQRgb(long color) {
    return ToQColor(color).rgb();
}
inline long FromQColor(const QColor& c) {
    return RGB(c.red(), c.green(), c.blue());
}
inline long FromQRgb(QRgb c) {
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

}  // namespace vbcolor
