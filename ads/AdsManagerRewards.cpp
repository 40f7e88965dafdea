// The routing of rewarded adverts: six entry points, each recording what its advert will pay, and
// the grant when a network reports the advert watched to the end.
#include <string>

#include "ads/AdsManager.h"
#include "common/StoredKeys.h"
#include "engine/log.h"
#include "fail/PannelsManager.h"
#include "meta/MainGameController.h"
#include "meta/Mosueover.h"

namespace com::velut::tolvek {

namespace {

constexpr int32_t kRewardLifes = 1;
constexpr int32_t kRewardDiamonds = 2;
constexpr int32_t kRewardSongs = 3;
constexpr int32_t kRewardDoubleDiamonds = 4;
constexpr int32_t kRewardRevive = 5;
constexpr int32_t kRewardLifesOnGameOver = 6;
constexpr int32_t kDiamondsPerAdvert = 20;
// One advert pays once: a network may report the same completion twice in quick succession.
constexpr double kGateTime = 0.3;

}  // namespace

void AdsManager::requestReward(int32_t reward, const char* entryPoint) {
    calls.emplace_back(entryPoint);
    rewardNo = reward;
    rewardRequested_ = true;
    requestedOnBoard_ = {};
    if (PannelsManager* panels = PannelsManager::instance.get())
        requestedOnBoard_ = panels->ref<engine::Component>();
    showPriorityRewarded();
}

void AdsManager::ShowRewardedVideoForLifes() {
    requestReward(kRewardLifes, "ShowRewardedVideoForLifes");
}

void AdsManager::ShowRewardedVideoForDiamonds() {
    requestReward(kRewardDiamonds, "ShowRewardedVideoForDiamonds");
}

void AdsManager::ShowRewardedVideoForSongs() {
    requestReward(kRewardSongs, "ShowRewardedVideoForSongs");
}

void AdsManager::ShowRewardedVideoForDoubleDiamonds() {
    requestReward(kRewardDoubleDiamonds, "ShowRewardedVideoForDoubleDiamonds");
}

void AdsManager::ShowRewardedVideoForRevive() {
    requestReward(kRewardRevive, "ShowRewardedVideoForRevive");
}

void AdsManager::GetLifesOnGameOver() {
    requestReward(kRewardLifesOnGameOver, "GetLifesOnGameOver");
}

void AdsManager::GiveReward() {
    if (!reward_ready) return;
    // A completion that no request asked for since the last grant pays nothing: paying the last
    // request's reward again would give, say, a second revive that nobody asked for.
    if (!rewardRequested_) {
        info("Rewarded ad completed without a request; nothing is paid");
        return;
    }
    reward_ready = false;
    rewardRequested_ = false;
    grant(rewardNo);
    // Counted in real time: in game time the gate would stay shut on a frozen screen (the results
    // after doubling the gems), and a second advert watched there would pay nothing.
    startRoutine(reopenGateAfterWait());
}

engine::Routine AdsManager::reopenGateAfterWait() {
    co_await engine::WaitForSecondsRealtime{kGateTime};
    ReadyAgainReward();
}

void AdsManager::CancelRewardRequest(int32_t reward) {
    if (!rewardRequested_ || rewardNo != reward) return;
    rewardRequested_ = false;
    info("Reward " + std::to_string(reward) + " no longer asked for; its advert pays nothing");
}

void AdsManager::ReadyAgainReward() {
    reward_ready = true;
}

void AdsManager::grant(int32_t reward) {
    // Each reward is paid by the screen that asked for it; when that screen is no longer there,
    // nothing is paid and the log says so once, rather than paying into a screen that is gone.
    const auto missing = [this, reward](const char* what) {
        const std::string line =
            "Reward " + std::to_string(reward) + " not given: no " + what + " in this scene";
        log.push_back(line);
        engine::logWarning(line);
    };
    switch (reward) {
        case kRewardLifes:
            if (auto* menu = engine().findObjectOfType<MainGameController>())
                menu->GetLifesAfterWatchingVideo();
            else
                missing("menu");
            break;
        case kRewardDiamonds: {
            auto& store = engine().store();
            writeInt(store, StoredKeys::Gems,
                     readInt(store, StoredKeys::Gems) + kDiamondsPerAdvert);
            break;
        }
        case kRewardSongs:
            if (Mosueover* list = Mosueover::instance.get())
                list->Rewardsong();
            else
                missing("song list");
            break;
        case kRewardDoubleDiamonds:
        case kRewardRevive:
        case kRewardLifesOnGameOver: {
            PannelsManager* panels = PannelsManager::instance.get();
            // Doubled gems and a revive belong to the run that asked. Once that run is gone (the
            // player pressed Retry or Home while the advert loaded), the doubled gems are still
            // the player's and are paid; a revive has no run left to resume. A new run's own
            // panels are left alone either way.
            const bool sameRun = panels && requestedOnBoard_.get() == panels;
            if (reward == kRewardDoubleDiamonds) {
                if (sameRun) {
                    panels->doubleupfunc();
                } else {
                    auto& store = engine().store();
                    writeInt(store, StoredKeys::Gems,
                             readInt(store, StoredKeys::Gems) + PannelsManager::kDoubledReward);
                    info("Doubled gems paid after their run was left");
                }
            } else if (!panels) {
                missing("run panels");
            } else if (reward == kRewardRevive) {
                if (sameRun)
                    panels->ReviveAfterVideo();
                else
                    missing("run that asked for the revive");
            } else {
                panels->AddLifes();
            }
            break;
        }
        default:
            break;  // no request has set a reward this service knows
    }
}

}  // namespace com::velut::tolvek
