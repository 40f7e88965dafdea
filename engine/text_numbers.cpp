#include "engine/text_numbers.h"

#include <charconv>
#include <cmath>

namespace engine {

std::optional<double> parseFiniteReal(std::string_view text) {
    double value = 0;
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace engine
