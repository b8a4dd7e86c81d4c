#pragma once
// The arithmetic of resizing by a preset or a typed size: number texts, unit conversion to
// pixels, the force rule and the best-fit rule. Sizes become whole pixels by rounding halves
// to the even neighbour.
#include <QString>
#include <optional>

#include "platform/PictureCodec.h"

namespace ResizeRules {

// The largest side a picture may have.
using codec::kMaxSide;

// The number a size field or preset holds ("3.5", "336.", ".5", "-2"); nullopt for text that
// is not a number. The decimal point is "." or the user's separator.
std::optional<double> ParseNumber(const QString& text);
// Halves to even; values beyond the int range give 0.
int RoundHalfEven(double value);
// A value in `unit` ("Pixels", "Inches", ... in any case) to pixels, decimals kept; nullopt
// for an unknown unit or a value that is not a number.
std::optional<double> UnitToPixels(const QString& valueText, const QString& unit);
// A number rounded to two decimals (halves to even), without trailing zeros, with the user's
// decimal separator.
QString FormatTwoDecimals(double value);
// Whether a size can be made: 1 to kMaxSide pixels on each side.
bool SizeInRange(int width, int height);

struct Size {
    int width = 0;
    int height = 0;
};

// Force resize: the picture fills the target as far as its proportions allow, growing or
// shrinking; the deciding side takes the target's size, the other follows (imaging/FitRule.h).
Size ForceRule(int origW, int origH, int targetW, int targetH);
// Best fit: a picture inside the target keeps its size; otherwise as ForceRule, so it never
// grows.
Size BestFitRule(int origW, int origH, int targetW, int targetH);

// The message of a size that cannot be made.
QString SizeRangeMessage();

}  // namespace ResizeRules
