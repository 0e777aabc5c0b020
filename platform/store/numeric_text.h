#pragma once
// Reads the text of a number the way the host's conversions accept it: optional
// surrounding blanks, an optional sign, decimal digits with an optional
// fraction and exponent ("12", " -3.5 ", "1e3"). Anything else is no number.
#include <optional>
#include <string_view>

namespace store {

std::optional<double> ParseNumericText(std::string_view text);

}  // namespace store
