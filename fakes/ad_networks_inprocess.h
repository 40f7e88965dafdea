#pragma once
// Advert networks of our own, in-process, behind the two SDK interfaces (engine/ad_networks.h):
// the desktop has no advert network, and the game must be playable and testable without one.
// Each network has a load latency (real seconds), a fill rate, a chance that a load fails and a
// chance that a loaded advert fails to open; nothing loads while the platform reports no
// internet. Draws come from a generator of their own, seeded once, so a run repeats. Adverts are
// drawn by the game's AdvertPresenter; without one, a full-screen advert counts as watched to the
// end after its seconds. One full-screen advert is on the screen at a time; an advert or a
// placement is shown once per load. The second network loads only once initialised (which fails
// while it is off or there is no internet); a placement whose name says "rewarded" is a rewarded
// advert, any other an interstitial. The banner is told to the presenter once a frame.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ad_networks.h"
#include "engine/handle.h"

namespace engine {

class AppServices;
class Component;
class Platform;

namespace ads {

struct NetworkSettings {
    bool on = true;         // off: loads never complete and nothing is ever ready
    double fill = 1.0;      // chance a load brings an advert (else a "no fill" load error)
    double latency = 0.5;   // real seconds from a load request to its callback
    double failLoad = 0.0;  // chance a load fails with an error (before fill is drawn)
    double failOpen = 0.0;  // chance a loaded advert fails to open when shown
};

struct AdsSettings {
    NetworkSettings first;
    NetworkSettings second;
    double rewardedSeconds = 5;      // how long a rewarded advert runs before it can be closed
    double interstitialSeconds = 3;  // the same for an interstitial
};

// The --ads setting: networks separated by ';', each "NAME=off" or "NAME=KEY:VALUE,..." with
// NAME first or second and KEY fill, latency, fail-load or fail-open (numbers; chances 0 to 1,
// latency 0 to 60; "on" and "off" may stand among them), plus "rewarded=SECONDS" and
// "interstitial=SECONDS" (0.5 to 60). Keys not given keep their defaults. Example:
// "first=fill:0.8,latency:0.5;second=off". None, with the reason, when the text does not parse.
std::optional<AdsSettings> parseAdsSettings(std::string_view text, std::string* error = nullptr);
// The settings as a text that parseAdsSettings reads back to the same values (for recordings).
std::string formatAdsSettings(const AdsSettings& settings);

// The outcome forced on a network's next load or show, for scripts and tests; `Ready` forces the
// next load to succeed at once (in the next frame) whatever the settings.
enum class ForcedOutcome { None, Ready, FailLoad, NoFill, FailOpen };

// The seed of networks no run has seeded (tests, a headless run without --seed), so they repeat.
inline constexpr std::uint64_t kDefaultAdsSeed = 1;

// The words of scripts and recordings: none, ready, fail-load, no-fill, fail-open.
const char* forcedOutcomeName(ForcedOutcome outcome);
std::optional<ForcedOutcome> parseForcedOutcome(std::string_view word);

class FakeAdNetworks final : public InProcessAdNetworks {
  public:
    FakeAdNetworks(AdsSettings settings, std::uint64_t seed, const AppServices& app);
    ~FakeAdNetworks() override;
    FakeAdNetworks(const FakeAdNetworks&) = delete;
    FakeAdNetworks& operator=(const FakeAdNetworks&) = delete;

    FirstNetworkSdk& first() override;
    SecondNetworkSdk& second() override;

    const AdsSettings& settings() const;
    void setSettings(const AdsSettings& settings);
    void reseed(std::uint64_t seed);

    void setPresenter(Ref<Component> presenter) override;

    // network: 1 first, 2 second. Applies to that network's next load (or, for FailOpen, its
    // next show); one outcome at a time, a later call replaces an earlier one.
    void force(int network, ForcedOutcome outcome);
    ForcedOutcome forced(int network) const;  // not yet used by a load or show

    void deliverDue(double realNow) override;

    State state() const override;

    struct Impl;  // the networks' state, shared with the adverts and banners they hand out

  private:
    std::shared_ptr<Impl> impl_;
};

// Gives the platform networks of our own, asking its AppServices for the internet, and returns
// them (they live as long as the platform).
FakeAdNetworks& installFakeAdNetworks(Platform& platform, AdsSettings settings = {},
                                      std::uint64_t seed = kDefaultAdsSeed);
// The platform's networks when they are ours; none where they are real (or quiet).
FakeAdNetworks* fakeAdNetworks(Platform& platform);

}  // namespace ads
}  // namespace engine
