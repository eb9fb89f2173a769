#include "number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rules {

std::string numberText(double value) {
    char buffer[64];
    const bool whole = std::floor(value) == value;
    const int length = std::snprintf(buffer, sizeof buffer, whole ? "%.0f" : "%.15g", value);
    return std::string(buffer, static_cast<std::size_t>(length));
}

// libc++, the browser build's library, has no from_chars for double. There strtod reads, in
// the "C" locale the browser build always runs in, what from_chars would take: no leading space,
// plus sign or hexadecimal.
double parseNumber(std::string_view text) {
#if defined(__cpp_lib_to_chars) || !defined(_LIBCPP_VERSION)
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
#else
    const std::string plain(text.substr(0, text.find_first_not_of("0123456789.eE+-")));
    if (plain.empty() || plain.front() == '+')
        return 0.0;
    return std::strtod(plain.c_str(), nullptr);
#endif
}

} // namespace rules
