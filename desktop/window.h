#pragma once
// The game in an SDL window: feeds the engine the screen size, the pointer and the focus, steps it
// with the measured frame time and draws its draw list, until the window is closed, Escape is
// pressed, the game asks to quit or maxFrames have been drawn.
#include <functional>
#include <string>

namespace engine {
class Engine;
}

namespace desktop {

struct WindowOptions {
    int width = 540, height = 960;  // window size at start; the player may resize it
    bool fullscreen = false;
    // Empty: none. Else a PNG of frame screenshotAfterFrames, and again (overwritten) whenever F12
    // is pressed.
    std::string screenshotPath;
    int screenshotAfterFrames = 1;  // counted from 1 (the first frame drawn)
    int maxFrames = 0;              // 0: no limit
    bool vsync = true;
    int targetFps = 60;  // used while the game sets no frame rate; 0 or less: no cap
    // Runs after each engine step with its real frame time (a silent audio device keeps the mix
    // moving through it).
    std::function<void(double frameSeconds)> afterFrame;
};

// 0 when the run ended normally, 1 when no window could be opened (logged).
int runWindow(engine::Engine& engine, const WindowOptions& options);

// Real seconds since it was made, from SDL's performance counter: the engine's real clock
// (EngineConfig::realClock) for a windowed run.
std::function<double()> performanceClock();

}  // namespace desktop
