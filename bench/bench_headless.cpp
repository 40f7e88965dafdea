// Heap a headless run of the gameplay scene holds on to as simulated time goes by, once the piano
// has loaded: without an output file nothing of the mix should stay, and with one the mix goes to
// the file as it is rendered. Counted by the global allocator below, per simulated second.
// And what an autoplayed frame costs (the hand's plan and the engine's frame, the real board with
// its colliders) with twinkle (167 rows) and with twinkle's rows repeated to 10,000: median and
// worst of each, and the ratio of the medians, whose goal is at most 1.5.
// Run by hand from the build folder (the piano samples are read from its assets folder):
//   ./bench_headless
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "common/StoredKeys.h"
#include "field/TolvekGameUIController.h"
#include "gameplay/TolvekGamePlay.h"
#include "harness/headless_runner.h"
#include "harness/play_driver.h"
#include "scenes/Scenes.h"

namespace {
std::atomic<long long> g_liveBytes{0};
}  // namespace

// Out of line, so the compiler does not pair an inlined free() with the new it came from.
__attribute__((noinline)) void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    g_liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    if (!p) return;
    g_liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

namespace tv = com::velut::tolvek;

constexpr double kLoadSeconds = 10;  // the piano has loaded well before this

void runAndMeasure(benchmark::State& state, bool toFile) {
    const double seconds = static_cast<double>(state.range(0));
    const auto wav = std::filesystem::temp_directory_path() /
                     ("tolvek_bench_headless_" + std::to_string(::getpid()) + ".wav");
    long long grown = 0;
    for (auto _ : state) {
        engine::HeadlessRunner runner;
        tv::scenes::registerScenes(runner.engine());
        tv::writeText(runner.engine().store(), tv::StoredKeys::Levels, "twinkle");
        runner.engine().loadSceneNow(tv::scenes::kGameplayScene);
        if (toFile) runner.writeAudioTo(wav);
        runner.seconds(kLoadSeconds);
        const long long before = g_liveBytes.load();
        runner.seconds(seconds);
        grown = g_liveBytes.load() - before;
        runner.finishAudio();
    }
    std::filesystem::remove(wav);
    state.counters["simulated_s"] = seconds;
    state.counters["held_MB"] = double(grown) / 1e6;
    state.counters["held_KB_per_simulated_s"] = double(grown) / 1e3 / seconds;
}

void BM_HeadlessRunHeapHeld(benchmark::State& state) {
    runAndMeasure(state, false);
}
void BM_HeadlessRunHeapHeldWritingWav(benchmark::State& state) {
    runAndMeasure(state, true);
}

double maxOf(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

BENCHMARK(BM_HeadlessRunHeapHeld)
    ->Arg(60)
    ->Arg(600)
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("max", maxOf)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessRunHeapHeldWritingWav)
    ->Arg(60)
    ->Arg(600)
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("max", maxOf)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

using Clock = std::chrono::steady_clock;

double medianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Milliseconds of each autoplayed frame of a run of twinkle's rows repeated to `rows` (none for
// twinkle as it is), from two seconds after the start tile is pressed, for `frames` frames.
std::vector<double> autoplayFrames(int rows, int frames, int& presses) {
    engine::HeadlessOptions o;
    o.seed = 17;
    engine::HeadlessRunner runner(std::move(o));
    engine::Engine& e = runner.engine();
    tv::scenes::registerScenes(e);
    tv::writeText(e.store(), tv::StoredKeys::Levels, "twinkle");
    tv::scenes::setUpSkippedStartUp(e);
    engine::PlayDriver driver(e, {}, true);
    e.loadSceneNow(tv::scenes::kGameplayScene);
    auto* logic = e.findObjectOfType<tv::TolvekGamePlay>();
    auto frame = [&] {
        driver.beforeFrame(runner.elapsed());
        runner.frame();
    };
    for (int i = 0; i < 600 && logic && !logic->listTilesData; ++i) frame();
    if (!logic || !logic->listTilesData || logic->listTilesData->empty()) return {};
    if (rows > 0) {
        const tv::TileList song = *logic->listTilesData;
        auto list = std::make_shared<tv::TileList>();
        for (int i = 0; i < rows; ++i)
            list->push_back(
                std::make_shared<tv::TileData>(*song[static_cast<std::size_t>(i) % song.size()]));
        logic->listTilesData = list;
    }
    auto* controller = tv::TolvekGameUIController::Instance();
    for (int i = 0; i < 600 && !(controller && controller->gameStarted); ++i) frame();
    for (int i = 0; i < 180; ++i) frame();  // the start tile pressed, play under way
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const auto t0 = Clock::now();
        frame();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    presses = driver.autoplayer().pressesMade();
    return ms;
}

void BM_AutoplayFrameLongSongVsShort(benchmark::State& state) {
    std::vector<double> shortSong, longSong;
    int pressesShort = 0, pressesLong = 0;
    for (auto _ : state) {
        const auto a = autoplayFrames(0, 900, pressesShort);
        const auto b = autoplayFrames(10000, 900, pressesLong);
        shortSong.insert(shortSong.end(), a.begin(), a.end());
        longSong.insert(longSong.end(), b.begin(), b.end());
        state.SetIterationTime(medianOf(b) / 1000);
    }
    if (shortSong.empty() || longSong.empty()) {
        state.SkipWithError("the gameplay scene did not play");
        return;
    }
    state.counters["rows167_median_ms"] = medianOf(shortSong);
    state.counters["rows167_worst_ms"] = maxOf(shortSong);
    state.counters["rows10000_median_ms"] = medianOf(longSong);
    state.counters["rows10000_worst_ms"] = maxOf(longSong);
    state.counters["rows167_presses"] = pressesShort;
    state.counters["rows10000_presses"] = pressesLong;
    state.counters["median_ratio"] = medianOf(longSong) / medianOf(shortSong);
    state.counters["median_ratio/goal"] = medianOf(longSong) / medianOf(shortSong) / 1.5;
}
BENCHMARK(BM_AutoplayFrameLongSongVsShort)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
