// Drawing only what changed: a target redrawn where its list changed holds, frame after frame of
// the real scenes, the very pixels of the frame drawn whole; a still picture draws nothing; a dim
// layer folded into the colours under it gives the pixels of blending it over them; and the window
// tells a software rasteriser from a GPU.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/StoredKeys.h"
#include "desktop/renderer.h"
#include "desktop/window_target.h"
#include "fail/DeadLandTouchScript.h"
#include "fail/Detection.h"
#include "field/TolvekGameUIController.h"
#include "harness/headless_runner.h"
#include "progress/RunProgress.h"
#include "scenes/Scenes.h"

// libdbus, which SDL's video start-up opens, keeps a buffer for the life of the process: not ours
// to free (the leak checker of sanitizer builds reads this).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

namespace tv = com::velut::tolvek;

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct RendererFree {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

// A software target of its own, as the window's framebuffer is.
struct Target {
    Target(int width, int height)
        : w(width),
          h(height),
          surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888)),
          sdl(SDL_CreateSoftwareRenderer(surface.get())),
          renderer(std::make_unique<desktop::Renderer>(sdl.get())) {}
    ~Target() { renderer.reset(); }
    std::vector<std::uint8_t> pixels() {
        SDL_RenderFlush(sdl.get());
        std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h * 3);
        SDL_RenderReadPixels(sdl.get(), nullptr, SDL_PIXELFORMAT_RGB24, p.data(), w * 3);
        return p;
    }
    int w, h;
    std::unique_ptr<SDL_Surface, SurfaceFree> surface;
    std::unique_ptr<SDL_Renderer, RendererFree> sdl;
    std::unique_ptr<desktop::Renderer> renderer;
};

int pixelsApart(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size(); i += 3)
        n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return n;
}

engine::DrawItem quad(float x0, float y0, float x1, float y1, engine::Color c) {
    engine::DrawItem item;
    item.corners = {engine::Vec2{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    item.color = c;
    return item;
}

// Each screen brought to its moment, then run on with a picture of every frame.
struct SceneCase {
    const char* name;
    std::function<void(engine::HeadlessRunner&)> open;
    int frames;
};

void openMenu(engine::HeadlessRunner& runner) {
    runner.engine().loadSceneNow(tv::scenes::kMenuScene);
    runner.frames(30);
}

void openBoard(engine::HeadlessRunner& runner) {
    engine::Engine& e = runner.engine();
    e.loadSceneNow(tv::scenes::kGameplayScene);
    auto* controller = tv::TolvekGameUIController::Instance();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(runner.runUntil([&] { return controller->gameStarted; }, 240));
    tv::Detection::dontCheckFail = true;
    runner.pressAt(0, *e.findObject("StartFace"));
    runner.frames(20);
}

// The run ends while the pictures are taken: the results come up over the board.
void openResults(engine::HeadlessRunner& runner) {
    openBoard(runner);
    auto* progress = runner.engine().findObjectOfType<tv::RunProgress>();
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(tv::DeadLandTouchScript::instance);
    progress->setSongCompleted(true);
    tv::DeadLandTouchScript::instance.get()->GameOver();
}

TEST(ChangedAreas, RealScenesDrawTheSamePixelsAsWholeFrames) {
    const SceneCase cases[] = {
        {"menu", openMenu, 40},
        {"board", openBoard, 30},
        {"results", openResults, 50},
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::HeadlessOptions o;
        o.seed = 3;
        engine::HeadlessRunner runner(std::move(o));
        runner.setScreenSize(360, 640);
        tv::scenes::registerScenes(runner.engine());
        tv::writeText(runner.engine().store(), tv::StoredKeys::Levels, "twinkle");
        c.open(runner);
        Target changes(360, 640), whole(360, 640);
        engine::DrawList list;
        int partial = 0;
        for (int frame = 0; frame < c.frames; ++frame) {
            runner.frame();
            engine::buildDrawList(runner.engine(), list);
            const auto& areas = changes.renderer->drawChanges(list, {0, 0, 360, 640});
            partial += !areas.empty() && areas[0].w * areas[0].h < 360 * 640;
            whole.renderer->draw(list, {0, 0, 360, 640});
            ASSERT_EQ(pixelsApart(changes.pixels(), whole.pixels()), 0) << "frame " << frame;
        }
        EXPECT_GT(partial, 0);  // some frames were drawn in part
        tv::Detection::dontCheckFail = false;
    }
}

// What is redrawn: nothing for the same list; where an item was and is when it moves; the whole
// target when the picture moves in it.
TEST(ChangedAreas, OnlyWhereAnItemWasAndIs) {
    Target t(200, 100);
    engine::DrawList list;
    list.clearColor = {0.2f, 0.3f, 0.4f, 1};
    list.items = {quad(10, 10, 30, 30, {1, 0, 0, 1}), quad(100, 50, 120, 70, {0, 1, 0, 1})};
    EXPECT_EQ(t.renderer->drawChanges(list, {0, 0, 200, 100}).size(), 1u);  // all of it, first
    EXPECT_TRUE(t.renderer->drawChanges(list, {0, 0, 200, 100}).empty());
    list.items[1].corners = {engine::Vec2{140, 50}, {160, 50}, {160, 70}, {140, 70}};
    const std::vector<SDL_Rect> moved = t.renderer->drawChanges(list, {0, 0, 200, 100});
    ASSERT_FALSE(moved.empty());
    long long area = 0;
    for (const SDL_Rect& r : moved) {
        area += static_cast<long long>(r.w) * r.h;
        EXPECT_GE(r.x, 96);  // the first quad's side is left alone
    }
    EXPECT_LE(area, 2 * 24 * 24 + 24 * 24);
    t.renderer->forget();
    const std::vector<SDL_Rect> all = t.renderer->drawChanges(list, {0, 0, 200, 100});
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].w, 200);
    EXPECT_EQ(all[0].h, 100);
}

