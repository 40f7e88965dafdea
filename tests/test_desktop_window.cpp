// The desktop window: where the picture sits at any size, how the renderer fills it, and how a run
// ends. The window runs on SDL's dummy driver, so no display is needed.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "desktop/letterbox.h"
#include "desktop/pictures_folder.h"
#include "desktop/platform_desktop.h"
#include "desktop/png_file.h"
#include "desktop/renderer.h"
#include "desktop/stop_signals.h"
#include "desktop/window.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/play_targets.h"
#include "engine/stop_request.h"
#include "read_png.h"

// libdbus, which SDL's video start-up opens, keeps a buffer for the life of the process: not ours
// to free (the leak checker of sanitizer builds reads this).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

using desktop::letterbox;
using desktop::PixelRect;

TEST(Letterbox, LargestCentredPortraitPicture) {
    struct Case {
        int w, h;
        double aspect;
        PixelRect picture;
    } cases[] = {
        {540, 960, desktop::kPortraitAspect, {0, 0, 540, 960}},
        {400, 300, desktop::kPortraitAspect, {115, 0, 169, 300}},      // wide: bars left and right
        {1280, 1024, desktop::kPortraitAspect, {352, 0, 576, 1024}},   // a fullscreen desktop
        {1080, 2340, desktop::kPortraitAspect, {0, 210, 1080, 1920}},  // tall: bars above and below
        {101, 100, desktop::kPortraitAspect, {22, 0, 56, 100}},
        {1, 1, desktop::kPortraitAspect, {0, 0, 1, 1}},
        {0, -5, desktop::kPortraitAspect, {0, 0, 1, 1}},
        {400, 300, 0, {0, 0, 400, 300}},  // no aspect: the whole drawable
    };
    for (const Case& c : cases) {
        const PixelRect p = letterbox(c.w, c.h, c.aspect);
        EXPECT_EQ(p, c.picture) << c.w << "x" << c.h << " -> " << p.x << "," << p.y << " " << p.w
                                << "x" << p.h;
    }
}

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct RendererFree {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

// Draws into a 400 x 300 software target and reads it back as a screenshot would.
class PictureOnSurface : public ::testing::Test {
  protected:
    void SetUp() override {
        surface.reset(SDL_CreateRGBSurfaceWithFormat(0, 400, 300, 32, SDL_PIXELFORMAT_RGBA32));
        ASSERT_TRUE(surface);
        sdl.reset(SDL_CreateSoftwareRenderer(surface.get()));
        ASSERT_TRUE(sdl);
        renderer = std::make_unique<desktop::Renderer>(sdl.get());
    }
    void draw(const engine::DrawList& list, const PixelRect& picture) {
        renderer->draw(list, picture);
        pixels.assign(400 * 300 * 4, 0);
        ASSERT_EQ(SDL_RenderReadPixels(sdl.get(), nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(),
                                       400 * 4),
                  0);
    }
    // Red, green and blue of a pixel, top-left origin.
    std::array<int, 3> at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * 400 + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    std::unique_ptr<SDL_Surface, SurfaceFree> surface;
    std::unique_ptr<SDL_Renderer, RendererFree> sdl;
    std::unique_ptr<desktop::Renderer> renderer;  // before sdl in destruction
    std::vector<std::uint8_t> pixels;
};

engine::DrawItem quad(float x0, float y0, float x1, float y1, engine::Color c) {
    engine::DrawItem item;
    item.corners = {engine::Vec2{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    item.color = c;
    return item;
}

TEST_F(PictureOnSurface, DrawsIntoThePictureWithBlackBars) {
    engine::DrawList list;
    list.clearColor = {0, 0, 1, 1};
    list.items.push_back(quad(0, 0, 10, 10, {1, 1, 1, 1}));  // the picture's bottom-left corner
    engine::DrawItem text = quad(0, 100, 169, 200, {1, 1, 1, 1});
    text.kind = engine::DrawItem::Kind::Text;
    text.text = "START";
    text.fontSize = 14;  // 56 on the reference screen, scaled to a 300 pixel high picture
    list.items.push_back(text);
    draw(list, {115, 0, 169, 300});

    EXPECT_EQ(at(50, 150), (std::array<int, 3>{0, 0, 0}));         // left bar
    EXPECT_EQ(at(350, 150), (std::array<int, 3>{0, 0, 0}));        // right bar
    EXPECT_EQ(at(200, 20), (std::array<int, 3>{0, 0, 255}));       // the picture's background
    EXPECT_EQ(at(120, 295), (std::array<int, 3>{255, 255, 255}));  // the quad, offset with it
    EXPECT_EQ(at(110, 295), (std::array<int, 3>{0, 0, 0}));
    int lit = 0;  // the text, in SDL rows 100 to 200 of the picture
    for (int y = 100; y < 200; ++y)
        for (int x = 115; x < 284; ++x) lit += at(x, y)[0] > 128;
    EXPECT_GT(lit, 20);
}

// Figures have a feathered rim: along a circle's edge the pixels blend between figure and ground,
// inside it they are the figure's, outside the ground's.
TEST_F(PictureOnSurface, FigureEdgesAreSmooth) {
    engine::DrawList list;
    engine::DrawItem disc = quad(100, 50, 300, 250, {1, 1, 1, 1});
    disc.shape = engine::DrawShape::Circle;
    list.items.push_back(disc);
    draw(list, {0, 0, 400, 300});
    EXPECT_EQ(at(200, 150)[0], 255);
    EXPECT_EQ(at(200, 45)[0], 0);
    int between = 0;  // along the top half of the outline, column by column
    for (int x = 110; x < 290; ++x)
        for (int y = 40; y < 150; ++y) between += at(x, y)[0] > 10 && at(x, y)[0] < 245;
    EXPECT_GT(between, 150);
}

// Sets an environment variable for the test's length.
class Environment {
  public:
    Environment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Environment() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DesktopWindow, EngineScreenIsTheLetterboxedPicture) {
    Environment driver("SDL_VIDEODRIVER", "dummy");
    engine::EngineConfig config;
    config.platform = std::make_unique<desktop::DesktopPlatform>();
    engine::Engine e(std::move(config));
    desktop::WindowOptions o;
    o.width = 400;
    o.height = 300;
    o.maxFrames = 2;
    o.vsync = false;
    o.targetFps = 0;
    ASSERT_EQ(desktop::runWindow(e, o), 0);
    EXPECT_EQ(e.screenWidth(), 169);
    EXPECT_EQ(e.screenHeight(), 300);
}

// Below the smallest readable size the picture keeps that size (cut by the window) and the title
// says the window is too small; the place the run ends with is told to be kept, with the stored
// settings read as the window opens.
TEST(DesktopWindow, ATooSmallWindowKeepsAReadablePictureAndTheRunTellsItsPlace) {
    Environment driver("SDL_VIDEODRIVER", "dummy");
    engine::EngineConfig config;
    config.platform = std::make_unique<desktop::DesktopPlatform>();
    engine::Engine e(std::move(config));
    desktop::WindowOptions o;
    o.width = 200;
    o.height = 300;
    o.maxFrames = 2;
    o.vsync = false;
    o.targetFps = 0;
    o.minReadableWidth = 270;
    o.minReadableHeight = 480;
    int keysRead = 0, fullscreenReads = 0;
    std::optional<desktop::WindowPlace> place;
    o.settings.columnKeys = [&] {
        ++keysRead;
        return std::array<std::string, 4>{"A", "S", "K", "L"};
    };
    o.settings.fullscreenWanted = [&] {
        ++fullscreenReads;
        return false;
    };
    o.settings.placeChanged = [&](const desktop::WindowPlace& p) { place = p; };
    ASSERT_EQ(desktop::runWindow(e, o), 0);
    EXPECT_EQ(e.screenWidth(), 270);
    EXPECT_EQ(e.screenHeight(), 480);
    EXPECT_GE(keysRead, 1);
    EXPECT_GE(fullscreenReads, 2);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->width, 200);
    EXPECT_EQ(place->height, 300);
    EXPECT_FALSE(place->fullscreen);
}

// A board that only notes when it is asked to sound a press early, and in which frame.
class PressListener : public engine::Component, public engine::PlayTargets {
  public:
    std::vector<std::int64_t> soundedAfterFrame;
    bool soundPressNow(engine::Vec2) override {
        soundedAfterFrame.push_back(engine().frameCount());
        return true;
    }
    std::optional<engine::Vec2> startPoint() const override { return std::nullopt; }
    std::optional<engine::Vec2> tilePoint(int, int) const override { return std::nullopt; }
    std::optional<engine::Vec2> columnPoint(int) const override { return std::nullopt; }
    std::optional<engine::Rect> boardRect() const override { return std::nullopt; }
    std::vector<engine::PlayTile> tiles() const override { return {}; }
};

// A press that arrives after a frame's step is sounded before the next frame, which still gets
// it as an ordinary finger press, once; with the loop waiting for the frame or not waiting at all.
TEST(DesktopWindow, APressArrivingBetweenFramesSoundsBeforeTheNextFrame) {
    Environment driver("SDL_VIDEODRIVER", "dummy");
    for (int fps : {30, 0}) {
        SCOPED_TRACE(fps);
        engine::EngineConfig config;
        config.platform = std::make_unique<desktop::DesktopPlatform>();
        engine::Engine e(std::move(config));
        auto& board = e.createObject("Board").addComponent<PressListener>();
        e.setPlayTargets(board.ref<engine::Component>());
        desktop::WindowOptions o;
        o.width = 400;
        o.height = 300;
        o.maxFrames = 3;
        o.vsync = false;
        o.targetFps = fps;
        int frames = 0;
        o.afterFrame = [&](double) {
            if (++frames != 1) return;
            SDL_Event down{};
            down.type = SDL_MOUSEBUTTONDOWN;
            down.button.button = SDL_BUTTON_LEFT;
            down.button.state = SDL_PRESSED;
            down.button.x = 200;  // inside the letterboxed picture
            down.button.y = 150;
            SDL_PushEvent(&down);
        };
        std::vector<int> downsByFrame;
        o.recording.frame = [&](double, const std::vector<engine::InputEvent>& events) {
            downsByFrame.push_back(static_cast<int>(
                std::count_if(events.begin(), events.end(), [](const engine::InputEvent& ev) {
                    return ev.kind == engine::InputEvent::Kind::Down;
                })));
        };
        ASSERT_EQ(desktop::runWindow(e, o), 0);
        EXPECT_EQ(board.soundedAfterFrame, std::vector<std::int64_t>{1});
        EXPECT_EQ(downsByFrame, (std::vector<int>{0, 1, 0}));
    }
}

TEST(DesktopWindow, InterruptEndsTheRunAfterTheFrame) {
    Environment driver("SDL_VIDEODRIVER", "dummy");
    engine::clearStopRequest();
    desktop::installStopSignals();
    engine::EngineConfig config;
    config.platform = std::make_unique<desktop::DesktopPlatform>();
    engine::Engine e(std::move(config));
    desktop::WindowOptions o;
    o.maxFrames = 50;
    o.vsync = false;
    o.targetFps = 0;
    int frames = 0;
    o.afterFrame = [&](double) {
        if (++frames == 2) std::raise(SIGINT);
    };
    ASSERT_EQ(desktop::runWindow(e, o), 0);
    EXPECT_EQ(frames, 2);
    EXPECT_TRUE(engine::stopRequested());
    EXPECT_EQ(engine::stopReason(), SIGINT);
    EXPECT_EQ(desktop::stoppedExitCode(engine::stopReason()), 130);
    engine::clearStopRequest();
}

TEST(DesktopWindow, ADisplayThatCannotBeOpenedIsNoDisplay) {
    Environment wayland("WAYLAND_DISPLAY", nullptr);
    {
        Environment display("DISPLAY", ":32767");
        Environment driver("SDL_VIDEODRIVER", nullptr);
        const std::string problem = desktop::displayProblem();
        EXPECT_NE(problem.find("DISPLAY=:32767"), std::string::npos) << problem;
    }
    {
        Environment display("DISPLAY", nullptr);
        Environment driver("SDL_VIDEODRIVER", nullptr);
        EXPECT_EQ(desktop::displayProblem(), "no display to open a window on");
    }
    {
        Environment display("DISPLAY", ":32767");
        Environment driver("SDL_VIDEODRIVER", "dummy");  // asked for: screenshots, tests
        EXPECT_EQ(desktop::displayProblem(), "");
    }
}

// The command, as a person without a display runs it (the tests run in the build folder, beside
// it).
int runTolvekWithoutDisplay(const std::string& args, const std::filesystem::path& log) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ./tolvek " +
                                args + " >" + log.string() + " 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Screenshot, WithoutADisplayThePictureIsDrawnOffscreen) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tolvek-shots-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream script(dir / "start.txt");
        script << "0.5 tap 0 start\n1.5 snapshot played\n";
    }
    const std::string shot = (dir / "shot.png").string();
    struct Case {
        std::string args;
        int exitCode;
        int width, height;  // 0: no picture
        const char* said;   // in the log
    } cases[] = {
        // The window's scene (the start-up screen) at the window's size.
        {"--after 3", 0, 540, 960, "drawing the screenshot offscreen"},
        {"--scene 1 --size 270x480 --after 5", 0, 270, 480, "screenshot written"},
        // Played to its moment by the same driver as a headless run.
        {"--song twinkle --script " + (dir / "start.txt").string() + " --after 80", 0, 540, 960,
         "screenshot written"},
        {"--song twinkle --autoplay --after 120", 0, 540, 960, "screenshot written"},
        // Headless keeps its own screen and length; a shot past its end is said and fails.
        {"--headless --scene 1 --after 2", 0, 1080, 1920, "screenshot written"},
        {"--headless --seconds 0.5 --after 60", 1, 0, 0, "before frame 60 of --after"},
        {"--after 3 --frames 2", 1, 0, 0, "before frame 3 of --after"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(shot);
        const std::filesystem::path log = dir / "log.txt";
        EXPECT_EQ(runTolvekWithoutDisplay("--screenshot " + shot + " " + c.args, log), c.exitCode)
            << c.args;
        std::ifstream logFile(log);
        const std::string said((std::istreambuf_iterator<char>(logFile)),
                               std::istreambuf_iterator<char>());
        EXPECT_NE(said.find(c.said), std::string::npos) << c.args << ":\n" << said;
        if (c.width == 0) {
            EXPECT_FALSE(std::filesystem::exists(shot)) << c.args;
            continue;
        }
        const Png png = readGamePng(shot);
        EXPECT_EQ(png.width, c.width) << c.args;
        EXPECT_EQ(png.height, c.height) << c.args;
        std::set<std::uint32_t> colours;  // a drawn scene, not a cleared picture
        for (std::size_t i = 0; i + 2 < png.rgb.size(); i += 3)
            colours.insert(std::uint32_t{png.rgb[i]} << 16 | std::uint32_t{png.rgb[i + 1]} << 8 |
                           png.rgb[i + 2]);
        EXPECT_GT(colours.size(), 8u) << c.args;
    }
    std::filesystem::remove_all(dir);
}

// ---- pictures ----

TEST(Png, PicturesReadBackIdenticalAndPacked) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("tolvek-png-" + std::to_string(getpid()) + ".png");
    struct Case {
        const char* what;
        int width, height;
        std::uint32_t seed;   // 0: flat bands of colour, as the game draws; else noise
        double largestShare;  // of the unpacked size
    } cases[] = {
        {"a board-like picture", 540, 960, 0, 1.0 / 40},
        {"one pixel", 1, 1, 0, 100},
        {"noise, which deflate cannot pack", 97, 61, 12345, 1.02},
        {"wider than a deflate block", 30000, 3, 0, 1.0 / 40},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(c.width) * c.height * 3);
        std::uint32_t x = c.seed;
        for (std::size_t i = 0; i < rgb.size(); ++i) {
            x = x * 1664525u + 1013904223u;
            rgb[i] = c.seed ? static_cast<std::uint8_t>(x >> 24)
                            : static_cast<std::uint8_t>((i / 3 / 7919) * 40 + i % 3 * 70);
        }
        ASSERT_TRUE(desktop::writePng(file, c.width, c.height, rgb)) << c.what;
        const Png png = readGamePng(file);
        EXPECT_EQ(png.width, c.width) << c.what;
        EXPECT_EQ(png.height, c.height) << c.what;
        EXPECT_TRUE(png.rgb == rgb) << c.what << ": the pixels read back differ";
        EXPECT_LT(static_cast<double>(std::filesystem::file_size(file)),
                  c.largestShare * static_cast<double>(rgb.size()) + 100)
            << c.what;
    }
    std::filesystem::remove(file);
}

