#include "ads/AdsManager.h"

namespace com::velut::tolvek {

namespace {
constexpr int kRewardLifes = 1;
constexpr int kRewardDiamonds = 2;
constexpr int kRewardSongs = 3;
constexpr int kRewardDoubleDiamonds = 4;
constexpr int kRewardRevive = 5;
constexpr int kRewardLifesOnGameOver = 6;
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

void AdsManager::ShowRewardedVideoForLifes() {
    rewardNo = kRewardLifes;
    calls.emplace_back("ShowRewardedVideoForLifes");
}

void AdsManager::ShowRewardedVideoForDiamonds() {
    rewardNo = kRewardDiamonds;
    calls.emplace_back("ShowRewardedVideoForDiamonds");
}

void AdsManager::ShowRewardedVideoForSongs() {
    rewardNo = kRewardSongs;
    calls.emplace_back("ShowRewardedVideoForSongs");
}

void AdsManager::GetLifesOnGameOver() {
    rewardNo = kRewardLifesOnGameOver;
    calls.emplace_back("GetLifesOnGameOver");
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
