/*
 * Turns field text into a double and back. Reading maps the user's separator to "." for a
 * locale-free parser; writing rounds first, then trims what QLocale prints.
 */
#include "shell/LocaleNumbers.h"

#include <QLocale>
#include <charconv>
#include <cmath>

#include "platform/Rounding.h"

namespace localenumbers {

QString DecimalPoint() {
    return QLocale().decimalPoint();
}

std::optional<double> Parse(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    const QString point = DecimalPoint();
    if (point != ".") t.replace(point, ".");
    // from_chares takes a leading "-" but no "+".
    if (t.startsWith('+')) t.remove(0, 1);
    // from_chars reads the C format whatever the process's locale is.
    const QByteArray bytes = t.toLatin1();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
    // Text left over after the number, as in "3.5x", rejects the whole input.
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

QString Format(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // 15.875 with two decimals scales to 1587.5, rounds to the even 1588 and gives 15.88.
    const double rounded = rounding::RoundHalfEven(value * scale) / scale;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // A negative zero equals 0.0 too, so "-0" is never written.
    QString text = locale.toString(rounded == 0.0 ? 0.0 : rounded, 'f', decimals);
    const QString point = locale.decimalPoint();
    // Without this test "450" would lose its own zero; "336.00" becomes "336.", then "336".
    if (decimals > 0) {
        while (text.endsWith('0')) text.chop(1);
        if (text.endsWith(point)) text.chop(point.size());
    }
    return text;
}

}  // namespace localenumbers
