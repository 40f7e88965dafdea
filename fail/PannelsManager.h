#pragma once
// The revive offer and the resume countdown, the results' controls (the gem reward, home, replay
// and the songs suggested next), and the no-more-lives panel with its day counter.
#include <string>
#include <vector>

#include "common/StoredTime.h"
#include "common/Wallet.h"
#include "engine/engine.h"
#include "engine/ui.h"

namespace com::velut::tolvek {

class PannelsManager : public engine::Component {
  public:
    static inline engine::Ref<PannelsManager> instance;
    // The results gems when doubled by an advert.
    static constexpr int32_t kDoubledReward = Wallet::kDoubledReward;

    engine::Ref<engine::GameObject> Nothanks;
    engine::Ref<engine::GameObject> Xbutton;
    engine::Ref<engine::GameObject> Homebutton;
    engine::Ref<engine::GameObject> Replaybutton;  // carries the replay Button
    engine::Ref<engine::GameObject> gameOverPanel;
    engine::Ref<engine::GameObject> nomorelifepan;
    engine::Ref<engine::GameObject> revivepan;
    engine::Ref<engine::GameObject> endbar;
    engine::Ref<engine::GameObject> dgbg;
    engine::Ref<engine::GameObject> nogems;
    engine::Ref<engine::GameObject> defender;
    std::vector<engine::Ref<engine::GameObject>> countingText;  // digits 1, 2, 3: shown 2, 1, 0
    engine::Ref<engine::Text> stageDiamondText;
    int countNo = 2;
    engine::Ref<engine::Text> Days;  // the day counter
    LocalDateTime now;               // when the scene was made
    // The reward row's line, which says what was paid once the player has chosen.
    engine::Ref<engine::Text> rewardText;
    // Why Retry cannot be pressed (no life left); hidden while it can.
    engine::Ref<engine::Text> replayReason;
    // The final results' suggestions and play again, held back until the gem choice is made,
    // and the line that says so meanwhile.
    std::vector<engine::Ref<engine::GameObject>> nextSongsControls;
    engine::Ref<engine::GameObject> gemChoiceHint;

    void awake() override;
    void start() override;
    void lateUpdate() override;

    // The revive offer's controls.
    void revivebygems();
    void revivebyads();
    void ReviveAfterVideo();
    void nothanksrevive();
    void resumeatdigits();
    void revivereward();

    // The board stopped and counted down 3-2-1 to play again, with its grace period after (a
    // revive's and a pause's way back).
    void countDownToPlay();

    // The countdown and the grace period after it, as delayed calls by name.
    void ShowCounting();
    void EndShowing();
    void endbaractivation();
    void defenderactivation();
    void FailDetectorAgain();
    void bgroundvanish();
    void colliderreactive();
    void CancelShowing();

    // The results' controls.
    void NothanksFunc();
    void doubleupreward();
    void doubleupfunc();
    void HomeButtonFunc();
    void Playagain();
    void gameplaytoplay(const std::string& i);
    void NoMoreLife();

    // The no-more-lives panel's controls: 2 lives for an advert.
    void GetLifes();
    void AddLifes();

    ENGINE_OPERATIONS(PannelsManager, engine::Component,
                      {"revivebygems", &PannelsManager::revivebygems},
                      {"revivebyads", &PannelsManager::revivebyads},
                      {"ReviveAfterVideo", &PannelsManager::ReviveAfterVideo},
                      {"nothanksrevive", &PannelsManager::nothanksrevive},
                      {"resumeatdigits", &PannelsManager::resumeatdigits},
                      {"revivereward", &PannelsManager::revivereward},
                      {"ShowCounting", &PannelsManager::ShowCounting},
                      {"EndShowing", &PannelsManager::EndShowing},
                      {"endbaractivation", &PannelsManager::endbaractivation},
                      {"defenderactivation", &PannelsManager::defenderactivation},
                      {"FailDetectorAgain", &PannelsManager::FailDetectorAgain},
                      {"bgroundvanish", &PannelsManager::bgroundvanish},
                      {"colliderreactive", &PannelsManager::colliderreactive},
                      {"CancelShowing", &PannelsManager::CancelShowing},
                      {"NothanksFunc", &PannelsManager::NothanksFunc},
                      {"doubleupreward", &PannelsManager::doubleupreward},
                      {"doubleupfunc", &PannelsManager::doubleupfunc},
                      {"HomeButtonFunc", &PannelsManager::HomeButtonFunc},
                      {"Playagain", &PannelsManager::Playagain},
                      {"NoMoreLife", &PannelsManager::NoMoreLife},
                      {"GetLifes", &PannelsManager::GetLifes},
                      {"AddLifes", &PannelsManager::AddLifes})

  private:
    void resume(bool payWithGems);
    // While the reward row asks, it is the only way on: home, retry and the final results wait.
    void holdTheWayOutForTheGemChoice();
    // Retry starts a run, which needs a life: without one it is shown disabled, with the reason.
    void showRetryAsTheLivesAllow();

    engine::Color replayColour_;  // the Retry face's colour while it can be pressed
};

// A suggested song of the results: its control calls gameplaytoplay with the song key it holds.
class SongSuggestion : public engine::Component {
  public:
    std::string songKey;
    int row = 0;  // the song's row in the song list (the catalogue's order), whose unlock it needs

    void gameplaytoplay();
    // Whether the player has the song: unlocked, or the first one.
    bool playersSong() const;

    ENGINE_OPERATIONS(SongSuggestion, engine::Component,
                      {"gameplaytoplay", &SongSuggestion::gameplaytoplay})
};

}  // namespace com::velut::tolvek
