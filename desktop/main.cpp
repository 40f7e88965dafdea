// The tolvek command: the game in a window, or the headless engine for tests and song authors.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/StoredKeys.h"
#include "desktop/audio_device.h"
#include "desktop/listen_command.h"
#include "desktop/platform_desktop.h"
#include "desktop/window.h"
#include "engine/engine.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/store.h"
#include "scenes/HeadlessReport.h"
#include "scenes/Scenes.h"
#include "song/FileUtilities.h"

namespace {

namespace tv = com::velut::tolvek;

const char* kUsage = R"(usage: tolvek [options]

Plays Tolvek in a window. Options:
  --help                 show this help and exit
  --data-dir DIR         keep the player's progress in DIR (default $XDG_DATA_HOME/tolvek)
  --assets DIR           read the game's assets from DIR (default: "assets" beside the program)
  --song KEY             start straight into the song KEY (e.g. twinkle)
  --size WxH             window size in pixels (default 540x960)
  --fullscreen           fill the screen
  --screenshot FILE.png  save a picture of the window after --after frames (F12 saves one too)
  --after N              frames before the screenshot (default 60)
  --frames N             close the window after N frames

Listening, for song authors (plays the song as a player tapping every tile on time would):
  --listen KEY           play the song KEY on the sound device
  --out FILE.wav         render it to a WAV file instead (with --headless, --out is required)

Headless (no window, no sound device; a fixed frame time):
  --headless             run the engine without a window
  --seconds S            run S seconds of frames (default 2)
  --dt SECONDS           frame time (default 0.016667)
  --seed N               seed the shared random generator
  --report json          print one JSON object with the gameplay scene's state and the store
                         (the progress store is in memory unless --data-dir is given)
)";

struct Options {
    bool help = false;
    bool headless = false;
    std::optional<std::string> song;
    double seconds = 2.0;
    double dt = 1.0 / 60.0;
    std::optional<std::uint64_t> seed;
    std::optional<std::string> dataDir;
    std::optional<std::string> assetsDir;
    std::string report;
    std::optional<std::string> listen;
    std::optional<std::string> out;
    desktop::WindowOptions window = [] {
        desktop::WindowOptions w;
        w.screenshotAfterFrames = 60;
        return w;
    }();
};

