/*
 * Plays the part of two advert networks inside the process: loads, failures and shows are decided
 * by settings, a seeded random source and forced outcomes. A call from the game decides its result
 * at once but queues the callback as a timed event in the shared Impl. Nothing reaches the game
 * until deliverDue runs, so it has to be called regularly with the real time. Both networks share
 * one full-screen slot, one presenter and one event queue. Adverts and banners handed to the game
 * hold weak pointers to Impl, while the two network objects belong to it.
 */
#include "fakes/ad_networks_inprocess.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <set>
#include <utility>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/text_numbers.h"

namespace engine::ads {

// ---- the --ads setting ----

namespace {

// Yields one part more than there are separators, so "a;" gives "a" and an empty part, and empty
// text gives one empty part. The parsers below then reject the empty part, which rules out a
// trailing separator. The parts are views into the text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

std::string quoted(std::string_view text) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a literal + string at -O3.
    std::string out(1, '"');
    out += escapeControls(text);
    out += '"';
    return out;
}

// Returns false so that a caller can report and give up in one statement; a null error pointer
// drops the reason.
bool fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

// Items apply from left to right, so a later one wins: "off,on" ends up on. Items before a bad one
// have already been written to n when this returns false, so the caller must throw the settings
// away, as parseAdsSettings does.
bool parseNetwork(std::string_view name, std::string_view value, NetworkSettings& n,
                  std::string* error) {
    for (std::string_view item : split(value, ',')) {
        if (item == "off" || item == "on") {
            n.on = item == "on";
            continue;
        }
        const std::size_t colon = item.find(':');
        if (colon == std::string_view::npos)
            return fail(error,
                        std::string(name) + " takes off, on or KEY:VALUE, not " + quoted(item));
        const std::string_view key = item.substr(0, colon);
        const auto number = parseFiniteReal(item.substr(colon + 1));
        // Keeps a pointer to the chosen field, so that one range check and one assignment serve
        // all four keys.
        double* field = key == "fill"        ? &n.fill
                        : key == "latency"   ? &n.latency
                        : key == "fail-load" ? &n.failLoad
                        : key == "fail-open" ? &n.failOpen
                                             : nullptr;
        if (!field)
            return fail(error, std::string(name) +
                                   " knows fill, latency, fail-load and fail-open, not " +
                                   quoted(key));
        // Latency is in seconds, up to 60; the other three are chances from 0 to 1. "latency:2"
        // passes, "fill:2" is refused.
        const double maximum = field == &n.latency ? 60 : 1;
        if (!number || *number < 0 || *number > maximum)
            return fail(error, std::string(name) + " " + std::string(key) + " takes 0 to " +
                                   (maximum == 60 ? "60 seconds" : "1") + ", not " +
                                   quoted(item.substr(colon + 1)));
        *field = *number;
    }
    return true;
}

// The shortest text that reads back as the same number.
std::string number(double x) {
    return engine::shortestText(x);
}

// Writes the same item names and separators that parseNetwork reads, so the two have to change
// together.
std::string formatNetwork(const NetworkSettings& n) {
    return std::string(n.on ? "on" : "off") + ",fill:" + number(n.fill) +
           ",latency:" + number(n.latency) + ",fail-load:" + number(n.failLoad) +
           ",fail-open:" + number(n.failOpen);
}

}  // namespace