// A dim layer over the whole picture is folded into the colours under it; the same layer a pixel
// short of the picture is blended as it stands. Over opaque ground the two give the same pixels.
TEST(DimLayers, FoldedDimIsTheBlendedDimOverOpaqueGround) {
    const engine::Color dims[] = {
        {0.05f, 0.06f, 0.1f, 0.82f}, {0.05f, 0.06f, 0.1f, 0.35f}, {1, 1, 1, 0.5f}};
    for (const engine::Color& dim : dims) {
        engine::DrawList list;
        list.clearColor = {0.7f, 0.2f, 0.1f, 1};
        list.items = {quad(10, 10, 90, 60, {0.1f, 0.9f, 0.3f, 1}),
                      quad(50, 30, 180, 90, {0.95f, 0.95f, 0.9f, 1})};
        engine::DrawList folded = list, blended = list;
        folded.items.push_back(quad(0, 0, 200, 100, dim));
        folded.items.push_back(quad(60, 20, 80, 40, {0.2f, 0.4f, 1, 1}));  // over the dim
        blended.items.push_back(quad(0, 0, 199, 100, dim));
        blended.items.push_back(folded.items.back());
        Target a(200, 100), b(200, 100);
        a.renderer->draw(folded, {0, 0, 200, 100});
        b.renderer->draw(blended, {0, 0, 200, 100});
        auto pa = a.pixels(), pb = b.pixels();
        for (int y = 0; y < 100; ++y)  // the last column differs: only one of them dims it
            for (std::size_t ch = 0; ch < 3; ++ch)
                pa[(static_cast<std::size_t>(y) * 200 + 199) * 3 + ch] =
                    pb[(static_cast<std::size_t>(y) * 200 + 199) * 3 + ch] = 0;
        EXPECT_EQ(pixelsApart(pa, pb), 0) << dim.a;
    }
}

TEST(WindowTarget, SoftwareRasterisersAreNoGpu) {
    const struct {
        const char* name;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 swrast", true},
        {"Google SwiftShader", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktop::isSoftwareRasteriser(c.name), c.software) << c.name;
}

// On a driver without OpenGL (the dummy one) the window draws on its framebuffer, and a frame
// that shows what the last one showed is not drawn, so there is nothing to present.
TEST(WindowTarget, AStillPictureIsNotDrawnAgain) {
    const char* old = std::getenv("SDL_VIDEODRIVER");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    {
        std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> window(
            SDL_CreateWindow("test", 0, 0, 90, 160, 0), SDL_DestroyWindow);
        ASSERT_TRUE(window);
        auto target = desktop::WindowTarget::open(window.get(), false);
        ASSERT_TRUE(target);
        EXPECT_EQ(target->kind(), desktop::WindowTarget::Kind::Framebuffer);
        engine::DrawList list;
        list.items = {quad(10, 10, 30, 30, {1, 0, 0, 1})};
        EXPECT_TRUE(target->draw(list, {0, 0, 90, 160}));
        target->present();
        EXPECT_FALSE(target->draw(list, {0, 0, 90, 160}));
        list.items[0].color = {0, 0, 1, 1};
        EXPECT_TRUE(target->draw(list, {0, 0, 90, 160}));
        target->present();
        target->invalidate();  // exposed: drawn again though nothing changed
        EXPECT_TRUE(target->draw(list, {0, 0, 90, 160}));
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (saved)
        setenv("SDL_VIDEODRIVER", saved->c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
