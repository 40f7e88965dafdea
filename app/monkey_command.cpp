/*
 * Drives a headless engine with seeded random input and keeps a record from which the run can be
 * replayed. runMonkey picks the seed and builds a MonkeyRun, whose constructor sets up store,
 * engine, driver and rules in a fixed order before the first scene loads. run then takes steps
 * from the monkey: runStep spreads each over frames, perform sends and logs the actions, and frame
 * advances the engine and checks the rules and the processor time. The logged lines, the seed and
 * the command line's options together make up the replay script and command.
 */
#include "app/monkey_command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "app/identity.h"
#include "common/SceneIndex.h"
#include "common/StoredKeys.h"
#include "desktop/letterbox.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/report.h"
#include "engine/stop_request.h"
#include "engine/watched_store.h"
#include "fakes/ad_networks_inprocess.h"
#include "harness/headless_runner.h"
#include "harness/monkey.h"
#include "harness/play_driver.h"
#include "scenes/GameInvariants.h"
#include "scenes/HeadlessReport.h"
#include "scenes/Scenes.h"

namespace app {

namespace tv = com::velut::tolvek;

// Zero means no limit: MonkeyRun::frame compares a frame's time only when the limit is above 0.
double defaultFrameLimitMs() {
#if defined(__SANITIZE_ADDRESS__)
    return 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
    return 0;
#endif
#endif
#ifdef NDEBUG
    return 50;
#else
    return 0;
#endif
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Both parts become milliseconds: 2 s and 500000000 ns give 2000 + 500 = 2500.
    return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_nsec) / 1e6;
}

namespace {

// The monkey's own draws must not be the game's: seeded apart from the same seed.
constexpr std::uint64_t kMonkeyStream = 0x9E3779B97F4A7C15ull;
// Presses of a control the step waits for use a finger above the monkey's five.
constexpr int kWaitFinger = engine::Monkey::kFingers;

// Seventeen significant digits bring a double back unchanged when parsed, so --dt and the whole
// run's length ask for 17, while messages use fewer.
std::string real(double v, int digits = 6) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
    return buffer;
}

class MonkeyRun {
  public:
    // Keeps a reference to the command line, which must therefore outlive the run.
    MonkeyRun(const CommandLine& o, const std::filesystem::path& assets,
              std::unique_ptr<engine::KeyValueStore> store, std::uint64_t seed)
        : o_(o),
          seed_(seed),
          monkey_(seed ^ kMonkeyStream),
          frameLimitMs_(o.frameLimitMs.value_or(defaultFrameLimitMs())) {
        // The game's generator is seeded before the engine exists, so draws made during set-up
        // follow from the seed too.
        engine::Random::seed(seed);
        engine::HeadlessOptions h;
        h.frameTime = o.dt;
        h.seed = seed;
        h.config.assetsDir = assets;
        // Without --size the config's own screen size stands; with it the engine gets the size of
        // the letterboxed picture, not of the whole window.
        if (o.sizeGiven) {
            const desktop::PixelRect screen =
                desktop::letterbox(o.window.width, o.window.height, o.window.aspect);
            h.config.screenWidth = screen.w;
            h.config.screenHeight = screen.h;
        }
        auto watched = std::make_unique<engine::WatchedStore>(
            store ? std::move(store) : std::make_unique<engine::MemoryStore>());
        // The rules need the wrapper as well, so its address is taken before ownership moves to
        // the engine.
        store_ = watched.get();
        h.config.store = std::move(watched);
        runner_ = std::make_unique<engine::HeadlessRunner>(std::move(h));
        engine::Engine& e = runner_->engine();
        e.platform().app().setPackageIdentifier(app::kPackageIdentifier);
        if (o.ads) engine::ads::fakeAdNetworks(e.platform())->setSettings(*o.ads);
        tv::scenes::registerScenes(e);
        driver_ = std::make_unique<engine::PlayDriver>(e);
        scene_ = o.scene.value_or(tv::scenes::kLoadingScene);
        if (o.song) tv::writeText(e.store(), tv::StoredKeys::Levels, *o.song);
        // Only a start in the loading scene goes through start-up; any other start gets its set-up
        // from this call, before its scene loads.
        if (scene_ != tv::scenes::kLoadingScene) tv::scenes::setUpSkippedStartUp(e);
        // Comes after the set-up writes above and before the load, so the rules are in place for
        // whatever the first scene does.
        rules_ = std::make_unique<tv::scenes::GameInvariants>(e, *store_);
        e.loadSceneNow(scene_);
    }

