#pragma once
// The game in an SDL window: feeds the engine the screen size, the mouse, the touches, the playing
// keys (desktop/input_mapper.h), the back key (Escape; the game answers it, engine/input.h), a
// game controller and the focus, steps it with the measured frame time and draws its draw list,
// until the window is closed, Ctrl+Q is pressed, the game asks to quit, a stop is requested
// (engine/stop_request.h) or maxFrames have run. F11 and Alt+Enter switch fullscreen. The
// picture keeps the game's aspect at any window size, letterboxed (desktop/letterbox.h); the
// engine's screen is that picture. A frame whose picture did not change is neither drawn nor
// presented (desktop/window_target.h).
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/input.h"

namespace engine {
class Engine;
}  // namespace engine

namespace desktop {

// Where the window stands and how large it is, in screen coordinates; what the player leaves is
// kept for the next run.
struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    bool fullscreen = false;
};

struct WindowOptions {
    int width = 540, height = 960;  // window size at start; the player may resize it
    bool fullscreen = false;
    std::optional<int> x, y;     // place at start; none: centred
    double aspect = 9.0 / 16.0;  // width / height of the picture; 0 or less: the whole window
    // Empty: F12 saves numbered pictures in picturesFolder (empty: the player's, see
    // desktop/pictures_folder.h). Else a PNG of frame screenshotAfterFrames, and again
    // (overwritten) whenever F12 is pressed.
    std::string screenshotPath;
    std::filesystem::path picturesFolder;
    int screenshotAfterFrames = 1;  // counted from 1 (the first frame drawn)
    int maxFrames = 0;              // 0: no limit
    bool vsync = true;
    int targetFps = 60;  // used while the game sets no frame rate; 0 or less: no cap
    // Runs after each engine step with its real frame time (a silent audio device keeps the mix
    // moving through it).
    std::function<void(double frameSeconds)> afterFrame;
    // What a run's recorder is told (for `tolvek --headless --replay`): every frame's time step
    // and finger events, and the screen and focus changes. Each may be left empty.
    struct Recording {
        std::function<void(int width, int height)> screen;
        std::function<void(bool focused)> focus;
        std::function<void(double dt, const std::vector<engine::InputEvent>& events)> frame;
    };
    Recording recording;
    // The player's settings, each may be left empty. columnKeys: the SDL key names of the four
    // column keys (read again as keys are pressed, so a change takes effect at once); an unknown
    // or empty name keeps that column's default. fullscreenWanted: read every frame, so a setting
    // changed in the game switches the window. placeChanged: told when the player moves, resizes
    // or switches the window, and once more as the run ends.
    struct Settings {
        std::function<std::array<std::string, 4>()> columnKeys;
        std::function<bool()> fullscreenWanted;
        std::function<void(const WindowPlace&)> placeChanged;
    };
    Settings settings;
    // Below this size of the drawable the picture keeps this scale and is cut, with a line saying
    // the window is too small, rather than drawn with text no one can read.
    // 0: no smallest size.
    int minReadableWidth = 0, minReadableHeight = 0;
};

// 0 when the run ended normally, 1 when no window could be opened (logged).
int runWindow(engine::Engine& engine, const WindowOptions& options);

// Empty when a window opened now would be seen; else why not. SDL falls back by itself to drivers
// that show nothing (offscreen, dummy) when the display cannot be opened: that counts as a display
// only when SDL_VIDEODRIVER asked for a driver (tests and screenshots do).
std::string displayProblem();

// Real seconds since it was made, from SDL's performance counter: the engine's real clock
// (EngineConfig::realClock) for a windowed run.
std::function<double()> performanceClock();

}  // namespace desktop
