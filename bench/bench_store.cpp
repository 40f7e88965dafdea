// The cost a store access adds to a frame on the main thread, with the SQLite file in a temporary
// folder: every write is a committed transaction, reads come from memory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/store.h"

namespace fs = std::filesystem;

namespace {

class StoreFile {
  public:
    StoreFile() {
        std::string pattern = (fs::temp_directory_path() / "tolvek-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir_ = pattern;
        store = engine::SqliteStore::open(dir_ / "progress.db");
    }
    ~StoreFile() {
        store.reset();
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    std::unique_ptr<engine::SqliteStore> store;

  private:
    fs::path dir_;
};

// A frame waits for one whole write, so each write is timed on its own: the mean would hide the
// rare long one. The budget of a write is 1 ms of a frame.
class WriteTimes {
  public:
    using Clock = std::chrono::steady_clock;
    explicit WriteTimes(size_t expected) { micros_.reserve(expected); }
    void add(Clock::time_point start, Clock::time_point end) {
        micros_.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    void report(benchmark::State& state) {
        if (micros_.empty()) return;
        std::sort(micros_.begin(), micros_.end());
        auto at = [&](double q) { return micros_[static_cast<size_t>(q * (micros_.size() - 1))]; };
        state.counters["median_us"] = at(0.5);
        state.counters["p99_us"] = at(0.99);
        state.counters["worst_us"] = micros_.back();
    }

  private:
    std::vector<double> micros_;
};

// Several times the 4096 journal pages at which SQLite would checkpoint by itself.
constexpr int kWrites = 20000;

void BM_SetInt(benchmark::State& state) {
    StoreFile f;
    if (!f.store->persistent()) state.SkipWithError("no store file");
    WriteTimes times(kWrites);
    int32_t gems = 0;
    for (auto _ : state) {
        ++gems;  // every write changes the stored value
        auto start = WriteTimes::Clock::now();
        f.store->setInt("Gems", gems);
        times.add(start, WriteTimes::Clock::now());
    }
    times.report(state);
}
BENCHMARK(BM_SetInt)->Iterations(kWrites);

void BM_SetString(benchmark::State& state) {
    StoreFile f;
    if (!f.store->persistent()) state.SkipWithError("no store file");
    WriteTimes times(kWrites);
    int64_t ticks = -8584975396854775807;  // a stored time text, a new moment every write
    for (auto _ : state) {
        const std::string stamp = std::to_string(--ticks);
        auto start = WriteTimes::Clock::now();
        f.store->setString("timeSet2", stamp);
        times.add(start, WriteTimes::Clock::now());
    }
    times.report(state);
}
BENCHMARK(BM_SetString)->Iterations(kWrites);

void BM_GetInt(benchmark::State& state) {
    StoreFile f;
    for (int i = 0; i < 40; ++i) f.store->setInt("Stars" + std::to_string(i), i % 4);
    f.store->setInt("mananscorecounter", 17);
    for (auto _ : state) benchmark::DoNotOptimize(f.store->getInt("mananscorecounter"));
}
BENCHMARK(BM_GetInt);

// Flushes to the disk: for the quit and focus-loss path, not for a frame.
void BM_SaveAfterOneWrite(benchmark::State& state) {
    StoreFile f;
    int32_t n = 0;
    for (auto _ : state) {
        f.store->setInt("onbestperforment", ++n & 1);
        f.store->save();
    }
}
BENCHMARK(BM_SaveAfterOneWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