    // Runs the steps; false when a rule broke (then printed).
    bool run(std::int64_t steps) {
        const auto start = std::chrono::steady_clock::now();
        // A stop request ends the loop between steps, and the run still counts as one whose rules
        // held.
        for (step_ = 1; step_ <= steps && !engine::stopRequested(); ++step_) {
            const engine::MonkeyStep s = monkey_.next(runner_->engine());
            if (!runStep(s)) {
                printBreak(s);
                wall_ = seconds(start);
                return false;
            }
            if (steps > 100000 && step_ % 100000 == 0)
                std::cerr << "monkey: " << step_ << " of " << steps << " steps, "
                          << real(runner_->elapsed(), 9) << " s of play\n";
        }
        // The loop leaves step_ one past the last step done: after 3 steps it is 4, and this makes
        // it 3 again. A broken run returns earlier and keeps the number of the failing step.
        --step_;
        wall_ = seconds(start);
        return true;
    }

    nlohmann::json report() const {
        const auto& t = rules_->totals();
        nlohmann::json sceneFrames = nlohmann::json::object();
        for (int i = 0; i < 4; ++i) sceneFrames[std::to_string(i)] = framesIn_[i];
        // The seed goes out as text because many JSON readers hold numbers as doubles, which are
        // exact only up to 2^53.
        return {{"seed", std::to_string(seed_)},
                {"steps", step_},
                {"frames", frames_},
                {"playSeconds", runner_->elapsed()},
                {"wallSeconds", wall_},
                {"sceneLoads", runner_->engine().sceneLoads()},
                {"framesInScene", sceneFrames},
                {"worstFrameMs", worstFrameMs_},
                {"frameLimitMs", frameLimitMs_},
                {"advertsWatched", t.advertsWatched},
                {"giftClaims", t.giftClaims},
                {"runsScored", t.runsScored},
                {"gemsPaid", t.gemsPaid},
                {"livesPaid", t.livesPaid},
                {"unlocksPaid", t.unlocksPaid},
                {"broken", rules_->broken() ? nlohmann::json(*rules_->broken()) : nullptr}};
    }

