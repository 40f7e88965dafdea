/*
 * Plays the game without a screen, as a player would, for a number of rounds over the song list,
 * and checks it on the way. Player presses shown controls and reads the engine's reports; an
 * autoplayer presses the tiles except those a Plan leaves alone. What the player does is entered
 * in a Ledger, which is compared with the store after start-up and after a finished run. A wait
 * that runs out or a broken rule throws Stop, which ends the play but not the final checks or the
 * report. Game time passes in Player::frame(), which the waits and clicks go through.
 */
#include "tools/soak/SoakPlayer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "ads/AdsReport.h"
#include "common/SceneIndex.h"
#include "common/StoredKeys.h"
#include "common/StoredTime.h"
#include "engine/log.h"
#include "engine/mixer.h"
#include "engine/play_targets.h"
#include "engine/report.h"
#include "engine/watched_store.h"
#include "fail/RunPanelsReport.h"
#include "fakes/ad_networks_inprocess.h"
#include "harness/headless_runner.h"
#include "harness/play_driver.h"
#include "meta/MenuReport.h"
#include "meta/Mosueover.h"
#include "meta/SongListReport.h"
#include "meta/SongListScroll.h"
#include "progress/RunReport.h"
#include "scenes/Scenes.h"
#include "tools/soak/Ledger.h"
#include "tools/soak/Measures.h"

namespace com::velut::tolvek::soak {

namespace {

using json = nlohmann::json;
using SteadyClock = std::chrono::steady_clock;

constexpr double kFrameTime = 1.0 / 60.0;
constexpr int kClickFinger = 90;  // above the script fingers, below the autoplayer's
// Generous bounds, in seconds of game time, for each thing the player waits for.
constexpr double kMenuWait = 30;        // the start-up screen's bar, a scene load
constexpr double kOfferWait = 900;      // from a run's start or a revive to the next offer
// At 60 frames a second this is 108000 frames. The limits count game time, so a slow machine does
// not make a wait run out sooner.
constexpr double kResultsWait = 1800;   // a whole song and its three endless stages
constexpr double kAdvertWait = 15;      // an advert asked for comes up
constexpr double kAdvertRunWait = 60;   // and runs out
constexpr double kSettleWait = 30;      // an advert on its way comes and is closed
constexpr double kOfferControlsIn = 1;  // the offer's controls pop in
constexpr double kJitter = 0.05;        // of a pass's tiles, around each planned miss
// A wait looks again every few frames: a player is no quicker, and a look costs more than a frame.
constexpr int kPollFrames = 3;

// Written between frames when the soak cannot go on: a wait ran out, a control is missing, a rule
// broke. runSoak catches it, writes the report and fails.
struct Stop {
    std::string why;
};

enum class AtOffer { RevivedByGems, RevivedByAdvert, Declined };
enum class AtResults { Collect, Double };

// A tile left alone: its pass, where in the pass (a share of its tiles) and what the player does
// at the offer it opens.
struct Miss {
    // 0 is the song itself; 1 and up are the endless stages that play it again.
    int pass;
    double at;
    AtOffer then;
};

struct Plan {
    const char* name;
    std::vector<Miss> misses;  // in play order; none: the whole song and its endless stages
    AtResults results;         // on the results of a completed song
};

// The fixed pattern. Seven plans, a count prime to the ten songs, so that a song meets another plan
// in each round; the first two between them take every choice but the doubling, for a short soak.
const std::array<Plan, 7> kPlans = {{
    {"revive by gems, by advert, then decline",
     {{0, 0.25, AtOffer::RevivedByGems},
      {0, 0.5, AtOffer::RevivedByAdvert},
      {0, 0.75, AtOffer::Declined}},
     AtResults::Collect},
    {"song completed, decline in stage 1, collect",
     {{1, 0.4, AtOffer::Declined}},
     AtResults::Collect},
    {"decline", {{0, 0.45, AtOffer::Declined}}, AtResults::Collect},
    {"whole song and stages, double", {}, AtResults::Double},
    {"revive by advert, whole song and stages, collect",
     {{0, 0.3, AtOffer::RevivedByAdvert}},
     AtResults::Collect},
    {"revive by gems, decline in stage 2, double",
     {{0, 0.35, AtOffer::RevivedByGems}, {2, 0.3, AtOffer::Declined}},
     AtResults::Double},
    {"revive by advert, then decline",
     {{0, 0.3, AtOffer::RevivedByAdvert}, {0, 0.7, AtOffer::Declined}},
     AtResults::Collect},
}};

const char* offerWord(AtOffer a) {
    switch (a) {
        case AtOffer::RevivedByGems:
            return "revive by gems";
        case AtOffer::RevivedByAdvert:
            return "revive by advert";
        case AtOffer::Declined:
            return "decline";
    }
    return "";
}

// The member, or an empty object when there is none (a fragment whose part is not loaded).
const json& at(const json& object, const char* key) {
    // Static, so the reference handed back outlives the call. In the other case it points into the
    // object passed in: one taken from look() is valid only until the next frame.
    static const json kNone = json::object();
    const auto it = object.find(key);
    return it == object.end() ? kNone : *it;
}

bool contains(const json& list, const char* item) {
    return list.is_array() && std::find(list.begin(), list.end(), item) != list.end();
}

std::string fixed(double v, int decimals) {
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(decimals);
    s << v;
    return s.str();
}

// The stars the results give for the song's bar (30 %, 75 % and 98 %); none when the bar sits so
// near a mark that the report's rounding could put it on either side.
std::optional<int> starsForProgress(double progress) {
    // A bar at 0.8 is past the first two marks and gives 2 stars; one at 0.75003 lies within 1e-4
    // of a mark and gives no answer, so the caller skips the check.
    constexpr std::array<double, 3> kMarks = {0.3, 0.75, 0.98};
    int stars = 0;
    for (double mark : kMarks) {
        if (std::abs(progress - mark) < 1e-4) return std::nullopt;
        if (progress >= mark) ++stars;
    }
    return stars;
}

// What one run did, for the progress line and the report.
struct RunRecord {
    int number = 0;
    int round = 0;
    std::string song;
    std::string plan;
    std::vector<std::string> events;
    std::string outcome;
    // The ledger's totals at the run's start; what the run earned is worked out from them later.
    Totals before;
    int livesFromClock = 0;
    int stars = 0;
    int crowns = 0;
    int score = 0;
    std::int64_t peakKiB = 0;
    double worstFrameMs = 0;
    double gameSeconds = 0;
};

// Drives the game frame by frame and keeps the records of the runs. The order of the members
// matters: the runner's initializer fills store_, and e_ refers to the engine inside the runner,
// so both depend on what is declared before them.
class Player {
  public:
    explicit Player(const SoakOptions& options);
    // The sink captures this, so it is taken away before the log lines it writes to are destroyed.
    ~Player() { engine::setLogSink({}); }

