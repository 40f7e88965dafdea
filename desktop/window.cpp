#include "desktop/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "desktop/input_mapper.h"
#include "desktop/letterbox.h"
#include "desktop/platform_desktop.h"
#include "desktop/png_file.h"
#include "desktop/renderer.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/play_targets.h"
#include "engine/render.h"
#include "engine/stop_request.h"

namespace desktop {

namespace {

struct WindowDestroyer {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDestroyer {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

// Keeps the video subsystem up for the run (counted, so the audio side may use SDL too).
struct VideoSession {
    bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    ~VideoSession() {
        if (ok) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

class WindowRun {
  public:
    WindowRun(engine::Engine& engine, const WindowOptions& options)
        : engine_(engine), options_(options) {}
    int run();

  private:
    bool open();
    void updateSize();
    void handle(const SDL_Event& e, double t, bool soundNow);
    void pollEvents();
    void waitForFrame(double frameSeconds, Uint64 frameStart, double frequency);
    void takeArrivals();
    void saveScreenshot();
    int targetFps() const;

    engine::Engine& engine_;
    const WindowOptions& options_;
    std::unique_ptr<SDL_Window, WindowDestroyer> window_;
    std::unique_ptr<SDL_Renderer, RendererDestroyer> sdlRenderer_;
    std::unique_ptr<Renderer> renderer_;  // before sdlRenderer_ in destruction
    InputMapper mapper_;
    std::vector<engine::InputEvent> events_;
    engine::DrawList drawList_;  // kept, so each frame reuses its storage
    int pixelW_ = 0, pixelH_ = 0;
    PixelRect picture_;
    bool focused_ = true;
    bool stop_ = false;
    bool shotRequested_ = false;
};

bool WindowRun::open() {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    int w = std::max(1, options_.width), h = std::max(1, options_.height);
    if (options_.fullscreen) {
        // Made at the screen's size: a window made smaller and then filled keeps, on some
        // drivers, a drawing surface of its first size.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (SDL_Rect screen{}; SDL_GetDisplayBounds(0, &screen) == 0) {
            w = screen.w;
            h = screen.h;
        }
    }
    window_.reset(
        SDL_CreateWindow("Tolvek", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags));
    if (!window_) {
        engine::logError(std::string("no window: ") + SDL_GetError());
        return false;
    }
    Uint32 rflags = SDL_RENDERER_ACCELERATED | (options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    sdlRenderer_.reset(SDL_CreateRenderer(window_.get(), -1, rflags));
    if (!sdlRenderer_)
        sdlRenderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!sdlRenderer_) {
        engine::logError(std::string("no renderer for the window: ") + SDL_GetError());
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdlRenderer_.get(), &info);
    engine::logInfo(std::string("window on the ") + SDL_GetCurrentVideoDriver() +
                    " video driver, drawn by " + (info.name ? info.name : "?"));
    renderer_ = std::make_unique<Renderer>(sdlRenderer_.get());
    return true;
}

// Read every frame, not only on resize events, so that no size change is missed.
void WindowRun::updateSize() {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_.get(), &ww, &wh);
    int pw = 0, ph = 0;
    if (SDL_GetRendererOutputSize(sdlRenderer_.get(), &pw, &ph) != 0) {
        pw = ww;
        ph = wh;
    }
    pw = std::max(1, pw);
    ph = std::max(1, ph);
    const PixelRect picture = letterbox(pw, ph, options_.aspect);
    mapper_.setWindowSize(ww, wh, pw, ph);
    mapper_.setViewport(picture);
    if (pw == pixelW_ && ph == pixelH_ && picture == picture_) return;
    pixelW_ = pw;
    pixelH_ = ph;
    picture_ = picture;
    if (options_.recording.screen &&
        (engine_.screenWidth() != picture.w || engine_.screenHeight() != picture.h))
        options_.recording.screen(picture.w, picture.h);
    engine_.setScreenSize(picture.w, picture.h);
}

// What one SDL event means, stamped `t` (engine real time). Finger events go to the engine's
// input for the next frame; a press is sounded at once through the board (soundNow).
void WindowRun::handle(const SDL_Event& e, double t, bool soundNow) {
    events_.clear();
    switch (e.type) {
        case SDL_QUIT:
            stop_ = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const KeyMeaning meaning = keyMeaning(e.key.keysym.sym);
            const bool down = e.type == SDL_KEYDOWN;
            if (down && meaning.kind == KeyMeaning::Kind::Leave) stop_ = true;
            if (down && meaning.kind == KeyMeaning::Kind::Screenshot && !e.key.repeat)
                shotRequested_ = true;
            mapper_.mapKey(e, engine_.playTargets(), t, events_);
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                updateSize();
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !focused_) {
                focused_ = true;
                if (options_.recording.focus) options_.recording.focus(true);
                engine_.setFocus(true);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && focused_) {
                focused_ = false;
                mapper_.cancelAll(t, events_);
                if (options_.recording.focus) options_.recording.focus(false);
                engine_.setFocus(false);
            }
            break;
        default:
            mapper_.map(e, t, events_);
            break;
    }
    for (const engine::InputEvent& ev : events_) {
        if (soundNow && focused_ && ev.kind == engine::InputEvent::Kind::Down)
            if (engine::PlayTargets* targets = engine_.playTargets())
                targets->soundPressNow(ev.position);
        engine_.input().queue(ev);
    }
}

// The events that came while the frame ran, at the frame's start. SDL's stamps give their age.
void WindowRun::pollEvents() {
    const Uint32 nowTicks = SDL_GetTicks();
    const double engineNow = engine_.realtimeSinceStartup();
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e, eventTime(e.common.timestamp, nowTicks, engineNow), false);
}

// Until the next frame is due, each event is handled as it arrives: a press sounds at once instead
// of after the wait. SDL stamps X11 events when they are pumped, not when they arrived, so the time
// is read here, where the wait returns with them.
void WindowRun::waitForFrame(double frameSeconds, Uint64 frameStart, double frequency) {
    for (;;) {
        const double spent =
            static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / frequency;
        const double left = frameSeconds - spent;
        if (left <= 0.001) return;
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, static_cast<int>(left * 1000))) continue;
        const double arrived = engine_.realtimeSinceStartup();
        handle(e, arrived, true);
        while (SDL_PollEvent(&e)) handle(e, arrived, true);
        if (stop_) return;
    }
}

