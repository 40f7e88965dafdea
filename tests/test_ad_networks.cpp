// The in-process advert networks behind the two SDK interfaces: outcomes by setting and by force,
// latency in real time, callbacks only from the frame, handles, showing once, the presenter, and
// repeatable draws.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ad_networks.h"
#include "engine/engine.h"
#include "engine/platform_fake.h"
#include "fakes/ad_networks_inprocess.h"

using namespace engine;
using namespace engine::ads;

namespace {

// Runs the two in-process advert networks inside a headless engine and checks the exact order of
// what they report. Each test builds its own World, sets outcomes by settings text or by force,
// then alternates calls on the network interfaces with engine steps. Callbacks, listeners and the
// presenter append lines to the one log in that World, so a single comparison covers which events
// came, in what order and how often. The networks deliver from the engine step, so a test has to
// run frames between a request and the check of its result. The last test leaves the engine out
// and checks the settings text alone.
constexpr double kDt = 0.25;  // exact in binary, so that due moments fall on frames

using Log = std::vector<std::string>;

// One component takes the initialization, load and show events of the second network, so their
// relative order lands in one list. The networks are handed it as a Component handle and reach the
// three listener interfaces from there. The log belongs to the World and is only pointed to.
struct SecondListener final : Component,
                              SecondInitializationListener,
                              SecondLoadListener,
                              SecondShowListener {
    Log* log = nullptr;
    explicit SecondListener(Log* l) : log(l) {}
    void OnInitializationComplete() override { log->push_back("init complete"); }
    void OnInitializationFailed(const std::string& m) override {
        log->push_back("init failed: " + m);
    }
    void OnAdLoaded(const std::string& p) override { log->push_back("loaded " + p); }
    void OnAdFailedToLoad(const std::string& p, const std::string& m) override {
        log->push_back("load failed " + p + ": " + m);
    }
    void OnShowFailure(const std::string& p, const std::string& m) override {
        log->push_back("show failed " + p + ": " + m);
    }
    void OnShowStart(const std::string& p) override { log->push_back("start " + p); }
    void OnShowClick(const std::string& p) override { log->push_back("click " + p); }
    void OnShowComplete(const std::string& p, ShowCompletionState s) override {
        log->push_back("complete " + p +
                       (s == ShowCompletionState::Completed ? " completed"
                        : s == ShowCompletionState::Skipped ? " skipped"
                                                            : " unknown"));
    }
};

// Stands in for the screen that draws an advert. It ends nothing by itself: the advert stays up
// until the test calls the kept `finish`, with true for watched and false for skipped.
struct Presenter final : Component, AdvertPresenter {
    Log* log = nullptr;
    std::function<void(bool)> finish;
    explicit Presenter(Log* l) : log(l) {}
    // The cast drops the fraction, so 5.0 is logged as "5" and 7.5 would be logged as "7".
    void present(AdvertKind kind, double seconds, std::function<void(bool)> finished) override {
        log->push_back(std::string(kind == AdvertKind::Rewarded ? "present rewarded "
                                                                : "present interstitial ") +
                       std::to_string(static_cast<int>(seconds)));
        finish = std::move(finished);
    }
    void showBanner(bool shown) override { log->push_back(shown ? "banner on" : "banner off"); }
};

// The member order matters: `platform` and `ads` are references obtained from `engine`, so the
// engine has to be constructed before them. The callbacks made here capture `this`, which ties
// them to this World's lifetime.
struct World {
    Engine engine;
    // The downcast is unchecked and relies on a default-constructed Engine having a
    // RecordingPlatform.
    RecordingPlatform& platform = static_cast<RecordingPlatform&>(engine.platform());
    FakeAdNetworks& ads = installFakeAdNetworks(engine.platform());
    Log log;

    // Steps while the time already run is below `seconds`, so a part of a frame counts as a whole
    // one: run(1) steps at 0, 0.25, 0.5 and 0.75, four frames, and run(0.3) would step twice.
    void run(double seconds) {
        for (double t = 0; t < seconds; t += kDt) engine.step(kDt);
    }
    // The text must parse, since the result is dereferenced unchecked. It replaces the settings as
    // a whole: a value it doesn't name goes back to its default instead of keeping what an earlier
    // call set.
    void settings(const char* text) { ads.setSettings(*parseAdsSettings(text)); }

