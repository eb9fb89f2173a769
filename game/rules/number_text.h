#pragma once

#include <string>
#include <string_view>

namespace rules {

// Plain decimal text with every digit: "30", "3000000000", never an exponent.
std::string numberText(double value);

// A field read as a number; text that is not a number reads as 0.
double parseNumber(std::string_view text);

} // namespace rules
