// A MIDI dropped on the game's window joins the player's library: the real window loop with the
// game's scenes, on SDL's dummy driver, gets an SDL_DROPFILE as X would hand it over (a real drag
// and drop cannot be made with xdotool). The MIDI is made from an ABC tune by abc2midi.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/SceneIndex.h"
#include "desktop/platform_desktop.h"
#include "desktop/window.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/stop_request.h"
#include "engine/store.h"
#include "meta/LibraryDrop.h"
#include "scenes/Scenes.h"
#include "song/FileUtilities.h"
#include "song/PlayerLibrary.h"
#include "temp_dir.h"

// libdbus, which SDL's video start-up opens, keeps a buffer for the life of the process: not ours
// to free (the leak checker of sanitizer builds reads this).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

namespace fs = std::filesystem;
namespace tv = com::velut::tolvek;

constexpr const char* kTune = R"(X:1
T:Harbour Bells
M:4/4
L:1/8
Q:1/4=100
K:D
D2 F2 A2 F2 | G2 B2 A4 | F2 D2 E2 F2 | E2 C2 D4 |
)";

struct TempDir : TempFolder {
    TempDir() : TempFolder("window_drop") {}
};

class Environment {
  public:
    Environment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~Environment() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// A file dropped on the window, as SDL hands it over: the window frees the name.
void pushDrop(const fs::path& file) {
    SDL_Event drop{};
    drop.type = SDL_DROPFILE;
    drop.drop.file = SDL_strdup(file.c_str());
    drop.drop.windowID = 0;
    SDL_PushEvent(&drop);
}

// What the menu's message said after each drop, with the window run to its end.
struct Dropped {
    std::vector<std::string> said;
    std::vector<bool> onScreen;  // each message's card showing as it was said
    int rc = -1;
};

// The game's menu in a window on the data folder; each file is dropped once the menu stands and
// the message for the one before it shows (up to a generous number of frames, no clock).
Dropped dropOnWindow(const fs::path& data, const std::vector<fs::path>& files) {
    Environment driver("SDL_VIDEODRIVER", "dummy");
    Environment audio("SDL_AUDIODRIVER", "dummy");
    tv::FileUtilities::SetWritableDataFolder(data.string());
    engine::EngineConfig config;
    config.store = engine::SqliteStore::open(engine::SqliteStore::fileIn(data));
    config.platform = std::make_unique<desktop::DesktopPlatform>();
    engine::Engine e(std::move(config));
    tv::scenes::registerScenes(e);
    tv::scenes::setUpSkippedStartUp(e);
    e.loadSceneNow(tv::scenes::kMenuScene);
    desktop::WindowOptions o;
    o.width = 270;
    o.height = 480;
    o.maxFrames = 3000;  // the end of a run that went wrong; a good one stops long before
    o.vsync = false;
    o.targetFps = 0;
    Dropped d;
    std::size_t next = 0;
    int frames = 0;
    std::string lastShown;
    o.afterFrame = [&](double) {
        ++frames;
        const tv::LibraryDrop* drop = e.findObjectOfType<tv::LibraryDrop>();
        const std::string shown = drop ? drop->shownText() : std::string();
        if (next > d.said.size() && !shown.empty() && shown != lastShown) {
            d.said.push_back(shown);
            d.onScreen.push_back(drop->message && drop->message->activeInHierarchy());
            lastShown = shown;
        }
        if (next == d.said.size() && frames > 5 && drop) {
            if (next == files.size()) {
                engine::requestStop(1);  // the run ends after this frame
                return;
            }
            pushDrop(files[next++]);
        }
    };
    d.rc = desktop::runWindow(e, o);
    engine::clearStopRequest();
    e.store().save();
    return d;
}

TEST(WindowDrop, AMidiDroppedOnTheWindowJoinsTheLibraryAndTheMenuSaysSo) {
    TempDir dir;
    const fs::path data = dir.path / "data";
    fs::create_directories(data);
    std::ofstream(dir.path / "tune.abc") << kTune;
    const std::string make = "abc2midi " + (dir.path / "tune.abc").string() + " -o " +
                             (dir.path / "harbour.mid").string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0) << "abc2midi (package abcmidi) made no MIDI";
    std::ofstream(dir.path / "notes.txt") << "not a tune";

    const Dropped d = dropOnWindow(data, {dir.path / "harbour.mid", dir.path / "notes.txt"});
    ASSERT_EQ(d.rc, 0);
    ASSERT_EQ(d.said.size(), 2u) << "the menu showed no message for a drop";
    EXPECT_EQ(d.said[0], "Added \"Harbour Bells\" to your songs, under Mine");
    EXPECT_EQ(d.said[1], "notes.txt was not added: only MIDI files (.mid, .midi) become songs");
    EXPECT_EQ(d.onScreen, (std::vector<bool>{true, true}));

    // The library's catalogue in the data folder holds the song, and its song file is there.
    const std::vector<tv::LibrarySong> library = tv::readLibrary(data);
    ASSERT_EQ(library.size(), 1u);
    EXPECT_EQ(library[0].key, "my-harbour-bells");
    EXPECT_EQ(library[0].title, "Harbour Bells");
    EXPECT_TRUE(fs::exists(data / "songs" / "catalogue.json"));
    EXPECT_TRUE(fs::exists(data / "songs" / "my-harbour-bells.json"));
}

}  // namespace
