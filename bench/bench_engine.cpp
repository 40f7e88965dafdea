// What one engine frame costs on a board like the gameplay scene's: a camera, a camera canvas with
// the board background and column lines, and the tiles as children of the line root, stacked
// upwards from the bottom (most of them far above the view). Each tile is an image that takes
// presses, a text label on a child object and a small component bound to the press.
//
// These tiles have no colliders and none of the game's tile components: this measures the engine's
// own frame (components, layout, draw list) on a long board, not the game's board. The board the
// game builds, colliders and all, is bench_board's BM_FrameWithBoard.
//
// Every benchmark times each frame by itself and reports the median and the worst frame (and the
// 99th percentile, the worst without the odd preemption of a shared machine), each also as a ratio
// to its goal. A frame is Engine::step plus the draw list, as the window builds it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/ui_events.h"

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr float kRowHeight = 322;
constexpr float kColumns[4] = {-270, -90, 90, 270};

// The note a tile plays: counts its presses and its frames.
struct TileNote : engine::Component {
    int presses = 0;
    int frames = 0;
    void update() override { ++frames; }
    void PressForPc() { ++presses; }
    ENGINE_OPERATIONS(TileNote, engine::Component, {"PressForPc", &TileNote::PressForPc})
};

// Moves the line root down the screen, and back up by ten rows whenever it has gone ten rows, so
// every frame shows the first rows of the song.
struct Scroller : engine::Component {
    engine::Ref<engine::GameObject> lineRoot;
    float speed = 1200;  // board units a second
    float travelled = 0;
    void update() override {
        engine::GameObject* root = lineRoot.get();
        if (!root) return;
        travelled += speed * static_cast<float>(engine().time().deltaTime);
        if (travelled > 10 * kRowHeight) travelled -= 10 * kRowHeight;
        root->transform().setLocalPosition({0, -640 - travelled, 0});
    }
};

engine::GameObject& uiObject(engine::Engine& e, const char* name, engine::GameObject* parent,
                             engine::Vec2 size, engine::Vec3 position = {}) {
    engine::GameObject& o = e.createObject(name, parent);
    o.transform().isRect = true;
    o.transform().sizeDelta = size;
    o.transform().setLocalPosition(position);
    return o;
}

engine::GameObject& makeTile(engine::Engine& e, engine::GameObject& lineRoot, int row) {
    const float x = kColumns[(row * 7 + row / 3) % 4];
    engine::GameObject& tile =
        uiObject(e, "NoteSimple", &lineRoot, {264, kRowHeight}, {x, row * kRowHeight + 161});
    tile.addComponent<engine::Image>().color = {0.1f, 0.1f, 0.12f, 1};
    auto& note = tile.addComponent<TileNote>();
    tile.addComponent<engine::EventTrigger>().addPress(note.ref<engine::Component>(), "PressForPc");
    engine::GameObject& label = uiObject(e, "Label", &tile, {264, 80});
    auto& text = label.addComponent<engine::Text>();
    text.text = std::to_string(row);
    text.fontSize = 40;
    return tile;
}

struct Board {
    engine::Engine e;
    engine::GameObject* lineRoot = nullptr;
    engine::Canvas* canvas = nullptr;
    Scroller* scroller = nullptr;

    Board() {
        engine::GameObject& cameraObj = e.createObject("Main Camera");
        cameraObj.setTag("MainCamera");
        auto& camera = cameraObj.addComponent<engine::Camera>();
        camera.orthographicSize = 960;
        engine::GameObject& controller = e.createObject("TolvekGameUIController");
        canvas = &controller.addComponent<engine::Canvas>();
        canvas->renderMode = engine::Canvas::RenderMode::ScreenSpaceCamera;
        canvas->worldCamera = camera.ref<engine::Camera>();
        controller.transform().isRect = true;
        engine::GameObject& background = uiObject(e, "BoardBackground", &controller, {1080, 1920});
        background.transform().stretchToParent = true;
        background.addComponent<engine::Image>().color = {0.09f, 0.1f, 0.16f, 1};
        for (int i = 0; i < 3; ++i) {
            auto& line = uiObject(e, "ColumnLine", &background, {3, 1920}, {-180.0f + 180 * i, 0});
            line.addComponent<engine::Image>().raycastTarget = false;
        }
        engine::GameObject& board = uiObject(e, "Board", &controller, {1080, 1920});
        lineRoot = &uiObject(e, "LineRoot", &board, {720, 10}, {0, -640});
        scroller = &board.addComponent<Scroller>();
        scroller->lineRoot = lineRoot->ref();
    }
    void addTiles(int count) {
        const int first = lineRoot->childCount();
        for (int i = 0; i < count; ++i) makeTile(e, *lineRoot, first + i);
    }
    void frame() {
        e.step(kFrame);
        engine::buildDrawList(e, drawList);  // as the window does, into the same storage
        benchmark::DoNotOptimize(drawList.items.data());
    }
    // Where a finger lands on the tile of this row now.
    engine::Vec2 screenPointOfRow(int row) const {
        return canvas->worldToScreen(lineRoot->child(row).transform().position());
    }

    engine::DrawList drawList;
};

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Median, 99th percentile and worst of the timed frames, and each against the goal.
void report(benchmark::State& state, std::vector<double> ms, double goalMs,
            const std::string& prefix = "") {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    const double p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    const double worst = ms.back();
    state.counters[prefix + "median_ms"] = median;
    state.counters[prefix + "p99_ms"] = p99;
    state.counters[prefix + "worst_ms"] = worst;
    if (goalMs > 0) {
        state.counters[prefix + "goal_ms"] = goalMs;
        state.counters[prefix + "median/goal"] = median / goalMs;
        state.counters[prefix + "worst/goal"] = worst / goalMs;
    }
}

