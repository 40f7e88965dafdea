// The advert service: starting the networks, loading, showing and the messages (the reward
// routing is in AdsManagerRewards.cpp).
#include "ads/AdsManager.h"

#include <optional>

#include "engine/log.h"
#include "engine/tween_animation.h"

namespace com::velut::tolvek {

namespace {

using engine::ads::AdError;
using engine::ads::AdRequest;
using engine::ads::InterstitialAd;
using engine::ads::RewardedAd;

// Both waits start in the same call, so the advert is asked for at 1 s while the loading card is
// still up, and the card goes at 3 s. Keep this one the shorter, or the card would vanish before
// the advert comes.
constexpr double kShowWait = 1;     // real seconds between the loading message and the advert
constexpr double kLoadingWait = 3;  // real seconds the loading message stays

// An empty handle is skipped: a bare service made by Instance() has no message objects, and its
// calls still have to work.
void setShown(const engine::Ref<engine::GameObject>& o, bool shown) {
    if (engine::GameObject* g = o.get()) g->setActive(shown);
}

// The message tweens are built with autoplay off, so activating a card does not run them; they
// have to be restarted by hand.
void restartTween(engine::GameObject* o) {
    if (!o) return;
    if (auto* tween = o->getComponent<engine::TweenAnimation>()) tween->restart();
}

// The load callbacks also treat a null advert without an error as a failure, so the error may be
// absent here and then reads as an empty text.
std::string textOf(const std::optional<AdError>& error) {
    return error ? error->message : std::string();
}

}  // namespace

// Tries the remembered handle, then a search of the scenes, then a new object. The handle can
// still yield a component already marked destroyed, hence the second test beside the null one.
AdsManager* AdsManager::Instance() {
    if (AdsManager* service = _instance.get(); service && !service->destroyed()) return service;
    auto& e = engine::Engine::current();
    AdsManager* found = e.findObjectOfType<AdsManager>();
    if (!found) found = &e.createObject("AdsManager").addComponent<AdsManager>();
    _instance = found->ref<AdsManager>();
    // The service may sit below other objects, so the climb finds the topmost parent and the whole
    // tree is kept, not just this object.
    engine::GameObject* root = &found->gameObject();
    while (root->parent()) root = root->parent();
    e.keepAcrossLoads(*root);
    return found;
}

// Takes the slot only when it reads as empty, so a service waking later does not displace the one
// in use.
void AdsManager::awake() {
    if (!_instance) _instance = ref<AdsManager>();
}

engine::ads::FirstNetworkSdk& AdsManager::first() {
    return engine().platform().firstAdNetwork();
}

engine::ads::SecondNetworkSdk& AdsManager::second() {
    return engine().platform().secondAdNetwork();
}

// The line enters `log` whatever the verbosity, so the report has it even when the console shows
// nothing.
void AdsManager::info(const std::string& line) {
    log.push_back(line);
    engine::logVerbose(line);  // the networks' chatter: only with --verbose
}

// Shares `log` with info(), which keeps failures in order among the ordinary lines.
void AdsManager::error(const std::string& line) {
    log.push_back(line);
    engine::logError(line);
}

// Only stores the values. The loads read them when they are called, so this has to come before
// InitializeSDKandLoadAds. A banner view that already exists keeps the id it was created with.
void AdsManager::SetIds(const std::string& banner_Id, const std::string& inters_Id,
                        const std::string& reward_Id, const std::string& U_Id, bool tMode) {
    bannerId = banner_Id;
    interstitialId = inters_Id;
    rewardedId = reward_Id;
    secondId = U_Id;
    testMode = tMode;
}

// ---- start-up and loading ----

void AdsManager::InitializeSDKandLoadAds() {
    // Nothing here waits for a network: each answers in a later frame.
    first().SetRequestConfiguration({.sameAppKeyEnabled = true});
    // The callback is empty because the loads below are requested at once, without waiting for
    // this network to report that it is ready.
    first().Initialize([] {});
    LoadInterstitialAd();
    LoadRewardedAd();
    LoadBannerAd();
    // The second network is loaded differently: its placements are requested from
    // OnInitializationComplete, which it calls on the listener passed here. Without a game id it
    // is not started.
    if (!secondId.empty()) second().Initialize(secondId, testMode, ref<engine::Component>());
}

void AdsManager::LoadInterstitialAd() {
    if (interstitialOnScreen_) {
        leftOnScreen_ = interstitialAd;  // left to finish, as a rewarded advert is (below)
        interstitialAd.reset();
    }
    interstitialOnScreen_ = false;
    // Does nothing if the advert was just moved to `leftOnScreen_`, since the handle is empty by
    // then. Moving it has to come first, or this would destroy an advert the player is looking at.
    DestroyInterstitialAd();
    info("Loading the interstitial ad.");
    first().LoadInterstitial(
        interstitialId, AdRequest{},
        [self = ref<AdsManager>()](std::shared_ptr<InterstitialAd> ad,
                                   std::optional<AdError> loadError) {
            // The answer comes in a later frame, when the service may be gone; the callbacks
            // therefore hold a Ref and look it up each time instead of capturing `this`.
            AdsManager* service = self.get();
            if (!service) return;
            if (!ad || loadError) {
                // No retry: the next load request tries again.
                service->error("interstitial ad failed to load an ad with error : " +
                               textOf(loadError));
                return;
            }
            service->info("Interstitial ad loaded with response : " + ad->GetResponseInfo().text);
            service->interstitialAd = ad;
            ad->OnAdFullScreenContentClosed = [self] {
                AdsManager* s = self.get();
                if (!s) return;
                // Cleared before the reload: with the flag still set, LoadInterstitialAd would
                // park the closed advert in `leftOnScreen_` instead of destroying it.
                s->interstitialOnScreen_ = false;
                s->leftOnScreen_.reset();
                s->LoadInterstitialAd();
                s->info("Interstitial ad full screen content closed.");
            };
            ad->OnAdFullScreenContentFailed = [self](const AdError& openError) {
                AdsManager* s = self.get();
                if (!s) return;
                // Unlike closing, a failure to open does not load again; the next show request
                // that finds nothing to show does.
                s->interstitialOnScreen_ = false;
                s->leftOnScreen_.reset();
                s->error("Interstitial ad failed to open full screen content with error : " +
                         openError.message);
            };
        });
}

void AdsManager::LoadRewardedAd() {
    // One on the screen is left to finish (a second request came while it was coming up): the
    // network closes it and its handler loads again.
    if (rewardedAd && rewardedOnScreen_)
        leftOnScreen_ = rewardedAd;
    else if (rewardedAd)
        rewardedAd->Destroy();
    // Emptied in both cases, so firstRewardedCanShow() is false until the new advert arrives, and
    // stays false if the load fails.
    rewardedAd.reset();
    rewardedOnScreen_ = false;
    info("Loading the rewarded ad.");
    first().LoadRewarded(
        rewardedId, AdRequest{},
        [self = ref<AdsManager>()](std::shared_ptr<RewardedAd> ad,
                                   std::optional<AdError> loadError) {
            AdsManager* service = self.get();
            if (!service) return;
            if (!ad || loadError) {
                service->error("Rewarded ad failed to load an ad with error : " +
                               textOf(loadError));
                return;
            }
            service->info("Rewarded ad loaded with response : " + ad->GetResponseInfo().text);
            service->rewardedAd = ad;
            // Closing pays nothing by itself: the reward comes through the callback given to
            // Show() in showFirstRewarded.
            ad->OnAdFullScreenContentClosed = [self] {
                AdsManager* s = self.get();
                if (!s) return;
                s->rewardedOnScreen_ = false;
                s->leftOnScreen_.reset();
                s->LoadRewardedAd();
                s->info("Rewarded ad full screen content closed.");
            };
            ad->OnAdFullScreenContentFailed = [self](const AdError& openError) {
                AdsManager* s = self.get();
                if (!s) return;
                s->rewardedOnScreen_ = false;
                s->leftOnScreen_.reset();
                s->error("Rewarded ad failed to open full screen content with error : " +
                         openError.message);
            };
        });
}

// Destroys the old view first, so a replaced banner is not left behind. The ad unit and the
// position are fixed here, at creation.
void AdsManager::CreateBannerView() {
    info("Creating banner view");
    DestroyBannerAd();
    _bannerView = first().CreateBannerView(bannerId, engine::ads::AdSize::Banner,
                                           engine::ads::AdPosition::Bottom);
}

void AdsManager::LoadBannerAd() {
    // The view is made once; every start loads a new banner into it.
    if (!_bannerView) CreateBannerView();
    const AdRequest request;
    info("Loading banner ad.");
    if (_bannerView) _bannerView->LoadAd(request);
}

// The handle is empty until a load succeeds, and a loaded advert may still refuse to be shown, so
// both are asked.
bool AdsManager::firstRewardedCanShow() const {
    return rewardedAd && rewardedAd->CanShowAd();
}

bool AdsManager::firstInterstitialCanShow() const {
    return interstitialAd && interstitialAd->CanShowAd();
}

// ---- the second network's listener roles ----

void AdsManager::OnInitializationComplete() {
    second().Load(second_Interstitial_Id, ref<engine::Component>());
    second().Load(second_Rewarded_Id, ref<engine::Component>());
}

// The ready flags are left alone; while they are false, the priority methods fall back to the
// first network.
void AdsManager::OnInitializationFailed(const std::string&) {}

void AdsManager::OnAdLoaded(const std::string& placementId) {
    if (placementId == second_Rewarded_Id) isRewardedReady = true;
    if (placementId == second_Interstitial_Id) isInterstitialReady = true;
}

// The second network's failures leave its flags false until a later load succeeds.
void AdsManager::OnAdFailedToLoad(const std::string&, const std::string&) {}
void AdsManager::OnShowFailure(const std::string&, const std::string&) {}
void AdsManager::OnShowClick(const std::string&) {}

void AdsManager::OnShowStart(const std::string& placementId) {
    // The flag drops before the next load is requested, so that an answer from that load cannot be
    // overwritten by this reset.
    if (placementId == second_Rewarded_Id) isRewardedReady = false;
    if (placementId == second_Interstitial_Id) isInterstitialReady = false;
    second().Load(placementId, ref<engine::Component>());
}

void AdsManager::OnShowComplete(const std::string& placementId,
                                engine::ads::ShowCompletionState state) {
    // Interstitials end here too, and a rewarded advert can end without being completed; neither
    // pays.
    if (placementId != second_Rewarded_Id || state != engine::ads::ShowCompletionState::Completed)
        return;
    info("Second network rewarded ad completed");
    GiveReward();
}

// ---- showing ----

void AdsManager::ShowPriorityRewarded() {
    // The public method records the call and the private one does the work, so `calls` holds only
    // what was asked from outside. A first-network advert shown through here leaves
    // "ShowPriorityRewarded" alone, without a "ShowFirstRewarded" after it.
    calls.emplace_back("ShowPriorityRewarded");
    showPriorityRewarded();
}

void AdsManager::showPriorityRewarded() {
    // This only adds a message and does not return: an advert loaded earlier can still be shown
    // without a connection.
    if (!engine().platform().app().internetReachable()) showMessage(noNet);
    bool showing = false;
    if (isRewardedReady) {
        ShowLoadingMessage();
        startRoutine(showSecondRewardedAfterWait());
        showing = true;
    } else if (firstRewardedCanShow()) {
        ShowLoadingMessage();
        startRoutine(showFirstRewardedAfterWait());
        showing = true;
    }
    if (!showing) showMessage(noAd);
    // Refills the first network even when the second one serves this request. If the first
    // network's own advert was just scheduled, it can still be shown, so it is not reloaded during
    // its wait.
    if (!firstRewardedCanShow()) LoadRewardedAd();
}

engine::Routine AdsManager::showSecondRewardedAfterWait() {
    // The flag is read again after the wait because another request may have used the advert. Two
    // requests 0.4 s apart both see it ready; the first shows it at 1 s, OnShowStart clears the
    // flag, and the second, waking at 1.4 s, shows nothing unless a new one has loaded.
    co_await engine::WaitForSecondsRealtime{kShowWait};
    // Gone meanwhile: nothing else is tried.
    if (isRewardedReady) second().Show(second_Rewarded_Id, ref<engine::Component>());
}

engine::Routine AdsManager::showFirstRewardedAfterWait() {
    co_await engine::WaitForSecondsRealtime{kShowWait};
    // Checks again as well, but an advert that is gone by now leads to a new load.
    showFirstRewarded();
}

void AdsManager::ShowPriorityInterstitial() {
    calls.emplace_back("ShowPriorityInterstitial");
    showPriorityInterstitial();
}

void AdsManager::showPriorityInterstitial() {
    // No message when there is none to show, and the connection is not asked.
    if (isInterstitialReady) {
        ShowLoadingMessage();
        startRoutine(showSecondInterstitialAfterWait());
    } else if (firstInterstitialCanShow()) {
        ShowLoadingMessage();
        startRoutine(showFirstInterstitialAfterWait());
    }
    if (!firstInterstitialCanShow()) LoadInterstitialAd();
}

engine::Routine AdsManager::showSecondInterstitialAfterWait() {
    co_await engine::WaitForSecondsRealtime{kShowWait};
    if (isInterstitialReady) second().Show(second_Interstitial_Id, ref<engine::Component>());
}

engine::Routine AdsManager::showFirstInterstitialAfterWait() {
    co_await engine::WaitForSecondsRealtime{kShowWait};
    showFirstInterstitial();
}

void AdsManager::ShowFirstInterstitial() {
    calls.emplace_back("ShowFirstInterstitial");
    showFirstInterstitial();
}

void AdsManager::showFirstInterstitial() {
    if (firstInterstitialCanShow()) {
        // Set before Show(), so that a failure reported from inside that call can clear it; set
        // afterwards, it would stay true with nothing on the screen.
        interstitialOnScreen_ = true;
        interstitialAd->Show();
    } else
        LoadInterstitialAd();
}

void AdsManager::ShowFirstRewarded() {
    calls.emplace_back("ShowFirstRewarded");
    showFirstRewarded();
}

void AdsManager::showFirstRewarded() {
    if (!firstRewardedCanShow()) {
        LoadRewardedAd();
        return;
    }
    // The amount and type the network reports are not used: the request decides the reward.
    rewardedOnScreen_ = true;
    rewardedAd->Show([self = ref<AdsManager>()](const engine::ads::Reward&) {
        if (AdsManager* s = self.get()) s->GiveReward();
    });
}

void AdsManager::ShowFirstBanner() {
    calls.emplace_back("ShowFirstBanner");
    showFirstBanner();
}

void AdsManager::showFirstBanner() {
    // Without a view the request is dropped, not remembered: a banner created later is not shown
    // on account of it.
    if (_bannerView) _bannerView->Show();
}

void AdsManager::HideFirstBanner() {
    calls.emplace_back("HideFirstBanner");
    hideFirstBanner();
}

void AdsManager::hideFirstBanner() {
    if (_bannerView) _bannerView->Hide();
}

void AdsManager::DestroyBannerAd() {
    if (!_bannerView) return;
    _bannerView->Destroy();
    // Emptying the handle turns later show and hide calls into no-ops and makes the next
    // LoadBannerAd create a view with the current id.
    _bannerView.reset();
}

// Does not look at `interstitialOnScreen_`; a caller that wants a visible advert to finish must
// move it out first, as LoadInterstitialAd does.
void AdsManager::DestroyInterstitialAd() {
    if (!interstitialAd) return;
    interstitialAd->Destroy();
    interstitialAd.reset();
}

// ---- messages ----

void AdsManager::showMessage(const engine::Ref<engine::GameObject>& message) {
    setShown(msgPanel, true);
    setShown(message, true);
    // Starts the card's time over and brings back the scale the last run shrank to zero. Shown at
    // 0 s and again at 2 s, it begins to shrink at 5 s, not at 3 s.
    restartTween(message.get());
}

void AdsManager::NotEnoughCoins() {
    calls.emplace_back("NotEnoughCoins");
    showMessage(nec);
}

void AdsManager::ShowLoadingMessage() {
    setShown(msgPanel, true);
    setShown(loadingAd, true);
    // Child 0 is the beating disc, so the order of the card's children matters; the count is
    // checked before it is reached.
    if (engine::GameObject* loading = loadingAd.get(); loading && loading->childCount() > 0)
        restartTween(&loading->child(0));
    startRoutine(hideLoadingAfterWait());
}

engine::Routine AdsManager::hideLoadingAfterWait() {
    co_await engine::WaitForSecondsRealtime{kLoadingWait};
    // The card is hidden along with the panel, or the next showMessage, which opens the panel,
    // would bring it back beside its own message.
    setShown(loadingAd, false);
    setShown(msgPanel, false);
}

// The argument is ignored, so losing the focus hides the loading card just as regaining it does.
void AdsManager::onApplicationFocus(bool) {
    // Back from elsewhere (an advert the system showed, another app), nothing is loading any more.
    setShown(loadingAd, false);
    setShown(msgPanel, false);
}

}  // namespace com::velut::tolvek
