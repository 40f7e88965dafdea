// tolvek_soak: plays the game headless for a long while, as a player would, and checks its totals,
// its memory and its frame times (tools/soak/SoakPlayer.h).
#include <charconv>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>

#include "tools/soak/SoakPlayer.h"

namespace {

using com::velut::tolvek::soak::SoakOptions;

// The defaults here are written by hand, so a change to those in SoakOptions has to be repeated in
// this text.
constexpr const char* kUsage =
    "usage: tolvek_soak [--rounds N] [--songs N] [--seed S] [--frame-limit-ms N] [--report FILE]\n"
    "  --rounds N          rounds through the song list (default 3)\n"
    "  --songs N           only the first N songs of the list (default all)\n"
    "  --seed S            seeds the game, the advert networks and where tiles are missed\n"
    "  --frame-limit-ms N  fail when a frame takes longer (default 50, 0 in a sanitizer\n"
    "                      build; 0: no limit)\n"
    "  --report FILE       write a JSON summary there\n";

// Accepts the text only when the number uses all of it: "12x" stops at the x, so end falls short
// and the result is false, though value already holds 12. Empty text, a leading "+" or space, and
// a number too large for T are refused too.
template <class T>
bool parseNumber(std::string_view text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

// Returns 2 for a bad command line, which keeps it apart from the 0 or 1 of a soak that ran.
int main(int argc, char** argv) {
    SoakOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--help" || option == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (i + 1 >= argc) {
            std::cerr << "tolvek_soak: " << option << " needs a value\n" << kUsage;
            return 2;
        }
        // Stepping i here consumes the value, so the loop never reads it as an option.
        const std::string_view value = argv[++i];
        // The range checks run after parsing; "--songs 0" is refused, so all songs are had only by
        // leaving the option out.
        bool ok = true;
        if (option == "--rounds")
            ok = parseNumber(value, options.rounds) && options.rounds >= 1;
        else if (option == "--songs")
            ok = parseNumber(value, options.songs) && options.songs >= 1;
        else if (option == "--seed")
            ok = parseNumber(value, options.seed);
        else if (option == "--frame-limit-ms")
            ok = parseNumber(value, options.frameLimitMs) && options.frameLimitMs >= 0;
        else if (option == "--report")
            options.reportFile = std::string(value);
        else
            ok = false;
        if (!ok) {
            std::cerr << "tolvek_soak: bad option " << option << " " << value << "\n" << kUsage;
            return 2;
        }
    }
    return com::velut::tolvek::soak::runSoak(options);
}
