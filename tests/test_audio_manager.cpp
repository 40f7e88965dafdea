// The sound back end: voice choice, master volume, loading by id, and the unused pool mode.
#include <gtest/gtest.h>

#include <filesystem>

#include "audio_analysis.h"
#include "engine/resources.h"
#include "engine/store.h"
#include "sound/AudioManager.h"
#include "sound_world.h"

namespace {

using Tolvek::Utils::AudioManager;

class AudioManagerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { assets = sound_test::makeToneAssets("audio_manager"); }
    static void TearDownTestSuite() { std::filesystem::remove_all(assets); }

    AudioManager& backEnd() { return *AudioManager::Instance(); }
    // A clip of `seconds` at a constant `level`, named `name`.
    static std::shared_ptr<const engine::AudioClip> tone(std::string name, double seconds,
                                                         float level = 0.5f) {
        auto c = std::make_shared<engine::AudioClip>();
        c->name = std::move(name);
        c->samples.assign(static_cast<std::size_t>(seconds * 48000), level);
        return c;
    }
    std::string clipOnVoice(int i) {
        auto* v = backEnd().sfxPlayers[static_cast<std::size_t>(i)].get();
        return v && v->clip ? v->clip->name : "";
    }

    static inline std::filesystem::path assets;
    sound_test::SoundWorld world{assets};
};

TEST_F(AudioManagerTest, FirstUseCreatesTheMusicSourceAndFiveQuietVoices) {
    EXPECT_EQ(backEnd().LoadSound(tone("a", 1)), 0);
    EXPECT_TRUE(backEnd().isInitialized);
    EXPECT_TRUE(backEnd().bgmPlayer);
    ASSERT_EQ(backEnd().sfxPlayers.size(), 5u);
    for (auto& v : backEnd().sfxPlayers) {
        ASSERT_TRUE(v);
        EXPECT_FALSE(v->playOnAwake);
        EXPECT_EQ(v->dopplerLevel, 0.0f);
        EXPECT_TRUE(v->bypassEffects && v->bypassListenerEffects && v->bypassReverbZones);
    }
    EXPECT_EQ(backEnd().gameObject().name(), "AudioManager");
}

TEST_F(AudioManagerTest, SixSoundsAtPositionZeroCutVoiceZero) {
    for (int i = 0; i < 6; ++i) backEnd().LoadSound(tone(std::to_string(i), 2));
    for (int i = 0; i < 6; ++i) backEnd().PlaySound(i, -1);
    EXPECT_EQ(clipOnVoice(0), "5");
    for (int i = 1; i < 5; ++i) EXPECT_EQ(clipOnVoice(i), std::to_string(i));
    for (auto& v : backEnd().sfxPlayers) EXPECT_TRUE(v->isPlaying());
}

// A voice whose sound has finished is taken before any playing voice is cut; with all busy, the
// one furthest into its sound goes, whichever number it has.
TEST_F(AudioManagerTest, AFinishedVoiceIsReusedBeforeTheLongestPlayingOneIsCut) {
    const int shortSound = backEnd().LoadSound(tone("short", 0.05));
    const int longSound = backEnd().LoadSound(tone("long", 3));
    const int late = backEnd().LoadSound(tone("late", 3));
    const int last = backEnd().LoadSound(tone("last", 3));
    backEnd().PlaySound(shortSound, -1);  // voice 0, over after 0.05 s
    backEnd().PlaySound(longSound, -1);   // voice 1, the longest playing from here on
    world.frame();
    for (int i = 0; i < 3; ++i) backEnd().PlaySound(late, -1);  // voices 2, 3, 4
    world.seconds(0.2);
    EXPECT_FALSE(backEnd().sfxPlayers[0]->isPlaying());
    backEnd().PlaySound(late, -1);
    EXPECT_EQ(clipOnVoice(0), "late");  // the finished voice, no cut
    EXPECT_TRUE(backEnd().sfxPlayers[1]->isPlaying());
    world.seconds(0.1);
    backEnd().PlaySound(last, -1);
    EXPECT_EQ(clipOnVoice(1), "last");  // furthest into its sound
    for (int i : {0, 2, 3, 4}) EXPECT_EQ(clipOnVoice(i), "late");
}

