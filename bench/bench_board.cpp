// The board's costs against a 60 Hz frame (16.7 ms), each as the median and the worst sample:
//   - generating a song's rows in one pass (the game places up to TolvekGamePlay::kRowsPerFrame
//     rows in one frame, the 2,000 here), and that pass with the frame after it (the new tiles'
//     first start() and trigger step);
//   - one frame of a scrolling board with a whole song on it (moonlight, 195 rows) and with
//     10,000 tiles, the board the game builds, colliders and all (those near the view are on):
//     the engine's step (simulation) and the draw list, apart and together.
// Rows are moonlight's, repeated to the count. Run by hand from the build folder:
//   ./bench_board
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "common/StoredKeys.h"
#include "engine/physics2d.h"
#include "engine/render.h"
#include "fail/Detection.h"
#include "field/MovePanel.h"
#include "field/TolvekGameUIController.h"
#include "gameplay/TolvekGamePlay.h"
#include "harness/headless_runner.h"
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

// The gameplay scene with moonlight's rows repeated to `rows`, generated and ready to start.
struct BoardBench {
    engine::HeadlessRunner runner;
    tv::TolvekGamePlay* logic = nullptr;
    tv::TolvekGameUIController* controller = nullptr;
    bool ok = false;

    explicit BoardBench(int rows) : runner(options()) {
        engine::Engine& e = runner.engine();
        tv::scenes::registerScenes(e);
        tv::writeText(e.store(), tv::StoredKeys::Levels, "moonlight");
        e.loadSceneNow(tv::scenes::kGameplayScene);
        logic = e.findObjectOfType<tv::TolvekGamePlay>();
        if (!logic || !runner.runUntil([&] { return logic->listTilesData != nullptr; }, 120))
            return;
        const tv::TileList song = *logic->listTilesData;
        if (song.empty()) return;
        auto list = std::make_shared<tv::TileList>();
        for (int i = 0; i < rows; ++i)
            list->push_back(
                std::make_shared<tv::TileData>(*song[static_cast<std::size_t>(i) % song.size()]));
        logic->listTilesData = list;
        controller = tv::TolvekGameUIController::Instance();
        ok = runner.runUntil([&] { return controller->gameStarted; }, 120);
    }
    static engine::HeadlessOptions options() {
        engine::HeadlessOptions o;
        o.seed = 11;
        return o;
    }
    // Destroys every placed tile (the line root keeps its own child and the start tile).
    void clearTiles() {
        engine::GameObject& root = *controller->lineRoot;
        for (int i = root.childCount() - 1; i >= 2; --i) runner.engine().destroy(root.child(i));
        runner.frame();
    }
};

void BM_GenerateRows(benchmark::State& state) {
    BoardBench bench(static_cast<int>(state.range(0)));
    if (!bench.ok) {
        state.SkipWithError("the gameplay scene did not start");
        return;
    }
    std::vector<double> pass, passAndFrame;
    for (auto _ : state) {
        bench.clearTiles();
        const auto t0 = Clock::now();
        bench.logic->PrepareNewGame();
        const double ms = msSince(t0);
        bench.runner.engine().step(1.0 / 60);
        const double withFrame = msSince(t0);
        pass.push_back(ms);
        passAndFrame.push_back(withFrame);
        state.SetIterationTime(ms / 1000);
        benchmark::DoNotOptimize(bench.controller->GetCountNoteActive());
    }
    report(state, "pass", pass);
    report(state, "pass_and_next_frame", passAndFrame);
    state.counters["rows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_GenerateRows)
    ->Arg(2000)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_FrameWithBoard(benchmark::State& state) {
    BoardBench bench(static_cast<int>(state.range(0)));
    if (!bench.ok) {
        state.SkipWithError("the gameplay scene did not start");
        return;
    }
    engine::Engine& e = bench.runner.engine();
    // A board that scrolls on without a miss ending the run: the end bar is told to ignore tiles.
    tv::Detection::dontCheckFail = true;
    bench.runner.pressAt(0, *e.findObject("StartFace"));
    // The smoothed frame time settles and tiles fill the board; a draw list each frame, as the
    // window builds one, so that the rows placed after the first frame are laid out as they come.
    for (int i = 0; i < 90; ++i) {
        bench.runner.frame();
        benchmark::DoNotOptimize(engine::buildDrawList(e).items.data());
    }
    std::vector<double> step, draw, both;
    std::size_t items = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        e.step(1.0 / 60);
        const double stepMs = msSince(t0);
        const auto t1 = Clock::now();
        engine::DrawList list = engine::buildDrawList(e);
        const double drawMs = msSince(t1);
        items = list.items.size();
        benchmark::DoNotOptimize(list.items.data());
        step.push_back(stepMs);
        draw.push_back(drawMs);
        both.push_back(stepMs + drawMs);
        state.SetIterationTime((stepMs + drawMs) / 1000);
    }
    tv::Detection::dontCheckFail = false;
    report(state, "step", step);
    report(state, "draw_list", draw);
    report(state, "frame", both);
    state.counters["tiles"] = bench.controller->GetCountNoteActive();
    state.counters["draw_items"] = static_cast<double>(items);
    state.counters["colliders"] = e.physics().colliderCount();
}
BENCHMARK(BM_FrameWithBoard)
    ->Arg(195)
    ->Arg(10000)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