    // Loads a first-network rewarded advert, logging its callback and events.
    std::shared_ptr<RewardedAd> rewarded;
    // Only starts the load; `rewarded` is filled by a later frame. After a failure it keeps its
    // earlier value, which is null in a new World.
    void loadRewarded() {
        engine.platform().firstAdNetwork().LoadRewarded(
            "unit", {}, [this](std::shared_ptr<RewardedAd> ad, std::optional<AdError> error) {
                // A null advert means failure, and the error is then expected to be set, as its
                // message is read without a check.
                if (!ad) {
                    log.push_back("load failed: " + error->message);
                    return;
                }
                log.push_back("loaded");
                // The handlers go on before the advert is kept, so no test can show one whose
                // closing or failure would go unlogged.
                ad->OnAdFullScreenContentClosed = [this] { log.push_back("closed"); };
                ad->OnAdFullScreenContentFailed = [this](const AdError& e) {
                    log.push_back("open failed: " + e.message);
                };
                rewarded = ad;
            });
    }
    // Needs a loaded advert: `rewarded` is dereferenced as it is.
    void showRewarded() {
        rewarded->Show([this](const Reward&) { log.push_back("earned"); });
    }
    SecondListener& listener() {
        return engine.createObject("listener").addComponent<SecondListener>(&log);
    }
};

// Each case runs twice, in a separate World for each network, so neither log can hold lines of the
// other. Forcing wins over the settings: "forced ready" has a fill of 0 and a latency of 30 s, yet
// its advert is there within the 2 s allowed. A first network that is off gives no callback at
// all, hence the empty list, while the second reports both the failed initialization and the
// refused load.
TEST(AdNetworks, OutcomesBySettingForceAndInternet) {
    struct Case {
        const char* name;
        const char* settings;
        ForcedOutcome forced;
        bool internet;
        Log first, second;
    };
    const Log firstWatched = {"loaded", "earned", "closed"};
    const Log secondWatched = {"init complete", "loaded Rewarded_Android", "start Rewarded_Android",
                               "complete Rewarded_Android completed"};
    const Case cases[] = {
        {"fill", "first=fill:1;second=fill:1", ForcedOutcome::None, true, firstWatched,
         secondWatched},
        {"fail-load",
         "first=fail-load:1;second=fail-load:1",
         ForcedOutcome::None,
         true,
         {"load failed: the advert request failed"},
         {"init complete", "load failed Rewarded_Android: the advert request failed"}},
        {"no fill",
         "first=fill:0;second=fill:0",
         ForcedOutcome::None,
         true,
         {"load failed: no fill"},
         {"init complete", "load failed Rewarded_Android: no fill"}},
        {"fail-open",
         "first=fail-open:1;second=fail-open:1",
         ForcedOutcome::None,
         true,
         {"loaded", "open failed: the advert could not be opened"},
         {"init complete", "loaded Rewarded_Android",
          "show failed Rewarded_Android: the advert could not be opened"}},
        {"off",
         "first=off;second=off",
         ForcedOutcome::None,
         true,
         {},
         {"init failed: the network is off",
          "load failed Rewarded_Android: the network is not initialized"}},
        {"no internet",
         "first=fill:1",
         ForcedOutcome::None,
         false,
         {"load failed: no internet"},
         {"init failed: no internet",
          "load failed Rewarded_Android: the network is not initialized"}},
        {"forced ready", "first=fill:0,latency:30;second=fill:0,latency:30", ForcedOutcome::Ready,
         true, firstWatched, secondWatched},
        {"forced fail-load",
         "first=fill:1",
         ForcedOutcome::FailLoad,
         true,
         {"load failed: the advert request failed"},
         {"init complete", "load failed Rewarded_Android: the advert request failed"}},
        {"forced no fill",
         "first=fill:1",
         ForcedOutcome::NoFill,
         true,
         {"load failed: no fill"},
         {"init complete", "load failed Rewarded_Android: no fill"}},
        {"forced fail-open",
         "first=fill:1",
         ForcedOutcome::FailOpen,
         true,
         {"loaded", "open failed: the advert could not be opened"},
         {"init complete", "loaded Rewarded_Android",
          "show failed Rewarded_Android: the advert could not be opened"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            World w;
            w.settings(c.settings);
            w.ads.force(1, c.forced);
            w.platform.setInternetReachable(c.internet);
            w.loadRewarded();
            w.run(2);
            // Where the load failed there is no advert to show, and the expected log ends with the
            // load's failure.
            if (w.rewarded) w.showRewarded();
            // Longer than the default rewarded advert of 5 s, so its end is in the log too.
            w.run(10);
            EXPECT_EQ(w.log, c.first);
        }
        {
            World w;
            w.settings(c.settings);
            w.ads.force(2, c.forced);
            w.platform.setInternetReachable(c.internet);
            SecondListener& l = w.listener();
            SecondNetworkSdk& second = w.engine.platform().secondAdNetwork();
            second.Initialize("1234567", true, l.ref<Component>());
            // Lets the initialization report first; a load on a network that is not initialized is
            // refused, as the "off" case expects.
            w.run(1);
            second.Load("Rewarded_Android", l.ref<Component>());
            w.run(2);
            // Showing a placement that isn't loaded would add a "show failed" line of its own and
            // blur the load failure under test.
            if (!w.ads.state().secondLoaded.empty())
                second.Show("Rewarded_Android", l.ref<Component>());
            w.run(10);
            EXPECT_EQ(w.log, c.second);
        }
    }
}

// The two checks stand on either side of the 1 s latency: nothing after three frames (0.75 s),
// loaded after five (1.25 s). With the time scale at 0, a latency counted in game time would never
// run out.
TEST(AdNetworks, LatencyCountsRealTimeAlsoWhenTheGameIsFrozen) {
    World w;
    w.settings("first=latency:1");
    w.engine.time().timeScale = 0;
    w.loadRewarded();
    w.run(3 * kDt);
    EXPECT_TRUE(w.log.empty());
    w.run(2 * kDt);
    EXPECT_EQ(w.log, Log{"loaded"});
}

// Even with no latency, nothing may arrive inside the call itself, so a caller can finish its own
// work before its callback runs.
TEST(AdNetworks, CallbacksComeFromTheFrameNeverFromTheCall) {
    World w;
    w.settings("first=latency:0");
    FirstNetworkSdk& first = w.engine.platform().firstAdNetwork();
    first.Initialize([&] { w.log.push_back("initialized"); });
    // A load asked for from a callback comes in the frame after, not in the same delivery.
    first.LoadInterstitial("unit", {}, [&](std::shared_ptr<InterstitialAd>, auto) {
        w.log.push_back("first loaded");
        // Asked for during the first step's delivery, so it has to wait for the second step.
        // Delivering it at once would let a callback that reloads keep one frame busy without end.
        first.LoadInterstitial("unit", {}, [&](auto, auto) { w.log.push_back("second loaded"); });
    });
    EXPECT_TRUE(w.log.empty());
    w.engine.step(kDt);
    EXPECT_EQ(w.log, (Log{"initialized", "first loaded"}));
    w.engine.step(kDt);
    EXPECT_EQ(w.log, (Log{"initialized", "first loaded", "second loaded"}));

    w.loadRewarded();
    w.run(kDt);
    w.log.clear();
    w.showRewarded();
    EXPECT_TRUE(w.log.empty());
}

TEST(AdNetworks, ADestroyedListenerIsNotCalled) {
    World w;
    SecondListener& l = w.listener();
    w.engine.platform().secondAdNetwork().Initialize("1234567", true, l.ref<Component>());
    // Destroyed before any frame has run, while the result of the initialization is still to be
    // delivered. The network holds a handle, not a pointer, and so can find the listener gone.
    w.engine.destroy(l);
    w.run(1);
    EXPECT_TRUE(w.log.empty());
}

TEST(AdNetworks, AnAdvertIsShownOncePerLoad) {
    World w;
    w.loadRewarded();
    w.run(1);
    // An assertion, not an expectation, because the next line dereferences the advert.
    ASSERT_TRUE(w.rewarded && w.rewarded->CanShowAd());
    w.showRewarded();
    // The advert is spent as soon as Show is called, before a frame has run.
    EXPECT_FALSE(w.rewarded->CanShowAd());
    w.run(6);
    w.showRewarded();
    w.run(6);
    EXPECT_EQ(w.log, (Log{"loaded", "earned", "closed",
                          "open failed: the advert has already been shown"}));

    // A destroyed advert cannot be shown and calls nothing.
    w.log.clear();
    // Drops the spent advert, so that what is tested next can only be the newly loaded one.
    w.rewarded.reset();
    w.loadRewarded();
    w.run(1);
    w.rewarded->Destroy();
    EXPECT_FALSE(w.rewarded->CanShowAd());
    // Unlike a second Show of a spent advert, which reports a failure, this one must leave no
    // line.
    w.showRewarded();
    w.run(6);
    EXPECT_EQ(w.log, Log{"loaded"});

    w.log.clear();
    SecondListener& l = w.listener();
    SecondNetworkSdk& second = w.engine.platform().secondAdNetwork();
    second.Initialize("1234567", true, l.ref<Component>());
    w.run(1);
    second.Load("Interstitial_Android", l.ref<Component>());
    second.Load("Rewarded_Android", l.ref<Component>());
    w.run(1);
    EXPECT_EQ(w.ads.state().secondLoaded,
              (std::vector<std::string>{"Interstitial_Android", "Rewarded_Android"}));
    second.Show("Interstitial_Android", l.ref<Component>());
    // Show takes the placement off the loaded list within the call. That is why the repeat below
    // fails as not loaded, while the rewarded placement, still loaded, fails because the screen is
    // taken.
    EXPECT_EQ(w.ads.state().secondLoaded, std::vector<std::string>{"Rewarded_Android"});
    second.Show("Interstitial_Android", l.ref<Component>());
    second.Show("Rewarded_Android", l.ref<Component>());  // one advert on the screen at a time
    w.run(4);
    EXPECT_EQ(w.log, (Log{"init complete", "loaded Interstitial_Android", "loaded Rewarded_Android",
                          "start Interstitial_Android",
                          "show failed Interstitial_Android: the placement is not loaded",
                          "show failed Rewarded_Android: another advert is on the screen",
                          "complete Interstitial_Android completed"}));
}

TEST(AdNetworks, WithoutAPresenterAnAdvertFinishesAfterItsSeconds) {
    World w;
    w.settings("rewarded=2");
    w.loadRewarded();
    w.run(1);
    w.showRewarded();
    // Halfway through the 2 s advert: it is on the screen and neither the reward nor the closing
    // has been reported. The next run reaches 3 s, past its end.
    w.run(1);
    EXPECT_TRUE(w.ads.state().advertShowing);
    EXPECT_EQ(w.log, Log{"loaded"});
    w.run(2);
    EXPECT_FALSE(w.ads.state().advertShowing);
    EXPECT_EQ(w.log, (Log{"loaded", "earned", "closed"}));
}

TEST(AdNetworks, ThePresenterDrawsTheAdvertAndSaysHowItEnded) {
    World w;
    Presenter& p = w.engine.createObject("presenter").addComponent<Presenter>(&w.log);
    w.ads.setPresenter(p.ref<Component>());

    // Skipped: closed without a reward.
    w.loadRewarded();
    w.run(1);
    w.showRewarded();
    w.run(kDt);
    ASSERT_TRUE(p.finish);
    p.finish(false);
    p.finish(true);  // a second report is not heard
    w.run(kDt);
    EXPECT_EQ(w.log, (Log{"loaded", "present rewarded 5", "closed"}));

    // Watched; and the second network's interstitial from the same presenter.
    w.log.clear();
    w.loadRewarded();
    w.run(1);
    w.showRewarded();
    w.run(kDt);
    p.finish(true);
    w.run(kDt);
    EXPECT_EQ(w.log, (Log{"loaded", "present rewarded 5", "earned", "closed"}));

    // The presenter gone while it shows an advert: it ends as skipped.
    w.log.clear();
    w.loadRewarded();
    w.run(1);
    w.showRewarded();
    w.run(kDt);
    // Nobody is left to call `finish`, so the network itself has to notice the loss; otherwise the
    // advert would count as showing and block later ones. `p` dangles from here on.
    w.engine.destroy(p);
    w.run(kDt);
    EXPECT_EQ(w.log, (Log{"loaded", "present rewarded 5", "closed"}));
    EXPECT_FALSE(w.ads.state().advertShowing);
}

TEST(AdNetworks, TheBannerShowsOnceLoadedUnlessHidden) {
    World w;
    Presenter& p = w.engine.createObject("presenter").addComponent<Presenter>(&w.log);
    w.ads.setPresenter(p.ref<Component>());
    auto banner = w.engine.platform().firstAdNetwork().CreateBannerView("unit", AdSize::Banner,
                                                                        AdPosition::Bottom);
    // No Show call is needed: a banner that was not hidden appears when its load completes.
    banner->LoadAd({});
    w.run(1);
    EXPECT_EQ(w.log, Log{"banner on"});
    EXPECT_TRUE(w.ads.state().bannerShown);
    banner->Hide();
    w.run(kDt);
    banner->Show();
    w.run(kDt);
    // Destroying a visible banner must also take it off the screen, hence the second "banner off",
    // and drop it from the loaded list.
    banner->Destroy();
    w.run(kDt);
    EXPECT_EQ(w.log, (Log{"banner on", "banner off", "banner on", "banner off"}));
    EXPECT_TRUE(w.ads.state().firstLoaded.empty());

    // Hidden before it loads: it stays hidden.
    w.log.clear();
    auto hidden = w.engine.platform().firstAdNetwork().CreateBannerView("unit", AdSize::Banner,
                                                                        AdPosition::Bottom);
    hidden->Hide();
    hidden->LoadAd({});
    w.run(1);
    EXPECT_TRUE(w.log.empty());
    // Hiding affects only what is seen; the banner still loads and is listed.
    EXPECT_EQ(w.ads.state().firstLoaded, std::vector<std::string>{"banner"});
}

// With these odds a load can succeed, find no fill or fail, and with no latency each one is
// settled in its own frame. The 40 results form a sequence long enough to tell two seeds apart.
// Every call of `draws` builds a new World, so the seed is all that can make two logs equal.
TEST(AdNetworks, TheSameSeedDrawsTheSameOutcomes) {
    auto draws = [](std::uint64_t seed) {
        World w;
        w.settings("first=fill:0.5,fail-load:0.2,latency:0");
        w.ads.reseed(seed);
        for (int i = 0; i < 40; ++i) {
            w.loadRewarded();
            w.run(kDt);
        }
        return w.log;
    };
    EXPECT_EQ(draws(7), draws(7));
    EXPECT_NE(draws(7), draws(8));
}

TEST(AdNetworks, TheSettingsParseStrictlyAndReadBack) {
    const auto s = parseAdsSettings("first=fill:0.8,latency:0.5;second=off;rewarded=7.5");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->first.fill, 0.8);
    EXPECT_EQ(s->first.latency, 0.5);
    EXPECT_TRUE(s->first.on);
    EXPECT_FALSE(s->second.on);
    EXPECT_EQ(s->rewardedSeconds, 7.5);
    // The text doesn't name the interstitial's length, so the default of 3 s stays.
    EXPECT_EQ(s->interstitialSeconds, 3);

    AdsSettings odd;
    // Switched off but with numbers of its own, to show that writing "off" doesn't lose them. One
    // third has no short decimal form, so it only comes back equal if enough digits are written.
    odd.first = {false, 0.1, 0.3, 1.0 / 3, 0.7};
    odd.interstitialSeconds = 0.5;
    const auto back = parseAdsSettings(formatAdsSettings(odd));
    ASSERT_TRUE(back);
    EXPECT_EQ(formatAdsSettings(*back), formatAdsSettings(odd));
    // Compares the number itself, as two equal texts could both have lost the same digits.
    EXPECT_EQ(back->first.failLoad, 1.0 / 3);

    // Covers missing parts, unknown names, a trailing separator and values out of range. A length
    // of 0.4 s is refused although 0.5 s was accepted above. "nan" needs care in the parser:
    // comparisons with it are false, so a test for "below 0 or above 1" would let it through.
    const char* bad[] = {"",
                         "first",
                         "third=off",
                         "first=fill",
                         "first=fill:1.5",
                         "first=fill:-0.1",
                         "first=latency:61",
                         "first=colour:1",
                         "first=fill:nan",
                         "first=fill:0.5;",
                         "rewarded=0.4",
                         "interstitial=61",
                         "second=maybe"};
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(parseAdsSettings(text, &error)) << text;
        // A refusal has to come with a message, not just an empty result.
        EXPECT_FALSE(error.empty()) << text;
    }
}

}  // namespace