    // Plays every run; throws Stop when one cannot go on.
    void play();
    // The checks at the end: memory, frames; each broken rule a line.
    std::vector<std::string> finalChecks() const;
    json report(const std::vector<std::string>& failures, double wallSeconds) const;
    std::string recentLog() const;

  private:
    // Frames and waits.
    void frame();
    void frames(int count);
    void seconds(double s);
    void waitFor(const std::string& what, double maxSeconds, const std::function<bool()>& done);
    [[noreturn]] void fail(const std::string& why);
    std::string where() const;

    // What a player sees.
    const json& look();
    json songList();
    bool controlShown(std::string_view operation, std::string_view argument = {});
    bool advertShowing() { return at(look(), "ads").value("advertShowing", false); }
    bool panel(const char* name) { return at(look(), "panels").value(name, false); }
    bool menuShows(const char* name) { return at(look(), "menu").value(name, false); }
    int scene() { return e_.activeSceneIndex(); }

    // What a player does.
    void click(std::string_view operation, std::string_view argument = {});
    void watchAdvert(const std::string& why);
    void settle();
    void event(const std::string& what);

    void startUp();
    void playRun(int number, int round, int row);
    void unlock(int row);
    void scrollTo(int row);
    void pressPlay(int row);
    void regainLives();
    void playBoard(const Plan& plan);
    void atOffer(const Miss& miss, int index);
    void atResults(const Plan& plan);
    void home();
    void checkLedger(const std::string& when);
    void onStoreWrite(std::string_view key);