// Drawing and presenting take much of a frame where the picture is drawn in software: presses
// that came meanwhile sound now rather than at the next frame's poll.
void WindowRun::takeArrivals() {
    SDL_Event e;
    if (!SDL_PollEvent(&e)) return;
    const double arrived = engine_.realtimeSinceStartup();
    handle(e, arrived, true);
    while (SDL_PollEvent(&e)) handle(e, arrived, true);
}

void WindowRun::saveScreenshot() {
    if (options_.screenshotPath.empty()) {
        if (shotRequested_) engine::logWarning("F12: no screenshot file was given");
        return;
    }
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(pixelW_) * pixelH_ * 3);
    if (SDL_RenderReadPixels(sdlRenderer_.get(), nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(),
                             pixelW_ * 3) != 0) {
        engine::logError(std::string("screenshot not taken: ") + SDL_GetError());
        return;
    }
    if (writePng(options_.screenshotPath, pixelW_, pixelH_, rgb))
        engine::logInfo("screenshot written to " + options_.screenshotPath);
}

int WindowRun::targetFps() const {
    const int game = engine_.platform().app().targetFrameRate();
    return game > 0 ? game : options_.targetFps;
}

int WindowRun::run() {
    if (!open()) return 1;
    updateSize();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 previous = SDL_GetPerformanceCounter();
    double delta = 1.0 / std::max(1, targetFps());
    const int shotFrame = std::max(1, options_.screenshotAfterFrames);
    for (int frame = 1; !stop_; ++frame) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        if (frame > 1) delta = static_cast<double>(frameStart - previous) / frequency;
        previous = frameStart;

        updateSize();
        pollEvents();
        if (stop_ || engine::stopRequested()) break;
        engine_.step(delta);
        if (options_.recording.frame)
            options_.recording.frame(delta, engine_.input().frameEvents());
        if (options_.afterFrame) options_.afterFrame(delta);
        if (engine_.platform().app().quitRequested()) break;

        engine::buildDrawList(engine_, drawList_);
        renderer_->draw(drawList_, picture_);
        takeArrivals();
        if (frame == shotFrame || shotRequested_) saveScreenshot();
        shotRequested_ = false;
        SDL_RenderPresent(sdlRenderer_.get());
        takeArrivals();
        if (options_.maxFrames > 0 && frame >= options_.maxFrames) break;

        // Without a working vsync (software drawing, Xvfb) the loop would spin: hold the frame
        // rate, taking events as they come meanwhile.
        if (const int fps = targetFps(); fps > 0) waitForFrame(1.0 / fps, frameStart, frequency);
    }
    return 0;
}

}  // namespace

int runWindow(engine::Engine& engine, const WindowOptions& options) {
    VideoSession video;
    if (!video.ok) {
        engine::logError(std::string("no window: the video system did not start (") +
                         SDL_GetError() + ")");
        return 1;
    }
    WindowRun run(engine, options);
    return run.run();
}

std::string displayProblem() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool driverAsked = asked && *asked;
    if (!(x11 && *x11) && !(wayland && *wayland) && !driverAsked)
        return "no display to open a window on";
    VideoSession video;
    if (!video.ok) return std::string("the video system did not start (") + SDL_GetError() + ")";
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool showsNothing =
        !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    if (!showsNothing || driverAsked) return {};
    std::string named;
    if (x11 && *x11) named += std::string(" DISPLAY=") + x11;
    if (wayland && *wayland) named += std::string(" WAYLAND_DISPLAY=") + wayland;
    return "the display " + named.substr(1) + " cannot be opened";
}

std::function<double()> performanceClock() {
    const Uint64 start = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    return [start, frequency] {
        return static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency;
    };
}

}  // namespace desktop
