#pragma once
// Numbers read from outside text (command lines, scripts, recordings): the whole text or nothing.
#include <optional>
#include <string_view>

namespace engine {

// A finite real in decimal notation, the whole text (no "inf", "nan", spaces or hex).
std::optional<double> parseFiniteReal(std::string_view text);

}  // namespace engine
