#pragma once
// The advert service's entry points. For now it records each call, in order, and shows nothing.
#include <string>
#include <vector>

#include "common/MonoSingleton.h"
#include "engine/engine.h"

namespace com::velut::tolvek {

class AdsManager : public MonoSingleton<AdsManager> {
  public:
    std::vector<std::string> calls;  // every entry point called, in order
    int rewardNo = 0;                // what the last rewarded request will pay

    void HideFirstBanner();
    void ShowFirstBanner();
    void ShowPriorityInterstitial();
    void ShowRewardedVideoForRevive();
    void ShowRewardedVideoForDoubleDiamonds();

    ENGINE_OPERATIONS(AdsManager, engine::Component,
                      {"HideFirstBanner", &AdsManager::HideFirstBanner},
                      {"ShowFirstBanner", &AdsManager::ShowFirstBanner},
                      {"ShowPriorityInterstitial", &AdsManager::ShowPriorityInterstitial},
                      {"ShowRewardedVideoForRevive", &AdsManager::ShowRewardedVideoForRevive},
                      {"ShowRewardedVideoForDoubleDiamonds",
                       &AdsManager::ShowRewardedVideoForDoubleDiamonds})
};

}  // namespace com::velut::tolvek
