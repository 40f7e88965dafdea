#pragma once
// The advert service: a banner, interstitials and rewarded adverts from two networks, the second
// preferred for full-screen adverts whenever it has one loaded; the messages that tell the player
// an advert is coming, that there is no connection or no advert; and the routing of a watched
// rewarded advert to what it pays (AdsManagerRewards.cpp). One object, kept across scene loads,
// reached through Instance().
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ad_networks.h"
#include "engine/engine.h"
#include "engine/routine.h"

namespace com::velut::tolvek {

// Who a rewarded advert pays, handed over by the one that asks for it: the service knows no
// screen. Once the advert is watched to the end, `pay` is called while `owner` lives; when the
// owner is gone, `ifGone` pays what is still due and returns "", or returns what is missing
// ("menu"), which the service logs as "Reward N not given: no menu in this scene". A payee
// without `ifGone` whose owner is gone is missing "screen that asked".
struct RewardPayee {
    engine::Ref<engine::Component> owner;
    std::function<void()> pay;
    std::function<std::string()> ifGone;
    bool ownerless = false;  // pays whatever screen is open (the gems are the player's anywhere)
};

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

    // Reward routing: each entry point records its reward number and the payee, and asks for a
    // rewarded advert. Called by name, without a payee, the gems advert pays the wallet and the
    // others pay nothing ("not given").
    void ShowRewardedVideoForLifes();  // reward 1
    void ShowRewardedVideoForLifes(RewardPayee payee);
    void ShowRewardedVideoForDiamonds();  // reward 2
    void ShowRewardedVideoForDiamonds(RewardPayee payee);
    void ShowRewardedVideoForSongs();  // reward 3
    void ShowRewardedVideoForSongs(RewardPayee payee);
    void ShowRewardedVideoForDoubleDiamonds();  // reward 4
    void ShowRewardedVideoForDoubleDiamonds(RewardPayee payee);
    void ShowRewardedVideoForRevive();  // reward 5
    void ShowRewardedVideoForRevive(RewardPayee payee);
    void GetLifesOnGameOver();  // reward 6
    void GetLifesOnGameOver(RewardPayee payee);
    // A line for the service's log, from a payee that paid what was due after its owner left.
    void note(const std::string& line) { info(line); }
    // The payee that pays the shop's gems advert into the wallet.
    RewardPayee advertGemsPayee();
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
    void requestReward(int32_t reward, const char* entryPoint, RewardPayee payee);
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
    // Who the last request pays, and what it is called in the log when it is gone.
    RewardPayee payee_;
    // The first network's advert of that kind was shown and has not closed or failed yet.
    bool interstitialOnScreen_ = false;
    bool rewardedOnScreen_ = false;
    // Such an advert that a reload took the place of, kept until it closes: the network calls
    // only adverts that are still held.
    std::shared_ptr<engine::ads::FullScreenAd> leftOnScreen_;
};

}  // namespace com::velut::tolvek
