/*
 * Turns text into finite doubles and floating-point values back into text. Parsing accepts a text
 * only when all of it is one number, and the preprocessor picks either the <charconv> conversions
 * or strtod behind a syntax check. Writing offers the fewest digits that still read back equal, or
 * a fixed precision that is enough for the type. No state is kept between calls.
 */
#include "engine/text_numbers.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

// Libraries without the floating-point conversions of <charconv> (the browser's) take the C ones,
// held to the same rules.
#if defined(__cpp_lib_to_chars) || !defined(_LIBCPP_VERSION)
#define TOLVEK_FLOAT_CHARCONV 1
#endif

namespace {

template <typename T>
std::string shortest(T value, int mostDigits) {
#ifdef TOLVEK_FLOAT_CHARCONV
    char shortestDigits[64];
    const auto [end, ec] =
        std::to_chars(shortestDigits, shortestDigits + sizeof shortestDigits, value);
    if (ec == std::errc()) return std::string(shortestDigits, end);
#endif
    // Room for any %g of a double at any precision.
    char buffer[400];
    for (int digits = 1; digits < mostDigits; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        // Compared after narrowing to T: for 0.1f, "0.1" matches as a float though not as a
        // double. NaN equals nothing, so it falls through to the last format.
        if (static_cast<T>(std::strtod(buffer, nullptr)) == value) return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%.*g", mostDigits, static_cast<double>(value));
    return buffer;
}

#ifndef TOLVEK_FLOAT_CHARCONV
bool plainDecimal(std::string_view text) {
    // What from_chars' general format takes: digits, one point, an exponent; a leading minus.
    std::size_t i = text.starts_with('-') ? 1 : 0;
    bool digits = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, digits = true;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
            digits = true;
    // Accepts "5." and ".5" but refuses "." and "-".
    if (!digits) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t first = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        // An exponent needs a digit, so "1e" and "1e+" fail.
        if (i == first) return false;
    }
    return i == text.size();
}
#endif

}  // namespace

std::optional<double> parseFiniteReal(std::string_view text) {
    double value = 0;
#ifdef TOLVEK_FLOAT_CHARCONV
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // from_chars stops at the first character it cannot use, so "1.5x" is refused by the end
    // check.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
#else
    if (!plainDecimal(text)) return std::nullopt;
    // strtod needs a terminated string, which a string_view does not promise.
    value = std::strtod(std::string(text).c_str(), nullptr);
#endif
    // Refuses "inf" and "nan", which from_chars reads, and strtod's infinity for "1e999".
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::string shortestText(double value) {
    return shortest(value, 17);
}
std::string shortestText(float value) {
    return shortest(value, 9);
}

std::string exactText(double value) {
    char buffer[32];
    // 0.1 becomes "0.10000000000000001".
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

std::string exactText(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    return buffer;
}

}  // namespace engine
