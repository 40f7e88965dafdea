/*
 * Predicts a player's gems, lives, stars and crowns from the actions reported to it, and holds
 * them against what the game stored. The caller reports an action as it happens, and livesStamped
 * adds the lives that time gives back. entries() pairs a stored value with the predicted one;
 * differences() and compared() are both built on it. The totals begin as a first start leaves
 * them, so the store compared must come from a first start too.
 */
#include "tools/soak/Ledger.h"

#include <algorithm>

#include "common/StoredKeys.h"
#include "meta/LifesNotificationHandler.h"

namespace com::velut::tolvek::soak {

namespace {

constexpr int kMostLifes = Wallet::kMostLifes;
constexpr int kMinutesPerLife = LifesNotificationHandler::kMinutesPerLife;

}  // namespace

Ledger::Ledger() {
    totals_.gems = Wallet::kFirstGems;
    totals_.lives = Wallet::kFirstLifes;
}

void Ledger::reviveDeclined(bool songCompleted) {
    if (!songCompleted && totals_.lives > 0) --totals_.lives;
}

void Ledger::livesAdvertWatched() {
    // Lives above the most are dropped, so an advert watched with a nearly full wallet may add
    // fewer than kLivesPerAdvert.
    totals_.lives = std::min(totals_.lives + kLivesPerAdvert, kMostLifes);
}

void Ledger::runScored(const std::string& song, int stars, int crowns, int score) {
    totals_.stars += stars;
    totals_.crowns += crowns;
    totals_.highScore = std::max(totals_.highScore, score);
    // A song's first run creates its entry at 0, so that run's own result becomes the best.
    int& bestStars = totals_.bestStars[song];
    bestStars = std::max(bestStars, stars);
    int& bestCrowns = totals_.bestCrowns[song];
    bestCrowns = std::max(bestCrowns, crowns);
}

// The first stamp only sets the starting point. Later, at 10 minutes a life, 25 whole minutes earn
// 2 lives; the 5 left over are not carried on, because the stamp has already moved to now.
int Ledger::livesStamped(LocalDateTime now, std::string* problem) {
    if (!hasStamp_) {
        hasStamp_ = true;
        stamp_ = now;
        return 0;
    }
    const int64_t minutes = wholeMinutes(now - stamp_);
    stamp_ = now;
    if (minutes < kMinutesPerLife) {
        if (problem)
            *problem = "the lives timer restarted its wait after " + std::to_string(minutes) +
                       " whole minutes, short of " + std::to_string(kMinutesPerLife);
        return 0;
    }
    if (totals_.lives >= kMostLifes) return 0;
    const int before = totals_.lives;
    // The smaller value is taken in 64 bits before the cast, so a very long gap cannot overflow an
    // int.
    const auto earned = static_cast<int>(std::min<int64_t>(minutes / kMinutesPerLife, kMostLifes));
    totals_.lives = std::min(totals_.lives + earned, kMostLifes);
    // Counts the lives really added, which the cap may have made fewer than those earned.
    livesFromClock_ += totals_.lives - before;
    return totals_.lives - before;
}

LocalDateTime Ledger::nextLifeDue() const {
    return stamp_ + std::chrono::duration_cast<Ticks>(std::chrono::minutes(kMinutesPerLife));
}

std::vector<Ledger::Entry> Ledger::entries(const engine::KeyValueStore& store,
                                           const std::vector<std::string>& songs) const {
    std::vector<Entry> list = {
        {"Gems", readInt(store, StoredKeys::Gems), totals_.gems},
        {"Lifes", readInt(store, StoredKeys::Lifes), totals_.lives},
        {"mananscorecounter", readInt(store, StoredKeys::mananscorecounter), totals_.stars},
        {"hatCounter", readInt(store, StoredKeys::hatCounter), totals_.crowns},
        {"HighScore", readInt(store, StoredKeys::HighScore), totals_.highScore},
    };
    // Looks up without inserting, so a song not yet run counts as 0.
    const auto best = [](const std::map<std::string, int>& m, const std::string& song) {
        const auto it = m.find(song);
        return it == m.end() ? 0 : it->second;
    };
    for (const std::string& song : songs) {
        list.push_back({StoredKeys::Stars(song), readInt(store, StoredKeys::Stars, song),
                        best(totals_.bestStars, song)});
        list.push_back({StoredKeys::Hats(song), readInt(store, StoredKeys::Hats, song),
                        best(totals_.bestCrowns, song)});
    }
    return list;
}

std::vector<std::string> Ledger::differences(const engine::KeyValueStore& store,
                                             const std::vector<std::string>& songs) const {
    std::vector<std::string> lines;
    for (const Entry& e : entries(store, songs))
        if (e.stored != e.ledger)
            lines.push_back(e.key + " is " + std::to_string(e.stored) +
                            " in the store, the ledger says " + std::to_string(e.ledger));
    return lines;
}

nlohmann::json Ledger::compared(const engine::KeyValueStore& store,
                                const std::vector<std::string>& songs) const {
    nlohmann::json out = nlohmann::json::object();
    for (const Entry& e : entries(store, songs))
        out[e.key] = {{"store", e.stored}, {"ledger", e.ledger}};
    return out;
}

// The high score and the best results per song are left out.
nlohmann::json totalsChange(const Totals& before, const Totals& after) {
    nlohmann::json change = {
        {"gems", after.gems - before.gems},
        {"lives", after.lives - before.lives},
        {"stars", after.stars - before.stars},
        {"crowns", after.crowns - before.crowns},
    };
    return change;
}

}  // namespace com::velut::tolvek::soak
