#pragma once
// The moments the kill driver kills the game in: four kinds, each with its variants, each a
// headless run of the game with a script of its own that reaches the moment, the journal line
// that says it has come and how long after it the kill may land.
#include <string>
#include <vector>

namespace kill_driver {

enum class Kind { Board, Results, Gift, Advert };
inline constexpr int kKinds = 4;
const char* kindName(Kind kind);

struct Moment {
    Kind kind = Kind::Board;
    std::string variant;            // "twinkle", "decline", "shop gems", ...
    std::vector<std::string> args;  // the game's options besides the driver's own
    std::string script;             // the play script (harness/play_script.h)
    double realtimeFrom = 0;        // seconds of the run that may go at full speed
    std::string marker;             // the journal line the kill waits for ("P results")
    int latestKillMs = 0;           // the kill lands 0 to this many ms after the marker
    double seconds = 0;             // how long the run would last unkilled
};

// The moment of the `round`-th kill of its kind (0 for the first). `giftsSoFar` counts the gift
// kills before this one: each gift run sets the wall clock further on, since the claim stores its
// moment and the next gift is ready 12 hours after it.
Moment momentFor(Kind kind, int round, int giftsSoFar);

}  // namespace kill_driver
