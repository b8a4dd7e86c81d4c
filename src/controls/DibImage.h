#pragma once
// Copies between the working image (bottom-up BGRX rows) and a top-down QImage, for the
// clipboard and for drawing.
#include <QImage>

class cDib;

// An RGB32 copy of the picture, top row first; a null image when the picture is empty.
QImage DibToQImage(const cDib& dib);
// Makes `dib` the size of `image` and copies its pixels; false when the picture cannot be made.
bool QImageToDib(const QImage& image, cDib& dib);
