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

// A run as the game plays it, frame by frame: a Score write at every pressed tile (781 in a
// run of the densest songs, one every 14 frames at 60 frames a second), a three-key batch each ten
// seconds (the lives timer), the engine's checkpointSome() at the end of every frame, and the
// scene change's save() at the run's end. Each frame's store cost is timed on its own (writes and
// checkpoint together), and the journal's size read after it. The goals: no frame over 4 ms, no
// journal over 1 MB. BM_RunWithoutCheckpoints is the same run as the store behaved before it
// checkpointed between frames, for comparison.
constexpr int kRunWrites = 781;
constexpr int kFramesPerWrite = 14;
constexpr int kFramesPerBatch = 600;

class Samples {
  public:
    void add(double v) { values_.push_back(v); }
    double median() { return at(0.5); }
    double worst() { return at(1.0); }
    double at(double q) {
        if (values_.empty()) return 0;
        std::sort(values_.begin(), values_.end());
        return values_[static_cast<size_t>(q * (values_.size() - 1))];
    }
    std::vector<double> values_;
};

void playRun(benchmark::State& state, bool checkpoints) {
    Samples frameUs, journalBytes, saveUs, writeUs, checkpointUs;
    for (auto _ : state) {
        state.PauseTiming();
        StoreFile f;
        if (!f.store->persistent()) {
            state.SkipWithError("no store file");
            break;
        }
        for (int i = 0; i < 40; ++i) f.store->setInt("Stars" + std::to_string(i), i % 4);
        f.store->save();
        state.ResumeTiming();
        int32_t score = 0;
        for (int frame = 0; score < kRunWrites; ++frame) {
            const auto start = WriteTimes::Clock::now();
            bool touched = false;
            if (frame % kFramesPerWrite == 0) {
                f.store->setInt("Score", ++score);
                touched = true;
            }
            if (frame % kFramesPerBatch == kFramesPerBatch / 2) {
                f.store->setAll({{"Lives", frame % 10},
                                 {"timeSet", std::to_string(frame)},
                                 {"timeSetNotification", std::to_string(frame + 600)}});
                touched = true;
            }
            const auto written = WriteTimes::Clock::now();
            if (checkpoints) f.store->checkpointSome();
            const auto end = WriteTimes::Clock::now();
            const double us = std::chrono::duration<double, std::micro>(end - start).count();
            // Which half of a long frame waited: the commits or the checkpoint's flushes.
            if (touched)
                writeUs.add(std::chrono::duration<double, std::micro>(written - start).count());
            checkpointUs.add(std::chrono::duration<double, std::micro>(end - written).count());
            // A frame that writes nothing and checkpoints nothing costs nothing to count.
            if (touched || us > 20) frameUs.add(us);
            journalBytes.add(static_cast<double>(f.store->journalBytes()));
        }
        const auto start = WriteTimes::Clock::now();
        f.store->save();  // the scene change after the results
        saveUs.add(
            std::chrono::duration<double, std::micro>(WriteTimes::Clock::now() - start).count());
    }
    state.counters["frame_median_us"] = frameUs.median();
    // The worst frame of a loaded machine is often the scheduler's, not the store's: the 99th
    // percentile shows which.
    state.counters["frame_p99_us"] = frameUs.at(0.99);
    const double worstFrame = frameUs.worst();
    state.counters["frame_worst_us"] = worstFrame;
    state.counters["write_worst_us"] = writeUs.worst();
    state.counters["checkpoint_worst_us"] = checkpointUs.worst();
    state.counters["journal_median_kb"] = journalBytes.median() / 1024;
    const double worstJournal = journalBytes.worst();
    state.counters["journal_worst_kb"] = worstJournal / 1024;
    state.counters["save_median_us"] = saveUs.median();
    const double worstSave = saveUs.worst();
    state.counters["save_worst_us"] = worstSave;
    // Below 1 meets the goal: the worst frame (a scene change's save included) against 4 ms, the
    // largest journal against 1 MB.
    state.counters["frame_vs_4ms"] = std::max(worstFrame, worstSave) / 4000;
    state.counters["journal_vs_1mb"] = worstJournal / (1024 * 1024);
}

void BM_RunWithCheckpoints(benchmark::State& state) {
    playRun(state, true);
}
BENCHMARK(BM_RunWithCheckpoints)->Iterations(8)->Unit(benchmark::kMillisecond);

void BM_RunWithoutCheckpoints(benchmark::State& state) {
    playRun(state, false);
}
BENCHMARK(BM_RunWithoutCheckpoints)->Iterations(8)->Unit(benchmark::kMillisecond);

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