// Reads text such as "first=off;second=fill:0.5,latency:2;rewarded=5". A name left out keeps its
// default, and a repeated one overrides the earlier value item by item. Any error gives nullopt,
// never half-read settings.
std::optional<AdsSettings> parseAdsSettings(std::string_view text, std::string* error) {
    AdsSettings s;
    if (text.empty()) {
        fail(error, "the advert settings are empty");
        return std::nullopt;
    }
    for (std::string_view part : split(text, ';')) {
        const std::size_t eq = part.find('=');
        if (eq == std::string_view::npos) {
            fail(error, "each advert setting is NAME=VALUE, not " + quoted(part));
            return std::nullopt;
        }
        const std::string_view name = part.substr(0, eq), value = part.substr(eq + 1);
        if (name == "first" || name == "second") {
            if (!parseNetwork(name, value, name == "first" ? s.first : s.second, error))
                return std::nullopt;
        } else if (name == "rewarded" || name == "interstitial") {
            const auto seconds = parseFiniteReal(value);
            // Checked for a missing number first, since the comparisons dereference it. Both ends
            // of the range are allowed.
            if (!seconds || *seconds < 0.5 || *seconds > 60) {
                fail(error, std::string(name) + " takes 0.5 to 60 seconds, not " + quoted(value));
                return std::nullopt;
            }
            (name == "rewarded" ? s.rewardedSeconds : s.interstitialSeconds) = *seconds;
        } else {
            fail(error, "the advert settings know first, second, rewarded and interstitial, not " +
                            quoted(name));
            return std::nullopt;
        }
    }
    return s;
}

std::string formatAdsSettings(const AdsSettings& s) {
    return "first=" + formatNetwork(s.first) + ";second=" + formatNetwork(s.second) +
           ";rewarded=" + number(s.rewardedSeconds) +
           ";interstitial=" + number(s.interstitialSeconds);
}

const char* forcedOutcomeName(ForcedOutcome outcome) {
    switch (outcome) {
        case ForcedOutcome::None:
            return "none";
        case ForcedOutcome::Ready:
            return "ready";
        case ForcedOutcome::FailLoad:
            return "fail-load";
        case ForcedOutcome::NoFill:
            return "no-fill";
        case ForcedOutcome::FailOpen:
            return "fail-open";
    }
    // Reached only by a value that is none of the enumerators.
    return "none";
}

// Compares with forcedOutcomeName, so the spelling lives in one place; the match is exact and
// case-sensitive. A new outcome must be added to this list as well as to the switch.
std::optional<ForcedOutcome> parseForcedOutcome(std::string_view word) {
    for (ForcedOutcome o : {ForcedOutcome::None, ForcedOutcome::Ready, ForcedOutcome::FailLoad,
                            ForcedOutcome::NoFill, ForcedOutcome::FailOpen})
        if (word == forcedOutcomeName(o)) return o;
    return std::nullopt;
}

// ---- the networks ----

namespace {

constexpr const char* kNoInternet = "no internet";
constexpr const char* kNoFill = "no fill";
constexpr const char* kLoadFailed = "the advert request failed";
constexpr const char* kOpenFailed = "the advert could not be opened";
constexpr const char* kBusy = "another advert is on the screen";

// A live component that has not been destroyed, as the role it is asked for; null otherwise.
template <class Role>
Role* live(const Ref<Component>& ref) {
    Component* c = ref.get();
    if (!c || c->destroyed()) return nullptr;
    // The roles are separate interfaces, so this is a cross-cast; a component that does not
    // implement the role gives null, and callers then skip the callback.
    return dynamic_cast<Role*>(c);
}

// Never means that no callback is queued at all; the other outcomes each lead to one.
enum class LoadOutcome { Never, Loaded, NoInternet, NoFill, Failed };

// Owned by the game's Banner and watched through weak pointers by Impl and by pending loads. Since
// hidden starts false, a banner appears as soon as it has loaded, without a call to Show.
struct BannerState {
    bool loaded = false, hidden = false, destroyed = false;
    bool shown() const { return loaded && !hidden && !destroyed; }
};

}  // namespace

// Everything the SDK objects reach; they hold a weak pointer to it, so an advert the game keeps
// after the networks are gone calls nothing.
struct FakeAdNetworks::Impl : std::enable_shared_from_this<Impl> {
    // A callback waiting for its real time, in seconds; order settles ties between equal times.
    struct Event {
        double due;
        std::uint64_t order;
        std::function<void()> run;
    };

