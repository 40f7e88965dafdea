#include "tools/kill_driver/moments.h"

#include <array>

namespace kill_driver {

namespace {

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
    // The coins fly 0.3 s after the claim; the gems are counted up one by one from 0.4 s after
    // that for up to 0.6 s; the next wait is stored as the claim starts and again 1.7 s after
    // the marker, as the panel closes.
    m.marker = "P gift";
    m.latestKillMs = 1900;
    m.seconds = 6;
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
            m.args = {"--scene", "1"};
            m.script =
                "0.5 click Show\n"
                "1.0 click DiamondsReward 0\n"
                "4.3 click AdvertClose\n";
            m.seconds = 8;
            break;
        default:
            m.variant = "results doubling";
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
    }
    return board(round);
}

}  // namespace kill_driver
