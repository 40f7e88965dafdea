// The listening command: a song's rows played as a perfect player taps them, rendered to a WAV
// whose note onsets follow the song.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "app/listen_command.h"
#include "audio_analysis.h"
#include "engine/audio_clip.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "sound/SongListener.h"
#include "sound_world.h"

namespace {

namespace tv = com::velut::tolvek;
constexpr double kDt = 1.0 / 60.0;

NoteData note(float timeAppear, int id) {
    NoteData n;
    n.timeAppear = timeAppear;
    n.nodeID = id;
    n.volume = 1.0f;
    return n;
}

std::shared_ptr<tv::TileData> row(float duration, std::vector<NoteData> notes,
                                  float soundDelay = 0) {
    auto r = std::make_shared<tv::TileData>();
    r->type = tv::TileType::Normal;
    r->duration = duration;
    r->soundDelay = soundDelay;
    r->notes = std::move(notes);
    return r;
}

// When each note of the song is due, by the player's rules: row k tapped after the durations
// before it over the ratio, each note its distance from the row's first note (plus the sound
// delay) over the ratio after that.
std::vector<double> dueTimes(const tv::SongTileData& song, double ratio) {
    std::vector<double> out;
    double tap = 0;
    for (const auto& r : *song.titledata) {
        for (const auto& n : r->notes)
            out.push_back(tap +
                          (n.timeAppear - r->notes.front().timeAppear + r->soundDelay) / ratio);
        tap += r->duration / ratio;
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end(),
                          [](double a, double b) { return std::fabs(a - b) < 1e-6; }),
              out.end());
    return out;
}

std::vector<double> onsetSeconds(const std::vector<std::int64_t>& frames) {
    std::vector<double> out;
    for (auto f : frames) out.push_back(double(f - frames.front()) / 48000.0);
    return out;
}

TEST(SongListener, TheRenderedOnsetsFollowTheRows) {
    const auto assets = sound_test::makeToneAssets("listener");
    tv::SongTileData song;
    *song.titledata = {row(0.36f, {note(0.0f, 60)}),
                       row(0.5f, {note(0.36f, 62), note(0.66f, 64)}),  // a second note 0.25 s on
                       row(0.3f, {note(0.86f, 65)}, 0.3f),  // sounds 0.25 s after its tap
                       row(0.42f, {note(1.16f, 67), note(1.16f, 71)}),  // a chord
                       row(0.6f, {note(1.58f, 72)})};
    std::filesystem::create_directories(assets / "songs");
    std::ofstream(assets / "songs" / "probe.json") << tv::dumpSong(song);
    const auto wav = assets / "probe.wav";
    std::ostringstream progress;
    ASSERT_EQ(app::renderListenWav("probe", wav, assets, progress), 0);
    EXPECT_NE(progress.str().find("wrote"), std::string::npos);

    auto clip = engine::AudioClip::loadFile(wav);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->channels, 2);
    const auto heard =
        onsetSeconds(audio_test::burstOnsets(audio_test::leftChannel(clip->toFloat())));
    const auto due = dueTimes(song, tv::SongListener::kSpeedRatio);
    ASSERT_EQ(heard.size(), due.size());
    for (std::size_t i = 0; i < due.size(); ++i) {
        // A tap lands in the first frame at or after its time, and a delayed note in the first
        // frame at or after its time from the tap: at most two frames late, never early.
        EXPECT_GE(heard[i], due[i] - 1e-6) << i;
        EXPECT_LE(heard[i], due[i] + 2 * kDt + 1e-6) << i;
    }
    std::filesystem::remove_all(assets);
}

TEST(SongListener, AMissingSongIsReportedAndWritesNothing) {
    const auto assets = sound_test::makeToneAssets("listener_missing");
    std::vector<std::string> logged;
    engine::setLogSink([&](engine::LogLevel, std::string_view m) { logged.emplace_back(m); });
    std::ostringstream progress;
    EXPECT_EQ(app::renderListenWav("nosuchsong", assets / "x.wav", assets, progress), 1);
    EXPECT_EQ(app::renderListenWav("../songs/x", assets / "x.wav", assets, progress), 1);
    engine::setLogSink({});
    EXPECT_FALSE(std::filesystem::exists(assets / "x.wav"));
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("nosuchsong"), std::string::npos);
    std::filesystem::remove_all(assets);
}

// A key that leaves "songs/" (here for a subfolder) is refused as the game's song loader refuses
// it, even where a file is there to be read.
TEST(SongListener, ASongKeyIsCheckedAsTheGameChecksIt) {
    const auto assets = sound_test::makeToneAssets("listener_key");
    tv::SongTileData song;
    *song.titledata = {row(0.5f, {note(0.0f, 60)})};
    std::filesystem::create_directories(assets / "songs" / "sub");
    std::ofstream(assets / "songs" / "sub" / "probe.json") << tv::dumpSong(song);
    std::ofstream(assets / "songs" / "probe.json") << tv::dumpSong(song);
    std::vector<std::string> logged;
    engine::setLogSink([&](engine::LogLevel, std::string_view m) { logged.emplace_back(m); });
    std::ostringstream progress;
    EXPECT_EQ(app::renderListenWav("sub/probe", assets / "x.wav", assets, progress), 1);
    engine::setLogSink({});
    EXPECT_FALSE(std::filesystem::exists(assets / "x.wav"));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "cannot listen to \"sub/probe\": bad store id");
    EXPECT_EQ(app::renderListenWav("probe", assets / "x.wav", assets, progress), 0);
    std::filesystem::remove_all(assets);
}