TEST(Pictures, TheFolderIsThePlayersPicturesFolder) {
    struct Case {
        const char *pictures, *home;
        std::string folder;
    } cases[] = {
        {"/srv/pics", "/home/ann", "/srv/pics/Tolvek"},
        {nullptr, "/home/ann", "/home/ann/Pictures/Tolvek"},
        {"relative/pics", "/home/ann", "/home/ann/Pictures/Tolvek"},  // not a valid value
        {"", "/home/ann", "/home/ann/Pictures/Tolvek"},
    };
    for (const Case& c : cases) {
        Environment pictures("XDG_PICTURES_DIR", c.pictures);
        Environment home("HOME", c.home);
        EXPECT_EQ(desktop::picturesFolder(), c.folder) << (c.pictures ? c.pictures : "unset");
    }
}

// F12 without --screenshot: each press a new numbered file in the pictures folder, and a line.
TEST(Pictures, F12SavesNumberedPicturesInThePicturesFolder) {
    Environment driver("SDL_VIDEODRIVER", "dummy");
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tolvek-f12-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "Tolvek");
    std::ofstream(dir / "Tolvek" / "tolvek-0007.png") << "a picture of an earlier session";
    Environment pictures("XDG_PICTURES_DIR", dir.c_str());
    std::vector<std::string> said;
    engine::setLogSink([&](engine::LogLevel, std::string_view line) { said.emplace_back(line); });
    engine::EngineConfig config;
    config.platform = std::make_unique<desktop::DesktopPlatform>();
    engine::Engine e(std::move(config));
    desktop::WindowOptions o;
    o.width = 180;
    o.height = 320;
    o.maxFrames = 6;
    o.vsync = false;
    o.targetFps = 0;
    int frames = 0;
    o.afterFrame = [&](double) {
        if (++frames % 2 != 0) return;  // frames 2 and 4: F12 down and up
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event key{};
            key.type = type;
            key.key.keysym.sym = SDLK_F12;
            key.key.keysym.scancode = SDL_SCANCODE_F12;
            SDL_PushEvent(&key);
        }
    };
    ASSERT_EQ(desktop::runWindow(e, o), 0);
    engine::setLogSink({});
    for (const char* name : {"tolvek-0008.png", "tolvek-0009.png"}) {
        const Png png = readGamePng(dir / "Tolvek" / name);
        EXPECT_EQ(png.width, 180) << name;
        EXPECT_EQ(png.height, 320) << name;
        const std::string line = "F12: picture saved to " + (dir / "Tolvek" / name).string();
        EXPECT_NE(std::find(said.begin(), said.end(), line), said.end()) << line;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "Tolvek" / "tolvek-0010.png"));
    std::filesystem::remove_all(dir);
}

}  // namespace
