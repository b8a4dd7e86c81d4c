#pragma once
// The three ways the browser windows turn stored INI texts into values, as the run time's
// conversions do: the leading number of a text (never fails), a strict number (fails on
// anything that is not wholly a number) and the text-to-Boolean conversion.
#include <optional>
#include <string>

namespace inivalues {

// The leading number, rounded half to even; 0 when the text does not begin with one.
long LeadingWhole(const std::string& text);
// The whole text as a number (blanks around it allowed); nothing when it is not one.
std::optional<double> StrictNumber(const std::string& text);
// "True" or "False" in any letter case, or a number (0 is false); nothing otherwise.
std::optional<bool> TextToBool(const std::string& text);

}  // namespace inivalues
