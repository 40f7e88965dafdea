// The desktop renderer's cost against a 60 Hz frame (16.7 ms; the goal is under a quarter of it):
// the gameplay scene with a whole song on the board (moonlight, 195 rows), scrolling, drawn by the
// real renderer into SDL's software renderer (what runs without a display, and the slowest the
// window can be), at the window's default 540 x 960 and at 1080 x 1920. Four moments: play; one
// celebration group with its sparks and the score's punch, as a run shows them at its busiest;
// the final celebration over the frozen board; and, as the stress test, every group, the final
// celebration and a stage's announcement started together each second (about 400 draw items).
// Each reports the draw list and the draw, apart and together, as the median and the worst frame,
// with the draw calls and vertices sent to SDL. Run by hand from the build folder:
//   ./bench_render
// TOLVEK_BENCH_PICTURES=DIR saves the last frame of each case as a PNG, to look at what was timed.
//
// BM_DrawScreen is the window's own path, present included: the menu, the results, the revive
// offer and play, drawn by desktop::WindowTarget into a real window and shown, each frame whole
// ("whole": what a changed screen costs, as after a resize) and as the window draws it ("changes":
// only what changed since the last frame). The first frame, which makes the pictures of every
// text and figure, is timed apart (first_frame_ms). It opens a window on the video
// driver of the environment: run it under Xvfb for the X11 framebuffer the game uses without a
// GPU, e.g.
//   xvfb-run -a -s "-screen 0 1200x2000x24" ./bench_render --benchmark_filter=Screen
// (SDL_VIDEODRIVER=dummy measures the drawing without a display.)
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/StoredKeys.h"
#include "desktop/png_file.h"
#include "desktop/renderer.h"
#include "desktop/window_target.h"
#include "engine/render.h"
#include "engine/time.h"
#include "fail/DeadLandTouchScript.h"
#include "fail/Detection.h"
#include "field/TolvekGameUIController.h"
#include "gameplay/TolvekGamePlay.h"
#include "harness/headless_runner.h"
#include "progress/RunProgress.h"
#include "scenes/Scenes.h"

