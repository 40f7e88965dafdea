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
    void ShowRewardedVideoForLifes();           // reward 1
    void ShowRewardedVideoForDiamonds();        // reward 2
    void ShowRewardedVideoForSongs();           // reward 3
    void ShowRewardedVideoForDoubleDiamonds();  // reward 4
    void ShowRewardedVideoForRevive();          // reward 5
    void GetLifesOnGameOver();                  // reward 6

    ENGINE_OPERATIONS(AdsManager, engine::Component,
                      {"HideFirstBanner", &AdsManager::HideFirstBanner},
                      {"ShowFirstBanner", &AdsManager::ShowFirstBanner},
                      {"ShowPriorityInterstitial", &AdsManager::ShowPriorityInterstitial},
                      {"ShowRewardedVideoForLifes", &AdsManager::ShowRewardedVideoForLifes},
                      {"ShowRewardedVideoForDiamonds", &AdsManager::ShowRewardedVideoForDiamonds},
                      {"ShowRewardedVideoForSongs", &AdsManager::ShowRewardedVideoForSongs},
                      {"ShowRewardedVideoForDoubleDiamonds",
                       &AdsManager::ShowRewardedVideoForDoubleDiamonds},
                      {"ShowRewardedVideoForRevive", &AdsManager::ShowRewardedVideoForRevive},
                      {"GetLifesOnGameOver", &AdsManager::GetLifesOnGameOver})
};

}  // namespace com::velut::tolvek