// One frame of simulation and draw list with N tiles on the board.
void BM_Frame(benchmark::State& state) {
    Board b;
    b.addTiles(static_cast<int>(state.range(0)));
    for (int i = 0; i < 3; ++i) b.frame();  // start() for everyone
    std::vector<double> samples;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        b.frame();
        const double ms = msSince(t0);
        state.SetIterationTime(ms / 1000);
        samples.push_back(ms);
    }
    report(state, samples, state.range(0) == 10000 ? 1.7 : 0);
    state.counters["items"] = static_cast<double>(b.drawList.items.size());
    state.SetLabel("stand-in tiles without colliders; the game's board is bench_board");
}
BENCHMARK(BM_Frame)->Arg(195)->Arg(2000)->Arg(10000)->UseManualTime()->Unit(
    benchmark::kMillisecond);

// A finger goes down on a tile in view, then lifts two frames later; the frame between has no
// event. The goal is on the press frame's excess over the plain frame (medians).
void BM_PressFrame(benchmark::State& state) {
    Board b;
    b.addTiles(static_cast<int>(state.range(0)));
    for (int i = 0; i < 3; ++i) b.frame();
    auto* note = b.lineRoot->child(1).getComponent<TileNote>();
    std::vector<double> press, plain, release;
    int phase = 0;
    for (auto _ : state) {
        // The finger's place is found before the clock starts: only the engine's work is timed.
        const engine::Vec2 at = b.screenPointOfRow(1);
        if (phase == 0) b.e.input().queue({engine::InputEvent::Kind::Down, 0, at, 0});
        if (phase == 2) b.e.input().queue({engine::InputEvent::Kind::Up, 0, at, 0});
        const auto t0 = Clock::now();
        b.frame();
        const double ms = msSince(t0);
        state.SetIterationTime(ms / 1000);
        (phase == 0 ? press : phase == 1 ? plain : release).push_back(ms);
        phase = (phase + 1) % 3;
    }
    report(state, press, 0, "press_");
    report(state, plain, 0, "plain_");
    report(state, release, 0, "release_");
    if (!press.empty() && !plain.empty()) {
        std::sort(press.begin(), press.end());
        std::sort(plain.begin(), plain.end());
        const double extra = press[press.size() / 2] - plain[plain.size() / 2];
        state.counters["press_extra_ms"] = extra;
        state.counters["press_extra/goal"] = extra / 0.1;
    }
    state.counters["presses_taken"] = note ? note->presses : -1;
}
BENCHMARK(BM_PressFrame)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The frame in which the game lays out a whole song: N tile rows made in one update().
void BM_CreateRows(benchmark::State& state) {
    struct Generator : engine::Component {
        Board* board = nullptr;
        int rows = 0;
        void update() override {
            if (rows > 0) board->addTiles(std::exchange(rows, 0));
        }
    };
    Board b;
    auto& gen = b.e.createObject("GamePlay").addComponent<Generator>();
    gen.board = &b;
    b.frame();
    std::vector<double> samples;
    for (auto _ : state) {
        gen.rows = static_cast<int>(state.range(0));
        const auto t0 = Clock::now();
        b.frame();
        const double ms = msSince(t0);
        state.SetIterationTime(ms / 1000);
        samples.push_back(ms);
        // Cleared outside the clock, and the memory given back, so that the next timed frame
        // only makes rows.
        const auto tiles = b.lineRoot->children();
        for (engine::GameObject* tile : tiles) b.e.destroy(*tile);
        for (int i = 0; i < 20; ++i) b.frame();
    }
    report(state, samples, 4);
}
BENCHMARK(BM_CreateRows)->Arg(2000)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

// The frame in which N tiles are destroyed: each tile by itself (a stage clears the board), or the
// line root with all of them (the scene is left). The engine gives the memory back over the
// frames that follow; the worst of those is reported as after_worst_ms.
void BM_Destroy(benchmark::State& state) {
    struct Clearer : engine::Component {
        engine::Ref<engine::GameObject> lineRoot;
        bool wholeRoot = false;
        bool armed = false;
        void update() override {
            engine::GameObject* root = lineRoot.get();
            if (!armed || !root) return;
            armed = false;
            if (wholeRoot) {
                engine().destroy(*root);
                return;
            }
            const auto tiles = root->children();
            for (engine::GameObject* tile : tiles) engine().destroy(*tile);
        }
    };
    const bool wholeRoot = state.range(1) != 0;
    std::vector<double> samples, after;
    for (auto _ : state) {
        Board b;
        b.addTiles(static_cast<int>(state.range(0)));
        auto& clearer = b.e.createObject("Clearer").addComponent<Clearer>();
        clearer.lineRoot = b.lineRoot->ref();
        clearer.wholeRoot = wholeRoot;
        b.frame();
        clearer.armed = true;
        const auto t0 = Clock::now();
        b.frame();
        const double ms = msSince(t0);
        state.SetIterationTime(ms / 1000);
        samples.push_back(ms);
        double worstAfter = 0;
        for (int i = 0; i < 60; ++i) {
            const auto t1 = Clock::now();
            b.frame();
            worstAfter = std::max(worstAfter, msSince(t1));
        }
        after.push_back(worstAfter);
    }
    report(state, samples, 2);
    report(state, after, 0, "after_");
    state.SetLabel(wholeRoot ? "the line root with its tiles" : "each tile by itself");
}
BENCHMARK(BM_Destroy)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
