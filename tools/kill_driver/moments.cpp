#include "tools/kill_driver/moments.h"

#include <array>
#include <initializer_list>

#include "common/Wallet.h"

namespace kill_driver {

namespace {

using com::velut::tolvek::Wallet;

// A ledger that allows the given gem changes and no unlock.
std::function<std::string(const WalletChange&)> gemsOneOf(
    std::initializer_list<long long> allowed) {
    std::vector<long long> ok(allowed);
    return [ok](const WalletChange& c) -> std::string {
        if (c.unlocks != 0) return "a song was unlocked, which this moment does not do";
        for (long long g : ok)
            if (c.gems == g) return {};
        std::string list;
        for (long long g : ok) list += (list.empty() ? "" : ", ") + std::to_string(g);
        return "the gems changed by " + std::to_string(c.gems) + ", not one of " + list;
    };
}

// The house advert of a rewarded advert runs 2 s here rather than 5, so that a run is short; it
// still runs in real time and pays on its close control.
const std::vector<std::string> kShortAdverts = {"--ads", "rewarded=2"};

// Times found by running each script once: a headless run steps a fixed frame time, so a script
// reaches its moment in the same frame on every run (the seeds change such things as the gift's
// amount, not these times).

// spirit2, one of the shortest songs, played by the autoplayer; the first tile of the first
// endless stage goes by, so the revive offer comes up 38.6 s in, after a completed song. Its
// interstitial is made to fail to open, so that the results' controls are not covered.
constexpr const char* kCompletedSong =
    "0 autoplay on\n"
    "0 miss 1 0\n"
    "38.5 ads second fail-open\n"
    "38.5 ads first fail-open\n"
    "38.9 click nothanksrevive\n";

Moment board(int round) {
    static const std::array<const char*, 3> songs = {"twinkle", "christmas", "spirit2"};
    const std::string song = songs[static_cast<std::size_t>(round) % songs.size()];
    Moment m;
    m.kind = Kind::Board;
    m.variant = song;
    m.args = {"--song", song};
    m.script = "0 autoplay on\n";
    m.marker = "P play";
    m.latestKillMs = 4000;  // the first tiles are tapped 1 to 2 s in; a score is written with each
    m.seconds = 30;
    m.ledger = gemsOneOf({0});
    return m;
}

Moment results(int round) {
    Moment m;
    m.kind = Kind::Results;
    m.marker = "P revive";
    m.latestKillMs = 1000;
    if (round % 3 == 0) {
        // A run cut short: the start tile pressed and the first tile missed, the revive offer up
        // 1.95 s in; declined 0.35 s later, which costs a life and writes the run's marks.
        m.variant = "failed run";
        m.args = {"--song", "twinkle"};
        m.script =
            "0.3 tap 0 start\n"
            "2.3 click nothanksrevive\n";
        m.seconds = 10;
        m.ledger = gemsOneOf({0});
        return m;
    }
    // A completed song: the results' marks are written as the offer is declined, 0.3 s after
    // the marker; the gems are declined (25 paid) or their doubling asked for 0.4 s later.
    const bool decline = round % 3 == 1;
    m.variant = decline ? "decline the gems" : "double the gems";
    m.args = {"--song", "spirit2"};
    m.args.insert(m.args.end(), kShortAdverts.begin(), kShortAdverts.end());
    m.script = std::string(kCompletedSong) +
               (decline ? "39.3 click NothanksFunc\n" : "39.3 click doubleupreward\n");
    m.realtimeFrom = 37.5;
    m.seconds = 45;
    m.ledger =
        decline ? gemsOneOf({0, Wallet::kSongReward}) : gemsOneOf({0, Wallet::kDoubledReward});
    return m;
}

Moment gift(int giftsSoFar) {
    Moment m;
    m.kind = Kind::Gift;
    m.variant = "claim";
    m.args = {"--scene", "1"};
    // 13 hours further on for every gift claimed before: the last claim stored its own moment,
    // at most that far on.
    const long jump = 13L * 3600 * (giftsSoFar + 1);
    m.script = "0.2 clock " + std::to_string(jump) +
               "\n"
               "0.6 click GetReward\n"
               "1.2 click ClaimRewardAnim\n";
    // The coins fly 0.3 s after the claim, which has already stored the gems, the next wait and
    // its reminder in one transaction; the count-up that follows for up to 0.6 s only shows them,
    // and the panel closes 1.7 s after the marker.
    m.marker = "P gift";
    m.latestKillMs = 1900;
    m.seconds = 6;
    // The claim pays its whole amount at once, or nothing yet; the count-up only shows it.
    m.ledger = gemsOneOf({0, 10, 20, 30});
    return m;
}

Moment advert(int round) {
    Moment m;
    m.kind = Kind::Advert;
    m.marker = "P advert";
    // The close control comes up 0.2 s before the script presses it, which pays.
    m.latestKillMs = 500;
    switch (round % 3) {
        case 0:
            m.variant = "menu lives";
            m.ledger = gemsOneOf({0});
            m.args = {"--scene", "1"};
            // No lives, and the wait for the next one starting as the menu opens (a text that is
            // no stored time): the song's play control opens the no-more-lives panel.
            m.script =
                "0 set Lifes 0\n"
                "0 set timeSet2 \"none\"\n"
                "0.5 click GamePlay twinkle\n"
                "1.0 click lifesreward 0\n"
                "4.3 click AdvertClose\n";
            m.seconds = 8;
            break;
        case 1:
            m.variant = "shop gems";
            m.ledger = gemsOneOf({0, Wallet::kGemsPerAdvert});
            m.args = {"--scene", "1"};
            m.script =
                "0.5 click Show\n"
                "1.0 click DiamondsReward 0\n"
                "4.3 click AdvertClose\n";
            m.seconds = 8;
            break;
        default:
            m.variant = "results doubling";
            m.ledger = gemsOneOf({0, Wallet::kDoubledReward});
            m.args = {"--song", "spirit2"};
            m.script = std::string(kCompletedSong) +
                       "39.3 click doubleupreward\n"
                       "42.55 click AdvertClose\n";
            m.realtimeFrom = 41.5;
            m.seconds = 48;
            break;
    }
    m.args.insert(m.args.end(), kShortAdverts.begin(), kShortAdverts.end());
    return m;
}

Moment purchase(int round) {
    Moment m;
    m.kind = Kind::Purchase;
    const int row = 1 + round % 9;
    m.variant = "row " + std::to_string(row);
    m.args = {"--scene", "1"};
    // A row already bought, or too dear for the balance, buys nothing.
    m.script = "0.5 click GamePlayGems " + std::to_string(row) + "\n";
    m.marker = "S 1";
    m.latestKillMs = 1200;  // the press lands 0.5 s after the menu opens
    m.seconds = 3;
    m.ledger = [](const WalletChange& c) -> std::string {
        if (c.gems == 0 && c.unlocks == 0) return {};
        if (c.gems < 0 && c.unlocks == 1) return {};
        return "the gems changed by " + std::to_string(c.gems) + " with " +
               std::to_string(c.unlocks) +
               " songs unlocked: a purchase takes its price and unlocks its song, or neither";
    };
    return m;
}

Moment revive(int) {
    Moment m;
    m.kind = Kind::Revive;
    m.variant = "gems";
    m.args = {"--song", "twinkle"};
    // The offer comes up 1.95 s in; 0.35 s later the revive is paid with gems (when there are
    // enough: else the notice shows and nothing is paid).
    m.script =
        "0.3 tap 0 start\n"
        "2.3 click revivebygems\n";
    m.marker = "P revive";
    m.latestKillMs = 1000;
    m.seconds = 10;
    m.ledger = gemsOneOf({0, -Wallet::kRevivePrice});
    return m;
}

}  // namespace

const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::Board:
            return "board";
        case Kind::Results:
            return "results";
        case Kind::Gift:
            return "gift";
        case Kind::Advert:
            return "advert";
        case Kind::Purchase:
            return "purchase";
        case Kind::Revive:
            return "revive";
    }
    return "?";
}

Moment momentFor(Kind kind, int round, int giftsSoFar) {
    switch (kind) {
        case Kind::Board:
            return board(round);
        case Kind::Results:
            return results(round);
        case Kind::Gift:
            return gift(giftsSoFar);
        case Kind::Advert:
            return advert(round);
        case Kind::Purchase:
            return purchase(round);
        case Kind::Revive:
            return revive(round);
    }
    return board(round);
}

}  // namespace kill_driver
