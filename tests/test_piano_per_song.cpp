// The piano per song and a press sounded as it arrives: a run sounds the same, bit for bit, whether
// the piano decoded every key or only the song's, and a press sounded between frames is not
// sounded again by the frame that handles it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "board_scene.h"
#include "engine/play_targets.h"
#include "engine/resources.h"
#include "harness/play_driver.h"
#include "song/MainMenuController.h"
#include "sound/AudioManager.h"
#include "sound/MidiPlayer.h"

namespace {

namespace tv = com::velut::tolvek;
using board_test::BoardRun;
using board_test::BoardScene;
using Tolvek::Utils::AudioManager;
using tv::MidiPlayer;

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Played {
    std::string wav;           // the whole run's mix, as the headless runner writes it
    std::size_t pianoBytes{};  // the piano's decoded samples once the run is over
    std::size_t songKeys{};    // distinct keys of the song
};

// Twinkle played by the autoplayer for 25 s, with the piano decoding every key or the song's.
Played playTwinkle(bool everyKey) {
    BoardRun run;
    tv::scenes::registerScenes(run.eng());
    tv::writeText(run.eng().store(), tv::StoredKeys::Levels, "twinkle");
    tv::writeInt(run.eng().store(), tv::StoredKeys::Sound, 1);
    run.eng().loadSceneNow(tv::scenes::kGameplayScene);
    auto* piano = run.eng().findObjectOfType<MidiPlayer>(true);
    EXPECT_NE(piano, nullptr);
    if (!piano) return {};
    piano->loadEveryKey = everyKey;
    const auto wav =
        std::filesystem::temp_directory_path() /
        ("tolvek_piano_" + std::to_string(everyKey) + "_" + std::to_string(::getpid()) + ".wav");
    EXPECT_TRUE(run.runner.writeAudioTo(wav));
    engine::PlayDriver driver(run.eng(), {}, true);
    while (run.runner.elapsed() < 25) {
        driver.beforeFrame(run.runner.elapsed());
        run.runner.frame();
    }
    EXPECT_TRUE(run.runner.finishAudio());
    Played out;
    out.wav = readAll(wav);
    std::filesystem::remove(wav);
    out.pianoBytes = AudioManager::Instance()->LoadedBytes();
    std::set<int> keys;
    if (const auto* loader = run.eng().findObjectOfType<tv::MainMenuController>(true))
        if (const auto& song = loader->loadedSong())
            for (const auto& row : *song->titledata)
                for (const NoteData& note : row->notes) keys.insert(note.nodeID);
    out.songKeys = keys.size();
    return out;
}

TEST(PianoPerSong, SoundsBitForBitAsTheWholePianoWithLessMemory) {
    const Played whole = playTwinkle(true);
    const Played perSong = playTwinkle(false);
    ASSERT_GT(whole.wav.size(), 48000u * 2 * 10);  // more than ten seconds were written
    EXPECT_TRUE(whole.wav == perSong.wav) << "the per-song piano sounds different";
    ASSERT_GT(perSong.songKeys, 0u);
    EXPECT_LT(perSong.songKeys, 88u);
    // Every key's sample is about the same size: the memory follows the share of keys decoded.
    EXPECT_LT(perSong.pianoBytes, whole.pianoBytes * (perSong.songKeys + 4) / 88);
    std::printf("whole piano %.2f MB, per song (%zu keys) %.2f MB\n", whole.pianoBytes / 1e6,
                perSong.songKeys, perSong.pianoBytes / 1e6);
}

// Every shipped song's piano fits in 16 MB (the whole piano is 26 MB).
TEST(PianoPerSong, EveryShippedSongsPianoFitsIn16MB) {
    const auto songs = engine::Resources::findAssetsDir(nullptr) / "songs";
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(songs)) {
        const std::string key = entry.path().stem().string();
        if (entry.path().extension() != ".json" || key == "catalogue") continue;
        SCOPED_TRACE(key);
        BoardRun run;
        tv::scenes::registerScenes(run.eng());
        tv::writeText(run.eng().store(), tv::StoredKeys::Levels, key);
        run.eng().loadSceneNow(tv::scenes::kGameplayScene);
        ASSERT_TRUE(
            run.runner.runUntil([] { return MidiPlayer::Instance()->IsInitialized(); }, 600));
        const std::size_t bytes = AudioManager::Instance()->LoadedBytes();
        EXPECT_LE(bytes, 16'000'000u);
        std::printf("%-10s %.2f MB\n", key.c_str(), bytes / 1e6);
        ++checked;
    }
    EXPECT_GE(checked, 10);
}

