#include "desktop/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "desktop/app_icon.h"
#include "desktop/drop_events.h"
#include "desktop/input_mapper.h"
#include "desktop/letterbox.h"
#include "desktop/pictures_folder.h"
#include "desktop/platform_desktop.h"
#include "desktop/png_file.h"
#include "desktop/window_target.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/play_targets.h"
#include "engine/render.h"
#include "engine/stop_request.h"

namespace desktop {

namespace {

// A game controller's column buttons, left to right: the left hand's pad, the right hand's face
// buttons, as D F J K lie under two hands.
int controllerColumn(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return 0;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return 1;
        case SDL_CONTROLLER_BUTTON_X:
            return 2;
        case SDL_CONTROLLER_BUTTON_B:
            return 3;
        default:
            return -1;
    }
}

struct WindowDestroyer {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};

// Keeps the video subsystem up for the run (counted, so the audio side may use SDL too).
struct VideoSession {
    bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    ~VideoSession() {
        // SDL counts the starts, so a failed one must not be paired with a quit: that would take
        // away another user's.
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
    void handleKey(const SDL_Event& e, double t);
    void handleController(const SDL_Event& e, double t);
    void rumble(int milliseconds);
    void applySettings();
    void setFullscreen(bool on);
    void notePlace();
    void readColumnKeys();
    void waitForFrame(double frameSeconds, Uint64 frameStart, double frequency);
    void takeArrivals();
    void saveScreenshot(bool byKey);
    int targetFps() const;

    engine::Engine& engine_;
    const WindowOptions& options_;
    std::unique_ptr<SDL_Window, WindowDestroyer> window_;
    std::unique_ptr<WindowTarget> target_;  // before window_ in destruction
    InputMapper mapper_;
    std::vector<engine::InputEvent> events_;
    engine::DrawList drawList_;  // kept, so each frame reuses its storage
    int pixelW_ = 0, pixelH_ = 0;
    PixelRect picture_;
    bool focused_ = true;
    bool stop_ = false;
    bool shotRequested_ = false;
    bool fullscreen_ = false;
    bool tooSmall_ = false;
    WindowPlace windowed_;  // the place to keep: the last one out of fullscreen
    struct ControllerCloser {
        void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
    };
    std::vector<std::unique_ptr<SDL_GameController, ControllerCloser>> controllers_;
    bool controllerSystem_ = false;

  public:
    ~WindowRun() {
        if (auto* v = dynamic_cast<DesktopVibrator*>(&engine_.platform().vibrator()))
            v->setRumble({});
        controllers_.clear();
        if (controllerSystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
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
    window_.reset(SDL_CreateWindow("Tolvek", options_.x.value_or(SDL_WINDOWPOS_CENTERED),
                                   options_.y.value_or(SDL_WINDOWPOS_CENTERED), w, h, flags));
    if (!window_) {
        engine::logError(std::string("no window: ") + SDL_GetError());
        return false;
    }
    setAppIcon(window_.get());
    target_ = WindowTarget::open(window_.get(), options_.vsync);
    if (!target_) return false;
    engine::logVerbose(std::string("window on the ") + SDL_GetCurrentVideoDriver() +
                       " video driver, drawn by " + target_->description());
    fullscreen_ = options_.fullscreen;
    windowed_ = {options_.x.value_or(0), options_.y.value_or(0), std::max(1, options_.width),
                 std::max(1, options_.height), false};
    if (!fullscreen_) SDL_GetWindowPosition(window_.get(), &windowed_.x, &windowed_.y);
    // Without controllers the game plays on; their system is only asked for here.
    controllerSystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!controllerSystem_)
        engine::logWarning(std::string("no game controllers: ") + SDL_GetError());
    if (auto* v = dynamic_cast<DesktopVibrator*>(&engine_.platform().vibrator()))
        v->setRumble([this](int ms) { rumble(ms); });
    readColumnKeys();
    return true;
}

// Read every frame, not only on resize events, so that no size change is missed.
void WindowRun::updateSize() {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_.get(), &ww, &wh);
    int pw = 0, ph = 0;
    if (SDL_GetRendererOutputSize(target_->sdl(), &pw, &ph) != 0) {
        pw = ww;
        ph = wh;
    }
    pw = std::max(1, pw);
    ph = std::max(1, ph);
    PixelRect picture = letterbox(pw, ph, options_.aspect);
    // Too small to read: the picture keeps the smallest readable size, centred and cut by the
    // window's edges, and the title says so.
    const bool tooSmall =
        picture.w < options_.minReadableWidth || picture.h < options_.minReadableHeight;
    if (tooSmall) {
        picture = letterbox(options_.minReadableWidth, options_.minReadableHeight, options_.aspect);
        picture.x = (pw - picture.w) / 2;
        picture.y = (ph - picture.h) / 2;
    }
    if (tooSmall != tooSmall_) {
        tooSmall_ = tooSmall;
        SDL_SetWindowTitle(window_.get(), tooSmall
                                              ? "Tolvek - the window is too small: make it larger"
                                              : "Tolvek");
    }
    mapper_.setWindowSize(ww, wh, pw, ph);
    mapper_.setViewport(picture);
    if (pw == pixelW_ && ph == pixelH_ && picture == picture_) return;
    target_->invalidate();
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
        case SDL_KEYUP:
            handleKey(e, t);
            break;
        case SDL_MOUSEWHEEL:
            if (const auto nav = mapper_.navEvent(e, t)) engine_.input().queue(*nav);
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            handleController(e, t);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_MOVED) {
                notePlace();
            } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                updateSize();
                notePlace();
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                target_->invalidate();  // what the window showed may be gone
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
        case SDL_DROPFILE:
        case SDL_DROPTEXT:
            // The game takes the file from the platform's events (a MIDI joins the library).
            if (const auto dropped = platformEventOf(e)) engine_.platform().events().post(*dropped);
            SDL_free(e.drop.file);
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

void WindowRun::handleKey(const SDL_Event& e, double t) {
    const bool down = e.type == SDL_KEYDOWN;
    const SDL_Keycode key = e.key.keysym.sym;
    const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
    const bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
    if (down && !e.key.repeat) {
        readColumnKeys();
        // Escape goes back (the game pauses, closes a panel or asks before quitting); Ctrl+Q and
        // the close button quit.
        if (ctrl && key == SDLK_q) {
            stop_ = true;
            return;
        }
        if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
            setFullscreen(!fullscreen_);
            return;
        }
        if (!ctrl && !alt)
            engine_.input().queueKey(std::string(engine::kTypedKeyPrefix) + SDL_GetKeyName(key));
        const KeyMeaning meaning = mapper_.meaningOf(key);
        if (meaning.kind == KeyMeaning::Kind::Leave) engine_.input().queueKey(engine::kBackKey);
        if (meaning.kind == KeyMeaning::Kind::Screenshot) shotRequested_ = true;
    }
    if (down && (ctrl || alt)) return;  // a shortcut, not a press on the board
    if (const auto nav = mapper_.navEvent(e, t)) engine_.input().queue(*nav);
    mapper_.mapKey(e, engine_.playTargets(), t, events_);
}

void WindowRun::handleController(const SDL_Event& e, double t) {
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
            engine::logInfo(std::string("game controller: ") +
                            (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?"));
            controllers_.emplace_back(c);
        }
        return;
    }
    if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
        std::erase_if(controllers_, [&](const auto& c) {
            return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c.get())) ==
                   e.cdevice.which;
        });
        return;
    }
    const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
    const int column = controllerColumn(e.cbutton.button);
    if (column >= 0) {
        mapper_.mapButton(column, down, engine_.playTargets(), t, events_);
    } else if (e.cbutton.button == SDL_CONTROLLER_BUTTON_START) {
        // START when the start tile is there to press, else the pause.
        if (!mapper_.mapButton(-1, down, engine_.playTargets(), t, events_) && down)
            engine_.input().queueKey(engine::kPauseKey);
    } else if (e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK && down) {
        engine_.input().queueKey(engine::kBackKey);
    }
}

