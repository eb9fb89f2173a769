#pragma once

#include <string>

namespace rules {

// Plain decimal text with every digit: "30", "3000000000", never an exponent.
std::string numberText(double value);

} // namespace rules
