#pragma once
// The picture editors' pixel filter engine: fourteen filters by number, each changing a
// rectangle of a picture in place. They work on the picture's own buffer (32-bit, top row
// first) and have their own formulas, unrelated to the main window's cDIBFilter filters.
#include <QImage>
#include <QRect>
#include <cstdint>
#include <functional>

// Filter 10 replaces gReplaceColorFrom by gReplaceColorTo (platform/Globals.h), 0x00BBGGRR
// values that the editors set just before they run it.
#include "platform/Globals.h"

namespace mdlFilter {

enum Filter {
    BlackAndWhite = 0,
    Blur = 1,
    Light = 2,
    Crease = 3,
    Dirty = 4,
    Diffuse = 5,
    Emboss = 6,
    GrayBlackAndWhite = 7,
    Grayscale = 8,
    InvertColors = 9,
    ReplaceColor = 10,
    Sharpen = 11,
    Snow = 12,
    Wave = 13,
};
inline constexpr int kFilterCount = 14;

// Told how far a run has come: `done` of `total` steps.
using Progress = std::function<void(int done, int total)>;

// Applies filter FilterIndex to the rectangle from (X1, Y1) to (X2, Y2) of `picture`, both
// corners included. (-1, -1, -1, -1) asks for the whole picture and is written back as
// (0, 0, W - 1, H - 1). A region that is small ((Y2 - Y1) x (X2 - X1) < 256, as asked) gives
// Light and Dirty their weaker step. The region is clipped to the picture, so no pixel
// outside it is ever read or written; Crease and Wave move pixels up or down out of the
// region, and what moves off the picture is lost. Diffuse draws four values a pixel from the
// program's random generator, column by column. An index outside 0 to 13 changes nothing.
// Returns the rectangle of the picture that may have changed (empty when none).
QRect FilterPicture(int FilterIndex, QImage& picture, int& X1, int& Y1, int& X2, int& Y2,
                    const Progress& progress = {});

// The three bytes of a 0x00BBGGRR colour value (red the low byte).
void SplitColor(int32_t Color, int32_t& R, int32_t& G, int32_t& B);

}  // namespace mdlFilter
