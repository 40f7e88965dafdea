#pragma once
// The soak's own account of a player's totals: what each of its actions earns or costs by the
// game's rules, kept apart from the game's state and compared with the store. Lives regained by
// the wall clock are counted by the same rule as the game's lives timer, at the moments the timer
// restarts its wait (its stamp written to the store).
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/StoredTime.h"
#include "common/Wallet.h"
#include "engine/store.h"

namespace com::velut::tolvek::soak {

struct Totals {
    int gems = 0;
    int lives = 0;
    int stars = 0;   // "mananscorecounter"
    int crowns = 0;  // "hatCounter"
    int highScore = 0;
    std::map<std::string, int> bestStars;   // "Stars" + song key
    std::map<std::string, int> bestCrowns;  // "Hats" + song key
};

class Ledger {
  public:
    // The game's rules, as its wallet has them.
    static constexpr int kSongReward = Wallet::kSongReward;        // results, declined doubling
    static constexpr int kDoubledReward = Wallet::kDoubledReward;  // the same, doubled
    static constexpr int kRevivePrice = Wallet::kRevivePrice;      // a revive paid with gems
    static constexpr int kGemsPerAdvert = Wallet::kGemsPerAdvert;
    static constexpr int kLivesPerAdvert = Wallet::kLifesPerAdvert;

    // A first start: what the start-up screen gives.
    Ledger();

    void resultsDeclined() { totals_.gems += kSongReward; }
    void resultsDoubled() { totals_.gems += kDoubledReward; }
    void revivedByGems() { totals_.gems -= kRevivePrice; }
    void gemsAdvertWatched() { totals_.gems += kGemsPerAdvert; }
    // A declined revive costs a life unless the song was completed; never below none.
    void reviveDeclined(bool songCompleted);
    void livesAdvertWatched();
    // A run's results: its stars and crowns and its score.
    void runScored(const std::string& song, int stars, int crowns, int score);

    // The lives timer restarted its wait at `now`: the lives of every whole 10 minutes since the
    // last stamp, up to the most. Returns the lives granted, or a description of the broken rule
    // (a wait restarted early) in *problem.
    int livesStamped(LocalDateTime now, std::string* problem);
    bool hasStamp() const { return hasStamp_; }
    // When the next life is due by the clock (only while hasStamp()).
    LocalDateTime nextLifeDue() const;

    const Totals& totals() const { return totals_; }
    int livesFromClock() const { return livesFromClock_; }

    // Each stored total that differs from the ledger, as a line ("Gems is 65 in the store, the
    // ledger says 40").
    std::vector<std::string> differences(const engine::KeyValueStore& store,
                                         const std::vector<std::string>& songs) const;
    // Every total, the store's value beside the ledger's.
    nlohmann::json compared(const engine::KeyValueStore& store,
                            const std::vector<std::string>& songs) const;

  private:
    struct Entry {
        std::string key;
        int stored = 0;
        int ledger = 0;
    };
    std::vector<Entry> entries(const engine::KeyValueStore& store,
                               const std::vector<std::string>& songs) const;

    Totals totals_;
    bool hasStamp_ = false;
    LocalDateTime stamp_;
    int livesFromClock_ = 0;
};

// What one run earned and spent: the ledger's totals after it less those before.
nlohmann::json totalsChange(const Totals& before, const Totals& after);

}  // namespace com::velut::tolvek::soak
