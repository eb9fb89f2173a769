#include "number_text.h"

#include <cmath>
#include <cstdio>

namespace rules {

std::string numberText(double value) {
    char buffer[64];
    const bool whole = std::floor(value) == value;
    const int length = std::snprintf(buffer, sizeof buffer, whole ? "%.0f" : "%.15g", value);
    return std::string(buffer, static_cast<std::size_t>(length));
}

} // namespace rules