    AdsSettings settings;
    ClockSeededRandom random;
    // Held by reference, so the services must outlive this object.
    const AppServices& app;
    Ref<Component> presenter;
    // Indexed by network number less one. Each holds a single outcome, which waits until a load or
    // a show uses it up.
    ForcedOutcome forced[2] = {ForcedOutcome::None, ForcedOutcome::None};
    std::vector<Event> events;
    std::uint64_t nextOrder = 0;
    double now = 0;               // the real time of the last delivery
    bool fullScreenBusy = false;  // from a show that will open until its advert has closed
    // The advert on the presenter's screen: finishing it as skipped, should the presenter go.
    std::function<void(bool)> finishPresented;
    Ref<Component> presentingWith;
    Ref<Component> bannerToldTo;  // the presenter last told of the banner, and what
    bool bannerToldShown = false;
    int serial = 0;  // of the adverts handed out, for their response information
    std::unique_ptr<FirstNetworkSdk> first;
    std::unique_ptr<SecondNetworkSdk> second;

    // What was handed out, while it lives, for state().
    std::vector<std::pair<const char*, std::weak_ptr<FullScreenAd>>> firstAdverts;
    std::vector<std::weak_ptr<BannerState>> banners;
    // A placement is in here from its completed load until its next show. Being a set, it counts
    // two loads of the same placement as one.
    std::set<std::string> secondLoaded;
    bool secondInitialized = false;
    int rewardedWatched = 0;  // told to a live listener

    Impl(AdsSettings s, std::uint64_t seed, const AppServices& services)
        : settings(s), random(seed), app(services) {}

    void at(double due, std::function<void()> run) {
        events.push_back({due, nextOrder++, std::move(run)});
    }
    // Due at the time of the last delivery, so it runs in the next one: later in the same frame if
    // called before delivery, in the next frame if called from a callback.
    void soon(std::function<void()> run) { at(now, std::move(run)); }

    NetworkSettings& network(int n) { return n == 1 ? settings.first : settings.second; }

    // Decides a load now; its callback comes after the latency (at once for a forced success).
    // Off, it never completes. The chances are drawn on every load, so that the sequence of draws
    // does not depend on the settings.
    std::pair<LoadOutcome, double> drawLoad(int n) {
        const NetworkSettings& s = network(n);
        const double failDraw = random.nextDouble(), fillDraw = random.nextDouble();
        if (!s.on) return {LoadOutcome::Never, 0};
        // Without the internet nothing reaches the network, not even a forced outcome, which
        // waits for the next load that does.
        if (!app.internetReachable()) return {LoadOutcome::NoInternet, now + s.latency};
        const ForcedOutcome f = forced[n - 1];
        // A forced open failure is left in place here for drawOpenFails to take. Any other forced
        // outcome is cleared as it is used, so it affects one load.
        if (f != ForcedOutcome::None && f != ForcedOutcome::FailOpen) {
            forced[n - 1] = ForcedOutcome::None;
            if (f == ForcedOutcome::Ready) return {LoadOutcome::Loaded, now};
            return {f == ForcedOutcome::NoFill ? LoadOutcome::NoFill : LoadOutcome::Failed,
                    now + s.latency};
        }
        // With failLoad 0.2 and fill 0.9, draws of 0.1 and 0.5 fail, 0.5 and 0.95 give no fill,
        // and 0.5 and 0.3 load. Failure is tested first, so fill is the chance among the requests
        // that did not fail.
        if (failDraw < s.failLoad) return {LoadOutcome::Failed, now + s.latency};
        if (fillDraw >= s.fill) return {LoadOutcome::NoFill, now + s.latency};
        return {LoadOutcome::Loaded, now + s.latency};
    }

    // Meant for failed outcomes; whatever is not listed gets the general message. The texts are
    // constants, so a queued callback can keep the bare pointer.
    static const char* loadError(LoadOutcome o) {
        return o == LoadOutcome::NoInternet ? kNoInternet
               : o == LoadOutcome::NoFill   ? kNoFill
                                            : kLoadFailed;
    }

    // Draws before looking at the forced outcome, so forcing a failure does not shift the later
    // random numbers.
    bool drawOpenFails(int n) {
        const double draw = random.nextDouble();
        if (forced[n - 1] == ForcedOutcome::FailOpen) {
            forced[n - 1] = ForcedOutcome::None;
            return true;
        }
        return draw < network(n).failOpen;
    }

