#include "mainwindow/ResizeRules.h"

#include <cmath>
#include <limits>

#include "shell/LocaleNumbers.h"
#include "shell/basThumbs.h"

namespace ResizeRules {

std::optional<double> ParseNumber(const QString& text) {
    return localenumbers::Parse(text);
}

int RoundHalfEven(double value) {
    const double r = std::nearbyint(value);
    if (!(r >= double(std::numeric_limits<int>::min()) && r <= double(std::numeric_limits<int>::max())))
        return 0;
    return int(r);
}

std::optional<double> UnitToPixels(const QString& valueText, const QString& unit) {
    const std::optional<double> value = ParseNumber(valueText);
    if (!value) return std::nullopt;
    if (unit.compare("pixels", Qt::CaseInsensitive) == 0) return *value;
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
    if (origW <= 0 || origH <= 0) return {};
    const double w = origW, h = origH;
    double newH = std::nearbyint(double(targetW) / w * h);
    double newW = std::nearbyint(newH / h * w);
    if (newH > targetH) {
        newW = std::nearbyint(double(targetH) / h * w);
        newH = std::nearbyint(newW / w * h);
    }
    return {RoundHalfEven(newW), RoundHalfEven(newH)};
}

Size BestFitRule(int origW, int origH, int targetW, int targetH) {
    if (origW <= 0 || origH <= 0) return {};
    if (origW <= targetW && origH <= targetH) return {origW, origH};
    // The ratios in single precision, as the picture's own best-fit arithmetic takes them.
    const float rx = float(targetW) / float(origW);
    const float ry = float(targetH) / float(origH);
    if (rx < ry) return {targetW, RoundHalfEven(double(rx) * origH)};
    return {RoundHalfEven(double(ry) * origW), targetH};
}

QString SizeRangeMessage() {
    return QStringLiteral("The new size must be between 1 and 32767 pixels for both width and height.");
}

}  // namespace ResizeRules