  private:
    static double seconds(std::chrono::steady_clock::time_point since) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    }

    void perform(engine::ScriptAction a) {
        // Stamped with the current play time before it is performed and logged, so the script
        // gives the replay the same moment.
        a.at = runner_->elapsed();
        driver_->perform(a);
        script_.push_back(engine::formatScriptAction(a));
    }

    // One frame of the run; false when it broke a rule.
    bool frame() {
        engine::Engine& e = runner_->engine();
        driver_->beforeFrame(runner_->elapsed());
        // A new frame length from the driver has to be set before runner_->frame() to count for
        // this frame.
        if (auto dt = driver_->frameTime()) runner_->setFrameTime(*dt);
        const double start = threadCpuMs();
        runner_->frame();
        const double ms = threadCpuMs() - start;
        ++frames_;
        const int scene = e.activeSceneIndex();
        // The scene is read after the frame, so a frame that ends in another scene counts for that
        // one. An index outside 0 to 3 adds to frames_ alone, so the four counts can sum to less.
        if (scene >= 0 && scene < 4) ++framesIn_[scene];
        if (ms > worstFrameMs_) worstFrameMs_ = ms;
        rules_->afterFrame();
        // Checked before the time limit, so a frame that fails both is reported as the broken
        // rule.
        if (rules_->broken()) return false;
        if (frameLimitMs_ > 0 && ms > frameLimitMs_) {
            stall_ = "a frame of simulation took " + real(ms, 4) + " ms of processor time, over " +
                     real(frameLimitMs_, 4) + " ms (scene " + std::to_string(scene) + ")";
            return false;
        }
        return true;
    }

    bool runStep(const engine::MonkeyStep& s) {
        // Actions go out just before the frame with their number, counted from 0; one numbered
        // s.frames or higher is not performed.
        for (int f = 0; f < s.frames; ++f) {
            for (const auto& t : s.actions)
                if (t.frame == f) perform(t.action);
            // The control is looked for before each frame, as it may appear partway through the
            // step. If it never shows, the step runs out its frames and succeeds; the first match
            // ends the step early and drops the actions of later frames.
            if (!s.waitForControl.empty()) {
                for (const engine::ShownControl& c : engine::shownControls(runner_->engine())) {
                    if (c.operation != s.waitForControl) continue;
                    engine::ScriptAction press, release;
                    press.kind = engine::ScriptAction::Kind::Press;
                    press.finger = release.finger = kWaitFinger;
                    // Script points measure y from the opposite edge to controls, so it is
                    // flipped: 100 on a screen 960 high becomes 860.
                    press.point = {c.point.x, static_cast<float>(runner_->engine().screenHeight()) -
                                                  c.point.y};
                    release.kind = engine::ScriptAction::Kind::ReleaseFinger;
                    perform(press);
                    if (!frame()) return false;
                    // Press and release each get a frame of their own, so the finger is down for
                    // one whole frame. A control found before the last of 10 frames makes the step
                    // 11 frames long.
                    perform(release);
                    return frame();
                }
            }
            if (!frame()) return false;
        }
        return true;
    }

    // The command that replays the run to `seconds` of play from the script file.
    std::string replayCommand(const std::string& seconds) const {
        // The seed is here for the game's draws; the monkey's choices are already in the script's
        // lines.
        std::string command = "tolvek --headless --scene " + std::to_string(scene_) + " --seed " +
                              std::to_string(seed_) + " --check-rules --seconds " + seconds;
        if (o_.song) command += " --song " + *o_.song;
        if (o_.dtGiven) command += " --dt " + real(o_.dt, 17);
        if (o_.sizeGiven)
            command += " --size " + std::to_string(o_.window.width) + "x" +
                       std::to_string(o_.window.height);
        if (o_.ads) command += " --ads \"" + engine::ads::formatAdsSettings(*o_.ads) + "\"";
        // Without --monkey-script the word SCRIPT marks where the name of the saved file belongs.
        return command + " --script " +
               (o_.monkeyScript ? *o_.monkeyScript : std::string("SCRIPT"));
    }

    std::string scriptText(const std::string& heading) const {
        std::string text = heading;
        for (const std::string& line : script_) text += line + "\n";
        return text;
    }

    // Writes the script to --monkey-script; false when it cannot.
    bool writeScript(const std::string& text) const {
        // No path counts as success, so runMonkey does not fail over a script that was not asked
        // for.
        if (!o_.monkeyScript) return true;
        std::ofstream out(*o_.monkeyScript, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes the last bytes, so the test below also catches a write that fails only
        // then.
        out.close();
        if (!out) std::cerr << "monkey: cannot write the script to " << *o_.monkeyScript << "\n";
        return static_cast<bool>(out);
    }

  public:
    // After a run whose rules held: the script of the whole run, for --monkey-script.
    bool writeWholeScript() const {
        return writeScript(scriptText(
            "# monkey seed " + std::to_string(seed_) + ", " + std::to_string(step_) +
            " steps, every rule held\n# replay: " + replayCommand(real(runner_->elapsed(), 17)) +
            "\n"));
    }
    std::string wholeReplayCommand() const { return replayCommand(real(runner_->elapsed(), 17)); }
    engine::Engine& engine() const { return runner_->engine(); }

  private:
    void printBreak(const engine::MonkeyStep& s) const {
        // frame returns false for two reasons only, so when no rule is broken stall_ holds the
        // text.
        const std::string rule = rules_->broken() ? *rules_->broken() : stall_;
        // The extra half second gives the replay room to reach the failing frame: a break at 12.25
        // s asks for 12.75.
        const std::string command = replayCommand(real(runner_->elapsed() + 0.5, 12));
        const std::string text = scriptText("# monkey seed " + std::to_string(seed_) + ", step " +
                                            std::to_string(step_) + " (" + s.what + "): " + rule +
                                            "\n# replay: " + command + "\n");
        std::cerr << "monkey: a rule broke at step " << step_ << " (" << s.what << "), seed "
                  << seed_ << ", after " << real(runner_->elapsed(), 9) << " s of play:\n  "
                  << engine::escapeControls(rule) << "\n";
        if (o_.monkeyScript && writeScript(text))
            std::cerr << "monkey: the script that replays it is in " << *o_.monkeyScript << "\n";
        std::cerr << "monkey: replay with " << command << "\n";
        // The script goes to stdout and the messages to stderr, so redirecting stdout keeps these
        // messages out of it.
        if (!o_.monkeyScript) std::cout << text;
    }

    const CommandLine& o_;
    std::uint64_t seed_;
    engine::Monkey monkey_;
    double frameLimitMs_;
    engine::WatchedStore* store_ = nullptr;  // owned by the engine
    // Declared before driver_ and rules_, so it is destroyed after them; both were built on its
    // engine.
    std::unique_ptr<engine::HeadlessRunner> runner_;
    std::unique_ptr<engine::PlayDriver> driver_;
    std::unique_ptr<tv::scenes::GameInvariants> rules_;
    int scene_ = 0;
    std::int64_t step_ = 0;
    std::int64_t frames_ = 0;
    std::int64_t framesIn_[4] = {0, 0, 0, 0};
    double worstFrameMs_ = 0;
    double wall_ = 0;
    std::string stall_;
    // One formatted line for each performed action, in order; it grows for the whole run.
    std::vector<std::string> script_;
};

}  // namespace