    // Puts a full-screen advert on the screen: through the presenter while it lives, else it
    // counts as watched after its seconds. `finished` comes in a later delivery either way.
    void present(AdvertKind kind, std::function<void(bool watched)> finished) {
        const double seconds =
            kind == AdvertKind::Rewarded ? settings.rewardedSeconds : settings.interstitialSeconds;
        fullScreenBusy = true;
        std::weak_ptr<Impl> self = weak_from_this();
        // Shared by all copies of done, so whichever copy is called first empties it and later
        // calls do nothing. The presenter may therefore report the end twice, or after the advert
        // was finished for it.
        auto once = std::make_shared<std::function<void(bool)>>(std::move(finished));
        auto done = [self, once](bool watched) {
            auto impl = self.lock();
            if (!impl || !*once) return;
            impl->finishPresented = nullptr;
            // The raw pointer is enough because the queue belongs to Impl and goes with it; a
            // shared one stored there would keep Impl alive through itself. The slot is freed
            // before f runs, so that the game can show another advert from its closing callback.
            impl->soon([impl = impl.get(), f = std::exchange(*once, nullptr), watched] {
                impl->fullScreenBusy = false;
                f(watched);
            });
        };
        if (AdvertPresenter* p = live<AdvertPresenter>(presenter)) {
            // Set before present is called: a presenter that finishes at once clears it through
            // done, and setting it afterwards would leave a stale function behind.
            finishPresented = done;
            presentingWith = presenter;
            p->present(kind, seconds, done);
        } else {
            // With no presenter there is nothing to watch for, so finishPresented stays empty and
            // the timer alone ends the advert.
            at(now + seconds, [done] { done(true); });
        }
    }

