// The piano note player: loading over frames, the note table, and when each note of a played row
// reaches the mix.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "audio_analysis.h"
#include "common/SceneIndex.h"
#include "common/StoredKeys.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "engine/time.h"
#include "scenes/HeadlessReport.h"
#include "scenes/Scenes.h"
#include "sound/AudioManager.h"
#include "sound/MidiPlayer.h"
#include "sound_world.h"

namespace {

using com::velut::tolvek::MidiPlayer;
using Tolvek::Utils::AudioManager;

NoteData note(float timeAppear, int id, float volume = 1.0f) {
    NoteData n;
    n.timeAppear = timeAppear;
    n.nodeID = id;
    n.volume = volume;
    return n;
}

// Plays a row from inside a frame, as a tile's press handler does.
struct Tapper : engine::Component {
    std::function<void()> pending;
    void update() override {
        if (pending) std::exchange(pending, nullptr)();
    }
};

class MidiPlayerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { assets = sound_test::makeToneAssets("midi_player", {60}); }
    static void TearDownTestSuite() { std::filesystem::remove_all(assets); }

    // A scene object with the player, as the gameplay scene has it; loaded after `frames` frames.
    MidiPlayer& scenePlayer(sound_test::SoundWorld& w) {
        auto& obj = w.eng->createObject("MidiPlayer");
        auto& label = w.eng->createObject("Status").addComponent<engine::Text>();
        auto& player = obj.addComponent<MidiPlayer>();
        player.status_Text = label.ref<engine::Text>();
        return player;
    }
    // Plays `row` in the next frame; the output frame at which that frame's mix begins (the tap).
    std::int64_t tap(sound_test::SoundWorld& w, std::vector<NoteData> row, float ratio, float delay,
                     bool respectTimeStamps = true) {
        auto* tapper = w.eng->findObjectOfType<Tapper>();
        if (!tapper) tapper = &w.eng->createObject("Tile").addComponent<Tapper>();
        tapper->pending = [=] {
            MidiPlayer::Instance()->PlayPianoNotes(row, ratio, respectTimeStamps, delay);
        };
        const std::int64_t at = w.nextAudioFrame();
        w.frame();
        return at;
    }
    std::vector<double> onsetSecondsAfter(const sound_test::SoundWorld& w, std::int64_t tapFrame) {
        std::vector<double> out;
        for (auto f : audio_test::burstOnsets(w.left(), 0.05f))
            out.push_back(double(f - tapFrame) / 48000.0);
        return out;
    }

    static inline std::filesystem::path assets;
};

TEST_F(MidiPlayerTest, LoadsEveryKeyOverFramesWithinTheRealTimeBudget) {
    // Each sample costs 7 ms of real time here, so a frame takes three before the 20 ms are up.
    sound_test::SoundWorld w(assets, 0.007);
    MidiPlayer& player = scenePlayer(w);
    w.frame();  // start: Initialize, and the first frame's share of samples
    EXPECT_FALSE(player.IsInitialized());
    const std::size_t afterFirstFrame = player.pianoSoundIndexByID.size();
    EXPECT_GE(afterFirstFrame, 2u);
    EXPECT_LE(afterFirstFrame, 4u);
    int frames = 1;
    while (!player.IsInitialized() && frames < 100) {
        w.frame();
        ++frames;
    }
    ASSERT_TRUE(player.IsInitialized());
    EXPECT_GT(frames, 20);
    EXPECT_TRUE(player.ShouldPlay());
    EXPECT_EQ(player.pianoSoundIndexByID.size(), 88u);
    EXPECT_EQ(player.pianoSoundIndexByName.size(), 88u);
    // Ids run in note order; the missing key is entered as -1 and takes no id.
    EXPECT_EQ(player.pianoSoundIndexByID.at(21), 0);
    EXPECT_EQ(player.pianoSoundIndexByID.at(59), 38);
    EXPECT_EQ(player.pianoSoundIndexByID.at(60), -1);
    EXPECT_EQ(player.pianoSoundIndexByID.at(61), 39);
    EXPECT_EQ(player.pianoSoundIndexByName.at("108"), 86);
    EXPECT_EQ(player.status_Text->text, "After Load Sound:86");
    EXPECT_FLOAT_EQ(AudioManager::Instance()->Volume(), 0.8f);
    EXPECT_TRUE(player.auPlaySoundNotes);  // the object's own source
}

