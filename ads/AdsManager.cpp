#include "ads/AdsManager.h"

namespace com::velut::tolvek {

namespace {
constexpr int kRewardDoubleDiamonds = 4;
constexpr int kRewardRevive = 5;
}  // namespace

void AdsManager::HideFirstBanner() {
    calls.emplace_back("HideFirstBanner");
}

void AdsManager::ShowFirstBanner() {
    calls.emplace_back("ShowFirstBanner");
}

void AdsManager::ShowPriorityInterstitial() {
    calls.emplace_back("ShowPriorityInterstitial");
}

void AdsManager::ShowRewardedVideoForRevive() {
    rewardNo = kRewardRevive;
    calls.emplace_back("ShowRewardedVideoForRevive");
}

void AdsManager::ShowRewardedVideoForDoubleDiamonds() {
    rewardNo = kRewardDoubleDiamonds;
    calls.emplace_back("ShowRewardedVideoForDoubleDiamonds");
}

}  // namespace com::velut::tolvek
