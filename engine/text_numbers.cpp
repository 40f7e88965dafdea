/*
 * Turns text into finite doubles and floating-point values into text, using enough significant
 * digits that distinct values never share a text.
 */
#include "engine/text_numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace engine {

std::optional<double> parseFiniteReal(std::string_view text) {
    double value = 0;
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // A partial match such as "1.5x" stops early and is refused; from_chars itself accepts "inf"
    // and "nan", hence the isfinite test.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string exactText(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

std::string exactText(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    return buffer;
}

}  // namespace engine
