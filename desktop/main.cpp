// The tolvek command: the game in a window, or the headless engine for tests and song authors.
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/StoredKeys.h"
#include "desktop/audio_device.h"
#include "desktop/command_line.h"
#include "desktop/letterbox.h"
#include "desktop/listen_command.h"
#include "desktop/platform_desktop.h"
#include "desktop/stop_signals.h"
#include "desktop/window.h"
#include "engine/engine.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/stop_request.h"
#include "engine/store.h"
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

int runHeadless(const Options& o, const std::filesystem::path& assets) {
    engine::HeadlessOptions h;
    h.frameTime = o.dt;
    h.seed = o.seed;
    h.config.assetsDir = assets;
    if (o.dataDir) h.config.store = openStore(dataFolder(o, false));
    engine::HeadlessRunner runner(std::move(h));
    engine::Engine& e = runner.engine();
    tv::scenes::registerScenes(e);
    if (o.song) tv::writeText(e.store(), tv::StoredKeys::Levels, *o.song);
    e.loadSceneNow(tv::scenes::kGameplayScene);
    // The runner's seconds(), frame by frame, so that a stop request ends a long run.
    while (runner.elapsed() + 1e-9 < o.seconds && !engine::stopRequested()) runner.frame();
    if (o.report == "json") std::cout << tv::scenes::gameplayReport(e).dump() << "\n";
    e.store().save();
    return stopExitCode();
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
    config.realClock = desktop::performanceClock();
    // The picture the window will show, so the scene is built for the size it gets.
    const desktop::PixelRect picture =
        desktop::letterbox(o.window.width, o.window.height, o.window.aspect);
    config.screenWidth = picture.w;
    config.screenHeight = picture.h;
    engine::Engine e(std::move(config));
    tv::scenes::registerScenes(e);
    // Until the menus exist the game opens straight on the board with the chosen song.
    tv::writeText(e.store(), tv::StoredKeys::Levels, o.song.value_or("twinkle"));
    e.loadSceneNow(tv::scenes::kGameplayScene);
    desktop::AudioDevice device(e.mixer());
    desktop::WindowOptions window = o.window;
    window.afterFrame = [&](double frameSeconds) { device.pumpSilent(frameSeconds); };
    const int rc = desktop::runWindow(e, window);
    e.store().save();  // writes are already committed; this makes them durable on the way out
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
    if (options->headless) return runHeadless(*options, assets);
    if (const std::string problem = desktop::displayProblem(); !problem.empty()) {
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