// The loudness that reaches the mix: master volume times the sound's volume, -1 meaning the
// master volume itself.
TEST_F(AudioManagerTest, PlaySoundScalesTheMasterVolume) {
    struct Case {
        float volume;
        float expected;
    };
    for (const Case& c :
         {Case{0.5f, 0.4f}, Case{-1.0f, 0.8f}, Case{1.0f, 0.8f}, Case{0.0f, 0.0f}}) {
        SCOPED_TRACE(c.volume);
        sound_test::SoundWorld w(assets);
        AudioManager& am = *AudioManager::Instance();
        am.Volume(0.8f);
        const int id = am.LoadSound(tone("t", 0.5, 0.5f));
        am.PlaySound(id, c.volume);
        EXPECT_FLOAT_EQ(am.sfxPlayers[0]->volume(), c.expected);
        EXPECT_TRUE(am.sfxPlayers[0]->isPlaying());  // at volume 0 it still takes the voice
        w.frames(3);
        EXPECT_NEAR(w.left()[1000], 0.5f * c.expected, 1e-6);
    }
}

TEST_F(AudioManagerTest, VolumeBeforeInitialisationIsStoredAndUsedLater) {
    AudioManager& am = backEnd();
    am.Volume(0.3f);
    EXPECT_FALSE(am.isInitialized);
    EXPECT_TRUE(am.sfxPlayers.empty());
    const int id = am.LoadSound(tone("t", 1));
    EXPECT_FLOAT_EQ(am.sfxPlayers[0]->volume(), 1.0f);  // new voices keep their own volume
    am.PlaySound(id, -1);
    EXPECT_FLOAT_EQ(am.sfxPlayers[0]->volume(), 0.3f);
    am.Volume(0.6f);  // once initialised, every source follows
    EXPECT_FLOAT_EQ(am.bgmPlayer->volume(), 0.6f);
    for (auto& v : am.sfxPlayers) EXPECT_FLOAT_EQ(v->volume(), 0.6f);
}

TEST_F(AudioManagerTest, MissingSoundsAndIdsOutsideTheListAreSilent) {
    AudioManager& am = backEnd();
    EXPECT_EQ(am.LoadSound("Piano/20"), -1);
    EXPECT_EQ(am.LoadSound(std::shared_ptr<const engine::AudioClip>{}), -1);
    EXPECT_TRUE(am.cachedSound.empty());
    EXPECT_EQ(am.LoadSound("Piano/60"), 0);
    EXPECT_EQ(am.LoadSound("../outside"), -1);
    for (int id : {-1, 1, 99}) am.PlaySound(id, -1);
    for (auto& v : am.sfxPlayers) EXPECT_FALSE(v->isPlaying());
    world.frames(2);
    EXPECT_EQ(audio_test::peak(world.audio), 0.0f);
}

TEST_F(AudioManagerTest, UnloadingDestroysTheVoicesAndForgetsTheSounds) {
    AudioManager& am = backEnd();
    am.PlaySound(am.LoadSound(tone("t", 1)), -1);
    am.UnLoadSoundForAudioClip();
    EXPECT_TRUE(am.sfxPlayers.empty());
    EXPECT_TRUE(am.cachedSound.empty());
    am.PlaySound(0, -1);  // nothing left to play, nothing raised
    world.frame();
    EXPECT_EQ(am.gameObject().getComponents<engine::AudioSource>().size(), 1u);  // the music source
    world.frames(2);
    EXPECT_EQ(world.eng->mixer().playingCount(), 0);
}

TEST_F(AudioManagerTest, SetAudioTypeWithTheCurrentValueOnlyCallsBack) {
    AudioManager& am = backEnd();
    am.Initialize();
    int calls = 0;
    am.SetAudioType(false, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(world.eng->store().hasKey("onbestperforment"));
    EXPECT_TRUE(am.cachedSound.empty());
}

TEST_F(AudioManagerTest, TheStoredModeFlagIsReadAtInitialisation) {
    world.eng->store().setInt("onbestperforment", 1);
    backEnd().Initialize();
    EXPECT_TRUE(backEnd().bestPerformance);
    // No native pool here: the pool's operations load and play nothing.
    EXPECT_EQ(backEnd().LoadSoundForAndroid("Piano/60"), -1);
    backEnd().PlaySounds({0, 1}, -1);
    backEnd().UnLoadSoundForAndroidNative();
    world.frame();
    EXPECT_EQ(audio_test::peak(world.audio), 0.0f);
}

}  // namespace