namespace {

namespace tv = com::velut::tolvek;
using Clock = std::chrono::steady_clock;

constexpr double kFrameMs = 1000.0 / 60;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
double worst(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

void report(benchmark::State& state, const char* name, const std::vector<double>& ms) {
    state.counters[std::string(name) + "_median_ms"] = median(ms);
    state.counters[std::string(name) + "_worst_ms"] = worst(ms);
    state.counters[std::string(name) + "_median_share"] = median(ms) / kFrameMs;
}

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct SdlRendererFree {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

// The gameplay scene scrolling through moonlight, drawn into a software target of the screen's
// size.
struct RenderBench {
    engine::HeadlessRunner runner;
    tv::TolvekGameUIController* controller = nullptr;
    tv::RunProgress* progress = nullptr;  // the run's progress, beside the controller
    std::unique_ptr<SDL_Surface, SurfaceFree> surface;
    std::unique_ptr<SDL_Renderer, SdlRendererFree> sdl;
    std::unique_ptr<desktop::Renderer> renderer;  // before sdl in destruction
    int width, height;
    bool ok = false;

    RenderBench(int w, int h) : runner(options()), width(w), height(h) {
        engine::Engine& e = runner.engine();
        runner.setScreenSize(w, h);
        tv::scenes::registerScenes(e);
        tv::writeText(e.store(), tv::StoredKeys::Levels, "moonlight");
        e.loadSceneNow(tv::scenes::kGameplayScene);
        controller = tv::TolvekGameUIController::Instance();
        progress = e.findObjectOfType<tv::RunProgress>();
        if (!controller || !progress) return;
        if (!runner.runUntil([&] { return controller->gameStarted; }, 240)) return;
        surface.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
        if (!surface) return;
        sdl.reset(SDL_CreateSoftwareRenderer(surface.get()));
        if (!sdl) return;
        renderer = std::make_unique<desktop::Renderer>(sdl.get());
        // A board that scrolls on without a miss ending the run.
        tv::Detection::dontCheckFail = true;
        runner.pressAt(0, *e.findObject("StartFace"));
        runner.frames(90);  // tiles fill the board
        ok = true;
    }
    ~RenderBench() {
        tv::Detection::dontCheckFail = false;
        engine::Time::setTimeScale(1);
    }
    static engine::HeadlessOptions options() {
        engine::HeadlessOptions o;
        o.seed = 11;
        return o;
    }

    void save(const std::string& name) {
        const char* dir = std::getenv("TOLVEK_BENCH_PICTURES");
        if (!dir) return;
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
        if (SDL_RenderReadPixels(sdl.get(), nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(),
                                 width * 4) != 0)
            return;
        std::vector<std::uint8_t> rgb;
        rgb.reserve(rgba.size() / 4 * 3);
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
        desktop::writePng(std::filesystem::path(dir) / (name + ".png"), width, height, rgb);
    }
};

// Harsh: every group, the final celebration and an announcement restarted together each second,
// the stress test. Group: one celebration group with its sparks and the score's punch, as a
// run's fifth press plays it, each second. Final: the final celebration over the frozen board.
enum Moment { Play, Harsh, Group, Final };

const char* momentName(Moment m) {
    switch (m) {
        case Play:
            return "play";
        case Harsh:
            return "celebration";
        case Group:
            return "group";
        case Final:
            return "final";
    }
    return "";
}

// Starts what the moment shows on its frames; a real run plays them one at a time.
void celebrate(Moment moment, int frame, tv::RunProgress& c) {
    switch (moment) {
        case Play:
            return;
        case Harsh:
            if (frame % 60 != 35) return;
            for (int i = 0; i < static_cast<int>(c.animsArray.size()); ++i) {
                c.animScore = 4;
                c.Scorepuncher();
            }
            c.Hooray();
            if (engine::GameObject* text = c.unblieveabletext.get()) text->setActive(true);
            return;
        case Group:
            if (frame % 60 != 35) return;
            c.animScore = 4;
            c.Scorepuncher();
            return;
        case Final:
            // Its bursts last 1.2 s: started again once they are gone.
            if (frame % 90 != 0) return;
            engine::Time::setTimeScale(0);
            c.Hooray();
            return;
    }
}

void BM_DrawGameplay(benchmark::State& state) {
    const auto moment = static_cast<Moment>(state.range(0));
    const int w = static_cast<int>(state.range(1)), h = w * 16 / 9;
    RenderBench bench(w, h);
    if (!bench.ok) {
        state.SkipWithError("the gameplay scene did not start");
        return;
    }
    engine::Engine& e = bench.runner.engine();
    std::vector<double> list, draw, both;
    desktop::Renderer::FrameStats stats;
    std::size_t items = 0;
    int frame = 0;
    engine::DrawList drawList;
    for (auto _ : state) {
        celebrate(moment, frame, *bench.progress);
        ++frame;
        e.step(1.0 / 60);
        const auto t0 = Clock::now();
        engine::buildDrawList(e, drawList);
        const double listMs = msSince(t0);
        const auto t1 = Clock::now();
        bench.renderer->draw(drawList, {0, 0, w, h});
        const double drawMs = msSince(t1);
        list.push_back(listMs);
        draw.push_back(drawMs);
        both.push_back(listMs + drawMs);
        state.SetIterationTime((listMs + drawMs) / 1000);
        stats = bench.renderer->lastFrame();
        items = drawList.items.size();
    }
    // The last frame has sparks in flight: 25 frames into a celebration, 60 into the final one.
    bench.save(std::string(momentName(moment)) + "_" + std::to_string(w));
    report(state, "draw_list", list);
    report(state, "render", draw);
    report(state, "frame", both);
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["vertices"] = static_cast<double>(stats.vertices);
    state.counters["draw_items"] = static_cast<double>(items);
    state.counters["tiles"] = bench.controller->GetCountNoteActive();
}
BENCHMARK(BM_DrawGameplay)
    ->ArgNames({"moment", "width"})
    ->Args({Play, 540})
    ->Args({Group, 540})
    ->Args({Final, 540})
    ->Args({Harsh, 540})
    ->Args({Play, 1080})
    ->Args({Group, 1080})
    ->Args({Final, 1080})
    ->Args({Harsh, 1080})
    ->Iterations(240)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

enum Screen { Menu, Results, Offer, Playing };

const char* screenName(Screen s) {
    switch (s) {
        case Menu:
            return "menu";
        case Results:
            return "results";
        case Offer:
            return "offer";
        case Playing:
            return "play";
    }
    return "";
}

struct WindowFree {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};

// The scene brought to the screen's moment, as the README's pictures show it.
bool openScreen(engine::HeadlessRunner& runner, Screen screen) {
    engine::Engine& e = runner.engine();
    tv::scenes::registerScenes(e);
    tv::writeText(e.store(), tv::StoredKeys::Levels, "moonlight");
    if (screen == Menu) {
        e.loadSceneNow(tv::scenes::kMenuScene);
        runner.frames(90);
        return true;
    }
    e.loadSceneNow(tv::scenes::kGameplayScene);
    auto* controller = tv::TolvekGameUIController::Instance();
    auto* progress = e.findObjectOfType<tv::RunProgress>();
    if (!controller || !progress) return false;
    if (!runner.runUntil([&] { return controller->gameStarted; }, 240)) return false;
    tv::Detection::dontCheckFail = screen != Offer;
    runner.pressAt(0, *e.findObject("StartFace"));
    runner.frames(screen == Offer ? 360 : 90);
    if (screen == Results) {
        tv::DeadLandTouchScript* dead = tv::DeadLandTouchScript::instance.get();
        if (!dead) return false;
        progress->setSongCompleted(true);
        dead->GameOver();
        runner.frames(120);  // the card is up, its score counted
    }
    return true;
}

void BM_DrawScreen(benchmark::State& state) {
    const auto screen = static_cast<Screen>(state.range(0));
    const int w = static_cast<int>(state.range(1)), h = w * 16 / 9;
    const bool whole = state.range(2) != 0;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no video driver");
        return;
    }
    {
        engine::HeadlessRunner runner(RenderBench::options());
        runner.setScreenSize(w, h);
        std::unique_ptr<SDL_Window, WindowFree> window(SDL_CreateWindow(
            "bench_render", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, 0));
        std::unique_ptr<desktop::WindowTarget> target =
            window ? desktop::WindowTarget::open(window.get(), false) : nullptr;
        if (!target || !openScreen(runner, screen)) {
            state.SkipWithError("the screen did not open");
        } else {
            engine::Engine& e = runner.engine();
            engine::DrawList list;
            std::vector<double> listMs, drawMs, presentMs, both;
            int presented = 0;
            // The first frame makes every text's and figure's picture: timed apart.
            e.step(1.0 / 60);
            const auto cold = Clock::now();
            engine::buildDrawList(e, list);
            target->invalidate();
            if (target->draw(list, {0, 0, w, h})) target->present();
            state.counters["first_frame_ms"] = msSince(cold);
            for (auto _ : state) {
                e.step(1.0 / 60);
                const auto t0 = Clock::now();
                engine::buildDrawList(e, list);
                const double l = msSince(t0);
                const auto t1 = Clock::now();
                if (whole) target->invalidate();
                const bool changed = target->draw(list, {0, 0, w, h});
                const double d = msSince(t1);
                const auto t2 = Clock::now();
                if (changed) target->present();
                const double p = msSince(t2);
                presented += changed;
                listMs.push_back(l);
                drawMs.push_back(d);
                presentMs.push_back(p);
                both.push_back(l + d + p);
                state.SetIterationTime((l + d + p) / 1000);
            }
            if (const char* dir = std::getenv("TOLVEK_BENCH_PICTURES")) {
                std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
                if (SDL_RenderReadPixels(target->sdl(), nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(),
                                         w * 3) == 0)
                    desktop::writePng(std::filesystem::path(dir) /
                                          (std::string("screen_") + screenName(screen) + "_" +
                                           std::to_string(w) + (whole ? "_whole" : "") + ".png"),
                                      w, h, rgb);
            }
            report(state, "draw_list", listMs);
            report(state, "render", drawMs);
            report(state, "present", presentMs);
            report(state, "frame", both);
            state.counters["presented"] = presented;
            state.counters["draw_items"] = static_cast<double>(list.items.size());
            state.counters["framebuffer"] =
                target->kind() == desktop::WindowTarget::Kind::Framebuffer;
            state.SetLabel(std::string(screenName(screen)) + (whole ? " whole" : " changes"));
        }
        target.reset();
        engine::Time::setTimeScale(1);
    }
    tv::Detection::dontCheckFail = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_DrawScreen)
    ->ArgNames({"screen", "width", "whole"})
    ->ArgsProduct({{Menu, Results, Offer, Playing}, {540, 1080}, {1, 0}})
    ->Iterations(240)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
