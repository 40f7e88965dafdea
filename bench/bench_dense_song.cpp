// The opening of the densest song the song check accepts without a warning, against the 50 ms a
// first frame may take: every row a chord of five notes (the piano's five voices; a sixth note at
// once draws the check's warning), 20,000 rows, so 100,000 notes, as many as the densest MIDI
// files authors have tried to import. Per sample a fresh gameplay scene loads the song from its
// file; reported are the median and the worst sample of the opening's longest frame (the scene's
// load counts as a frame) and of the longest frame that places rows (they are placed a slice a
// frame). Run by hand from the build folder:
//   ./bench_dense_song
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "common/StoredKeys.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "field/TolvekGameUIController.h"
#include "harness/headless_runner.h"
#include "scenes/Scenes.h"
#include "song/SongChecker.h"
#include "song/SongGrid.h"
#include "song/SongTileData.h"

namespace {

namespace tv = com::velut::tolvek;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 20000;
constexpr double kFirstFrameBudgetMs = 50;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Short rows of a chord of kPianoVoices keys, each held for its row.
std::shared_ptr<tv::SongTileData> densestSong() {
    auto song = std::make_shared<tv::SongTileData>();
    song->BPM = 120;
    song->tickPerQuarterNote = 480;
    song->denominator = 4;
    const float rowSeconds = 0.25f;
    for (int i = 0; i < kRows; ++i) {
        auto row = std::make_shared<tv::TileData>();
        row->type = tv::TileType::Normal;
        row->subType = tv::TileType::Normal;
        row->startTime = float(i) * rowSeconds;
        row->startTimeInTicks = float(i) * tv::kSongTicksPerRow;
        row->duration = rowSeconds;
        row->durationInTicks = tv::kSongTicksPerRow;
        row->score = 1;
        row->lastile = i + 1 == kRows;
        for (int k = 0; k < tv::kPianoVoices; ++k) {
            NoteData note;
            note.nodeID = 48 + 4 * k + i % 12;
            note.timeAppear = row->startTime;
            note.tickAppear = int(row->startTimeInTicks);
            note.duration = rowSeconds;
            note.durationInTick = tv::kSongTicksPerRow - 1;
            note.volume = 0.8f;
            row->notes.push_back(note);
        }
        song->titledata->push_back(row);
    }
    return song;
}

// The game's assets with one more song, "densest", beside its own.
struct DenseAssets {
    fs::path root = fs::temp_directory_path() / ("tolvek-dense-" + std::to_string(::getpid()));
    bool ok = false;
    DenseAssets() {
        const fs::path assets = engine::Resources::findAssetsDir("./bench_dense_song");
        fs::remove_all(root);
        fs::create_directories(root / "songs");
        for (const auto& entry : fs::directory_iterator(assets))
            if (entry.path().filename() != "songs")
                fs::create_symlink(fs::absolute(entry.path()), root / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(assets / "songs"))
            fs::create_symlink(fs::absolute(entry.path()),
                               root / "songs" / entry.path().filename());
        const auto song = densestSong();
        if (!tv::checkSong(*song).empty() || tv::densityWarning(*song)) {
            engine::logError("the bench's song is not one the check accepts without a warning");
            return;
        }
        std::ofstream(root / "songs" / "densest.json") << tv::dumpSong(*song);
        ok = true;
    }
    ~DenseAssets() { fs::remove_all(root); }
};

void BM_DensestSongFirstFrame(benchmark::State& state) {
    static DenseAssets assets;
    if (!assets.ok) {
        state.SkipWithError("no song to open");
        return;
    }
    std::vector<double> longest, generation, opening;
    for (auto _ : state) {
        engine::HeadlessOptions o;
        o.seed = 3;
        o.config.assetsDir = assets.root;
        engine::HeadlessRunner runner(std::move(o));
        engine::Engine& e = runner.engine();
        tv::scenes::registerScenes(e);
        tv::writeText(e.store(), tv::StoredKeys::Levels, "densest");
        auto t0 = Clock::now();
        e.loadSceneNow(tv::scenes::kGameplayScene);
        double worst = msSince(t0), rowsFrame = 0;
        const double opened = worst;
        // Rows are placed over several frames: every frame counts until they are all on the board
        // and the game has started, and a few after.
        int after = -1;
        for (int frame = 0; frame < 240 && after != 0; ++frame) {
            auto* controller = tv::TolvekGameUIController::Instance();
            const int before = controller ? controller->GetCountNoteActive() : 0;
            t0 = Clock::now();
            runner.frame();
            const double ms = msSince(t0);
            worst = std::max(worst, ms);
            controller = tv::TolvekGameUIController::Instance();
            const int now = controller ? controller->GetCountNoteActive() : 0;
            if (now > before) rowsFrame = std::max(rowsFrame, ms);
            if (after > 0) --after;
            if (after < 0 && controller && controller->gameStarted && now >= kRows) after = 5;
        }
        longest.push_back(worst);
        opening.push_back(opened);
        generation.push_back(rowsFrame);
        state.SetIterationTime((worst + opened) / 1000);
    }
    state.counters["longest_frame_median_ms"] = median(longest);
    state.counters["longest_frame_worst_ms"] = *std::max_element(longest.begin(), longest.end());
    state.counters["rows_frame_median_ms"] = median(generation);
    state.counters["rows_frame_worst_ms"] = *std::max_element(generation.begin(), generation.end());
    state.counters["scene_load_median_ms"] = median(opening);
    state.counters["budget_ms"] = kFirstFrameBudgetMs;
    state.counters["notes"] = double(kRows) * tv::kPianoVoices;
}
BENCHMARK(BM_DensestSongFirstFrame)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