    void deliver(double realNow) {
        // Time does not run backwards here, even if the caller passes an earlier value.
        now = std::max(now, realNow);
        // Runs before the queue is divided, so the skipped ending it queues is delivered in this
        // same call and the slot does not stay busy.
        if (finishPresented && !live<AdvertPresenter>(presentingWith)) {
            // A copy, because done clears finishPresented and would otherwise destroy the function
            // while it is running.
            auto finish = finishPresented;
            finish(false);
        }
        // Only what is due now and was made before: a callback made during this delivery waits
        // for the next frame, even at no latency.
        std::vector<Event> due, later;
        for (Event& e : events) (e.due <= now ? due : later).push_back(std::move(e));
        // The queue is replaced before any callback runs, so callbacks can add events without
        // disturbing the loop over due.
        events = std::move(later);
        // Events due at 3.0, 2.5 and 3.0, made in that order, run as the second, the first, the
        // third.
        std::sort(due.begin(), due.end(), [](const Event& a, const Event& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        for (Event& e : due) e.run();
        // Comes after the callbacks, so the presenter hears the net result of the frame: a banner
        // hidden and shown again within it causes no call.
        reconcileBanner();
    }

    // One visible banner is enough. A banner that the game has let go of has expired and no longer
    // counts, even without Destroy.
    bool bannerShown() const {
        return std::any_of(banners.begin(), banners.end(), [](const auto& weak) {
            auto b = weak.lock();
            return b && b->shown();
        });
    }

    // The presenter hears of a change of the banner once a frame, outside the game's calls.
    void reconcileBanner() {
        AdvertPresenter* p = live<AdvertPresenter>(presenter);
        // What was last told is kept while no presenter lives, for comparison when one is present
        // again.
        if (!p) return;
        const bool shown = bannerShown();
        // A new presenter starts with no banner: it hears only of one that is shown.
        const bool tell = bannerToldTo == presenter ? bannerToldShown != shown : shown;
        // These come after tell has been worked out, since it compares against the old values.
        bannerToldTo = presenter;
        bannerToldShown = shown;
        if (tell) p->showBanner(shown);
    }
};

namespace {

using Impl = FakeAdNetworks::Impl;

// ---- the first network ----

// An interstitial or rewarded advert: loaded when handed out, shown once.
template <class Base>
class FirstAd : public Base, public std::enable_shared_from_this<FirstAd<Base>> {
  public:
    FirstAd(std::weak_ptr<Impl> impl, AdvertKind kind, int serial)
        : impl_(std::move(impl)), kind_(kind), serial_(serial) {}

    // Turns false at the first attempt to show, whether or not that attempt succeeds.
    bool CanShowAd() const override { return state_ == State::Loaded; }
    ResponseInfo GetResponseInfo() const override {
        return {std::string("in-process ") +
                (kind_ == AdvertKind::Rewarded ? "rewarded" : "interstitial") + " advert " +
                std::to_string(serial_)};
    }
    // Silences the advert: queued callbacks check for this state and return. One already put up
    // still runs to its end and frees the full-screen slot.
    void Destroy() override { state_ = State::Destroyed; }

  protected:
    // Decides now whether the advert opens, and leaves the telling and the presenting to the next
    // delivery. On a destroyed advert, or once the networks are gone, it does nothing and calls
    // nothing.
    void open(std::function<void(const Reward&)> onEarned) {
        auto impl = impl_.lock();
        if (!impl || state_ == State::Destroyed) return;
        // The order matters: the failure chance is drawn only if the advert is unused and the
        // screen is free, so a refused show leaves a forced open failure waiting.
        const char* failure = state_ == State::Shown   ? "the advert has already been shown"
                              : impl->fullScreenBusy   ? kBusy
                              : impl->drawOpenFails(1) ? kOpenFailed
                                                       : nullptr;
        // Set on failure too, so each advert has one attempt and another try needs a new load.
        state_ = State::Shown;
        std::weak_ptr<FirstAd> self = this->weak_from_this();
        if (failure) {
            impl->soon([self, failure] {
                auto ad = self.lock();
                if (ad && ad->state_ != State::Destroyed && ad->OnAdFullScreenContentFailed)
                    ad->OnAdFullScreenContentFailed(AdError{failure});
            });
            return;
        }
        // Taken at the call and not when the advert appears, so a second show in the same frame,
        // on either network, is refused as busy.
        impl->fullScreenBusy = true;
        impl->soon([impl = impl.get(), self, kind = kind_, onEarned = std::move(onEarned)] {
            impl->present(kind, [self, onEarned](bool watched) {
                // The lock also keeps the advert alive through both callbacks, should the game
                // drop its last reference in the first. The reward comes before the close, and a
                // skipped advert gets the close alone.
                auto ad = self.lock();
                if (!ad || ad->state_ == State::Destroyed) return;
                if (watched && onEarned) {
                    if (auto networks = ad->impl_.lock()) ++networks->rewardedWatched;
                    onEarned(Reward{"reward", 1});
                }
                // The reward may have destroyed it.
                if (ad->state_ != State::Destroyed && ad->OnAdFullScreenContentClosed)
                    ad->OnAdFullScreenContentClosed();
            });
        });
    }

  private:
    // Moves forward only; nothing brings an advert back to Loaded.
    enum class State { Loaded, Shown, Destroyed };
    std::weak_ptr<Impl> impl_;
    AdvertKind kind_;
    int serial_;
    State state_ = State::Loaded;
};

class FirstInterstitial final : public FirstAd<InterstitialAd> {
  public:
    FirstInterstitial(std::weak_ptr<Impl> impl, int serial)
        : FirstAd(std::move(impl), AdvertKind::Interstitial, serial) {}
    // Passing no reward callback means that a watched interstitial just closes and is not counted
    // in rewardedWatched.
    void Show() override { open(nullptr); }
};

class FirstRewarded final : public FirstAd<RewardedAd> {
  public:
    FirstRewarded(std::weak_ptr<Impl> impl, int serial)
        : FirstAd(std::move(impl), AdvertKind::Rewarded, serial) {}
    void Show(std::function<void(const Reward&)> onEarned) override { open(std::move(onEarned)); }
};

class Banner final : public BannerView {
  public:
    Banner(std::weak_ptr<Impl> impl, std::shared_ptr<BannerState> state)
        : impl_(std::move(impl)), state_(std::move(state)) {}

    // The request itself is not used. The outcome is drawn at the call, and a successful one marks
    // the banner loaded when its latency has passed, provided that the state still exists by then.
    void LoadAd(const AdRequest&) override {
        auto impl = impl_.lock();
        if (!impl || state_->destroyed) return;
        // Plain names, not a structured binding: lambdas capture them (clang before 16 cannot).
        const auto drawn = impl->drawLoad(1);
        const LoadOutcome outcome = drawn.first;
        const double due = drawn.second;
        if (outcome == LoadOutcome::Never) return;
        // A failed load leaves the banner as it was.
        impl->at(due, [weak = std::weak_ptr<BannerState>(state_), outcome] {
            if (auto s = weak.lock(); s && outcome == LoadOutcome::Loaded) s->loaded = true;
        });
    }
    // Show, Hide and Destroy just set flags; the presenter learns of the change at the end of the
    // next delivery. Destroy is final, as shown() stays false from then on.
    void Show() override { state_->hidden = false; }
    void Hide() override { state_->hidden = true; }
    void Destroy() override { state_->destroyed = true; }

  private:
    std::weak_ptr<Impl> impl_;
    std::shared_ptr<BannerState> state_;
};

class FirstNetwork final : public FirstNetworkSdk {
  public:
    // The plain reference holds because Impl owns this object.
    explicit FirstNetwork(Impl& impl) : impl_(impl) {}

    void SetRequestConfiguration(const RequestConfiguration&) override {}
    // Completes in the next delivery whatever the settings or the connection, and loads do not
    // wait for it.
    void Initialize(std::function<void()> onComplete) override {
        impl_.soon([onComplete = std::move(onComplete)] {
            if (onComplete) onComplete();
        });
    }
    void LoadInterstitial(const std::string&, const AdRequest&,
                          InterstitialLoaded onLoaded) override {
        load<FirstInterstitial>("interstitial", std::move(onLoaded));
    }
    void LoadRewarded(const std::string&, const AdRequest&, RewardedLoaded onLoaded) override {
        load<FirstRewarded>("rewarded", std::move(onLoaded));
    }
    std::shared_ptr<BannerView> CreateBannerView(const std::string&, AdSize, AdPosition) override {
        auto state = std::make_shared<BannerState>();
        // Expired entries are dropped whenever a banner is made, which keeps the list from growing
        // as banners are replaced.
        std::erase_if(impl_.banners, [](const auto& b) { return b.expired(); });
        impl_.banners.push_back(state);
        return std::make_shared<Banner>(impl_.weak_from_this(), std::move(state));
    }

  private:
    // The advert is made when the load completes, so it can be shown from its callback on.
    template <class Ad, class Callback>
    void load(const char* kind, Callback onLoaded) {
        // Drawn at the call, so changing the settings afterwards does not affect a request already
        // under way.
        const auto drawn = impl_.drawLoad(1);
        const LoadOutcome outcome = drawn.first;
        const double due = drawn.second;
        if (outcome == LoadOutcome::Never) return;
        impl_.at(due, [&impl = impl_, kind, outcome, onLoaded = std::move(onLoaded)] {
            if (outcome != LoadOutcome::Loaded) {
                if (onLoaded) onLoaded(nullptr, AdError{Impl::loadError(outcome)});
                return;
            }
            // The callback receives the owning pointer and the list keeps a weak one, so an advert
            // that the callback does not keep is gone once it returns.
            auto ad = std::make_shared<Ad>(impl.weak_from_this(), ++impl.serial);
            std::erase_if(impl.firstAdverts, [](const auto& a) { return a.second.expired(); });
            impl.firstAdverts.emplace_back(kind, ad);
            if (onLoaded) onLoaded(std::move(ad), std::nullopt);
        });
    }

    Impl& impl_;
};

// ---- the second network ----

// Its placements are named by the game; one whose name says "rewarded" is a rewarded advert.
AdvertKind kindOfPlacement(std::string_view placement) {
    std::string lower(placement);
    // The cast to unsigned char is needed because tolower is undefined for negative values.
    // "Main_Rewarded" is matched as "main_rewarded" and counts as rewarded.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("rewarded") != std::string::npos ? AdvertKind::Rewarded
                                                       : AdvertKind::Interstitial;
}

class SecondNetwork final : public SecondNetworkSdk {
  public:
    explicit SecondNetwork(Impl& impl) : impl_(impl) {}

    // The result is fixed at the call, checking the setting, the internet and then the game id,
    // and is told in the next delivery. Once a start has succeeded, a later failing one does not
    // undo it.
    void Initialize(const std::string& gameId, bool, Ref<Component> listener) override {
        const char* failure = !impl_.settings.second.on        ? "the network is off"
                              : !impl_.app.internetReachable() ? kNoInternet
                              : gameId.empty()                 ? "no game id"
                                                               : nullptr;
        impl_.soon([&impl = impl_, failure, listener = std::move(listener)] {
            if (!failure) impl.secondInitialized = true;
            auto* l = live<SecondInitializationListener>(listener);
            if (!l) return;
            if (failure)
                l->OnInitializationFailed(failure);
            else
                l->OnInitializationComplete();
        });
    }

    void Load(const std::string& placementId, Ref<Component> listener) override {
        // Refused before anything is drawn, so a load that comes too early uses up neither random
        // numbers nor a forced outcome.
        if (!impl_.secondInitialized) {
            failLoad(placementId, std::move(listener), "the network is not initialized");
            return;
        }
        const auto drawn = impl_.drawLoad(2);
        const LoadOutcome outcome = drawn.first;
        const double due = drawn.second;
        if (outcome == LoadOutcome::Never) return;
        if (outcome != LoadOutcome::Loaded) {
            impl_.at(due, [placementId, listener = std::move(listener), outcome] {
                if (auto* l = live<SecondLoadListener>(listener))
                    l->OnAdFailedToLoad(placementId, Impl::loadError(outcome));
            });
            return;
        }
        impl_.at(due, [&impl = impl_, placementId, listener = std::move(listener)] {
            // Recorded even if the listener has gone by now, so the placement can still be shown.
            impl.secondLoaded.insert(placementId);
            if (auto* l = live<SecondLoadListener>(listener)) l->OnAdLoaded(placementId);
        });
    }

    void Show(const std::string& placementId, Ref<Component> listener) override {
        // Erased before the other checks, so a show refused as busy or failing to open also spends
        // the load.
        const bool loaded = impl_.secondLoaded.erase(placementId) > 0;  // once per load
        const char* failure = !loaded                  ? "the placement is not loaded"
                              : impl_.fullScreenBusy   ? kBusy
                              : impl_.drawOpenFails(2) ? kOpenFailed
                                                       : nullptr;
        if (failure) {
            impl_.soon([placementId, listener = std::move(listener), failure] {
                if (auto* l = live<SecondShowListener>(listener))
                    l->OnShowFailure(placementId, failure);
            });
            return;
        }
        // Taken at once, for the same reason as in the first network's open; the start is then
        // told just before the advert is presented.
        impl_.fullScreenBusy = true;
        impl_.soon([&impl = impl_, placementId, listener = std::move(listener)] {
            if (auto* l = live<SecondShowListener>(listener)) l->OnShowStart(placementId);
            impl.present(
                kindOfPlacement(placementId), [&impl, placementId, listener](bool watched) {
                    // With the listener gone, neither the completion nor the reward is told, and
                    // the reward is not counted.
                    if (auto* l = live<SecondShowListener>(listener)) {
                        if (watched && kindOfPlacement(placementId) == AdvertKind::Rewarded)
                            ++impl.rewardedWatched;
                        l->OnShowComplete(placementId, watched ? ShowCompletionState::Completed
                                                               : ShowCompletionState::Skipped);
                    }
                });
        });
    }

  private:
    void failLoad(const std::string& placementId, Ref<Component> listener, const char* message) {
        impl_.soon([placementId, listener = std::move(listener), message] {
            if (auto* l = live<SecondLoadListener>(listener))
                l->OnAdFailedToLoad(placementId, message);
        });
    }

    Impl& impl_;
};

}  // namespace

// ---- the owner ----

FakeAdNetworks::FakeAdNetworks(AdsSettings settings, std::uint64_t seed, const AppServices& app)
    : impl_(std::make_shared<Impl>(settings, seed, app)) {
    // Made after Impl, since both networks keep a reference to it. Impl has to live in a shared
    // pointer for weak_from_this to work in what they hand out.
    impl_->first = std::make_unique<FirstNetwork>(*impl_);
    impl_->second = std::make_unique<SecondNetwork>(*impl_);
}

// Waiting events are discarded without being run.
FakeAdNetworks::~FakeAdNetworks() = default;

FirstNetworkSdk& FakeAdNetworks::first() {
    return *impl_->first;
}
SecondNetworkSdk& FakeAdNetworks::second() {
    return *impl_->second;
}

const AdsSettings& FakeAdNetworks::settings() const {
    return impl_->settings;
}
// Takes effect from the next draw; loads already queued keep their outcome and time. An advert's
// length is read when it is presented.
void FakeAdNetworks::setSettings(const AdsSettings& settings) {
    impl_->settings = settings;
}
void FakeAdNetworks::reseed(std::uint64_t seed) {
    impl_->random = ClockSeededRandom(seed);
}

// An advert already on the screen stays tied to the presenter it began with. The new one hears of
// a visible banner at the next delivery.
void FakeAdNetworks::setPresenter(Ref<Component> presenter) {
    impl_->presenter = std::move(presenter);
}

// Replaces an outcome still waiting for that network, and None cancels it; other network numbers
// are ignored.
void FakeAdNetworks::force(int network, ForcedOutcome outcome) {
    if (network == 1 || network == 2) impl_->forced[network - 1] = outcome;
}

ForcedOutcome FakeAdNetworks::forced(int network) const {
    return network == 1 || network == 2 ? impl_->forced[network - 1] : ForcedOutcome::None;
}

void FakeAdNetworks::deliverDue(double realNow) {
    impl_->deliver(realNow);
}

InProcessAdNetworks::State FakeAdNetworks::state() const {
    State s;
    // In a fixed order of kinds, one entry per advert that can be shown.
    for (const char* kind : {"interstitial", "rewarded"})
        for (const auto& [k, weak] : impl_->firstAdverts)
            if (auto ad = weak.lock(); ad && k == std::string_view(kind) && ad->CanShowAd())
                s.firstLoaded.push_back(kind);
    // Lists a loaded banner even while it is hidden; bannerShown below tells whether one is
    // visible.
    for (const auto& weak : impl_->banners)
        if (auto b = weak.lock(); b && b->loaded && !b->destroyed)
            s.firstLoaded.push_back("banner");
    s.secondLoaded.assign(impl_->secondLoaded.begin(), impl_->secondLoaded.end());
    s.bannerShown = impl_->bannerShown();
    // True from an accepted show until its ending has been delivered, so it also covers the frame
    // before the advert appears.
    s.advertShowing = impl_->fullScreenBusy;
    s.rewardedWatched = impl_->rewardedWatched;
    return s;
}

}  // namespace engine::ads

namespace engine::ads {

FakeAdNetworks& installFakeAdNetworks(Platform& platform, AdsSettings settings,
                                      std::uint64_t seed) {
    auto networks = std::make_unique<FakeAdNetworks>(settings, seed, platform.app());
    // Taken before the move, which leaves networks null; the platform owns the object from then
    // on.
    FakeAdNetworks& installed = *networks;
    platform.setAdNetworks(std::move(networks));
    return installed;
}

// Null when the platform's advert networks are of another kind, so callers must check.
FakeAdNetworks* fakeAdNetworks(Platform& platform) {
    return dynamic_cast<FakeAdNetworks*>(&platform.adNetworks());
}

}  // namespace engine::ads
