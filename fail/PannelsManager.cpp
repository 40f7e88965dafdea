#include "fail/PannelsManager.h"

#include <algorithm>

#include "ads/AdsManager.h"
#include "common/NoLifePanel.h"
#include "common/Palette.h"
#include "common/SceneIndex.h"
#include "common/StoredKeys.h"
#include "common/Wallet.h"
#include "engine/collider2d.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "engine/tween_animation.h"
#include "fail/DeadLandTouchScript.h"
#include "fail/Detection.h"
#include "field/MovePanel.h"
#include "meta/AUDIOMANAGERsORVIK.h"
#include "meta/Mosueover.h"

namespace com::velut::tolvek {

namespace {

// The advert service's numbers of the rewards these panels ask for.
constexpr int32_t kDoubleReward = 4;
constexpr int32_t kReviveReward = 5;
constexpr float kDigitTime = 1.0f;          // each countdown digit
constexpr float kDefenderGrace = 1.0f;      // after play restarts: presses and misses count again
constexpr float kEndBarGrace = 1.5f;        // after play restarts: the end bar detects again
constexpr float kSkipBackdropDelay = 0.3f;  // a skipped countdown's backdrop goes
constexpr float kSkipColliderDelay = 0.1f;  // a skipped countdown's end bar detects again
constexpr engine::Vec3 kDigitStartScale{1, 1, 0};
constexpr engine::Vec3 kDigitEndScale{3, 3, 0};
constexpr int kCountdownDay = 25;  // the day of the month the day counter counts down to
constexpr engine::Color kReplayDisabled = palette::withAlpha(palette::kQuiet, 0.45f);

void setShown(const engine::Ref<engine::GameObject>& o, bool shown) {
    if (engine::GameObject* g = o.get()) g->setActive(shown);
}

void restartTween(engine::GameObject* o) {
    if (!o) return;
    if (auto* tween = o->getComponent<engine::TweenAnimation>()) tween->restart();
}

void setEndBarCollider(const engine::Ref<engine::GameObject>& bar, bool on) {
    if (engine::GameObject* o = bar.get())
        if (auto* box = o->getComponent<engine::BoxCollider2D>()) box->setEnabled(on);
}

void clearDeadLandActive() {
    if (DeadLandTouchScript* deadLand = DeadLandTouchScript::instance.get())
        deadLand->active = false;
}

void stopBoard() {
    if (MovePanel* panel = MovePanel::instance.get()) panel->gameStarted = false;
}

}  // namespace

void PannelsManager::awake() {
    instance = ref<PannelsManager>();
    noLifePanel() = {ref<engine::Component>(), [this] { NoMoreLife(); }};
    auto& store = engine().store();
    now = LocalDateTime::now(engine().platform().clock());
    const int day = now.dayOfMonth();
    writeInt(store, StoredKeys::daysLeft, kCountdownDay - day);
    writeInt(store, StoredKeys::date, day);
}

void PannelsManager::start() {
    instance = ref<PannelsManager>();
    // Past the day counted down to there are no days left, never fewer.
    const int32_t daysLeft = readInt(engine().store(), StoredKeys::daysLeft);
    if (engine::Text* days = Days.get()) days->text = std::to_string(std::max(daysLeft, 0));
    if (engine::GameObject* replay = Replaybutton.get())
        if (const auto* face = replay->getComponent<engine::Image>()) replayColour_ = face->color;
}

void PannelsManager::lateUpdate() {
    holdTheWayOutForTheGemChoice();
    showRetryAsTheLivesAllow();
}

void PannelsManager::holdTheWayOutForTheGemChoice() {
    // The offer (collect or double) is up while its row is shown and no choice has closed it.
    const engine::GameObject* offer = Nothanks.get();
    const bool choosing = offer && offer->activeInHierarchy();
    if (choosing) {
        setShown(Homebutton, false);
        setShown(Replaybutton, false);
    }
    for (const auto& control : nextSongsControls) setShown(control, !choosing);
    setShown(gemChoiceHint, choosing);
}

void PannelsManager::showRetryAsTheLivesAllow() {
    engine::GameObject* replay = Replaybutton.get();
    if (!replay) return;
    const bool canRetry = Wallet(engine().store()).lifes() > 0;
    if (auto* button = replay->getComponent<engine::Button>()) button->interactable = canRetry;
    if (auto* face = replay->getComponent<engine::Image>())
        face->color = canRetry ? replayColour_ : kReplayDisabled;
    if (engine::Text* reason = replayReason.get()) {
        reason->gameObject().setActive(!canRetry && replay->activeInHierarchy());
        reason->text = canRetry ? std::string() : "No lives left: one comes back every 10 minutes";
    }
}

void PannelsManager::revivebygems() {
    if (Wallet(engine().store()).gems() < Wallet::kRevivePrice) {
        setShown(nogems, true);
        restartTween(nogems.get());
        return;
    }
    resume(true);
}

void PannelsManager::revivebyads() {
    RewardPayee payee;
    payee.owner = ref<engine::Component>();
    payee.pay = [this] { ReviveAfterVideo(); };
    // A revive has no run left to resume once the run that asked is gone.
    payee.ifGone = [] {
        return std::string(PannelsManager::instance ? "run that asked for the revive"
                                                    : "run panels");
    };
    AdsManager::Instance()->ShowRewardedVideoForRevive(std::move(payee));
}

void PannelsManager::ReviveAfterVideo() {
    resume(false);
}

void PannelsManager::resume(bool payWithGems) {
    setShown(revivepan, false);
    countDownToPlay();
    if (payWithGems) {
        Wallet(engine().store()).spendGems(Wallet::kRevivePrice);
        // Paid for: an advert asked for before must not revive the run a second time.
        AdsManager::Instance()->CancelRewardRequest(kReviveReward);
    }
    AdsManager::Instance()->HideFirstBanner();
}

void PannelsManager::countDownToPlay() {
    setEndBarCollider(endbar, false);
    stopBoard();
    // The countdown runs in game time while the board stands still.
    engine::Time::setTimeScale(1);
    setShown(dgbg, true);
    countNo = 2;
    CancelShowing();
    ShowCounting();
}

// Shows the digit at countNo, hides the others and schedules the next step. From 2 it shows 3, 2
// and 1 for a second each; countNo is then -1, so EndShowing() follows three seconds after the
// start.
void PannelsManager::ShowCounting() {
    for (int i = 0; i < static_cast<int>(countingText.size()) && i < 3; ++i) {
        engine::GameObject* digit = countingText[i].get();
        if (!digit) continue;
        digit->setActive(false);
        if (i == countNo) {
            digit->setActive(true);
            digit->transform().setLocalScale(kDigitStartScale);
            engine().tweens().scale(*digit, kDigitEndScale, kDigitTime);
        }
    }
    --countNo;
    if (countNo < 0)
        invoke("EndShowing", kDigitTime);
    else
        invoke("ShowCounting", kDigitTime);
}

// Restarts the board and then lifts the protection in steps: after 1 second presses get through
// and misses count, and after 1.5 seconds the end bar's collider is back. Cancelling first keeps a
// countdown step that is still pending from running after a skip.
void PannelsManager::EndShowing() {
    CancelShowing();
    for (const auto& digit : countingText) setShown(digit, false);
    setShown(dgbg, false);
    if (MovePanel* panel = MovePanel::instance.get()) panel->StartGame();
    invoke("endbaractivation", kEndBarGrace);
    invoke("defenderactivation", kDefenderGrace);
    invoke("FailDetectorAgain", kDefenderGrace);
}

void PannelsManager::endbaractivation() {
    // From here on a new miss may open the offer again.
    clearDeadLandActive();
    setEndBarCollider(endbar, true);
    for (const auto& digit : countingText) setShown(digit, false);
}

void PannelsManager::defenderactivation() {
    setShown(defender, false);
}

void PannelsManager::FailDetectorAgain() {
    Detection::dontCheckFail = false;
}

void PannelsManager::bgroundvanish() {
    clearDeadLandActive();
    setShown(dgbg, false);
}

void PannelsManager::colliderreactive() {
    setEndBarCollider(endbar, true);
}

// Drops the countdown and two of the grace calls. FailDetectorAgain, bgroundvanish and
// colliderreactive are not in the list and still run once scheduled.
void PannelsManager::CancelShowing() {
    cancelInvoke("ShowCounting");
    cancelInvoke("EndShowing");
    cancelInvoke("endbaractivation");
    cancelInvoke("defenderactivation");
}

void PannelsManager::resumeatdigits() {
    CancelShowing();
    invoke("bgroundvanish", kSkipBackdropDelay);
    invoke("colliderreactive", kSkipColliderDelay);
    // Runs the normal end of the countdown at once. The two calls scheduled above survive the
    // CancelShowing() inside it because that does not name them.
    EndShowing();
}

void PannelsManager::revivereward() {
    setShown(defender, true);
    setShown(revivepan, false);
    setEndBarCollider(endbar, false);
    stopBoard();
    engine::Time::setTimeScale(1);
    invoke("defenderactivation", kDefenderGrace);
    AdsManager::Instance()->HideFirstBanner();
}

void PannelsManager::nothanksrevive() {
    // A revive advert still to come must not resume the run the player has just declined.
    AdsManager::Instance()->CancelRewardRequest(kReviveReward);
    Wallet wallet(engine().store());
    // A completed song costs no life; otherwise one, but never below none.
    const DeadLandTouchScript* ended = DeadLandTouchScript::instance.get();
    const RunEvents* run = ended ? ended->events.get() : nullptr;
    if (!run || !run->songCompleted()) wallet.takeLife();
    showRetryAsTheLivesAllow();
    setShown(revivepan, false);
    setShown(gameOverPanel, true);
    if (DeadLandTouchScript* deadLand = DeadLandTouchScript::instance.get()) deadLand->GameOver();
    AdsManager* ads = AdsManager::Instance();
    ads->ShowPriorityInterstitial();
    ads->ShowFirstBanner();
}

void PannelsManager::NothanksFunc() {
    // The results pay once: declined, a doubling advert still to come pays nothing more.
    AdsManager::Instance()->CancelRewardRequest(kDoubleReward);
    if (rewardText)
        rewardText->text =
            "Song complete! " + std::to_string(Wallet::kSongReward) + " gems collected";
    setShown(Homebutton, true);
    setShown(Replaybutton, true);
    Wallet(engine().store()).payGems(Wallet::kSongReward);
}

void PannelsManager::doubleupreward() {
    RewardPayee payee;
    payee.owner = ref<engine::Component>();
    payee.pay = [this] { doubleupfunc(); };
    // Once the run that asked is gone (Retry or Home while the advert loaded), the doubled gems
    // are still the player's; a new run's own panels are left alone.
    payee.ifGone = [] {
        AdsManager* ads = AdsManager::Instance();
        Wallet(ads->engine().store()).payGems(Wallet::kDoubledReward);
        ads->note("Doubled gems paid after their run was left");
        return std::string();
    };
    AdsManager::Instance()->ShowRewardedVideoForDoubleDiamonds(std::move(payee));
}

void PannelsManager::doubleupfunc() {
    if (stageDiamondText) stageDiamondText->text = std::to_string(kDoubledReward);
    // The row said 25 were the player's: it now says what was paid, as the gems line does.
    if (rewardText)
        rewardText->text = "Song complete! " + std::to_string(kDoubledReward) + " gems are yours";
    Wallet(engine().store()).payGems(Wallet::kDoubledReward);
    setShown(Nothanks, false);
    setShown(Xbutton, false);
    setShown(Homebutton, true);
    setShown(Replaybutton, true);
}

void PannelsManager::HomeButtonFunc() {
    engine().loadScene(scenes::kMenuScene);
}

void PannelsManager::Playagain() {
    engine().loadScene(scenes::kLoadingScene);
}

void PannelsManager::gameplaytoplay(const std::string& i) {
    if (Mosueover* list = Mosueover::instance.get()) {
        list->GamePlay(i);
        return;
    }
    // A scene without its song list still starts the song the same way.
    stopBackgroundMusic();
    auto& store = engine().store();
    writeText(store, StoredKeys::Levels, i);
    if (Wallet(store).lifes() <= 0)
        NoMoreLife();
    else
        engine().loadScene(scenes::kGameplayScene);
}

void PannelsManager::NoMoreLife() {
    engine::GameObject* panel = nomorelifepan.get();
    if (!panel) return;
    panel->setActive(true);
    // The counts are checked first because the message is addressed by position: child 0 of the
    // panel's child 1.
    if (panel->childCount() > 1 && panel->child(1).childCount() > 0)
        restartTween(&panel->child(1).child(0));
}

void PannelsManager::GetLifes() {
    RewardPayee payee;
    payee.owner = ref<engine::Component>();
    payee.pay = [this] { AddLifes(); };
    // The lives are the player's: a later run's panels take them.
    payee.ifGone = [] {
        PannelsManager* panels = PannelsManager::instance.get();
        if (!panels) return std::string("run panels");
        panels->AddLifes();
        return std::string();
    };
    AdsManager::Instance()->GetLifesOnGameOver(std::move(payee));
}

void PannelsManager::AddLifes() {
    Wallet(engine().store()).addLifes(Wallet::kLifesPerAdvert);
    setShown(nomorelifepan, false);
}

bool SongSuggestion::playersSong() const {
    // The song list unlocks its first song every time it starts.
    return row == 0 || Wallet(engine().store()).unlocked(songKey);
}

void SongSuggestion::gameplaytoplay() {
    // A locked song is bought in the song list, never started free from the results.
    if (!playersSong()) {
        engine::logWarning("results: " + songKey + " is locked; it is not started from here");
        return;
    }
    if (PannelsManager* panels = PannelsManager::instance.get()) panels->gameplaytoplay(songKey);
}

}  // namespace com::velut::tolvek