// A progress stream that looks at the output file each time a line is flushed.
struct ProgressWatcher : std::stringbuf {
    std::function<void(const std::string&)> onLine;
    int sync() override {
        onLine(str());
        str({});
        return 0;
    }
};

// The render goes to the file as it is made, not kept whole in memory until the end.
TEST(SongListener, TheRenderIsWrittenToTheFileAsItGoes) {
    const auto assets = sound_test::makeToneAssets("listener_stream");
    tv::SongTileData song;
    for (int i = 0; i < 16; ++i) song.titledata->push_back(row(0.6f, {note(0.6f * i, 60 + i)}));
    std::filesystem::create_directories(assets / "songs");
    std::ofstream(assets / "songs" / "long.json") << tv::dumpSong(song);
    const auto wav = assets / "long.wav";
    std::uintmax_t bytesAtFiveSeconds = 0;
    bool sawFiveSeconds = false;
    ProgressWatcher watcher;
    watcher.onLine = [&](const std::string& line) {
        if (line.find(": 5 s, row") == std::string::npos) return;
        sawFiveSeconds = true;
        std::error_code ec;
        bytesAtFiveSeconds = std::filesystem::file_size(wav, ec);
        if (ec) bytesAtFiveSeconds = 0;
    };
    std::ostream progress(&watcher);
    ASSERT_EQ(app::renderListenWav("long", wav, assets, progress), 0);
    ASSERT_TRUE(sawFiveSeconds);
    // 16-bit stereo at 48 kHz: at least the five seconds already rendered are on disk.
    EXPECT_GE(bytesAtFiveSeconds, 5u * 48000 * 2 * 2);
    auto clip = engine::AudioClip::loadFile(wav);
    ASSERT_NE(clip, nullptr);  // and the finished file's header tells its real length
    EXPECT_NEAR(double(clip->frames()) / 48000.0, std::filesystem::file_size(wav) / 192000.0, 0.01);
    std::filesystem::remove_all(assets);
}

// The shipped song with the real piano: every onset the song calls for is heard, on time.
TEST(SongListener, TwinkleOnThePianoSoundsEveryNoteOnTime) {
    const auto assets = engine::Resources::findAssetsDir(nullptr);
    engine::Resources res(assets);
    auto text = res.loadText("songs/twinkle");
    ASSERT_TRUE(text);
    auto song = tv::parseSong(*text);
    ASSERT_NE(song, nullptr);
    const auto wav = std::filesystem::temp_directory_path() /
                     ("tolvek_twinkle_" + std::to_string(::getpid()) + ".wav");
    std::ostringstream progress;
    ASSERT_EQ(app::renderListenWav("twinkle", wav, assets, progress), 0);
    auto clip = engine::AudioClip::loadFile(wav);
    std::filesystem::remove(wav);
    ASSERT_NE(clip, nullptr);
    const auto mono = audio_test::leftChannel(clip->toFloat());
    EXPECT_LE(audio_test::peak(mono), 0.95f);

    // Times from the first sound of the render.
    std::size_t first = 0;
    while (first < mono.size() && std::fabs(mono[first]) < 1e-4f) ++first;
    std::vector<double> heard;
    for (auto f : audio_test::energyOnsets(mono, 48000))
        heard.push_back(double(f - std::int64_t(first)) / 48000.0);
    auto isHeard = [&](double t) {
        return t == 0.0 || std::any_of(heard.begin(), heard.end(),
                                       [&](double h) { return std::fabs(h - t) < 0.03; });
    };
    // Every tap of the perfect player is heard on time.
    double tap = 0;
    for (const auto& r : *song->titledata) {
        EXPECT_TRUE(isHeard(tap)) << "no onset near the tap at " << tap << " s";
        tap += r->duration / tv::SongListener::kSpeedRatio;
    }
    // So is nearly every later note of a row: a soft bass note entering under ringing treble is
    // beyond this simple detector, not missing from the mix (the tone test above times every one).
    const auto due = dueTimes(*song, tv::SongListener::kSpeedRatio);
    const auto matched = std::count_if(due.begin(), due.end(), isHeard);
    EXPECT_GE(double(matched), 0.97 * double(due.size()));
    EXPECT_LE(double(heard.size()), 1.03 * double(due.size()));  // and hardly anything else
    // The render ends after the piano has rung out.
    EXPECT_GT(double(mono.size()) / 48000.0, due.back() + 1.0);
}

}  // namespace
