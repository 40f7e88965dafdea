// The headless runner: its offline mix is written to a file as it is rendered (and kept nowhere
// else), and its report is made of the fields each subsystem contributes, under stable names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/StoredKeys.h"
#include "engine/audio_clip.h"
#include "engine/log.h"
#include "engine/play_report.h"
#include "engine/report.h"
#include "engine/wav.h"
#include "fake_board.h"
#include "harness/headless_runner.h"
#include "scenes/HeadlessReport.h"
#include "scenes/Scenes.h"
#include "temp_dir.h"

using namespace com::velut::tolvek;

namespace {

// Fixes the folder label, so a test just declares a TempDir and builds its file names from `path`.
struct TempDir : TempFolder {
    TempDir() : TempFolder("headless") {}
};

// Builds a clip whose samples all hold `value`, leaving channel count and rate at AudioClip's
// defaults. The tests below count on one sample per frame at the mixer's rate, so that 4800
// samples last 0.1 s.
std::shared_ptr<const engine::AudioClip> constant(float value, std::size_t frames) {
    auto c = std::make_shared<engine::AudioClip>();
    c->samples.assign(frames, value);
    return c;
}

// The error_code overload does not throw: a missing file counts as 0 bytes and fails the size
// expectation instead of ending the test with an exception.
std::uintmax_t sizeOf(const std::filesystem::path& p) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(p, ec);
    return ec ? 0 : size;
}

