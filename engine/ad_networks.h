#pragma once
// The two advert networks' SDKs as the game calls them, so that a phone can put the real SDKs
// behind these interfaces. The first network offers ad units (banner, interstitial, rewarded);
// the second offers placements addressed by name and reports to listeners.
//
// Every callback and listener call runs on the main thread, from Engine::step, never from inside
// the call that started it: a load or show returns first, and its outcome comes in a later frame.
// Listeners are handles: a listener destroyed meanwhile is not called.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/handle.h"

namespace engine {

class Component;

namespace ads {

// ---- the first network: ad units ----

struct AdError {
    std::string message;
};

struct ResponseInfo {
    std::string text;  // what the network says of the advert it served, for the log
};

struct AdRequest {};

struct RequestConfiguration {
    bool sameAppKeyEnabled = false;
};

// A loaded interstitial or rewarded advert. It can be shown once; after it has been shown (or has
// failed to open) it can no longer be shown.
class FullScreenAd {
  public:
    virtual ~FullScreenAd() = default;
    virtual bool CanShowAd() const = 0;
    virtual ResponseInfo GetResponseInfo() const = 0;
    virtual void Destroy() = 0;  // afterwards it cannot be shown and calls nothing

    // Its events: the player closed it, or it could not be opened.
    std::function<void()> OnAdFullScreenContentClosed;
    std::function<void(const AdError&)> OnAdFullScreenContentFailed;
};

class InterstitialAd : public FullScreenAd {
  public:
    virtual void Show() = 0;
};

struct Reward {
    std::string type;
    double amount = 0;
};

class RewardedAd : public FullScreenAd {
  public:
    // `onEarned` is called when the player has watched it to the end, before it is closed.
    virtual void Show(std::function<void(const Reward&)> onEarned) = 0;
};

enum class AdSize { Banner };  // the standard banner, 320 x 50
enum class AdPosition { Bottom };

class BannerView {
  public:
    virtual ~BannerView() = default;
    virtual void LoadAd(const AdRequest& request) = 0;  // shows it once loaded, unless hidden
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
};

class FirstNetworkSdk {
  public:
    using InterstitialLoaded =
        std::function<void(std::shared_ptr<InterstitialAd>, std::optional<AdError>)>;
    using RewardedLoaded = std::function<void(std::shared_ptr<RewardedAd>, std::optional<AdError>)>;

    virtual ~FirstNetworkSdk() = default;
    virtual void SetRequestConfiguration(const RequestConfiguration& configuration) = 0;
    virtual void Initialize(std::function<void()> onComplete) = 0;
    // The callback gets the advert, or none and the error.
    virtual void LoadInterstitial(const std::string& adUnitId, const AdRequest& request,
                                  InterstitialLoaded onLoaded) = 0;
    virtual void LoadRewarded(const std::string& adUnitId, const AdRequest& request,
                              RewardedLoaded onLoaded) = 0;
    virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                         AdPosition position) = 0;
};

// ---- the second network: placements and listeners ----

enum class ShowCompletionState { Skipped, Completed, Unknown };

class SecondInitializationListener {
  public:
    virtual ~SecondInitializationListener() = default;
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(const std::string& message) = 0;
};

class SecondLoadListener {
  public:
    virtual ~SecondLoadListener() = default;
    virtual void OnAdLoaded(const std::string& placementId) = 0;
    virtual void OnAdFailedToLoad(const std::string& placementId, const std::string& message) = 0;
};

class SecondShowListener {
  public:
    virtual ~SecondShowListener() = default;
    virtual void OnShowFailure(const std::string& placementId, const std::string& message) = 0;
    virtual void OnShowStart(const std::string& placementId) = 0;
    virtual void OnShowClick(const std::string& placementId) = 0;
    virtual void OnShowComplete(const std::string& placementId, ShowCompletionState state) = 0;
};

// The listener is a component that implements the listener role the call needs; it is called
// only while it lives.
class SecondNetworkSdk {
  public:
    virtual ~SecondNetworkSdk() = default;
    virtual void Initialize(const std::string& gameId, bool testMode,
                            Ref<Component> initializationListener) = 0;
    virtual void Load(const std::string& placementId, Ref<Component> loadListener) = 0;
    virtual void Show(const std::string& placementId, Ref<Component> showListener) = 0;
};

// ---- what the player sees of an advert ----

enum class AdvertKind { Interstitial, Rewarded };

// Draws adverts on the device's screen. A network without a screen of its own (the desktop's and
// the headless runner's, which are in-process) asks the game to draw them; a real SDK draws its
// own and never calls this.
class AdvertPresenter {
  public:
    virtual ~AdvertPresenter() = default;
    // Shows a full-screen advert for `seconds` of real time; calls `finished` once with true when
    // it was watched to the end and closed, false when it was skipped.
    virtual void present(AdvertKind kind, double seconds, std::function<void(bool)> finished) = 0;
    virtual void showBanner(bool shown) = 0;
};

// ---- the two networks together, as a platform owns them ----

class AdNetworks {
  public:
    virtual ~AdNetworks() = default;
    virtual FirstNetworkSdk& first() = 0;
    virtual SecondNetworkSdk& second() = 0;
    // Runs the callbacks whose moment has come (real seconds since start-up), in the order they
    // were made due: the platform calls it once a frame, from Engine::step (Platform::deliverDue).
    virtual void deliverDue(double realNow) = 0;
};

// Networks without a screen of their own (the desktop's and the headless runner's, which are
// in-process: fakes/ad_networks_inprocess.h). The game hands them its presenter, and the reports
// and the monkey's referee read what they hold; a platform with real SDKs has none.
class InProcessAdNetworks : public AdNetworks {
  public:
    // The game's presenter (a component that is also an AdvertPresenter); called while it lives.
    virtual void setPresenter(Ref<Component> presenter) = 0;

    // What the networks hold now, for the headless report.
    struct State {
        std::vector<std::string> firstLoaded;   // "interstitial", "rewarded", "banner"
        std::vector<std::string> secondLoaded;  // placement names
        bool bannerShown = false;
        bool advertShowing = false;  // a full-screen advert is on the screen
        // Rewarded adverts watched to the end and told to a live listener, since start-up.
        int rewardedWatched = 0;
    };
    virtual State state() const = 0;
};

}  // namespace ads
}  // namespace engine
