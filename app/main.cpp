// The tolvek command: the game in a window, or the headless engine for tests and song authors.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/identity.h"
#include "app/listen_command.h"
#include "app/monkey_command.h"
#include "common/StoredKeys.h"
#include "desktop/audio_device.h"
#include "desktop/letterbox.h"
#include "desktop/offscreen_picture.h"
#include "desktop/platform_desktop.h"
#include "desktop/stop_signals.h"
#include "desktop/store_journal.h"
#include "desktop/wall_pace.h"
#include "desktop/window.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/play_report.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/stop_request.h"
#include "engine/store.h"
#include "engine/watched_store.h"
#include "fakes/ad_networks_inprocess.h"
#include "harness/headless_runner.h"
#include "harness/play_driver.h"
#include "harness/play_recording.h"
#include "harness/play_script.h"
#include "scenes/GameInvariants.h"
#include "scenes/HeadlessReport.h"
#include "scenes/Scenes.h"
#include "song/FileUtilities.h"

namespace {

namespace tv = com::velut::tolvek;

using Options = desktop::CommandLine;

// The one rule for the data folder: --data-dir, else (for a window run) the user's data folder.
// None when there is nothing to keep progress in.
std::optional<std::filesystem::path> dataFolder(const Options& o, bool userFolder) {
    if (o.dataDir) return std::filesystem::path(*o.dataDir);
    if (!userFolder) return std::nullopt;
    std::filesystem::path dir = engine::defaultDataDir();
    if (dir.empty()) {
        engine::logError(
            "no home folder is known to keep progress in (give --data-dir); playing "
            "without saving");
        return std::nullopt;
    }
    return dir;
}

std::unique_ptr<engine::KeyValueStore> openStore(const std::optional<std::filesystem::path>& dir) {
    if (!dir) return std::make_unique<engine::MemoryStore>();
    tv::FileUtilities::SetWritableDataFolder(dir->string());
    auto store = engine::SqliteStore::open(engine::SqliteStore::fileIn(*dir));
    if (store) return store;
    engine::logError("progress cannot be kept in " + dir->string() + "; playing without saving");
    return std::make_unique<engine::MemoryStore>();
}

// 0, or what a run a signal stopped returns.
int stopExitCode() {
    return engine::stopRequested() ? desktop::stoppedExitCode(engine::stopReason()) : 0;
}

// A seed for a recorded run that was given none: the replay needs one.
std::uint64_t freshSeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

std::uint64_t clockSeed() {
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// What a run without a window stands in for.
enum class Stand {
    Headless,  // --headless: the board unless --scene says otherwise, for --seconds
    // A screenshot without a window: the window's scene and screen, and the run ends with the
    // picture unless --seconds is given.
    Window,
};

// The picture of --screenshot at frame --after, drawn offscreen.
class OffscreenShot {
  public:
    explicit OffscreenShot(const Options& o)
        : path_(o.window.screenshotPath), frame_(std::max(1, o.window.screenshotAfterFrames)) {}
    bool wanted() const { return !path_.empty(); }
    bool taken() const { return tried_; }
    bool failed() const { return tried_ && !ok_; }
    int frame() const { return frame_; }
    // After each frame of the run: draws and writes the picture once its frame has come.
    void afterFrame(engine::Engine& e) {
        ++frames_;
        if (!wanted() || tried_ || frames_ < frame_) return;
        tried_ = true;
        ok_ = picture_.draw(e) && picture_.save(path_);
        if (ok_) engine::logInfo("screenshot written to " + path_);
    }
    int framesRun() const { return frames_; }

  private:
    std::string path_;
    int frame_;
    int frames_ = 0;
    bool tried_ = false, ok_ = false;
    desktop::OffscreenPicture picture_;
};

int runHeadless(const Options& given, const std::filesystem::path& assets,
                Stand stand = Stand::Headless) {
    Options o = given;
    const bool asWindow = stand == Stand::Window;
    if (asWindow && !o.secondsGiven) o.seconds = desktop::kPictureRunSeconds;
    OffscreenShot shot(o);
    // Everything a run reads from files is checked before anything runs.
    std::string error;
    engine::PlayScript script;
    if (o.script) {
        auto parsed = engine::loadPlayScript(*o.script, &error);
        if (!parsed) {
            std::cerr << "tolvek: --script: " << error << "\n";
            return desktop::kUsageExitCode;
        }
        script = std::move(*parsed);
    }
    std::optional<engine::PlayRecording> replay;
    if (o.replay) {
        replay = engine::loadPlayRecording(*o.replay, &error);
        if (!replay) {
            std::cerr << "tolvek: --replay: " << error << "\n";
            return desktop::kUsageExitCode;
        }
    }

    engine::HeadlessOptions h;
    h.frameTime = o.dt;
    h.seed = replay ? std::optional(replay->seed) : o.seed;
    if (!h.seed && o.record) h.seed = freshSeed();
    const std::uint64_t seed = h.seed.value_or(0);
    h.config.assetsDir = assets;
    if (asWindow || o.sizeGiven) {
        const desktop::PixelRect screen =
            desktop::letterbox(o.window.width, o.window.height, o.window.aspect);
        h.config.screenWidth = screen.w;
        h.config.screenHeight = screen.h;
    }
    std::unique_ptr<desktop::StoreJournal> journal;
    if (o.storeJournal && !(journal = desktop::StoreJournal::open(*o.storeJournal, &error))) {
        std::cerr << "tolvek: --store-journal: " << error << "\n";
        return 1;
    }
    std::unique_ptr<engine::KeyValueStore> store =
        o.dataDir ? openStore(dataFolder(o, false)) : std::make_unique<engine::MemoryStore>();
    if (journal) store = journal->watch(std::move(store));
    engine::WatchedStore* watched = nullptr;  // owned by the engine
    if (o.checkRules) {
        auto w = std::make_unique<engine::WatchedStore>(std::move(store));
        watched = w.get();
        store = std::move(w);
    }
    h.config.store = std::move(store);
    engine::HeadlessRunner runner(std::move(h));
    engine::Engine& e = runner.engine();
    e.platform().app().setPackageIdentifier(tv::app::kPackageIdentifier);
    if (o.ads) engine::ads::fakeAdNetworks(e.platform())->setSettings(*o.ads);
    tv::scenes::registerScenes(e);
    engine::PlayDriver driver(e, std::move(script), o.autoplay);
    // The board unless another scene is asked for: scripts and tools have opened it so from the
    // start.
    int scene = o.scene.value_or(asWindow && !o.song ? tv::scenes::kLoadingScene
                                                     : tv::scenes::kGameplayScene);
    if (o.dataDir && !replay) {
        // The player's own progress: the stamps the lives and the gift store there must be true
        // times, as the window's are. The run still repeats from its recording, which holds the
        // clock it started at.
        engine::SystemWallClock now;
        runner.platform().fakeClock().current = now.now();
        runner.platform().fakeClock().offset = now.utcOffsetAt(now.now());
    }
    if (replay) {
        engine::prepareReplay(runner, *replay);
        scene = replay->scene;
    } else {
        if (o.song) tv::writeText(e.store(), tv::StoredKeys::Levels, *o.song);
        if (scene != tv::scenes::kLoadingScene) tv::scenes::setUpSkippedStartUp(e);
        driver.applyOpeningSettings();
    }
    engine::PlayRecorder recorder;
    if (o.record && !recorder.open(*o.record, seed, e, scene, &error)) {
        std::cerr << "tolvek: --record: " << error << "\n";
        return 1;
    }
    // The game's rules, from the scene's opening on (what the script set before is not the game's).
    std::unique_ptr<tv::scenes::GameInvariants> rules;
    if (watched) rules = std::make_unique<tv::scenes::GameInvariants>(e, *watched);
    const double frameLimitMs = o.frameLimitMs.value_or(desktop::defaultFrameLimitMs());
    std::string broken;
    auto timedFrame = [&](auto&& step) {
        const double start = rules ? desktop::threadCpuMs() : 0;
        step();
        if (!rules) return true;
        const double ms = desktop::threadCpuMs() - start;
        rules->afterFrame();
        if (rules->broken())
            broken = *rules->broken();
        else if (frameLimitMs > 0 && ms > frameLimitMs)
            broken = "a frame of simulation took " + std::to_string(ms) + " ms of processor time";
        return broken.empty();
    };
    engine::Report report = tv::scenes::gameplaySceneReport();
    engine::addPlayReport(report, &driver.snapshots(), o.reportTiles);
    driver.setSnapshotSource([&] { return report.build(e); });

    e.loadSceneNow(scene);
    desktop::WallPace pace =
        o.realtimeFrom ? desktop::WallPace(*o.realtimeFrom) : desktop::WallPace();
    const engine::Report phases = tv::scenes::phasesReport();
    const auto afterFrame = [&] {
        if (journal) journal->observe(e, [&] { return phases.build(e); });
        pace.afterFrame(runner.elapsed());
    };
    afterFrame();
    // Frame by frame, so that a stop request ends a long run.
    // A picture standing in for the window ends the run as the window's frame count would.
    auto pictureDone = [&] {
        return asWindow && !o.secondsGiven &&
               (shot.taken() || (o.window.maxFrames > 0 && shot.framesRun() >= o.window.maxFrames));
    };
    auto more = [&] {
        return runner.elapsed() + 1e-9 < o.seconds && !engine::stopRequested() && !pictureDone();
    };
    if (replay) {
        for (const engine::RecordedFrame& f : replay->frames) {
            if ((o.secondsGiven && !more()) || engine::stopRequested()) break;
            for (const std::string& label : f.snapshots) {
                driver.snapshot(label);
                recorder.snapshot(label);
            }
            if (f.screen) recorder.screen(f.screen->first, f.screen->second);
            if (f.focus) recorder.focus(*f.focus);
            if (f.adSettings) recorder.adSettings(*f.adSettings);
            for (const auto& [network, outcome] : f.adForced) recorder.adForced(network, outcome);
            if (f.internet) recorder.internet(*f.internet);
            const bool held = timedFrame([&] { engine::replayFrame(runner, f); });
            recorder.frame(f.dt, e.input().frameEvents());
            shot.afterFrame(e);
            afterFrame();
            if (!held) break;
        }
    } else {
        while (more()) {
            const std::size_t shots = driver.snapshots().size();
            const int jumps = driver.clockJumps();
            const int networkChanges = driver.networkChanges();
            const int focusChanges = driver.focusChanges();
            driver.beforeFrame(runner.elapsed());
            for (std::size_t i = shots; i < driver.snapshots().size(); ++i)
                recorder.snapshot(driver.snapshots()[i]["label"].get<std::string>());
            if (driver.clockJumps() != jumps) recorder.clock(e.platform().clock());
            if (driver.networkChanges() != networkChanges) recorder.adNetworks(e);
            if (driver.focusChanges() != focusChanges) recorder.focus(driver.focused());
            if (auto dt = driver.frameTime()) runner.setFrameTime(*dt);
            const bool held = timedFrame([&] { runner.frame(); });
            recorder.frame(runner.frameTime(), e.input().frameEvents());
            shot.afterFrame(e);
            afterFrame();
            if (!held) break;
        }
    }
    if (const std::size_t left = driver.actionsLeft();
        left > 0 && broken.empty() && !engine::stopRequested() && !pictureDone())
        engine::logWarning("the run ended before " + std::to_string(left) +
                           " script action(s) were due (give --seconds more)");
    int rc = 0;
    if (!recorder.close(&error)) {
        std::cerr << "tolvek: --record: " << error << "\n";
        rc = 1;
    }
    if (shot.wanted() && !shot.taken() && !engine::stopRequested()) {
        std::cerr << "tolvek: --screenshot: the run ended after " << shot.framesRun()
                  << " frame(s), before frame " << shot.frame()
                  << " of --after (give --seconds more)\n";
        rc = 1;
    }
    if (shot.failed()) rc = 1;
    if (o.report == "json") std::cout << report.build(e).dump() << "\n";
    e.store().save();
    if (!broken.empty()) {
        std::cerr << "tolvek: --check-rules: a rule broke after " << runner.elapsed()
                  << " s of play: " << engine::escapeControls(broken) << "\n";
        rc = 1;
    }
    return engine::stopRequested() ? stopExitCode() : rc;
}

int runListen(const Options& o, const std::filesystem::path& assets) {
    if (o.out) {
        const int rc = desktop::renderListenWav(*o.listen, *o.out, assets, std::cout);
        return engine::stopRequested() ? stopExitCode() : rc;
    }
    if (o.headless) {
        std::cerr << "tolvek: --headless --listen renders to a file: add --out FILE.wav\n";
        return desktop::kUsageExitCode;
    }
    const int rc = desktop::playListenLive(*o.listen, assets, std::cout);
    return engine::stopRequested() ? stopExitCode() : rc;
}

int runDesktop(const Options& o, const std::filesystem::path& assets) {
    engine::EngineConfig config;
    config.assetsDir = assets;
    config.store = openStore(dataFolder(o, true));
    config.platform = std::make_unique<desktop::DesktopPlatform>();
    // A recorded run counts real time as the sum of its frame times, which the replay has.
    if (!o.record) config.realClock = desktop::performanceClock();
    const std::uint64_t seed = o.seed.value_or(o.record ? freshSeed() : 0);
    if (o.record) engine::Random::seed(seed);
    // The picture the window will show, so the scene is built for the size it gets.
    const desktop::PixelRect picture =
        desktop::letterbox(o.window.width, o.window.height, o.window.aspect);
    config.screenWidth = picture.w;
    config.screenHeight = picture.h;
    engine::Engine e(std::move(config));
    e.platform().app().setPackageIdentifier(tv::app::kPackageIdentifier);
    // The advert networks repeat a seeded or recorded run; otherwise they vary as the clock does.
    engine::ads::FakeAdNetworks& adNetworks = engine::ads::installFakeAdNetworks(e.platform());
    adNetworks.reseed(o.seed || o.record ? seed : clockSeed());
    if (o.ads) adNetworks.setSettings(*o.ads);
    tv::scenes::registerScenes(e);
    // The game opens on its start-up screen; --song goes straight to the board.
    if (o.song) tv::writeText(e.store(), tv::StoredKeys::Levels, *o.song);
    const int scene =
        o.scene.value_or(o.song ? tv::scenes::kGameplayScene : tv::scenes::kLoadingScene);
    if (scene != tv::scenes::kLoadingScene) tv::scenes::setUpSkippedStartUp(e);
    engine::PlayRecorder recorder;
    std::string error;
    if (o.record && !recorder.open(*o.record, seed, e, scene, &error)) {
        std::cerr << "tolvek: --record: " << error << "\n";
        return 1;
    }
    e.loadSceneNow(scene);
    desktop::AudioDevice device(e.mixer());
    desktop::WindowOptions window = o.window;
    window.afterFrame = [&](double frameSeconds) { device.pumpSilent(frameSeconds); };
    if (o.record) window.recorder = &recorder;
    int rc = desktop::runWindow(e, window);
    e.store().save();  // writes are already committed; this makes them durable on the way out
    if (!recorder.close(&error)) {
        std::cerr << "tolvek: --record: " << error << "\n";
        if (rc == 0) rc = 1;
    }
    return rc != 0 ? rc : stopExitCode();
}

}  // namespace

int main(int argc, char** argv) {
    desktop::installStopSignals();
    std::string error;
    auto options =
        desktop::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "tolvek: " << error << "\n\n" << desktop::kUsage;
        return desktop::kUsageExitCode;
    }
    if (options->help) {
        std::cout << desktop::kUsage;
        return 0;
    }
    if (options->seed) engine::Random::seed(*options->seed);
    const std::filesystem::path assets = options->assetsDir
                                             ? std::filesystem::path(*options->assetsDir)
                                             : engine::Resources::findAssetsDir(argv[0]);
    if (options->listen) return runListen(*options, assets);
    if (options->monkey) {
        std::unique_ptr<engine::KeyValueStore> store;
        if (options->dataDir) store = openStore(dataFolder(*options, false));
        return desktop::runMonkey(*options, assets, std::move(store));
    }
    if (options->headless) return runHeadless(*options, assets);
    const bool picture = !options->window.screenshotPath.empty();
    // A played picture is drawn at the fixed frame time, so it is the same on every machine.
    if (picture && (options->script || options->autoplay || options->replay))
        return runHeadless(*options, assets, Stand::Window);
    if (const std::string problem = desktop::displayProblem(); !problem.empty()) {
        if (picture) {
            std::cerr << "tolvek: no window: " << engine::escapeControls(problem)
                      << "; drawing the screenshot offscreen\n";
            return runHeadless(*options, assets, Stand::Window);
        }
        // Rather than a window nobody sees, the board's start sequence without one.
        std::cerr << "tolvek: no window: " << engine::escapeControls(problem)
                  << "; run it on a desktop or under xvfb-run. Showing the board's start "
                     "sequence without a window instead.\n";
        Options o = *options;
        o.report = "json";
        if (!o.song) o.song = "twinkle";
        return runHeadless(o, assets);
    }
    return runDesktop(*options, assets);
}