// Parses the command line; a wrong option or value ends with a message naming it.
std::optional<Options> parse(int argc, char** argv, std::string& error) {
    Options o;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return std::nullopt;
            }
            return args[++i];
        };
        auto number = [&](const char* what, double& out) {
            auto v = value(what);
            if (!v) return false;
            char* end = nullptr;
            out = std::strtod(v->c_str(), &end);
            if (v->empty() || *end != '\0' || !(out >= 0)) {
                error = a + " takes " + what + ", not \"" + *v + "\"";
                return false;
            }
            return true;
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--song") {
            if (!(o.song = value("a song key"))) return std::nullopt;
        } else if (a == "--seconds") {
            if (!number("a number of seconds", o.seconds)) return std::nullopt;
        } else if (a == "--dt") {
            if (!number("a frame time in seconds", o.dt)) return std::nullopt;
            if (o.dt <= 0) {
                error = "--dt must be more than 0";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            double s = 0;
            if (!number("a whole number", s)) return std::nullopt;
            o.seed = static_cast<std::uint64_t>(s);
        } else if (a == "--data-dir") {
            if (!(o.dataDir = value("a folder"))) return std::nullopt;
        } else if (a == "--assets") {
            if (!(o.assetsDir = value("a folder"))) return std::nullopt;
        } else if (a == "--listen") {
            if (!(o.listen = value("a song key"))) return std::nullopt;
        } else if (a == "--out") {
            if (!(o.out = value("a WAV file name"))) return std::nullopt;
        } else if (a == "--size") {
            auto v = value("a size like 540x960");
            if (!v) return std::nullopt;
            int w = 0, h = 0;
            char tail = 0;
            if (std::sscanf(v->c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 100 || h < 100 ||
                w > 10000 || h > 10000) {
                error = "--size takes a size like 540x960, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.window.width = w;
            o.window.height = h;
        } else if (a == "--fullscreen") {
            o.window.fullscreen = true;
        } else if (a == "--screenshot") {
            auto v = value("a file name");
            if (!v) return std::nullopt;
            o.window.screenshotPath = *v;
        } else if (a == "--after" || a == "--frames") {
            double n = 0;
            if (!number("a number of frames", n)) return std::nullopt;
            (a == "--after" ? o.window.screenshotAfterFrames : o.window.maxFrames) =
                static_cast<int>(n);
        } else if (a == "--report") {
            auto v = value("a format");
            if (!v) return std::nullopt;
            if (*v != "json") {
                error = "--report knows only json";
                return std::nullopt;
            }
            o.report = *v;
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    return o;
}

std::unique_ptr<engine::KeyValueStore> openStore(const std::filesystem::path& dir) {
    auto store = engine::SqliteStore::open(engine::SqliteStore::fileIn(dir));
    if (store) return store;
    engine::logError("progress cannot be kept in " + dir.string() + "; playing without saving");
    return std::make_unique<engine::MemoryStore>();
}

int runHeadless(const Options& o, const std::filesystem::path& assets) {
    engine::HeadlessOptions h;
    h.frameTime = o.dt;
    h.seed = o.seed;
    h.config.assetsDir = assets;
    if (o.dataDir) h.config.store = openStore(*o.dataDir);
    engine::HeadlessRunner runner(std::move(h));
    engine::Engine& e = runner.engine();
    tv::scenes::registerScenes(e);
    if (o.song) tv::writeText(e.store(), tv::StoredKeys::Levels, *o.song);
    e.loadSceneNow(tv::scenes::kGameplayScene);
    runner.seconds(o.seconds);
    if (o.report == "json") std::cout << tv::scenes::gameplayReport(e).dump() << "\n";
    return 0;
}

int runListen(const Options& o, const std::filesystem::path& assets) {
    if (o.out) return desktop::renderListenWav(*o.listen, *o.out, assets, std::cout);
    if (o.headless) {
        std::cerr << "tolvek: --headless --listen renders to a file: add --out FILE.wav\n";
        return 2;
    }
    return desktop::playListenLive(*o.listen, assets, std::cout);
}

int runDesktop(const Options& o, const std::filesystem::path& assets) {
    const std::filesystem::path dataDir =
        o.dataDir ? std::filesystem::path(*o.dataDir) : engine::defaultDataDir();
    engine::EngineConfig config;
    config.assetsDir = assets;
    config.store = openStore(dataDir);
    config.platform = std::make_unique<desktop::DesktopPlatform>();
    config.realClock = desktop::performanceClock();
    config.screenWidth = o.window.width;
    config.screenHeight = o.window.height;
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
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = parse(argc, argv, error);
    if (!options) {
        std::cerr << "tolvek: " << error << "\n\n" << kUsage;
        return 2;
    }
    if (options->help) {
        std::cout << kUsage;
        return 0;
    }
    const std::filesystem::path assets = options->assetsDir
                                             ? std::filesystem::path(*options->assetsDir)
                                             : engine::Resources::findAssetsDir(argv[0]);
    if (options->dataDir) tv::FileUtilities::SetWritableDataFolder(*options->dataDir);
    if (options->listen) return runListen(*options, assets);
    if (options->headless) return runHeadless(*options, assets);
    const bool display =
        std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER");
    if (!display) {
        // Without a display SDL would open an invisible window and play to nobody.
        std::cerr << "tolvek: no display to open a window on (run it on a desktop, or under "
                     "xvfb-run); showing the board's start sequence without one instead.\n";
        Options o = *options;
        o.report = "json";
        if (!o.song) o.song = "twinkle";
        return runHeadless(o, assets);
    }
    return runDesktop(*options, assets);
}
