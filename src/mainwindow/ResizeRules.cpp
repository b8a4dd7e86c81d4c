/*
 * Turns typed sizes into pixel values and fits pictures to a target, leaving number parsing and
 * fit arithmetic to shared helpers. Text that cannot be used comes back as nullopt, which callers
 * must test before rounding.
 */
#include "mainwindow/ResizeRules.h"

#include <cmath>
#include <limits>

#include "imaging/FitRule.h"
#include "platform/Rounding.h"
#include "shell/LocaleNumbers.h"
#include "shell/basThumbs.h"

namespace ResizeRules {

std::optional<double> ParseNumber(const QString& text) {
    return localenumbers::Parse(text);
}

int RoundHalfEven(double value) {
    const double r = rounding::RoundHalfEven(value);
    // The range test is negated so that NaN, which fails both comparisons, also gives 0;
    // converting it or an out-of-range value to int would be undefined. In range, 2.5 gives 2 and
    // 3.5 gives 4.
    if (!(r >= double(std::numeric_limits<int>::min()) && r <= double(std::numeric_limits<int>::max())))
        return 0;
    return int(r);
}

std::optional<double> UnitToPixels(const QString& valueText, const QString& unit) {
    const std::optional<double> value = ParseNumber(valueText);
    if (!value) return std::nullopt;
    if (unit.compare("pixels", Qt::CaseInsensitive) == 0) return *value;
    // The converter answers with text, empty when it has no result, so its answer is parsed again.
    const QString pixels = basThumbs::UnitToPixels(*value, unit);
    if (pixels.isEmpty()) return std::nullopt;
    return ParseNumber(pixels);
}

QString FormatTwoDecimals(double value) {
    return localenumbers::Format(value, 2);
}

bool SizeInRange(int width, int height) {
    return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide;
}

Size ForceRule(int origW, int origH, int targetW, int targetH) {
    const fitrule::Size s = fitrule::Fill(origW, origH, targetW, targetH);
    return {s.width, s.height};
}

Size BestFitRule(int origW, int origH, int targetW, int targetH) {
    const fitrule::Size s = fitrule::Fit(origW, origH, targetW, targetH);
    return {s.width, s.height};
}

QString SizeRangeMessage() {
    return QStringLiteral("The new size must be between 1 and 32767 pixels for both width and height.");
}

}  // namespace ResizeRules
