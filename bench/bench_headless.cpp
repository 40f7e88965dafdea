// Heap a headless run of the gameplay scene holds on to as simulated time goes by, once the piano
// has loaded: without an output file nothing of the mix should stay, and with one the mix goes to
// the file as it is rendered. Counted by the global allocator below, per simulated second.
// Run by hand from the build folder (the piano samples are read from its assets folder):
//   ./bench_headless
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "common/StoredKeys.h"
#include "harness/headless_runner.h"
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

}  // namespace

BENCHMARK_MAIN();
