#pragma once
// The moments the kill driver kills the game in: six kinds, each with its variants, each a
// headless run of the game with a script of its own that reaches the moment, the journal line
// that says it has come and how long after it the kill may land.
#include <functional>
#include <string>
#include <vector>

namespace kill_driver {

enum class Kind { Board, Results, Gift, Advert, Purchase, Revive };
inline constexpr int kKinds = 6;

// What a killed run changed in the wallet, from the store before it to the store after it.
struct WalletChange {
    long long gems = 0;  // the gem balance's change
    int unlocks = 0;     // songs unlocked ("Unlocked" keys that appeared)
};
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
    // The driver's own ledger of the moment: what it may pay or charge, cut anywhere. Empty when
    // the change is one the moment can make; else what is wrong with it.
    std::function<std::string(const WalletChange&)> ledger;
};

// The moment of the `round`-th kill of its kind (0 for the first). `giftsSoFar` counts the gift
// kills before this one: each gift run sets the wall clock further on, since the claim stores its
// moment and the next gift is ready 12 hours after it.
Moment momentFor(Kind kind, int round, int giftsSoFar);

}  // namespace kill_driver