// A key the song does not use still sounds when something plays it: decoded on its first play.
TEST_F(BoardScene, AKeyOutsideTheSongDecodesWhenFirstPlayed) {
    open("twinkle");
    ASSERT_TRUE(runner.runUntil([] { return MidiPlayer::Instance()->IsInitialized(); }, 600));
    const std::size_t before = AudioManager::Instance()->LoadedBytes();
    MidiPlayer::Instance()->PlayPianoNote(108, 1.0f);
    runner.frame();
    ASSERT_EQ(runner.playedSounds().size(), 1u);
    EXPECT_EQ(runner.playedSounds()[0].clip, "108");
    EXPECT_GT(AudioManager::Instance()->LoadedBytes(), before);
}

// The clips played from a press on the lowest tile, over the frames after it, in order.
struct PressRun : BoardRun {
    // The run's first tile pressed (sounded ahead or not), then `framesAfter` frames.
    std::vector<std::string> pressFirstTile(bool ahead, int framesAfter, bool* soundedAhead) {
        tv::writeInt(eng().store(), tv::StoredKeys::Sound, 1);
        open("twinkle");
        EXPECT_TRUE(runner.runUntil([] { return MidiPlayer::Instance()->IsInitialized(); }, 600));
        startGame();
        engine::PlayTargets* targets = eng().playTargets();
        EXPECT_NE(targets, nullptr);
        if (!targets) return {};
        std::optional<engine::Vec2> point;
        EXPECT_TRUE(runner.runUntil(
            [&] {
                point = targets->columnPoint(0);
                for (int c = 1; c < 4 && point; ++c)
                    if (auto p = targets->columnPoint(c); p && p->y < point->y) point = p;
                for (const engine::PlayTile& t : targets->tiles())
                    if (!t.pressed && t.pressable && point && t.screen == *point) return true;
                return false;
            },
            600));
        const std::size_t before = runner.playedSounds().size();
        *soundedAhead = ahead && targets->soundPressNow(*point);
        const std::size_t betweenFrames = runner.playedSounds().size() - before;
        EXPECT_EQ(betweenFrames > 0, *soundedAhead);
        runner.press(50, *point);
        runner.frame();
        runner.release(50, *point);
        for (int i = 0; i < framesAfter; ++i) runner.frame();
        std::vector<std::string> clips;
        for (std::size_t i = before; i < runner.playedSounds().size(); ++i)
            clips.push_back(runner.playedSounds()[i].clip);
        return clips;
    }
};

TEST(PressAhead, SoundsOnceWhatTheFrameWouldHaveSounded) {
    // One engine at a time: the game's singletons follow the engine made last.
    bool none = false, sounded = false;
    std::vector<std::string> inFrame, early;
    int plainScore = 0, aheadScore = 0;
    {
        PressRun plain;
        inFrame = plain.pressFirstTile(false, 90, &none);
        plainScore = plain.score();
    }
    {
        PressRun ahead;
        early = ahead.pressFirstTile(true, 90, &sounded);
        aheadScore = ahead.score();
    }
    EXPECT_FALSE(none);
    EXPECT_TRUE(sounded);
    ASSERT_FALSE(inFrame.empty());
    EXPECT_EQ(early, inFrame);  // the same notes, none twice
    // The frame took the press as a press of the tile, as without the early sound.
    EXPECT_EQ(aheadScore, plainScore);
}

// Nothing sounds early off the board, on a pressed tile, or before the run has started.
TEST_F(BoardScene, NothingSoundsAheadWhereThePressWouldSoundNothing) {
    tv::writeInt(eng().store(), tv::StoredKeys::Sound, 1);
    open("twinkle");
    ASSERT_TRUE(runner.runUntil([] { return MidiPlayer::Instance()->IsInitialized(); }, 600));
    engine::PlayTargets* targets = eng().playTargets();
    ASSERT_NE(targets, nullptr);
    const std::size_t before = runner.playedSounds().size();
    for (const engine::PlayTile& t : targets->tiles())
        EXPECT_FALSE(targets->soundPressNow(t.screen)) << "before the start";
    startGame();
    EXPECT_FALSE(targets->soundPressNow({-10, -10}));
    EXPECT_EQ(runner.playedSounds().size(), before);
}

}  // namespace
