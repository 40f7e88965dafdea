#pragma once
// The game's rules that no sequence of presses, clock jumps, focus changes or advert outcomes
// may break, checked as the game runs (the monkey's referee):
// - the scene is 0 to 3 and the time scale 0 or 1;
// - after every write: "Lifes" 0 to 10, "Gems" not below 0, each "Stars…" and "Hats…" 0 to 3;
//   those and "HighScore", "mananscorecounter" and "hatCounter" never fall;
// - a board scene scores its run at most once;
// - whatever pays is paid once per reward earned: each rewarded advert watched to its end pays
//   at most one reward in its frame (20 gems, up to 2 lives, an unlock, the doubled results gems),
//   each gift claim at most its gems, each scored run at most one results payment (25 gems
//   declined, 50 doubled by an advert), the lives timer at most a life per 10 minutes its stamp
//   spans; every other rise of "Gems" or "Lifes", or unlock without its price, is a fault;
// - except in the frame the player resets the progress (a write of "ProgressResets"), which takes
//   it back to a first start's.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/watched_store.h"

namespace com::velut::tolvek::scenes {

class GameInvariants {
  public:
    // Watches the store's writes from now on (the store must be the engine's).
    GameInvariants(engine::Engine& engine, engine::WatchedStore& store);
    ~GameInvariants();
    GameInvariants(const GameInvariants&) = delete;
    GameInvariants& operator=(const GameInvariants&) = delete;

    // After every frame: settles what the frame paid against what it earned, and checks the scene
    // and the time scale.
    void afterFrame();

    // The first rule broken, in words; none while every rule holds.
    const std::optional<std::string>& broken() const { return broken_; }

    // What was paid and earned so far (for the closing report).
    struct Totals {
        int advertsWatched = 0;
        int giftClaims = 0;
        int runsScored = 0;
        int gemsPaid = 0;
        int livesPaid = 0;
        int unlocksPaid = 0;
    };
    const Totals& totals() const { return totals_; }

  private:
    struct Write {
        std::string key;
        std::optional<engine::StoredValue> before;
        engine::StoredValue after;
    };
    void onWrite(std::string_view key, const std::optional<engine::StoredValue>& before,
                 const engine::StoredValue& after);
    void fail(std::string what);
    void settleFrame();

    engine::Engine& engine_;
    engine::WatchedStore& store_;
    std::optional<std::string> broken_;
    std::vector<Write> frameWrites_;
    bool resetInFrame_ = false;  // the player reset the progress in this frame
    Totals totals_;

    int advertsSeen_ = 0;                 // rewarded adverts watched, as the networks told
    std::int64_t sceneAtFrameStart_ = 0;  // the scene load the coming frame runs in
    int scoresThisBoard_ = 0;
    int resultsCredit_ = 0;        // scored runs whose results have not paid yet
    bool doublingAsked_ = false;   // this board's results asked for their gems doubled
    int doublingsLeftBehind_ = 0;  // runs left with their doubled gems asked for and not paid
    std::size_t callsSeen_ = 0;    // of the advert service's entry points
    bool claiming_ = false;
    int giftGemsCredit_ = 0;  // gems the claims so far may still pay
};

}  // namespace com::velut::tolvek::scenes