    SoakOptions options_;
    // Filled while runner_ is being initialized. Declared after runner_, it would be set back to
    // null by its own initializer.
    engine::WatchedStore* store_ = nullptr;  // owned by the engine
    std::unique_ptr<engine::HeadlessRunner> runner_;
    engine::Engine& e_;
    engine::Report look_;
    std::optional<json> seen_;  // this frame's look
    // Holds a value from the moment the board is ready until the menu is back; frame() lets it act
    // only in that stretch.
    std::optional<engine::PlayDriver> hand_;
    std::mt19937_64 rng_;
    Ledger ledger_;
    FrameTimes frameTimes_;
    PeakRss rss_;
    double nextRssSample_ = 0;
    std::vector<std::string> songs_;
    std::vector<RunRecord> runs_;
    // The record of the run in play, inside runs_. Null before the first run and after the last,
    // when events and lives by the clock have no run to be noted in.
    RunRecord* run_ = nullptr;
    int totalRuns_ = 0;
    std::string doing_ = "starting up";
    // Filled by the store's watcher while the engine is at work; frame() turns the first one into
    // a Stop.
    std::vector<std::string> watcherProblems_;
    std::deque<std::string> log_;
    int logWarnings_ = 0;
    int livesRegained_ = 0;
    double runStartedAt_ = 0;
};

// Takes the plain pointer before ownership of the store moves into the options, so the caller can
// still set a watcher on it. The store lives in memory, so a soak begins with no saved progress.
engine::HeadlessOptions headlessOptions(const SoakOptions& o, engine::WatchedStore*& store) {
    engine::HeadlessOptions h;
    h.frameTime = kFrameTime;
    h.seed = o.seed;
    auto watched = std::make_unique<engine::WatchedStore>(std::make_unique<engine::MemoryStore>());
    store = watched.get();
    h.config.store = std::move(watched);
    return h;
}

Player::Player(const SoakOptions& options)
    : options_(options),
      runner_(std::make_unique<engine::HeadlessRunner>(headlessOptions(options, store_))),
      e_(runner_->engine()),
      rng_(options.seed),
      frameTimes_(options.frameLimitMs) {
    // Keeps the last 20 lines for the message after a Stop. Lines above or below Info in level are
    // counted for the report but do not fail the soak.
    engine::setLogSink([this](engine::LogLevel level, std::string_view line) {
        if (level != engine::LogLevel::Info) ++logWarnings_;
        log_.emplace_back(line);
        if (log_.size() > 20) log_.pop_front();
    });
    // Set before the first scene is loaded, so the first stamp of the lives timer is seen as well.
    store_->setWatcher([this](std::string_view key, const std::optional<engine::StoredValue>&,
                              const engine::StoredValue&) { onStoreWrite(key); });
    // The runner's own records of every sound and vibration grow with the run: they are the test
    // harness's memory, not the game's, and the soak reads neither.
    e_.mixer().setRecordPlays(false);
    scenes::registerScenes(e_);
    addRunPanelsReport(look_);
    addAdsReport(look_);
    addRunReport(look_);
    addMenuReport(look_);
}

std::string Player::recentLog() const {
    std::string text;
    for (const std::string& line : log_) text += "  | " + line + "\n";
    return text;
}

// Brings the lives regained by time into the ledger at the moment the game grants them, on the
// game's own clock. Other keys are ignored.
void Player::onStoreWrite(std::string_view key) {
    // The lives timer writes its stamp as it restarts its wait, right after the lives it grants.
    if (key != StoredKeys::timeSet2.text) return;
    std::string problem;
    const int granted = ledger_.livesStamped(LocalDateTime::now(e_.platform().clock()), &problem);
    // Noted here and not thrown, as this runs inside the engine's write; frame() throws once the
    // engine has returned.
    if (!problem.empty()) watcherProblems_.push_back(where() + ": " + problem);
    if (granted > 0 && run_) {
        run_->livesFromClock += granted;
        run_->events.push_back(std::to_string(granted) + " life back by the clock");
    }
}

// Gives, for example, "run 3/20 (key, round 1, 12.5 s in), on the board". Outside a run it is just
// what the player is doing.
std::string Player::where() const {
    std::string w;
    if (run_)
        w = "run " + std::to_string(run_->number) + "/" + std::to_string(totalRuns_) + " (" +
            run_->song + ", round " + std::to_string(run_->round) + ", " +
            fixed(runner_->elapsed() - runStartedAt_, 1) + " s in), ";
    return w + doing_;
}

// The message takes in doing_, so a step has to set doing_ before anything in it can fail.
void Player::fail(const std::string& why) {
    throw Stop{where() + ": " + why};
}

// The one place where the game moves on. The autoplayer acts first so that its touches belong to
// this frame, and the timing covers the engine's frame alone, not the autoplayer or the checks.
void Player::frame() {
    if (hand_) hand_->beforeFrame(runner_->elapsed());
    const auto start = SteadyClock::now();
    runner_->frame();
    const double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
    frameTimes_.add(ms, [this] { return where(); });
    // What was seen is out of date after a frame; without this, waits would keep reading the same
    // old look.
    seen_.reset();
    if (runner_->elapsed() >= nextRssSample_) {
        rss_.sample();
        // Steps on by a whole second rather than from the present time, so late samples do not
        // make the schedule drift.
        nextRssSample_ += 1;
    }
    if (!watcherProblems_.empty()) throw Stop{watcherProblems_.front()};
}

void Player::frames(int count) {
    for (int i = 0; i < count; ++i) frame();
}

void Player::seconds(double s) {
    // The small margin keeps a rounding error in the summed frame times from adding a frame: one
    // second is 60 frames, not 61.
    const double until = runner_->elapsed() + s;
    while (runner_->elapsed() + 1e-9 < until) frame();
}

// Looks before the first frame, so a thing already there costs no time, then again every 3 frames,
// or 0.05 s of game time. The condition may itself call fail() to end a wait that cannot succeed.
void Player::waitFor(const std::string& what, double maxSeconds,
                     const std::function<bool()>& done) {
    // Left in place when the wait fails, so the message names what was awaited; put back only when
    // the wait succeeds.
    const std::string before = std::exchange(doing_, "waiting for " + what);
    const double until = runner_->elapsed() + maxSeconds;
    while (!done()) {
        if (runner_->elapsed() > until)
            fail("waited " + fixed(maxSeconds, 0) + " s of game time; it did not come");
        frames(kPollFrames);
    }
    doing_ = before;
}

// Builds the report at most once a frame, however many questions are asked of it. The reference is
// valid until the next frame clears it, so copy what is needed beyond a click or a wait.
const json& Player::look() {
    if (!seen_) seen_ = look_.build(e_);
    return *seen_;
}

// Built anew at each call and returned by value, so it may be kept across frames, unlike look().
json Player::songList() {
    engine::Report list;
    addSongListReport(list);
    return list.build(e_).value("songList", json::array());
}

// An empty argument matches a control with any argument.
bool Player::controlShown(std::string_view operation, std::string_view argument) {
    for (const engine::ShownControl& c : engine::shownControls(e_))
        if (c.operation == operation && (argument.empty() || c.argument == argument)) return true;
    return false;
}

void Player::scrollTo(int row) {
    // A list with more songs than fit shows the row once scrolled to it, as a player would.
    const Mosueover* list = Mosueover::instance.get();
    if (SongListScroll* scroll = list ? list->scroll.get() : nullptr) {
        scroll->reveal(row);
        frames(2);
    }
}

// Presses the first shown control that matches and fails when there is none. Three frames go by
// before it returns, so the caller's next look already shows what the click has done by then.
void Player::click(std::string_view operation, std::string_view argument) {
    std::optional<engine::Vec2> point;
    for (const engine::ShownControl& c : engine::shownControls(e_))
        if (c.operation == operation && (argument.empty() || c.argument == argument)) {
            point = c.point;
            break;
        }
    if (!point) {
        // Names all the shown controls and the panels that are on, since the usual question after
        // a failure is which screen the game was really showing.
        std::string shown;
        for (const engine::ShownControl& c : engine::shownControls(e_))
            shown += " " + c.operation + (c.argument.empty() ? "" : "(" + c.argument + ")");
        std::string panels;
        // Entries that are not booleans are passed over, as reading them as one would throw.
        for (const auto& [name, on] : at(look(), "panels").items())
            if (on.is_boolean() && on.get<bool>()) panels += " " + name;
        fail("no shown control calls " + std::string(operation) +
             (argument.empty() ? "" : " " + std::string(argument)) + "; shown:" + shown +
             "; panels:" + panels + "; stage " + std::to_string(look().value("stage", -1)));
    }
    // The finger stays down for one whole frame, so the engine meets the press and the release in
    // different frames.
    runner_->press(kClickFinger, *point);
    frame();
    runner_->release(kClickFinger, *point);
    frames(2);
}

void Player::event(const std::string& what) {
    if (run_) run_->events.push_back(what);
}

// Follows an advert the player asked for from its appearance to its end; the caller must have
// clicked for it already. It does not touch the ledger: the caller enters the reward once this
// returns.
void Player::watchAdvert(const std::string& why) {
    waitFor("the advert for " + why, kAdvertWait, [this] { return advertShowing(); });
    waitFor("the advert for " + why + " to run out", kAdvertRunWait,
            [this] { return controlShown("AdvertClose"); });
    click("AdvertClose");
    waitFor("the advert for " + why + " to close", 2, [this] { return !advertShowing(); });
}

// Called before steps that an advert on top would block. Returns at once when none is loading or
// showing, and fails if one is still there after 30 s of game time.
void Player::settle() {
    // An advert on its way (its loading message) or up: a player waits for it and closes it.
    const double until = runner_->elapsed() + kSettleWait;
    const std::string before = std::exchange(doing_, "waiting for an advert to come and go");
    for (;;) {
        // Taken anew on each turn, because a click or a frame clears the look this refers to. The
        // two answers are copied out before either happens.
        const json& ads = at(look(), "ads");
        const bool loading = contains(ads.value("messages", json::array()), "loadingAd");
        const bool up = ads.value("advertShowing", false);
        if (!loading && !up) break;
        if (runner_->elapsed() > until)
            fail("waited " + fixed(kSettleWait, 0) + " s of game time; it is still there");
        if (up && controlShown("AdvertClose")) {
            click("AdvertClose");
            event("closed an advert");
            continue;
        }
        frame();
    }
    doing_ = before;
}

// Throws Stop itself instead of calling fail(), since the moment given in the message says more
// than the step in hand.
void Player::checkLedger(const std::string& when) {
    const std::vector<std::string> lines = ledger_.differences(e_.store(), songs_);
    if (lines.empty()) return;
    std::string all;
    for (const std::string& line : lines) all += "\n  " + line;
    throw Stop{"the totals differ from the ledger " + when + ":" + all};
}

// Loads the first scene, waits for the menu and takes the song keys from its list. The check at
// its end compares the ledger's starting totals with what the game stored at its first start.
void Player::startUp() {
    e_.loadSceneNow(scenes::kLoadingScene);
    waitFor("the menu after the start-up screen", kMenuWait,
            [this] { return scene() == scenes::kMenuScene; });
    frames(2);
    for (const json& row : songList()) songs_.push_back(row.value("key", ""));
    if (songs_.empty()) fail("the menu lists no songs");
    // A limit of 0, or one not below the length of the list, keeps all the songs.
    if (options_.songs > 0 && options_.songs < static_cast<int>(songs_.size()))
        songs_.resize(static_cast<std::size_t>(options_.songs));
    checkLedger("after the start-up screen");
}

void Player::play() {
    startUp();
    // Two rounds of ten songs make 20 runs, numbered on through the rounds so that the plans go on
    // from one round to the next.
    totalRuns_ = options_.rounds * static_cast<int>(songs_.size());
    runs_.reserve(static_cast<std::size_t>(totalRuns_));
    int number = 0;
    for (int round = 1; round <= options_.rounds; ++round)
        for (int row = 0; row < static_cast<int>(songs_.size()); ++row)
            playRun(++number, round, row);
    run_ = nullptr;
    doing_ = "at the end";
    checkLedger("at the end");
}

// Does nothing for a song that can already be played. Otherwise it watches the advert for the row
// and waits until the list itself offers Play.
void Player::unlock(int row) {
    const json list = songList();
    if (list.at(row).value("playButton", false)) return;
    doing_ = "unlocking the song by an advert";
    scrollTo(row);
    click("GamePlayAds", std::to_string(row));
    watchAdvert("unlocking " + songs_[static_cast<std::size_t>(row)]);
    waitFor("the song's Play control", 2,
            [&] { return songList().at(row).value("playButton", false); });
    event("unlocked by an advert");
}

// Adverts and the clock take turns: the first call uses the advert, the second the clock, the
// third the advert again. It must be called with the no-more-lives panel showing.
void Player::regainLives() {
    // The two ways a player has: the panel's advert, or waiting for the clock.
    if (livesRegained_++ % 2 == 0) {
        doing_ = "getting lives by the menu's advert";
        click("lifesreward", "0");
        watchAdvert("two lives");
        ledger_.livesAdvertWatched();
        event("two lives by an advert");
        waitFor("the no-more-lives panel to close", 2,
                [this] { return !menuShows("noMoreLivesShown"); });
        return;
    }
    doing_ = "waiting for a life by the clock";
    // Before the first stamp nextLifeDue() has no starting time to count from.
    if (!ledger_.hasStamp()) fail("no lives timer has started; no life can come by the clock");
    const engine::WallClock& clock = e_.platform().clock();
    // With 4 of 10 minutes gone this is 6 minutes, and the clock moves on 6 minutes and 1 second.
    // A life already overdue gives a negative wait, which is raised to 0 so that the clock does
    // not go back.
    const Ticks wait = ledger_.nextLifeDue() - LocalDateTime::now(clock);
    auto& fake = runner_->platform().fakeClock();
    // The ledger is not credited here. The game's timer has to notice the new time and write its
    // stamp, and onStoreWrite then counts the life.
    fake.advance(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::max(wait, Ticks{0}) + std::chrono::seconds(1)));
    event("the clock moved on " + fixed(std::chrono::duration<double>(wait).count() / 60, 1) +
          " min for a life");
    waitFor("a life back on the menu", 5, [this] {
        // Text that is empty, holds a colon or reads "0" does not count as a life.
        const std::string lives = at(look(), "menu").value("lives", "");
        return !lives.empty() && lives.find(':') == std::string::npos && lives != "0";
    });
    click("Hide");
}

// Goes from the menu to the board. When the no-more-lives panel comes up instead, lives are
// regained and Play is pressed again; adverts are settled first and the row scrolled into view on
// each attempt, as the list may have moved on.
void Player::pressPlay(int row) {
    const std::string& key = songs_[static_cast<std::size_t>(row)];
    for (int attempt = 0; attempt < 3; ++attempt) {
        doing_ = "pressing Play";
        settle();
        scrollTo(row);
        click("GamePlay", key);
        waitFor("the board or the no-more-lives panel", 5, [this] {
            return scene() == scenes::kGameplayScene || menuShows("noMoreLivesShown");
        });
        if (scene() == scenes::kGameplayScene) return;
        // The panel is right only when the ledger has no lives either; otherwise the game and the
        // ledger disagree, and regaining lives would hide it.
        if (ledger_.totals().lives > 0)
            fail("the menu says no life is left; the ledger has " +
                 std::to_string(ledger_.totals().lives));
        regainLives();
    }
    fail("the song did not start after lives were regained twice");
}

// Marks the plan's misses, then follows the run through its offers until the results are due. It
// ends with the final results for a plan that does not finish on a decline.
void Player::playBoard(const Plan& plan) {
    doing_ = "on the board";
    waitFor("the song's tiles on the board", 10, [this] {
        const engine::PlayTargets* t = e_.playTargets();
        return t && !t->tiles().empty();
    });
    int tiles = 0;  // the song's pass: the endless stages play the song again
    // Indices start at 0, so the highest one plus 1 is the number of tiles. Later passes are left
    // out, as they would count the same song again.
    for (const engine::PlayTile& t : e_.playTargets()->tiles())
        if (t.pass == 0) tiles = std::max(tiles, t.index + 1);
    if (tiles < 20) fail("the song has only " + std::to_string(tiles) + " tiles");

    // No frame passes between this and the marking of the misses, so the autoplayer cannot press a
    // tile that was meant to be left alone.
    hand_.emplace(e_, engine::PlayScript{}, true);
    // Varies the missed tile from run to run, yet repeats for the same seed. Misses in one pass of
    // a plan are at least 0.25 apart and move by 0.05 at most, so their order holds; keep that gap
    // when adding plans.
    std::uniform_real_distribution<double> jitter(-kJitter, kJitter);
    std::vector<int> indices;
    for (const Miss& m : plan.misses) {
        // For 200 tiles, a miss at 0.25 with a jitter of 0.02 falls on tile 54. The count from
        // pass 0 serves the endless stages too.
        const int index = static_cast<int>(std::lround((m.at + jitter(rng_)) * tiles));
        indices.push_back(index);
        hand_->autoplayer().miss(m.pass, index);
    }
    for (std::size_t i = 0; i < plan.misses.size(); ++i) atOffer(plan.misses[i], indices[i]);
    // After a last miss that is declined, the run is over and atResults waits for its panel. With
    // no miss, or a revive after the last one, play goes on through the stages.
    if (plan.misses.empty() || plan.misses.back().then != AtOffer::Declined) {
        waitFor("the final results", kResultsWait, [this] {
            if (panel("reviveOffer"))
                fail("the revive offer showed, but every tile left was pressed");
            return panel("finalResults") && panel("results");
        });
        event("final results");
        run_->outcome = "final results";
    } else {
        run_->outcome = "results";
    }
}

// Waits for the offer a miss opens, answers it as planned and enters the cost in the ledger.
// Results showing before the offer end the wait at once, as the offer can no longer come.
void Player::atOffer(const Miss& miss, int index) {
    const std::string tile = std::to_string(miss.pass) + ":" + std::to_string(index);
    waitFor("the revive offer after tile " + tile + " was left alone", kOfferWait, [this] {
        if (panel("results")) fail("the run ended before the offer");
        return panel("reviveOffer");
    });
    seconds(kOfferControlsIn);
    // A miss in pass 0 comes before the song's end and one in a later pass after it, so the game's
    // flag must agree with the pass.
    const bool completed = at(look(), "flags").value("endlessactivatedforstars", false);
    if (completed != (miss.pass > 0))
        fail(std::string("the game counts the song as ") + (completed ? "" : "not ") +
             "completed at a miss in pass " + std::to_string(miss.pass));
    std::string what = "missed " + tile + ", ";
    doing_ = std::string("at the offer: ") + offerWord(miss.then);
    // A copy, because a gems revive the player cannot pay for turns into one by advert.
    AtOffer then = miss.then;
    if (then == AtOffer::RevivedByGems) {
        // Worked out before the click from the ledger, not from the game, so the game's answer is
        // tested against an independent count.
        const bool enough = ledger_.totals().gems >= Ledger::kRevivePrice;
        click("revivebygems");
        if (enough) {
            if (panel("reviveOffer"))
                fail("the gems revive was refused with " + std::to_string(ledger_.totals().gems) +
                     " gems in the ledger");
            ledger_.revivedByGems();
            what += "revived by gems";
        } else {
            // A proper refusal leaves the offer up and shows the no-gems panel. The run then still
            // gets its revive, and the later misses of the plan stay reachable.
            if (!panel("reviveOffer") || !panel("noGems"))
                fail("the gems revive was not refused with " +
                     std::to_string(ledger_.totals().gems) + " gems in the ledger");
            what += "too few gems, ";
            then = AtOffer::RevivedByAdvert;
        }
    }
    if (then == AtOffer::RevivedByAdvert) {
        click("revivebyads");
        watchAdvert("a revive");
        if (panel("reviveOffer")) fail("the revive offer stayed after its advert was watched");
        what += "revived by advert";
    }
    if (then == AtOffer::Declined) {
        click("nothanksrevive");
        // Costs a life only when the song was not completed, that is, for a miss in pass 0.
        ledger_.reviveDeclined(completed);
        what += "declined";
        event(what);
        return;
    }
    event(what);
    waitFor("play to resume after the countdown", 10, [this] { return !panel("countdown"); });
}

// Checks the stars, crowns and gems shown against the rules, enters the run in the ledger and then
// collects or doubles the reward. The checks come before the clicks, which change what is shown.
void Player::atResults(const Plan& plan) {
    doing_ = "on the results";
    waitFor("the results", 10, [this] { return panel("results"); });
    settle();
    // A copy, since the clicks further down run frames that clear the look.
    const json r = look();
    // Anything but exactly one scoring would make the stored totals wrong for this run.
    if (r.value("runsScored", 0) != 1)
        fail("the results scored " + std::to_string(r.value("runsScored", 0)) + " runs");
    run_->stars = at(r, "lastRun").value("stars", -1);
    // A missing value becomes -1, which the crown check below cannot accept, as its rule gives 0
    // to 3.
    run_->crowns = at(r, "lastRun").value("crowns", -1);
    run_->score = r.value("score", 0);
    if (const auto stars = starsForProgress(r.value("progress", 0.0));
        stars && *stars != run_->stars)
        fail("the results give " + std::to_string(run_->stars) + " stars for a bar at " +
             fixed(r.value("progress", 0.0), 4) + " (" + std::to_string(*stars) + " by the rule)");
    // Crowns: a stage ended in stage 2 gives one, in stage 3 two, the last stage played out three.
    int crowns = 3;
    // A decline in pass 2 gives 1 crown. In pass 1 the sum gives 0, and in pass 0 it gives -1,
    // which is raised to 0. Other plans play everything out and keep the 3.
    if (!plan.misses.empty() && plan.misses.back().then == AtOffer::Declined)
        crowns = std::max(plan.misses.back().pass - 1, 0);
    if (run_->crowns != crowns)
        fail("the results give " + std::to_string(run_->crowns) + " crowns, the rule " +
             std::to_string(crowns));
    // Done for songs not completed as well, since their stars and score still count towards the
    // totals.
    ledger_.runScored(run_->song, run_->stars, run_->crowns, run_->score);

    const bool completed = at(r, "flags").value("endlessactivatedforstars", false);
    const std::string gemsWon = at(r, "resultsTexts").value("gems", "");
    if (gemsWon != (completed ? std::to_string(Ledger::kSongReward) : "0"))
        fail("the results say " + gemsWon + " gems won for a song " +
             (completed ? "completed" : "not completed"));
    if (at(r, "panels").value("compan", false) != completed)
        fail("the gem reward is shown " + std::string(completed ? "not " : "") +
             "although the song was " + (completed ? "completed" : "not completed"));
    // Without completion there is no reward to collect, and the ledger's gems stay as they are.
    if (!completed) return;
    if (plan.results == AtResults::Collect) {
        doing_ = "collecting the gems";
        click("NothanksFunc");
        ledger_.resultsDeclined();
        event("collected " + std::to_string(Ledger::kSongReward) + " gems");
        return;
    }
    doing_ = "doubling the gems by an advert";
    click("doubleupreward");
    watchAdvert("doubling the gems");
    ledger_.resultsDoubled();
    // Asked for anew, as the copy above dates from before the advert.
    const std::string doubled = at(look(), "resultsTexts").value("gems", "");
    if (doubled != std::to_string(Ledger::kDoubledReward))
        fail("the results say " + doubled + " gems won after the doubling");
    event("doubled to " + std::to_string(Ledger::kDoubledReward) + " gems");
}

// An advert over the results would keep the home control from being pressed, so it is settled
// first. The autoplayer is dropped once the menu is up, and the next run makes a new one for its
// own board.
void Player::home() {
    doing_ = "going home";
    settle();
    click("HomeButtonFunc");
    waitFor("the menu", kMenuWait, [this] { return scene() == scenes::kMenuScene; });
    hand_.reset();
    frames(2);
}

// Takes one song from the menu through its plan and back to the menu. It has to start and end
// there, because the next run begins by reading the song list.
void Player::playRun(int number, int round, int row) {
    // With ten songs, the first song is run 1 with plan 0 and run 11 with plan 3, as 10 % 7 is 3.
    const Plan& plan = kPlans[static_cast<std::size_t>(number - 1) % kPlans.size()];
    RunRecord& rec = runs_.emplace_back();
    rec.number = number;
    rec.round = round;
    rec.song = songs_[static_cast<std::size_t>(row)];
    rec.plan = plan.name;
    rec.before = ledger_.totals();
    run_ = &rec;
    runStartedAt_ = runner_->elapsed();
    // Throws away the worst frame so far, so that start-up is not charged to the first run.
    frameTimes_.takeRunWorst();

    // Comes before the memory measurement begins, so an unlocking advert does not count towards
    // the song's peak.
    unlock(row);
    rss_.begin();
    pressPlay(row);
    playBoard(plan);
    atResults(plan);
    home();
    // Read with the menu back, so the peak covers leaving the board too. A run stopped earlier
    // keeps 0, which the memory checks take as not measured.
    rec.peakKiB = rss_.endKiB();
    runner_->platform().recordingVibrator().vibrations.clear();
    rec.worstFrameMs = frameTimes_.takeRunWorst();
    rec.gameSeconds = runner_->elapsed() - runStartedAt_;
    // Checked after a run rather than only at the end, so a difference stops the soak at the run
    // that brought it in.
    checkLedger("after run " + std::to_string(number));

    const json change = totalsChange(rec.before, ledger_.totals());
    std::ostringstream line;
    line << "run " << number << "/" << totalRuns_ << " " << rec.song << " (round " << round
         << "): ";
    for (std::size_t i = 0; i < rec.events.size(); ++i) line << (i ? ", " : "") << rec.events[i];
    line << "; gems " << change["gems"] << " lives " << change["lives"] << " stars +" << rec.stars
         << " crowns +" << rec.crowns << "; peak " << rec.peakKiB / 1024 << " MiB, worst frame "
         << fixed(rec.worstFrameMs, 1) << " ms, " << fixed(rec.gameSeconds, 0) << " s of play";
    std::cerr << line.str() << std::endl;
}

// Also run after a Stop, so it has to cope with no runs at all and with a last run that was cut
// short.
std::vector<std::string> Player::finalChecks() const {
    std::vector<std::string> lines;
    if (frameTimes_.limitMs() > 0 && frameTimes_.overLimit() > 0)
        lines.push_back(std::to_string(frameTimes_.overLimit()) + " frames took over " +
                        fixed(frameTimes_.limitMs(), 0) + " ms; the first " +
                        frameTimes_.firstOverLimit() + "; the worst " +
                        fixed(frameTimes_.worstMs(), 1) + " ms, " + frameTimes_.worstWhere());
    if (!SoakOptions::kChecksMemory) return lines;
    // An allowance of 0.1, for example, would give a factor of 1.1: a first peak of 100000 KiB
    // then lets later ones reach 110000.
    const double allowed = 1 + SoakOptions::kRssGrowthAllowed;
    // The last song against the first, and each song's last play against its first (the same
    // song asks for the same memory).
    const auto measured = [](const RunRecord& r) { return r.peakKiB > 0; };
    // If the forward search finds a measured run, the backward one does too. With a single
    // measured run both find the same one, and the addresses are compared to leave that case out.
    const auto first = std::find_if(runs_.begin(), runs_.end(), measured);
    const auto last = std::find_if(runs_.rbegin(), runs_.rend(), measured);
    if (first != runs_.end() && &*last != &*first &&
        static_cast<double>(last->peakKiB) > allowed * static_cast<double>(first->peakKiB))
        lines.push_back("the peak memory of the last song (" + last->song + ", " +
                        std::to_string(last->peakKiB) + " KiB) is more than " +
                        fixed(100 * SoakOptions::kRssGrowthAllowed, 0) + " % over the first's (" +
                        first->song + ", " + std::to_string(first->peakKiB) + " KiB)");
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> firstLast;
    for (const RunRecord& r : runs_) {
        if (r.peakKiB <= 0) continue;
        auto [it, added] = firstLast.try_emplace(r.song, r.peakKiB, r.peakKiB);
        // Overwritten by each later play: peaks of 300, 320 and 310 leave the pair 300 and 310, so
        // a peak in the middle is not judged.
        if (!added) it->second.second = r.peakKiB;
    }
    for (const auto& [song, peaks] : firstLast)
        if (static_cast<double>(peaks.second) > allowed * static_cast<double>(peaks.first))
            lines.push_back("the peak memory of " + song + " grew from " +
                            std::to_string(peaks.first) + " KiB in its first play to " +
                            std::to_string(peaks.second) + " KiB in its last");
    return lines;
}

// Puts the whole soak into one JSON object, whether it passed, failed or stopped halfway. A run
// that was cut short is listed with the values it had reached.
json Player::report(const std::vector<std::string>& failures, double wallSeconds) const {
    json runs = json::array();
    for (const RunRecord& r : runs_) {
        runs.push_back({
            {"run", r.number},
            {"round", r.round},
            {"song", r.song},
            {"plan", r.plan},
            {"happened", r.events},
            {"outcome", r.outcome},
            {"livesFromClock", r.livesFromClock},
            {"stars", r.stars},
            {"crowns", r.crowns},
            {"score", r.score},
            {"peakRssKiB", r.peakKiB},
            {"worstFrameMs", r.worstFrameMs},
            {"gameSeconds", r.gameSeconds},
        });
    }
    // A run's earnings are the ledger's change from its start to the next run's start.
    for (std::size_t i = 0; i < runs_.size(); ++i)
        runs[i]["earned"] = totalsChange(
            runs_[i].before, i + 1 < runs_.size() ? runs_[i + 1].before : ledger_.totals());
    json songs = json::object();
    for (const RunRecord& r : runs_) {
        if (r.peakKiB <= 0) continue;
        json& s = songs[r.song];
        // The first push turns the empty entry into a list, so the front is the song's first
        // measured peak. The ratio is rewritten with each play and ends as the last one: 200000
        // followed by 210000 gives 1.05.
        s["peakRssKiB"].push_back(r.peakKiB);
        const double first = s["peakRssKiB"].front().get<double>();
        s["lastOverFirst"] = static_cast<double>(r.peakKiB) / first;
    }
    // The mean frame time is 0 when no frame ran, which avoids dividing by zero. The totals set
    // the store beside the ledger for matching keys too.
    return {
        {"seed", options_.seed},
        {"rounds", options_.rounds},
        {"songs", songs_},
        {"runs", runs},
        {"peakRss",
         {{"method", rss_.method()}, {"checked", SoakOptions::kChecksMemory}, {"perSong", songs}}},
        {"frames",
         {{"count", frameTimes_.frames()},
          {"limitMs", frameTimes_.limitMs()},
          {"overLimit", frameTimes_.overLimit()},
          {"worstMs", frameTimes_.worstMs()},
          {"worstWhere", frameTimes_.worstWhere()},
          {"meanMs", frameTimes_.frames() ? frameTimes_.totalMs() / frameTimes_.frames() : 0.0}}},
        {"totals", ledger_.compared(e_.store(), songs_)},
        {"livesFromClock", ledger_.livesFromClock()},
        {"gameSeconds", runner_->elapsed()},
        {"wallSeconds", wallSeconds},
        {"logWarnings", logWarnings_},
        {"failures", failures},
        {"passed", failures.empty()},
    };
}

}  // namespace

