#pragma once
// The advert service: a banner, interstitials and rewarded adverts from two networks, the second
// preferred for full-screen adverts whenever it has one loaded; the messages that tell the player
// an advert is coming, that there is no connection or no advert; and the routing of a watched
// rewarded advert to what it pays (AdsManagerRewards.cpp). One object, kept across scene loads,
// reached through Instance().
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ad_networks.h"
#include "engine/engine.h"
#include "engine/routine.h"

namespace com::velut::tolvek {

class AdsManager : public engine::Component,
                   public engine::ads::SecondInitializationListener,
                   public engine::ads::SecondLoadListener,
                   public engine::ads::SecondShowListener {
  public:
    std::string bannerId;                                  // first network: banner ad unit
    std::string interstitialId;                            // first network: interstitial ad unit
    std::string rewardedId;                                // first network: rewarded ad unit
    std::string secondId;                                  // second network: game id
    bool testMode = false;                                 // second network
    std::shared_ptr<engine::ads::BannerView> _bannerView;  // created once
    std::shared_ptr<engine::ads::InterstitialAd> interstitialAd;
    std::shared_ptr<engine::ads::RewardedAd> rewardedAd;
    engine::Ref<engine::GameObject> msgPanel;   // holds the four messages below
    engine::Ref<engine::GameObject> noNet;      // no connection
    engine::Ref<engine::GameObject> noAd;       // no advert to show
    engine::Ref<engine::GameObject> nec;        // not enough gems
    engine::Ref<engine::GameObject> loadingAd;  // an advert is coming; its child 0 has a tween
    std::string second_Interstitial_Id = "Interstitial_Android";
    std::string second_Rewarded_Id = "Rewarded_Android";
    bool isRewardedReady = false;      // the second network has its rewarded placement loaded
    bool isInterstitialReady = false;  // ... and its interstitial placement
    static inline engine::Ref<AdsManager> _instance;
    int32_t rewardNo = 0;      // what the last rewarded request pays
    bool reward_ready = true;  // the gate: one advert pays once

    std::vector<std::string> calls;  // the entry points the game called, in order
    std::vector<std::string> log;    // the service's log lines, in order, for the report

    // The service: the one remembered, else the one in the loaded scenes, kept across loads from
    // then on. A scene without one (a test's bare board) gets a bare service, without messages.
    static AdsManager* Instance();

    void awake() override;
    void onApplicationFocus(bool focused) override;

    void SetIds(const std::string& banner_Id, const std::string& inters_Id,
                const std::string& reward_Id, const std::string& U_Id, bool tMode);
    void InitializeSDKandLoadAds();
    void ShowPriorityRewarded();
    void ShowPriorityInterstitial();
    void ShowFirstBanner();
    void HideFirstBanner();
    void ShowFirstInterstitial();
    void ShowFirstRewarded();
    void NotEnoughCoins();
    void DestroyBannerAd();
    void DestroyInterstitialAd();

    // Reward routing: each entry point records its reward number and asks for a rewarded advert.
    void ShowRewardedVideoForLifes();           // reward 1
    void ShowRewardedVideoForDiamonds();        // reward 2
    void ShowRewardedVideoForSongs();           // reward 3
    void ShowRewardedVideoForDoubleDiamonds();  // reward 4
    void ShowRewardedVideoForRevive();          // reward 5
    void GetLifesOnGameOver();                  // reward 6
    void GiveReward();
    void ReadyAgainReward();
    // The player chose otherwise while the advert for `reward` was still to come (declined the
    // doubling, declined or paid for the revive): its completion then pays nothing.
    void CancelRewardRequest(int32_t reward);

    // The second network's listener roles.
    void OnInitializationComplete() override;
    void OnInitializationFailed(const std::string& message) override;
    void OnAdLoaded(const std::string& placementId) override;
    void OnAdFailedToLoad(const std::string& placementId, const std::string& message) override;
    void OnShowFailure(const std::string& placementId, const std::string& message) override;
    void OnShowStart(const std::string& placementId) override;
    void OnShowClick(const std::string& placementId) override;
    void OnShowComplete(const std::string& placementId,
                        engine::ads::ShowCompletionState state) override;

    ENGINE_OPERATIONS(AdsManager, engine::Component,
                      {"InitializeSDKandLoadAds", &AdsManager::InitializeSDKandLoadAds},
                      {"ShowPriorityRewarded", &AdsManager::ShowPriorityRewarded},
                      {"ShowPriorityInterstitial", &AdsManager::ShowPriorityInterstitial},
                      {"ShowFirstBanner", &AdsManager::ShowFirstBanner},
                      {"HideFirstBanner", &AdsManager::HideFirstBanner},
                      {"ShowFirstInterstitial", &AdsManager::ShowFirstInterstitial},
                      {"ShowFirstRewarded", &AdsManager::ShowFirstRewarded},
                      {"NotEnoughCoins", &AdsManager::NotEnoughCoins},
                      {"DestroyBannerAd", &AdsManager::DestroyBannerAd},
                      {"DestroyInterstitialAd", &AdsManager::DestroyInterstitialAd},
                      {"ShowRewardedVideoForLifes", &AdsManager::ShowRewardedVideoForLifes},
                      {"ShowRewardedVideoForDiamonds", &AdsManager::ShowRewardedVideoForDiamonds},
                      {"ShowRewardedVideoForSongs", &AdsManager::ShowRewardedVideoForSongs},
                      {"ShowRewardedVideoForDoubleDiamonds",
                       &AdsManager::ShowRewardedVideoForDoubleDiamonds},
                      {"ShowRewardedVideoForRevive", &AdsManager::ShowRewardedVideoForRevive},
                      {"GetLifesOnGameOver", &AdsManager::GetLifesOnGameOver},
                      {"GiveReward", &AdsManager::GiveReward},
                      {"ReadyAgainReward", &AdsManager::ReadyAgainReward})

  private:
    void requestReward(int32_t reward, const char* entryPoint);
    void showPriorityRewarded();
    void showPriorityInterstitial();
    void showFirstBanner();
    void hideFirstBanner();
    void LoadInterstitialAd();
    void LoadRewardedAd();
    void LoadBannerAd();
    void CreateBannerView();
    void showFirstInterstitial();
    void showFirstRewarded();
    void ShowLoadingMessage();
    void showMessage(const engine::Ref<engine::GameObject>& message);
    void grant(int32_t reward);
    void info(const std::string& line);
    void error(const std::string& line);
    bool firstRewardedCanShow() const;
    bool firstInterstitialCanShow() const;
    engine::ads::FirstNetworkSdk& first();
    engine::ads::SecondNetworkSdk& second();

    engine::Routine hideLoadingAfterWait();
    engine::Routine showSecondRewardedAfterWait();
    engine::Routine showFirstRewardedAfterWait();
    engine::Routine showSecondInterstitialAfterWait();
    engine::Routine showFirstInterstitialAfterWait();
    engine::Routine reopenGateAfterWait();

    // Set by a reward entry point, cleared by the grant it led to.
    bool rewardRequested_ = false;
    // The run panels that asked for the doubled gems or a revive: a run left before its advert
    // ends (Retry, Home) is not the one the reward is for.
    engine::Ref<engine::Component> requestedOnBoard_;
    // The first network's advert of that kind was shown and has not closed or failed yet.
    bool interstitialOnScreen_ = false;
    bool rewardedOnScreen_ = false;
    // Such an advert that a reload took the place of, kept until it closes: the network calls
    // only adverts that are still held.
    std::shared_ptr<engine::ads::FullScreenAd> leftOnScreen_;
};

}  // namespace com::velut::tolvek