TEST(WavWriter, EachWriteReachesTheFileAndCloseFixesTheHeader) {
    TempDir dir;
    const auto path = dir.path / "stream.wav";
    engine::WavWriter wav;
    ASSERT_TRUE(wav.open(path, 2, 48000));
    const std::vector<float> block(2 * 4800, 0.25f);  // 0.1 s of stereo
    // Taken after open, so whatever open has already put in the file is not counted as growth from
    // the first block.
    std::uintmax_t before = sizeOf(path);
    for (int i = 0; i < 5; ++i) {
        // The count is in frames, not floats: the block's 9600 interleaved values are 4800 stereo
        // frames.
        ASSERT_TRUE(wav.write(block.data(), 4800));
        const std::uintmax_t now = sizeOf(path);
        EXPECT_GE(now, before + 4800 * 2 * 2) << "block " << i;  // 16-bit stereo, on disk already
        before = now;
    }
    EXPECT_EQ(wav.framesWritten(), 5 * 4800);
    // The file is read back only after close, since the lengths in a WAV header are not final
    // while blocks are still being added.
    ASSERT_TRUE(wav.close());
    auto back = engine::AudioClip::loadFile(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->channels, 2);
    EXPECT_EQ(back->frames(), 5u * 4800);
    // The last sample shows that the tail of the final block arrived; the tolerance is one step of
    // 16-bit audio.
    EXPECT_NEAR(back->sample(back->sampleCount() - 1), 0.25f, 1.0 / 32768);

    std::string error;
    // Opening does not create missing parent folders. The failure fills `error` and leaves the
    // writer closed, which is why the write after it is refused.
    EXPECT_FALSE(wav.open(dir.path / "no" / "such" / "dir.wav", 2, 48000, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(wav.write(block.data(), 4800));  // nothing open
}

TEST(HeadlessAudio, EveryFramesMixGoesToTheFileAsItIsRendered) {
    TempDir dir;
    const auto path = dir.path / "run.wav";
    engine::HeadlessRunner runner;
    // Asked for before the first frame, so that sample 0 of the file is the start of the clip.
    ASSERT_TRUE(runner.writeAudioTo(path));
    runner.engine().mixer().play(constant(0.5f, 4800), 1.0f);
    runner.frames(30);
    // Half a second of frames at 1/60 s is exactly 24000 output frames, already on disk.
    EXPECT_EQ(runner.audioFramesWritten(), 24000);
    // 24000 frames of two 16-bit channels are 96000 bytes, and they must be there before
    // finishAudio is called.
    EXPECT_GE(sizeOf(path), 24000u * 2 * 2);
    runner.frames(30);
    ASSERT_TRUE(runner.finishAudio());
    auto back = engine::AudioClip::loadFile(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->frames(), 48000u);
    EXPECT_NEAR(back->sample(0), 0.5f, 1e-3);  // the mix itself: the clip from the first frame
    // The index counts interleaved samples, so 2 * 24000 is the left channel at 0.5 s, long after
    // the 0.1 s clip has ended.
    EXPECT_NEAR(back->sample(2 * 24000), 0.0f, 1e-6);
}

TEST(HeadlessAudio, WithoutAFileTheMixStillRunsAndNothingIsKept) {
    engine::HeadlessRunner runner;
    auto voice = runner.engine().mixer().play(constant(0.5f, 4800), 1.0f);
    runner.frames(12);  // 0.2 s: the 0.1 s clip has played out
    EXPECT_FALSE(runner.engine().mixer().isPlaying(voice));
    // The mixer counts what it renders whether or not a file is open: 12 frames of 800 make 9600.
    // The runner's own count covers only what went to a file.
    EXPECT_EQ(runner.engine().mixer().framesRendered(), 9600);
    EXPECT_EQ(runner.audioFramesWritten(), 0);
    std::string error;
    EXPECT_FALSE(runner.writeAudioTo("/nonexistent/dir/x.wav", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(runner.finishAudio());  // nothing to finish
}

TEST(Report, FragmentsEachAddTheirOwnFields) {
    engine::HeadlessRunner runner;
    engine::Report report;
    report.add("a", [](engine::Engine&, nlohmann::json& r) { r["one"] = 1; });
    report.add("b", [](engine::Engine& e, nlohmann::json& r) { r["frames"] = e.frameCount(); });
    // Adding under a name already taken swaps the whole fragment: "a" is still listed once, and
    // its earlier field "one" is gone from the built report.
    report.add("a", [](engine::Engine&, nlohmann::json& r) { r["two"] = 2; });  // replaces "a"
    runner.frames(3);
    EXPECT_EQ(report.names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(report.has("b"));
    EXPECT_FALSE(report.has("c"));
    EXPECT_EQ(report.build(runner.engine()), (nlohmann::json{{"two", 2}, {"frames", 3}}));

    std::vector<std::string> logged;
    // The sink holds a reference to the local `logged`, so it has to be reset before this test
    // returns. Each message is copied into a string because a string_view does not own its text.
    engine::setLogSink([&](engine::LogLevel, std::string_view m) { logged.emplace_back(m); });
    // A different fragment writing a field that "a" already wrote: unlike re-adding a name, this
    // clash keeps the first value and logs one message naming the field.
    report.add("c", [](engine::Engine&, nlohmann::json& r) { r["two"] = 22; });
    const auto built = report.build(runner.engine());
    engine::setLogSink({});
    EXPECT_EQ(built["two"], 2);  // the first writer keeps the field
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("\"two\""), std::string::npos);
}

// These comparisons are exact. 1.2f simply widened to double is about 1.20000005 and would not
// equal 1.2, so the conversion has to go through the short decimal form.
TEST(Report, SinglePrecisionRealsReadAsTheyPrint) {
    EXPECT_EQ(engine::reportReal(1.2f), 1.2);
    EXPECT_EQ(engine::reportReal(0.0f), 0.0);
    EXPECT_EQ(engine::reportReal(-0.1f), -0.1);
}

// The report's fields are read by scripts: every one of them stays, under its name.
TEST(Report, TheGameplaySceneReportKeepsItsFields) {
    engine::HeadlessRunner runner;
    scenes::registerScenes(runner.engine());
    // The song is read from the store, so it must be written before the scene is loaded.
    writeText(runner.engine().store(), StoredKeys::Levels, "twinkle");
    runner.engine().loadSceneNow(scenes::kGameplayScene);
    // Two seconds at 60 frames each give the 120 frames expected below.
    runner.seconds(2);
    const auto report = scenes::gameplayReport(runner.engine());
    std::set<std::string> names;
    for (auto it = report.begin(); it != report.end(); ++it) names.insert(it.key());
    const std::set<std::string> fields = {"ads",           "advertCalls",     "crownBars",
                                          "flags",         "frames",          "gameStarted",
                                          "highScore",     "isInit",          "lastDualTileIndex",
                                          "lastRun",       "numTileConsumed", "numTileGenerated",
                                          "panels",        "pianoLoaded",     "pianoSamples",
                                          "progress",      "resultsTexts",    "rows",
                                          "runsScored",    "score",           "snapshots",
                                          "songLoadError", "soundsPlayed",    "speedExtra",
                                          "speedModifier", "speedRatio",      "stage",
                                          "store",         "ticksPerTile",    "tileRowHeight",
                                          "tilesOnBoard",  "timeScale",       "vibrations",
                                          "scene"};
    // Scripts read these: fields are added, never renamed or dropped.
    for (const std::string& field : fields) EXPECT_TRUE(names.count(field)) << field;
    EXPECT_EQ(report["scene"], scenes::kGameplayScene);
    EXPECT_EQ(report["frames"], 120);
    EXPECT_EQ(report["rows"], 167);
    // With no load error the field is still present and holds null, as the name check above
    // requires.
    EXPECT_TRUE(report["songLoadError"].is_null());
    EXPECT_EQ(report["speedRatio"], 1.2);
    EXPECT_EQ(report["pianoSamples"], 88);
    EXPECT_EQ(report["store"]["Levels"], "twinkle");
    EXPECT_EQ(report["timeScale"], 1.0);
}

TEST(Report, TheHandsFieldsComeFromThePlatformAndThePlayTargets) {
    engine::HeadlessRunner runner;
    engine::Report report;
    // The last argument turns on the per-tile "tiles" list, which is left out by default.
    engine::addPlayReport(report, nullptr, true);
    auto empty = report.build(runner.engine());  // no board: no tiles
    EXPECT_EQ(empty["tilesOnBoard"], 0);
    EXPECT_EQ(empty["tiles"], nlohmann::json::array());
    EXPECT_EQ(empty["snapshots"], nlohmann::json::array());

    // Each entry gives the pass, the column and, optionally, whether the tile is long. Both tiles
    // report index 0, as the index starts again in each pass.
    fake::buildBoard(runner.engine(), {{0, 2}, {1, 0, true}});
    runner.engine().platform().vibrator().vibrate(50);
    runner.engine().platform().vibrator().vibrate();
    // The same Report is built a second time: its fragments read the engine when build is called,
    // so the new board and vibrations show up without adding anything again.
    const auto r = report.build(runner.engine());
    // Calls are listed in order; one without a duration appears as the text "default" instead of a
    // number.
    EXPECT_EQ(r["vibrations"], (nlohmann::json{50, "default"}));
    EXPECT_EQ(r["tilesOnBoard"], 2);
    // Stops here on a wrong count, since the lines below index the array. The first tile is
    // compared as a whole object, so an extra field would fail too. Its height of 300 around a
    // centre at -150 puts its bottom edge at 0, the top of the screen.
    ASSERT_EQ(r["tiles"].size(), 2u);
    // The first tile stands just above the top edge: its centre is 150 px above the screen, in
    // pixels from the top left.
    EXPECT_EQ(r["tiles"][0], (nlohmann::json{{"pass", 0},
                                             {"index", 0},
                                             {"column", 2},
                                             {"x", 135.0},
                                             {"y", 1110.0},
                                             {"height", 300.0},
                                             {"type", "Normal"},
                                             {"tag", "Tile"},
                                             {"pressed", false},
                                             {"screenX", 675.0},
                                             {"screenY", -150.0}}));
    EXPECT_EQ(r["tiles"][1]["pass"], 1);
    EXPECT_EQ(r["tiles"][1]["index"], 0);
    EXPECT_EQ(r["tiles"][1]["type"], "LongNote");

    engine::Report withoutTiles;
    engine::addPlayReport(withoutTiles);
    // Without the list the key is absent altogether, even with a board present, whereas an enabled
    // list with no board gives an empty array.
    EXPECT_FALSE(withoutTiles.build(runner.engine()).contains("tiles"));
}

}  // namespace