void WindowRun::rumble(int milliseconds) {
    for (const auto& c : controllers_)
        SDL_GameControllerRumble(c.get(), 0x8000, 0xC000, static_cast<Uint32>(milliseconds));
}

void WindowRun::readColumnKeys() {
    if (!options_.settings.columnKeys) return;
    const std::array<std::string, 4> names = options_.settings.columnKeys();
    std::array<SDL_Keycode, 4> keys{};
    for (std::size_t i = 0; i < names.size(); ++i)
        keys[i] = names[i].empty() ? SDLK_UNKNOWN : SDL_GetKeyFromName(names[i].c_str());
    mapper_.setColumnKeys(keys);
}

void WindowRun::applySettings() {
    if (options_.settings.fullscreenWanted) {
        const bool wanted = options_.settings.fullscreenWanted();
        if (wanted != fullscreen_) setFullscreen(wanted);
    }
}

void WindowRun::setFullscreen(bool on) {
    if (on == fullscreen_) return;
    if (SDL_SetWindowFullscreen(window_.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        engine::logWarning(std::string("the window cannot switch fullscreen: ") + SDL_GetError());
        return;
    }
    fullscreen_ = on;
    notePlace();
}

void WindowRun::notePlace() {
    if (!fullscreen_) {
        SDL_GetWindowPosition(window_.get(), &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_.get(), &windowed_.width, &windowed_.height);
    }
    windowed_.fullscreen = fullscreen_;
    if (options_.settings.placeChanged) options_.settings.placeChanged(windowed_);
}

void WindowRun::saveScreenshot(bool byKey) {
    // Without --screenshot only F12 takes a picture, each in a file of its own.
    std::string path = options_.screenshotPath;
    if (path.empty()) {
        if (!byKey) return;
        std::string error;
        const std::filesystem::path folder =
            options_.picturesFolder.empty() ? picturesFolder() : options_.picturesFolder;
        path = nextPictureFile(folder, &error).string();
        if (path.empty()) {
            engine::logError("F12: picture not saved: " + error);
            return;
        }
    }
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(pixelW_) * pixelH_ * 3);
    if (SDL_RenderReadPixels(target_->sdl(), nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(),
                             pixelW_ * 3) != 0) {
        engine::logError(std::string("screenshot not taken: ") + SDL_GetError());
        return;
    }
    if (!writePng(path, pixelW_, pixelH_, rgb)) return;
    if (options_.screenshotPath.empty())
        engine::logInfo("F12: picture saved to " + path);
    else
        engine::logInfo("screenshot written to " + path);
}

