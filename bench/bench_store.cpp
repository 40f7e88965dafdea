// The cost a store access adds to a frame on the main thread, with the SQLite file in a temporary
// folder: every write is a committed transaction, reads come from memory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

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

void BM_SetInt(benchmark::State& state) {
    StoreFile f;
    if (!f.store->persistent()) state.SkipWithError("no store file");
    int32_t gems = 0;
    for (auto _ : state) f.store->setInt("Gems", ++gems);
}
BENCHMARK(BM_SetInt);

void BM_SetString(benchmark::State& state) {
    StoreFile f;
    if (!f.store->persistent()) state.SkipWithError("no store file");
    std::string stamp = "-8584975396854775808";
    for (auto _ : state) {
        stamp.back() = static_cast<char>('0' + state.iterations() % 10);
        f.store->setString("timeSet2", stamp);
    }
}
BENCHMARK(BM_SetString);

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
