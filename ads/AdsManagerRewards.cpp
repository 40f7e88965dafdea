// The routing of rewarded adverts: six entry points, each recording its reward and who it pays (the
// payee the asking screen hands over), and the grant when a network reports the advert watched to
// the end.
#include <string>
#include <utility>

#include "ads/AdsManager.h"
#include "common/Wallet.h"
#include "engine/log.h"

namespace com::velut::tolvek {

namespace {

constexpr int32_t kRewardLifes = 1;
constexpr int32_t kRewardDiamonds = 2;
constexpr int32_t kRewardSongs = 3;
constexpr int32_t kRewardDoubleDiamonds = 4;
constexpr int32_t kRewardRevive = 5;
constexpr int32_t kRewardLifesOnGameOver = 6;
// One advert pays once: a network may report the same completion twice in quick succession.
constexpr double kGateTime = 0.3;

}  // namespace

void AdsManager::requestReward(int32_t reward, const char* entryPoint, RewardPayee payee) {
    calls.emplace_back(entryPoint);
    rewardNo = reward;
    rewardRequested_ = true;
    payee_ = std::move(payee);
    showPriorityRewarded();
}

RewardPayee AdsManager::advertGemsPayee() {
    // The gems are the player's wherever the advert ends: no owner to outlive.
    RewardPayee payee;
    payee.pay = [this] { Wallet(engine().store()).payGems(Wallet::kGemsPerAdvert); };
    payee.ownerless = true;
    return payee;
}

void AdsManager::ShowRewardedVideoForLifes() {
    ShowRewardedVideoForLifes({{}, {}, [] { return std::string("menu"); }});
}
void AdsManager::ShowRewardedVideoForLifes(RewardPayee payee) {
    requestReward(kRewardLifes, "ShowRewardedVideoForLifes", std::move(payee));
}

void AdsManager::ShowRewardedVideoForDiamonds() {
    ShowRewardedVideoForDiamonds(advertGemsPayee());
}
void AdsManager::ShowRewardedVideoForDiamonds(RewardPayee payee) {
    requestReward(kRewardDiamonds, "ShowRewardedVideoForDiamonds", std::move(payee));
}

void AdsManager::ShowRewardedVideoForSongs() {
    ShowRewardedVideoForSongs({{}, {}, [] { return std::string("song list"); }});
}
void AdsManager::ShowRewardedVideoForSongs(RewardPayee payee) {
    requestReward(kRewardSongs, "ShowRewardedVideoForSongs", std::move(payee));
}

void AdsManager::ShowRewardedVideoForDoubleDiamonds() {
    ShowRewardedVideoForDoubleDiamonds({{}, {}, [] { return std::string("run panels"); }});
}
void AdsManager::ShowRewardedVideoForDoubleDiamonds(RewardPayee payee) {
    requestReward(kRewardDoubleDiamonds, "ShowRewardedVideoForDoubleDiamonds", std::move(payee));
}

void AdsManager::ShowRewardedVideoForRevive() {
    ShowRewardedVideoForRevive({{}, {}, [] { return std::string("run panels"); }});
}
void AdsManager::ShowRewardedVideoForRevive(RewardPayee payee) {
    requestReward(kRewardRevive, "ShowRewardedVideoForRevive", std::move(payee));
}

void AdsManager::GetLifesOnGameOver() {
    GetLifesOnGameOver({{}, {}, [] { return std::string("run panels"); }});
}
void AdsManager::GetLifesOnGameOver(RewardPayee payee) {
    requestReward(kRewardLifesOnGameOver, "GetLifesOnGameOver", std::move(payee));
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
    // Each reward is paid by the one that asked for it; when that one is no longer there, what is
    // still due is paid by its own rule, or nothing is and the log says so once.
    RewardPayee payee = std::move(payee_);
    payee_ = {};
    if (payee.pay && (payee.ownerless || payee.owner.get())) {
        payee.pay();
        return;
    }
    const std::string what = payee.ifGone ? payee.ifGone() : std::string("screen that asked");
    if (what.empty()) return;  // paid after all
    const std::string line =
        "Reward " + std::to_string(reward) + " not given: no " + what + " in this scene";
    log.push_back(line);
    engine::logWarning(line);
}

}  // namespace com::velut::tolvek
