// The tolvek command: the game in a window, or the headless engine for tests and song authors.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/identity.h"
#include "app/listen_command.h"
#include "app/monkey_command.h"
#include "app/window_settings.h"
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
#include "engine/report.h"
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
#include "scenes/ProgressNotice.h"
#include "scenes/Scenes.h"
#include "song/FileUtilities.h"
#include "song/PlayerLibrary.h"

namespace {

namespace tv = com::velut::tolvek;

using Options = app::CommandLine;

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

// Whether the store of a run given --data-dir without a window (headless, the monkey) keeps its
// progress; when not, a line says so and the run does not start.
bool keepsProgress(const engine::KeyValueStore& store, const std::filesystem::path& dir) {
    const auto* file = dynamic_cast<const engine::SqliteStore*>(&store);
    if (!file || file->persistent()) return true;
    std::cerr << "tolvek: --data-dir " << engine::escapeControls(dir.string())
              << " cannot keep progress (the error above says why); nothing was run\n";
    return false;
}

// What the window tells the player when nothing of the session will be kept; empty when it will.
std::string progressNotice(const engine::KeyValueStore& store) {
    const auto* file = dynamic_cast<const engine::SqliteStore*>(&store);
    if (file && file->persistent()) return {};
    if (file && file->inUseElsewhere())
        return "Another copy of Tolvek has this progress open: nothing you play here is kept. "
               "Close this window and play in the other.";
    return "Your progress cannot be saved (the log says why): nothing you play here is kept.";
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

// What a headless run reads from files: its script and the recording it replays.
struct RunInputs {
    engine::PlayScript script;
    std::optional<engine::PlayRecording> replay;
};

// Everything a run reads from files is checked before anything runs; none (the reason printed)
// when a file is wrong.
std::optional<RunInputs> readRunInputs(const Options& o) {
    RunInputs in;
    std::string error;
    if (o.script) {
        auto parsed = engine::loadPlayScript(*o.script, &error);
        if (!parsed) {
            std::cerr << "tolvek: --script: " << error << "\n";
            return std::nullopt;
        }
        in.script = std::move(*parsed);
    }
    if (o.replay) {
        in.replay = engine::loadPlayRecording(*o.replay, &error);
        if (!in.replay) {
            std::cerr << "tolvek: --replay: " << error << "\n";
            return std::nullopt;
        }
    }
    return in;
}

// The store of a headless run: the data folder's, else memory; seen by the journal and, for
// --check-rules, watched for the game's rules.
struct RunStore {
    std::unique_ptr<engine::KeyValueStore> store;
    std::unique_ptr<desktop::StoreJournal> journal;
    engine::WatchedStore* watched = nullptr;  // owned by the engine once it runs
};

std::optional<RunStore> openRunStore(const Options& o) {
    RunStore s;
    std::string error;
    if (o.storeJournal && !(s.journal = desktop::StoreJournal::open(*o.storeJournal, &error))) {
        std::cerr << "tolvek: --store-journal: " << error << "\n";
        return std::nullopt;
    }
    s.store = o.dataDir ? openStore(dataFolder(o, false)) : std::make_unique<engine::MemoryStore>();
    if (o.dataDir && !keepsProgress(*s.store, *o.dataDir)) return std::nullopt;
    if (s.journal) s.store = s.journal->watch(std::move(s.store));
    if (o.checkRules) {
        auto w = std::make_unique<engine::WatchedStore>(std::move(s.store));
        s.watched = w.get();
        s.store = std::move(w);
    }
    return s;
}

// The seed of the run: the recording's, else --seed, else a fresh one for a recorded run (the
// replay needs one).
std::optional<std::uint64_t> runSeed(const Options& o, const RunInputs& in) {
    if (in.replay) return in.replay->seed;
    if (!o.seed && o.record) return freshSeed();
    return o.seed;
}

// The runner's frame time, seed, assets, screen and store for the run.
engine::HeadlessOptions runnerOptions(const Options& o, std::optional<std::uint64_t> seed,
                                      const std::filesystem::path& assets, bool asWindow,
                                      std::unique_ptr<engine::KeyValueStore> store) {
    engine::HeadlessOptions h;
    h.frameTime = o.dt;
    h.seed = seed;
    h.config.assetsDir = assets;
    if (asWindow || o.sizeGiven) {
        const desktop::PixelRect screen =
            desktop::letterbox(o.window.width, o.window.height, o.window.aspect);
        h.config.screenWidth = screen.w;
        h.config.screenHeight = screen.h;
    }
    h.config.store = std::move(store);
    return h;
}

// One run without a window: opened, played (a recording replayed, else the script and the
// autoplayer), then finished with its report. Frame by frame, so that a stop request ends a long
// run.
class HeadlessRun {
  public:
    HeadlessRun(const Options& o, bool asWindow, RunInputs in, RunStore store,
                const std::filesystem::path& assets)
        : o_(o),
          asWindow_(asWindow),
          shot_(o),
          seed_(runSeed(o, in)),
          replay_(std::move(in.replay)),
          journal_(std::move(store.journal)),
          watched_(store.watched),
          runner_(runnerOptions(o, seed_, assets, asWindow, std::move(store.store))),
          e_(runner_.engine()),
          driver_(e_, std::move(in.script), o.autoplay),
          pace_(o.realtimeFrom ? desktop::WallPace(*o.realtimeFrom) : desktop::WallPace()) {}

    // The game as the run opens it: its name, advert settings and scenes, the clock, the opening
    // store or the recording's, the recorder and the rules; then the scene. False (the reason
    // printed) when the recording cannot be written.
    bool open();
    bool replaying() const { return replay_.has_value(); }
    void playRecording();
    void playScript();
    // Says what the run left undone, writes the report and saves the store; the exit code.
    int finish();

  private:
    // A frame run by `step`, with the rules checked after it; false once a rule broke.
    template <class Step>
    bool checkedFrame(Step&& step);
    // After every frame and once before the first: the journal's phases and the wall pace.
    void afterFrame();
    // A picture standing in for the window ends the run as the window's frame count would.
    bool pictureDone() const;
    bool more() const;

    const Options& o_;
    const bool asWindow_;
    OffscreenShot shot_;
    const std::optional<std::uint64_t> seed_;
    std::optional<engine::PlayRecording> replay_;
    std::unique_ptr<desktop::StoreJournal> journal_;
    engine::WatchedStore* watched_;  // owned by the engine
    engine::HeadlessRunner runner_;
    engine::Engine& e_;
    engine::PlayDriver driver_;
    int scene_ = 0;
    engine::PlayRecorder recorder_;
    std::unique_ptr<tv::scenes::GameInvariants> rules_;
    double frameLimitMs_ = 0;
    std::string broken_;
    engine::Report report_;
    const engine::Report phases_ = tv::scenes::phasesReport();
    desktop::WallPace pace_;
};

bool HeadlessRun::open() {
    e_.platform().app().setPackageIdentifier(app::kPackageIdentifier);
    if (o_.ads) engine::ads::fakeAdNetworks(e_.platform())->setSettings(*o_.ads);
    tv::scenes::registerScenes(e_);
    // The board unless another scene is asked for: scripts and tools have opened it so from the
    // start.
    scene_ = o_.scene.value_or(asWindow_ && !o_.song ? tv::scenes::kLoadingScene
                                                     : tv::scenes::kGameplayScene);
    if (o_.dataDir && !replay_) {
        // The player's own progress: the stamps the lives and the gift store there must be true
        // times, as the window's are. The run still repeats from its recording, which holds the
        // clock it started at.
        engine::SystemWallClock now;
        runner_.platform().fakeClock().current = now.now();
        runner_.platform().fakeClock().offset = now.utcOffsetAt(now.now());
    }
    if (replay_) {
        engine::prepareReplay(runner_, *replay_);
        scene_ = replay_->scene;
    } else {
        if (o_.song) tv::writeText(e_.store(), tv::StoredKeys::Levels, *o_.song);
        if (scene_ != tv::scenes::kLoadingScene) tv::scenes::setUpSkippedStartUp(e_);
        driver_.applyOpeningSettings();
    }
    std::string error;
    if (o_.record && !recorder_.open(*o_.record, seed_.value_or(0), e_, scene_, &error)) {
        std::cerr << "tolvek: --record: " << error << "\n";
        return false;
    }
    // The game's rules, from the scene's opening on (what the script set before is not the game's).
    if (watched_) rules_ = std::make_unique<tv::scenes::GameInvariants>(e_, *watched_);
    frameLimitMs_ = o_.frameLimitMs.value_or(app::defaultFrameLimitMs());
    report_ = tv::scenes::gameplaySceneReport();
    engine::addPlayReport(report_, &driver_.snapshots(), o_.reportTiles);
    driver_.setSnapshotSource([this] { return report_.build(e_); });

    e_.loadSceneNow(scene_);
    afterFrame();
    return true;
}

template <class Step>
bool HeadlessRun::checkedFrame(Step&& step) {
    const double start = rules_ ? app::threadCpuMs() : 0;
    step();
    if (!rules_) return true;
    const double ms = app::threadCpuMs() - start;
    rules_->afterFrame();
    if (rules_->broken())
        broken_ = *rules_->broken();
    else if (frameLimitMs_ > 0 && ms > frameLimitMs_)
        broken_ = "a frame of simulation took " + std::to_string(ms) + " ms of processor time";
    return broken_.empty();
}

void HeadlessRun::afterFrame() {
    if (journal_) journal_->observe(e_, [&] { return phases_.build(e_); });
    pace_.afterFrame(runner_.elapsed());
}

bool HeadlessRun::pictureDone() const {
    return asWindow_ && !o_.secondsGiven &&
           (shot_.taken() || (o_.window.maxFrames > 0 && shot_.framesRun() >= o_.window.maxFrames));
}

bool HeadlessRun::more() const {
    return runner_.elapsed() + 1e-9 < o_.seconds && !engine::stopRequested() && !pictureDone();
}

void HeadlessRun::playRecording() {
    for (const engine::RecordedFrame& f : replay_->frames) {
        if ((o_.secondsGiven && !more()) || engine::stopRequested()) break;
        for (const std::string& label : f.snapshots) {
            driver_.snapshot(label);
            recorder_.snapshot(label);
        }
        if (f.screen) recorder_.screen(f.screen->first, f.screen->second);
        if (f.focus) recorder_.focus(*f.focus);
        if (f.adSettings) recorder_.adSettings(*f.adSettings);
        for (const auto& [network, outcome] : f.adForced) recorder_.adForced(network, outcome);
        if (f.internet) recorder_.internet(*f.internet);
        const bool held = checkedFrame([&] { engine::replayFrame(runner_, f); });
        recorder_.frame(f.dt, e_.input().frameEvents(), e_.input().frameKeys());
        shot_.afterFrame(e_);
        afterFrame();
        if (!held) break;
    }
}

void HeadlessRun::playScript() {
    while (more()) {
        // What the hand changes in this frame, the recorder writes down.
        const std::size_t shots = driver_.snapshots().size();
        const int jumps = driver_.clockJumps();
        const int networkChanges = driver_.networkChanges();
        const int focusChanges = driver_.focusChanges();
        driver_.beforeFrame(runner_.elapsed());
        for (std::size_t i = shots; i < driver_.snapshots().size(); ++i)
            recorder_.snapshot(driver_.snapshots()[i]["label"].get<std::string>());
        if (driver_.clockJumps() != jumps) recorder_.clock(e_.platform().clock());
        if (driver_.networkChanges() != networkChanges) recorder_.adNetworks(e_);
        if (driver_.focusChanges() != focusChanges) recorder_.focus(driver_.focused());
        if (auto dt = driver_.frameTime()) runner_.setFrameTime(*dt);
        const bool held = checkedFrame([&] { runner_.frame(); });
        recorder_.frame(runner_.frameTime(), e_.input().frameEvents(), e_.input().frameKeys());
        shot_.afterFrame(e_);
        afterFrame();
        if (!held) break;
    }
}

int HeadlessRun::finish() {
    if (const std::size_t left = driver_.actionsLeft();
        left > 0 && broken_.empty() && !engine::stopRequested() && !pictureDone())
        engine::logWarning("the run ended before " + std::to_string(left) +
                           " script action(s) were due (give --seconds more)");
    int rc = 0;
    std::string error;
    if (!recorder_.close(&error)) {
        std::cerr << "tolvek: --record: " << error << "\n";
        rc = 1;
    }
    if (shot_.wanted() && !shot_.taken() && !engine::stopRequested()) {
        std::cerr << "tolvek: --screenshot: the run ended after " << shot_.framesRun()
                  << " frame(s), before frame " << shot_.frame()
                  << " of --after (give --seconds more)\n";
        rc = 1;
    }
    if (shot_.failed()) rc = 1;
    if (o_.report == "json") std::cout << engine::jsonText(report_.build(e_)) << "\n";
    e_.store().save();
    if (!broken_.empty()) {
        std::cerr << "tolvek: --check-rules: a rule broke after " << runner_.elapsed()
                  << " s of play: " << engine::escapeControls(broken_) << "\n";
        rc = 1;
    }
    return engine::stopRequested() ? stopExitCode() : rc;
}

int runHeadless(const Options& given, const std::filesystem::path& assets,
                Stand stand = Stand::Headless) {
    Options o = given;
    const bool asWindow = stand == Stand::Window;
    if (asWindow && !o.secondsGiven) o.seconds = app::kPictureRunSeconds;
    std::optional<RunInputs> inputs = readRunInputs(o);
    if (!inputs) return app::kUsageExitCode;
    std::optional<RunStore> store = openRunStore(o);
    if (!store) return 1;
    HeadlessRun run(o, asWindow, std::move(*inputs), std::move(*store), assets);
    if (!run.open()) return 1;
    if (run.replaying())
        run.playRecording();
    else
        run.playScript();
    return run.finish();
}

int runListen(const Options& o, const std::filesystem::path& assets) {
    // A player's own song is listened to by its key from the data folder, as the game plays it.
    const std::filesystem::path data =
        o.dataDir ? std::filesystem::path(*o.dataDir) : engine::defaultDataDir();
    if (!data.empty()) tv::FileUtilities::SetWritableDataFolder(data.string());
    if (o.out) {
        const int rc = app::renderListenWav(*o.listen, *o.out, assets, std::cout);
        return engine::stopRequested() ? stopExitCode() : rc;
    }
    if (o.headless) {
        std::cerr << "tolvek: --headless --listen renders to a file: add --out FILE.wav\n";
        return app::kUsageExitCode;
    }
    const int rc = app::playListenLive(*o.listen, assets, std::cout);
    return engine::stopRequested() ? stopExitCode() : rc;
}

int runDesktop(const Options& o, const std::filesystem::path& assets) {
    engine::EngineConfig config;
    config.assetsDir = assets;
    config.store = openStore(dataFolder(o, true));
    const std::string notice = progressNotice(*config.store);
    config.platform = std::make_unique<desktop::DesktopPlatform>();
    // A recorded run counts real time as the sum of its frame times, which the replay has.
    if (!o.record) config.realClock = desktop::performanceClock();
    const std::uint64_t seed = o.seed.value_or(o.record ? freshSeed() : 0);
    if (o.record) engine::Random::seed(seed);
    // The window as the player left it (the command line wins); stored as the player changes it.
    desktop::WindowOptions window = o.window;
    app::applyStoredWindowSettings(*config.store, window, o.sizeGiven);
    // The picture the window will show, so the scene is built for the size it gets.
    const desktop::PixelRect picture =
        desktop::letterbox(window.width, window.height, window.aspect);
    config.screenWidth = picture.w;
    config.screenHeight = picture.h;
    engine::Engine e(std::move(config));
    e.platform().app().setPackageIdentifier(app::kPackageIdentifier);
    app::connectWindowSettings(e.store(), window);
    // The advert networks repeat a seeded or recorded run; otherwise they vary as the clock does.
    engine::ads::FakeAdNetworks& adNetworks = engine::ads::installFakeAdNetworks(e.platform());
    adNetworks.reseed(o.seed || o.record ? seed : clockSeed());
    if (o.ads) adNetworks.setSettings(*o.ads);
    tv::scenes::registerScenes(e);
    if (!notice.empty()) tv::scenes::showProgressNotKept(e, notice);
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
    window.afterFrame = [&](double frameSeconds) { device.pumpSilent(frameSeconds); };
    if (o.record)
        window.recording = {[&](int width, int height) { recorder.screen(width, height); },
                            [&](bool focused) { recorder.focus(focused); },
                            [&](double dt, const std::vector<engine::InputEvent>& events) {
                                recorder.frame(dt, events, e.input().frameKeys());
                            }};
    int rc = desktop::runWindow(e, window);
    e.store().save();  // writes are already committed; this makes them durable on the way out
    if (!recorder.close(&error)) {
        std::cerr << "tolvek: --record: " << error << "\n";
        if (rc == 0) rc = 1;
    }
    return rc != 0 ? rc : stopExitCode();
}

// A headless run that names nothing to play would show an empty board for two seconds.
bool nothingToPlay(const Options& o) {
    return o.headless && !o.song && !o.scene && !o.script && !o.replay && !o.monkey && !o.listen &&
           !o.dataDir && o.window.screenshotPath.empty();
}

// Why the assets folder cannot be played from (it has no song list); empty when it can.
std::string assetsProblem(const Options& o, const std::filesystem::path& assets) {
    engine::Resources resources(assets);
    if (resources.loadText("songs/catalogue")) return {};
    const char* given = o.assetsDir                    ? "--assets "
                        : std::getenv("TOLVEK_ASSETS") ? "TOLVEK_ASSETS "
                                                       : "the assets folder ";
    return given + engine::escapeControls(assets.string()) +
           " has no songs (no songs/catalogue in it): give the game's assets folder with --assets "
           "DIR or TOLVEK_ASSETS";
}

// Why --song names no song of the assets; empty when it names one (even one that fails to load:
// the game says why as it opens it).
std::string songProblem(const Options& o, const std::filesystem::path& assets) {
    if (!o.song || o.replay) return {};
    engine::Resources resources(assets);
    const std::string name = "songs/" + *o.song;
    std::string reason;
    if (tv::FileUtilities::IsPlainFileName(*o.song) && engine::Resources::isResourceName(name) &&
        (resources.loadText(name, &reason) || reason != "no resource"))
        return {};
    // One of the player's own songs, listed in the data folder a run of this kind keeps progress
    // in (even one that no longer loads: the list says why).
    if (tv::isLibraryKey(*o.song))
        if (const auto data = dataFolder(o, !o.headless && !o.monkey))
            for (const tv::LibrarySong& song : tv::readLibrary(*data))
                if (song.key == *o.song) return {};
    std::vector<std::string> keys;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(assets / "songs", ec))
        if (entry.path().extension() == ".json" && entry.path().stem() != "catalogue")
            keys.push_back(entry.path().stem().string());
    std::sort(keys.begin(), keys.end());
    std::string known;
    for (const std::string& k : keys) known += (known.empty() ? "" : ", ") + k;
    return "--song \"" + engine::escapeControls(*o.song) + "\" is no song of " +
           engine::escapeControls((assets / "songs").string()) + " (its songs: " + known + ")";
}

// Why the --data-dir folder cannot hold progress; empty when it can (it is made if missing).
std::string dataDirProblem(const Options& o) {
    if (!o.dataDir) return {};
    const std::filesystem::path dir(*o.dataDir);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string why;
    if (!std::filesystem::is_directory(dir))
        why = ec ? ec.message() : "it is not a folder";
    else if (::access(dir.c_str(), W_OK | X_OK) != 0)
        why = std::strerror(errno);
    if (why.empty()) return {};
    return "--data-dir " + engine::escapeControls(*o.dataDir) + " cannot be used (" + why +
           "): give a folder you can write";
}

int runCommand(int argc, char** argv) {
    std::string error;
    auto options = app::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "tolvek: " << error << " (see tolvek --help)\n";
        return app::kUsageExitCode;
    }
    if (options->help) {
        std::cout << app::kUsage;
        return 0;
    }
    if (options->version) {
        std::cout << "tolvek " << app::kVersion << "\n";
        return 0;
    }
    engine::setLogThreshold(options->verbose ? engine::LogLevel::Verbose
                            : options->quiet ? engine::LogLevel::Error
                                             : engine::LogLevel::Info);
    if (nothingToPlay(*options)) {
        std::cerr << "tolvek: --headless has nothing to play: give --song KEY, --scene N, "
                     "--script FILE, --replay FILE or --data-dir DIR (see tolvek --help)\n";
        return app::kUsageExitCode;
    }
    if (options->seed) engine::Random::seed(*options->seed);
    const std::optional<std::filesystem::path> found =
        options->assetsDir ? std::filesystem::path(*options->assetsDir)
                           : engine::Resources::locateAssetsDir(argv[0]);
    if (!found) {
        // A program copied away from its files: nothing can be played, so say where they go.
        std::cerr << "tolvek: no game files found (no assets/ beside this program, no "
                  << engine::Resources::kInstalledAssets
                  << " from its folder): install the game with `./dev install PREFIX` (or "
                     "`cmake --install`), or give --assets DIR\n";
        return 1;
    }
    const std::filesystem::path& assets = *found;
    // In this order, each only once the one before holds: the song is looked for in the assets,
    // and the data folder is made only for a run that can start.
    std::string refusal = assetsProblem(*options, assets);
    if (refusal.empty()) refusal = songProblem(*options, assets);
    if (refusal.empty()) refusal = dataDirProblem(*options);
    if (!refusal.empty()) {
        std::cerr << "tolvek: " << refusal << "\n";
        return 1;
    }
    if (options->listen) return runListen(*options, assets);
    if (options->monkey) {
        std::unique_ptr<engine::KeyValueStore> store;
        if (options->dataDir) {
            store = openStore(dataFolder(*options, false));
            if (!keepsProgress(*store, *options->dataDir)) return 1;
        }
        return app::runMonkey(*options, assets, std::move(store));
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

}  // namespace

int main(int argc, char** argv) {
    desktop::installStopSignals();
    const int rc = runCommand(argc, argv);
    // Said after the run's store was saved, so it is the last line of a stopped run.
    if (engine::stopRequested())
        std::cerr << "tolvek: " << desktop::stoppedBecause(engine::stopReason())
                  << "; the run ended cleanly and its store was saved\n";
    return rc;
}