int WindowRun::targetFps() const {
    // The result may be 0 or less, meaning no cap, so callers check before dividing by it.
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

        applySettings();
        updateSize();
        pollEvents();
        if (stop_ || engine::stopRequested()) break;
        engine_.step(delta);
        if (options_.recording.frame)
            options_.recording.frame(delta, engine_.input().frameEvents());
        if (options_.afterFrame) options_.afterFrame(delta);
        if (engine_.platform().app().quitRequested()) break;

        // A frame that shows what the last one showed is neither drawn nor presented; the loop
        // still runs at its rate below, so timers and tweens go on.
        engine::buildDrawList(engine_, drawList_);
        // F12 as the frame began; one pressed while it draws is the next frame's.
        const bool byKey = std::exchange(shotRequested_, false);
        const bool shot = frame == shotFrame || byKey;
        const bool changed = target_->draw(drawList_, picture_, shot);
        takeArrivals();
        if (shot) saveScreenshot(byKey);
        if (changed) target_->present();
        takeArrivals();
        if (options_.maxFrames > 0 && frame >= options_.maxFrames) break;

        // Without a working vsync (software drawing, Xvfb, a frame not presented) the loop would
        // spin: hold the frame rate, taking events as they come meanwhile. Uncapped, a frame not
        // presented waits as vsync would have.
        const int fps = targetFps() > 0 ? targetFps() : (options_.vsync && !changed ? 60 : 0);
        if (fps > 0) waitForFrame(1.0 / fps, frameStart, frequency);
    }
    notePlace();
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
    // Declared after the session, so the window is gone before the video system shuts down.
    WindowRun run(engine, options);
    return run.run();
}

std::string displayProblem() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool driverAsked = asked && *asked;
    // Answered from the environment alone, without starting SDL.
    if (!(x11 && *x11) && !(wayland && *wayland) && !driverAsked)
        return "no display to open a window on";
    // Started only to see which driver SDL settles on, and shut down again on return.
    VideoSession video;
    if (!video.ok) return std::string("the video system did not start (") + SDL_GetError() + ")";
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool showsNothing =
        !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    if (!showsNothing || driverAsked) return {};
    std::string named;
    if (x11 && *x11) named += std::string(" DISPLAY=") + x11;
    if (wayland && *wayland) named += std::string(" WAYLAND_DISPLAY=") + wayland;
    // One of the two variables is set here, as the first check would have returned otherwise, so
    // there is a leading space to cut off: "the display DISPLAY=:0 cannot be opened".
    return "the display " + named.substr(1) + " cannot be opened";
}

std::function<double()> performanceClock() {
    const Uint64 start = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    return [start, frequency] {
        // Subtracting as integers first keeps the precision a large counter would lose as a
        // double.
        return static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency;
    };
}

}  // namespace desktop
