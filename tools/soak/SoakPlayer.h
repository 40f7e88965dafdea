#pragma once
// The soak: plays the real game headless at a fixed 1/60 s frame, as a player would, through the
// real scenes and their controls. From the menu it plays each song of the list in turn, round after
// round; in most runs the perfect player leaves a tile alone part-way so that the revive offer
// shows, and what happens there (a revive by gems, by an advert, a decline) and on the results (the
// gems declined or doubled by an advert) follows a fixed pattern across runs; some runs play the
// song and its endless stages to the end. It keeps its own ledger of the totals and compares it
// with the store after each run, measures each song's peak memory and every frame's wall time, and
// says what broke.
#include <cstdint>
#include <optional>
#include <string>

namespace com::velut::tolvek::soak {

struct SoakOptions {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers slow every frame many times over: no limit unless one is asked for. Their
    // quarantine keeps freed memory for a while, so the peak memory says nothing of the game's.
    static constexpr double kDefaultFrameLimitMs = 0;
    static constexpr bool kChecksMemory = false;
#else
    static constexpr double kDefaultFrameLimitMs = 50;
    static constexpr bool kChecksMemory = true;
#endif
    // A song's last play may take this much more peak memory than its first.
    static constexpr double kRssGrowthAllowed = 0.05;

    int rounds = 3;
    int songs = 0;  // the first N songs of the list; 0: all
    std::uint64_t seed = 1;
    double frameLimitMs = kDefaultFrameLimitMs;  // 0: off
    std::optional<std::string> reportFile;
};

// Plays the soak; 0 when every rule held, 1 when one broke (each said on stderr).
int runSoak(const SoakOptions& options);

}  // namespace com::velut::tolvek::soak
