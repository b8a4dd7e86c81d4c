#pragma once
// The one pair that reads and writes every number a user types or reads in a field: the user's
// decimal separator is written, and both it and "." are read, whatever the C library's
// LC_NUMERIC says.
#include <QString>
#include <optional>

namespace localenumbers {

// The number in `text` ("3.5", "3,5" under a comma locale, "336.", ".5", "-2"), blanks around it
// allowed; nullopt for an empty text, anything else, or a value that is not finite.
std::optional<double> Parse(const QString& text);
// `value` rounded to at most `decimals` decimals (halves to even), without trailing zeros and
// without group separators, with the user's decimal separator ("15.88", "336", "0").
QString Format(double value, int decimals);
// The user's decimal separator.
QString DecimalPoint();

}  // namespace localenumbers
