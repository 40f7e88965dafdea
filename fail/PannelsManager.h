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

    void awake() override;
    void start() override;

    // The revive offer's controls.
    void revivebygems();
    void revivebyads();
    void ReviveAfterVideo();
    void nothanksrevive();
    void resumeatdigits();
    void revivereward();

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
};

// A suggested song of the results: its control calls gameplaytoplay with the song key it holds.
class SongSuggestion : public engine::Component {
  public:
    std::string songKey;

    void gameplaytoplay();

    ENGINE_OPERATIONS(SongSuggestion, engine::Component,
                      {"gameplaytoplay", &SongSuggestion::gameplaytoplay})
};

}  // namespace com::velut::tolvek
