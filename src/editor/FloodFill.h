#pragma once
// The Fill tool's flood fill: the 4-connected area of exactly the colour of the start pixel,
// painted through a brush. A solid brush paints the whole area in its colour; a hatch brush
// paints its lines in its colour and leaves the area's other pixels as they were. The hatch
// lies on the picture's grid (brush origin 0, 0), as it does for the drawn shapes.
#include <QBrush>
#include <QImage>
#include <QRect>

// Fills on an RGB32 picture from (x, y). A start point outside the picture does nothing.
// Returns the bounding rectangle of the area (empty when nothing was filled).
QRect FloodFill(QImage& picture, int x, int y, const QBrush& brush);