// Returns 0 when nothing failed and 1 otherwise, which suits an exit code. Only Stop is caught;
// another exception leaves the function without a report.
int runSoak(const SoakOptions& options) {
    const auto started = SteadyClock::now();
    std::vector<std::string> failures;
    // Made outside the try block, so it is still there for the final checks and the report after a
    // Stop.
    Player player(options);
    try {
        player.play();
    } catch (const Stop& stop) {
        failures.push_back(stop.why);
        std::cerr << "soak: the last lines the game logged:\n" << player.recentLog();
    }
    for (const std::string& line : player.finalChecks()) failures.push_back(line);
    const double wall = std::chrono::duration<double>(SteadyClock::now() - started).count();
    const json summary = player.report(failures, wall);
    if (options.reportFile) {
        std::ofstream out(*options.reportFile);
        out << engine::jsonText(summary, 2) << "\n";
        // A file that could not be opened shows up here as well, since the stream does not throw.
        // The report is already composed by then, so this failure appears only in the messages and
        // the result.
        if (!out) {
            std::cerr << "soak: cannot write the report to " << *options.reportFile << "\n";
            failures.push_back("the report could not be written");
        }
    }
    const json& frames = summary["frames"];
    std::cerr << "soak: " << summary["runs"].size() << " runs, "
              << fixed(summary["gameSeconds"].get<double>(), 0) << " s of game time in "
              << fixed(wall, 1) << " s; worst frame " << fixed(frames["worstMs"].get<double>(), 1)
              << " ms (" << frames["worstWhere"].get<std::string>() << ")\n";
    for (const std::string& line : failures) std::cerr << "soak: FAILED: " << line << "\n";
    if (failures.empty()) std::cerr << "soak: passed; every total matches the ledger\n";
    return failures.empty() ? 0 : 1;
}

}  // namespace com::velut::tolvek::soak
