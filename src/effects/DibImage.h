#pragma once
// The editors keep their pictures as 32-bit images (top row first); the effect dialogs hand
// their accepted change over as an operation on a cDib (bottom row first). These move a
// picture between the two.
#include <QImage>

class cDib;

namespace effects {
// A copy of the dib's picture; null when it holds none.
QImage ImageFromDib(const cDib& dib);
// Replaces the dib's picture with a copy of `image`; false (the dib as it was) when the
// image is null or the memory cannot be had.
bool DibFromImage(const QImage& image, cDib& dib);
}  // namespace effects
