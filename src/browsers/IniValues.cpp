/*
 * Turns stored INI texts into numbers and flags; the Boolean conversion falls back on the strict
 * number one.
 */
#include "browsers/IniValues.h"

#include <QString>
#include <cmath>

#include "controls/SkinsAndColors.h"
#include "platform/Rounding.h"

namespace inivalues {

long LeadingWhole(const std::string& text) {
    const double v = SkinsAndColors::Val(text);
    // Checked before rounding, since converting an out-of-range double to an integer is undefined.
    if (!std::isfinite(v) || std::fabs(v) > 2147483647.0) return 0;
    return rounding::RoundHalfEvenTo<long>(v);
}

std::optional<double> StrictNumber(const std::string& text) {
    const QString t = QString::fromStdString(text).trimmed();
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<bool> TextToBool(const std::string& text) {
    const QString t = QString::fromStdString(text).trimmed();
    if (t.compare("True", Qt::CaseInsensitive) == 0) return true;
    if (t.compare("False", Qt::CaseInsensitive) == 0) return false;
    // No rounding here, so "0.4" gives true.
    if (const auto n = StrictNumber(text)) return *n != 0.0;
    return std::nullopt;
}

}  // namespace inivalues