// On the real board in the headless runner, whose real time is the sum of frame times and stands
// still inside a frame, a work clock bounds each frame's share: here each read of it costs 7 ms,
// so no frame loads more than three samples and the board's first frame is no long one.
TEST(PianoOnTheBoard, LoadsOverFramesByAWorkClockWhereRealTimeStandsStill) {
    MidiPlayer::workClock = [t = 0.0]() mutable { return t += 0.007; };
    engine::HeadlessRunner runner;
    engine::Engine& e = runner.engine();
    com::velut::tolvek::scenes::registerScenes(e);
    writeText(e.store(), com::velut::tolvek::StoredKeys::Levels, "twinkle");
    e.loadSceneNow(com::velut::tolvek::scenes::kGameplayScene);
    std::vector<int> loaded;  // samples after each frame
    while (loaded.size() < 200 && (loaded.empty() || loaded.back() < 88)) {
        runner.frame();
        loaded.push_back(com::velut::tolvek::scenes::gameplayReport(e)["pianoSamples"].get<int>());
    }
    MidiPlayer::workClock = {};
    ASSERT_EQ(loaded.back(), 88);
    EXPECT_GT(loaded.size(), 20u);
    for (std::size_t i = 0; i < loaded.size(); ++i)
        EXPECT_LE(loaded[i] - (i ? loaded[i - 1] : 0), 3) << "frame " << i;
}

TEST_F(MidiPlayerTest, WithoutALabelTheMessagesAreSkipped) {
    sound_test::SoundWorld w(assets);
    auto& player = w.eng->createObject("MidiPlayer").addComponent<MidiPlayer>();
    w.frames(2);
    EXPECT_TRUE(player.IsInitialized());
    EXPECT_EQ(player.gameObject().getComponents<engine::AudioSource>().size(), 1u);
}

TEST_F(MidiPlayerTest, ATilePlayedBeforeLoadingFinishesSoundsOnlyWhatIsLoaded) {
    std::vector<std::string> logged;
    engine::setLogSink([&](engine::LogLevel, std::string_view m) { logged.emplace_back(m); });
    sound_test::SoundWorld w(assets, 0.007);
    MidiPlayer& player = scenePlayer(w);
    // Before any sample: silent, and nothing raised or logged.
    player.PlayPianoNotes({note(0, 21), note(0, 108)}, 1.2f, true, 0);
    player.PlayPianoNote(21, 1);
    w.frame();
    // While loading: the low keys are in, the high ones not yet.
    ASSERT_FALSE(player.IsInitialized());
    ASSERT_TRUE(player.pianoSoundIndexByID.contains(21));
    ASSERT_FALSE(player.pianoSoundIndexByID.contains(108));
    player.PlayPianoNotes({note(0, 108), note(0, 21)}, 1.2f, true, 0);
    w.frame();
    engine::setLogSink({});
    EXPECT_TRUE(logged.empty());
    EXPECT_EQ(audio_test::burstOnsets(w.left()).size(), 1u);  // one note, in the second frame
    int playing = 0;
    for (auto& v : AudioManager::Instance()->sfxPlayers)
        if (v->isPlaying()) {
            ++playing;
            EXPECT_EQ(v->clip->name, "21");
        }
    EXPECT_EQ(playing, 1);
}

// The row of the game's own timing rules: notes at 10.0 s and 10.5 s at ratio 1.2 sound at the
// tap and 0.5 / 1.2 = 0.4167 s after it; a sound delay of 0.3 moves both by 0.3 / 1.2 = 0.25 s.
// A delayed note sounds in the first frame at or after its time, so within one frame late.
TEST_F(MidiPlayerTest, RowNotesSoundAtTheirOffsetsScaledByTheRatio) {
    struct Case {
        float soundDelay;
        double first, second;
    };
    for (const Case& c : {Case{0.0f, 0.0, 0.5 / 1.2}, Case{0.3f, 0.25, 0.25 + 0.5 / 1.2}}) {
        SCOPED_TRACE(c.soundDelay);
        sound_test::SoundWorld w(assets);
        scenePlayer(w);
        w.frames(3);
        const auto at = tap(w, {note(10.0f, 64), note(10.5f, 67)}, 1.2f, c.soundDelay);
        w.seconds(1.0);
        const auto onsets = onsetSecondsAfter(w, at);
        ASSERT_EQ(onsets.size(), 2u);
        EXPECT_GE(onsets[0], c.first - 1e-9);
        EXPECT_LT(onsets[0], c.first + sound_test::SoundWorld::kDt);
        EXPECT_GE(onsets[1], c.second - 1e-9);
        EXPECT_LT(onsets[1], c.second + sound_test::SoundWorld::kDt);
        if (c.soundDelay == 0.0f) {
            EXPECT_EQ(onsets[0], 0.0);  // the tap's own frame
        }
    }
}

