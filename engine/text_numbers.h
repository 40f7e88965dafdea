#pragma once
// Numbers read from outside text (command lines, scripts, recordings): the whole text or nothing;
// and written for them, so that they read back as the same value.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A finite real in decimal notation, the whole text (no "inf", "nan", spaces or hex).
std::optional<double> parseFiniteReal(std::string_view text);

// Texts that read back as exactly the same value (17 and 9 significant digits).
std::string exactText(double value);
std::string exactText(float value);

// The shortest texts that read back as exactly the same value ("0.1", "1e+21").
std::string shortestText(double value);
std::string shortestText(float value);

}  // namespace engine