int runMonkey(const CommandLine& o, const std::filesystem::path& assets,
              std::unique_ptr<engine::KeyValueStore> store) {
    std::uint64_t seed = 0;
    if (o.seed) {
        seed = *o.seed;
    } else {
        std::random_device device;
        // Each draw gives 32 bits, so the first fills the upper half of the seed and the second
        // the lower.
        seed = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }
    MonkeyRun run(o, assets, std::move(store), seed);
    // o.monkey must hold a value here, as it is read without a check.
    const bool held = run.run(*o.monkey);
    nlohmann::json summary = run.report();
    // run has already printed the break and how to replay it.
    if (!held) return 1;
    summary["replay"] = run.wholeReplayCommand();
    const bool written = run.writeWholeScript();
    if (o.report == "json") {
        // Built from the live engine, so run must still exist at this point.
        nlohmann::json report = tv::scenes::gameplaySceneReport().build(run.engine());
        report["monkey"] = summary;
        std::cout << engine::jsonText(report) << "\n";
    } else {
        std::cerr << "monkey: " << summary["steps"] << " steps, " << summary["frames"]
                  << " frames, every rule held (seed " << seed << ", worst frame "
                  << real(summary["worstFrameMs"].get<double>(), 3) << " ms)\n";
    }
    // The summary is printed even when the script could not be written, but the exit code is then
    // 1.
    if (!written) return 1;
    return held ? 0 : 1;
}

}  // namespace app