TEST_F(MidiPlayerTest, NotesOfOneTimeSoundAsAChordAtTheirVolume) {
    sound_test::SoundWorld w(assets);
    scenePlayer(w);
    w.frames(3);
    const auto at =
        tap(w, {note(2.0f, 64, 0.5f), note(2.0f, 67, 0.5f), note(2.0f, 71, 0.5f)}, 1.2f, 0);
    w.frames(2);
    const auto onsets = onsetSecondsAfter(w, at);
    ASSERT_EQ(onsets.size(), 1u);
    EXPECT_EQ(onsets[0], 0.0);
    // Three tones at back-end volume 0.8 x 0.5 = 0.4.
    EXPECT_NEAR(w.left()[static_cast<std::size_t>(at) + 100], 3 * 0.5f * 0.4f, 1e-5);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(AudioManager::Instance()->sfxPlayers[i]->volume(), 0.4f);
}

TEST_F(MidiPlayerTest, EmptyRowsMissingSamplesAndUnknownKeysAreSilentButSpareTheRest) {
    sound_test::SoundWorld w(assets);
    MidiPlayer& player = scenePlayer(w);
    w.frames(3);
    player.PlayPianoNotes({}, 1.2f, true, 0);
    w.frames(2);
    EXPECT_EQ(audio_test::peak(w.audio), 0.0f);
    // 60 has no sample, 12 and 120 are off the keyboard; 72 still sounds, 0.5 s later.
    const auto at =
        tap(w, {note(1.0f, 60), note(1.2f, 12), note(1.3f, 120), note(1.6f, 72)}, 1.2f, 0);
    w.seconds(1.0);
    const auto onsets = onsetSecondsAfter(w, at);
    ASSERT_EQ(onsets.size(), 1u);
    EXPECT_NEAR(onsets[0], 0.5, sound_test::SoundWorld::kDt);
}

TEST_F(MidiPlayerTest, DelayedNotesWaitInGameTime) {
    sound_test::SoundWorld w(assets);
    scenePlayer(w);
    w.frames(3);
    const auto at = tap(w, {note(0.0f, 64), note(0.5f, 67)}, 1.0f, 0);
    w.frames(6);
    engine::Time::setTimeScale(0);  // the revive offer: the board and delayed notes stop
    w.seconds(2.0);
    engine::Time::setTimeScale(1);
    w.seconds(1.0);
    const auto onsets = onsetSecondsAfter(w, at);
    ASSERT_EQ(onsets.size(), 2u);
    EXPECT_NEAR(onsets[1], 2.5, 2 * sound_test::SoundWorld::kDt);
}

TEST_F(MidiPlayerTest, WithoutTimeStampsEveryNoteSoundsAtOnceAtMasterVolume) {
    sound_test::SoundWorld w(assets);
    scenePlayer(w);
    w.frames(3);
    const auto at = tap(w, {note(0.0f, 64, 0.25f), note(0.5f, 67, 0.25f)}, 1.2f, 0.3f, false);
    w.frames(2);
    EXPECT_EQ(audio_test::burstOnsets(w.left()), std::vector<std::int64_t>{at});
    EXPECT_NEAR(w.left()[static_cast<std::size_t>(at) + 10], 2 * 0.5f * 0.8f, 1e-5);
}

TEST_F(MidiPlayerTest, ANonPositiveRatioPlaysAtSongTimingInsteadOfNever) {
    std::vector<std::string> logged;
    engine::setLogSink([&](engine::LogLevel, std::string_view m) { logged.emplace_back(m); });
    sound_test::SoundWorld w(assets);
    scenePlayer(w);
    w.frames(3);
    const auto at = tap(w, {note(0.0f, 64), note(0.5f, 67)}, 0.0f, 0);
    w.seconds(1.0);
    engine::setLogSink({});
    const auto onsets = onsetSecondsAfter(w, at);
    ASSERT_EQ(onsets.size(), 2u);
    EXPECT_NEAR(onsets[1], 0.5, sound_test::SoundWorld::kDt);
    EXPECT_EQ(logged.size(), 1u);
}

TEST_F(MidiPlayerTest, AModeSwitchReloadsTheSamplesOnNewVoices) {
    sound_test::SoundWorld w(assets);
    MidiPlayer& player = scenePlayer(w);
    w.frames(3);
    AudioManager& am = *AudioManager::Instance();
    int completed = 0;
    am.SetAudioType(true, [&] { ++completed; });
    EXPECT_EQ(w.eng->store().getInt("onbestperforment"), 1);
    w.frames(2);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(player.IsInitialized());
    EXPECT_EQ(player.pianoSoundIndexByID.size(), 88u);
    // The pool mode releases only the (absent) pool: the clip list keeps the first load.
    EXPECT_EQ(player.pianoSoundIndexByID.at(21), 87);
    am.SetAudioType(false, [&] { ++completed; });
    w.frames(2);
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(player.pianoSoundIndexByID.at(21), 0);
    EXPECT_EQ(am.sfxPlayers.size(), 5u);
    const auto at = tap(w, {note(0.0f, 64)}, 1.2f, 0);
    w.frames(2);
    EXPECT_EQ(onsetSecondsAfter(w, at), std::vector<double>{0.0});
}

}  // namespace
