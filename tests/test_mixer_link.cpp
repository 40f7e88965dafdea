// A Mixer carried elsewhere: its commands carried as numbers to a second Mixer (as the browser's
// audio worklet does) and that one's publications fed back give the same samples and the same
// answers to the game as one Mixer rendering directly.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/mixer.h"
#include "engine/mixer_link.h"

namespace {

using engine::AudioClip;
using engine::FarMixer;
using engine::Mixer;
using engine::MixerLink;
using engine::VoiceId;

std::shared_ptr<AudioClip> pcm16Clip(std::size_t frames, std::int16_t level, int rate = 48000) {
    auto c = std::make_shared<AudioClip>();
    c->name = "pcm16";
    c->sampleRate = rate;
    for (std::size_t i = 0; i < frames; ++i)
        c->pcm16.push_back(static_cast<std::int16_t>(level - static_cast<int>(i % 97) * 7));
    return c;
}

std::shared_ptr<AudioClip> stereoFloatClip(std::size_t frames, int rate) {
    auto c = std::make_shared<AudioClip>();
    c->name = "stereo";
    c->sampleRate = rate;
    c->channels = 2;
    for (std::size_t i = 0; i < frames; ++i) {
        c->samples.push_back(0.3f * static_cast<float>(i % 50) / 50.0f);
        c->samples.push_back(-0.2f);
    }
    return c;
}

// A clip always made at one address, so a freed clip's address is certainly taken again.
class ReusedAddress {
  public:
    std::shared_ptr<const AudioClip> make(std::int16_t level) {
        auto* c = new (storage_) AudioClip();
        c->name = "reused";
        c->pcm16.assign(2400, level);
        return std::shared_ptr<const AudioClip>(c, [](const AudioClip* p) { p->~AudioClip(); });
    }

  private:
    alignas(AudioClip) unsigned char storage_[sizeof(AudioClip)];
};

// The same calls on a Mixer that renders itself and on one carried to a FarMixer.
struct Pair {
    Mixer direct;
    Mixer near;
    MixerLink link{near};
    FarMixer far{Mixer::kDefaultSampleRate, 0};
    MixerLink::Outgoing outgoing;
    std::vector<double> words;
    std::vector<VoiceId> directVoices, nearVoices;
    std::vector<std::uint32_t> forgotten;
    int clipsSent = 0;

    void play(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) {
        directVoices.push_back(direct.play(clip, volume, loop));
        nearVoices.push_back(near.play(clip, volume, loop));
    }
    // Messages go across and come back between every two renders, as with the worklet.
    void carry() {
        outgoing.clear();
        link.take(outgoing);
        for (const auto& [id, clip] : outgoing.clips) {
            far.addClip(id, std::make_shared<AudioClip>(*clip));  // the far side's own copy
            ++clipsSent;
        }
        far.apply(outgoing.commands.data(), outgoing.commands.size());
        for (std::uint32_t id : outgoing.forgotten) far.forgetClip(id);
        forgotten.insert(forgotten.end(), outgoing.forgotten.begin(), outgoing.forgotten.end());
    }
    void render(int frames) {
        std::vector<float> a, b(static_cast<std::size_t>(frames) * Mixer::kChannels);
        direct.renderAppend(a, frames);
        carry();
        far.render(b.data(), frames);
        far.publish(words);
        link.receive(words.data(), words.size());
        ASSERT_EQ(a, b) << "the carried mix differs from the direct one";
    }
    void collect() {
        direct.collectReleased();
        near.collectReleased();
        carry();  // forgotten clips go across
    }
    void expectSameAnswers() const {
        ASSERT_EQ(directVoices.size(), nearVoices.size());
        for (std::size_t i = 0; i < directVoices.size(); ++i) {
            SCOPED_TRACE("voice " + std::to_string(i));
            const VoiceId d = directVoices[i], n = nearVoices[i];
            EXPECT_EQ(d, n);
            EXPECT_EQ(direct.isPlaying(d), near.isPlaying(n));
            EXPECT_EQ(direct.startFrame(d), near.startFrame(n));
            EXPECT_EQ(direct.position(d), near.position(n));
        }
        EXPECT_EQ(direct.playingCount(), near.playingCount());
        EXPECT_EQ(direct.heldClipCount(), near.heldClipCount());
        EXPECT_EQ(direct.framesRendered(), near.framesRendered());
    }
};

struct Step {
    enum Kind { Play, Stop, Volume, Render, Collect, Reuse } kind;
    int clip = 0;  // Play: 0 a 16-bit key, 1 a 44.1 kHz stereo float clip, 2 the reused address
    float volume = 1;
    bool loop = false;
    int voice = 0;  // Stop, Volume: the index of the play
    int frames = 0;
};
Step play(int clip, float volume, bool loop = false) {
    return {Step::Play, clip, volume, loop};
}
Step stop(int voice) {
    return {Step::Stop, 0, 1, false, voice};
}
Step volume(int voice, float v) {
    return {Step::Volume, 0, v, false, voice};
}
Step render(int frames) {
    return {Step::Render, 0, 1, false, 0, frames};
}
const Step collect{Step::Collect};
const Step reuse{Step::Reuse};  // the reused-address clip freed and another made in its place

struct Script {
    const char* name;
    std::vector<Step> steps;
};

const std::vector<Script> kScripts = {
    {"a key to its end, its clip let go",
     {play(0, 0.8f), render(128), render(2000), render(5000), collect}},
    {"a volume change ramps, a stop fades",
     {play(0, 1.0f, true), render(300), volume(0, 0.3f), render(200), stop(0), render(100),
      render(500), collect}},
    {"loops across blocks and a resampled stereo clip",
     {play(1, 0.5f, true), play(0, 0.7f), render(7000), stop(0), render(1000), render(128),
      collect}},
    {"stops and volume changes for voices already ended are ignored",
     {play(0, 1.0f), render(6000), stop(0), volume(0, 0.1f), render(128), collect, play(0, 0.4f),
      render(256)}},
    {"a freed clip's address taken by another clip",
     {play(2, 0.9f), render(3000), collect, reuse, play(2, 0.9f), render(1000), render(3000),
      collect}},
    {"a chord, a loud one through the limiter",
     {play(0, 1.0f), play(0, 1.0f), play(0, 1.0f), play(1, 1.0f), play(0, 1.0f), render(128),
      play(0, 0.5f), render(37), stop(2), render(4000), render(2000), collect}},
};

TEST(MixerLink, CarriedCommandsRenderAndAnswerAsOneMixerDoes) {
    for (const Script& script : kScripts) {
        SCOPED_TRACE(script.name);
        ReusedAddress reused;
        std::vector<std::shared_ptr<const AudioClip>> clips = {
            pcm16Clip(4800, 12000), stereoFloatClip(3000, 44100), reused.make(9000)};
        const AudioClip* reusedAddress = clips[2].get();
        std::set<int> played;  // each clip made, the reused address's second one as 3
        int made = 0;
        auto pair = std::make_unique<Pair>();
        Pair& p = *pair;
        for (const Step& s : script.steps) {
            switch (s.kind) {
                case Step::Play:
                    p.play(clips[static_cast<std::size_t>(s.clip)], s.volume, s.loop);
                    played.insert(s.clip == 2 ? 2 + made : s.clip);
                    break;
                case Step::Stop:
                    p.direct.stop(p.directVoices[static_cast<std::size_t>(s.voice)]);
                    p.near.stop(p.nearVoices[static_cast<std::size_t>(s.voice)]);
                    break;
                case Step::Volume:
                    p.direct.setVolume(p.directVoices[static_cast<std::size_t>(s.voice)], s.volume);
                    p.near.setVolume(p.nearVoices[static_cast<std::size_t>(s.voice)], s.volume);
                    break;
                case Step::Render:
                    p.render(s.frames);
                    break;
                case Step::Collect:
                    p.collect();
                    break;
                case Step::Reuse:
                    // Freed and made again between two messages, as a song's piano changes keys.
                    ASSERT_EQ(clips[2].use_count(), 1) << "a mixer still holds the clip";
                    clips[2].reset();
                    clips[2] = reused.make(-15000);
                    ASSERT_EQ(clips[2].get(), reusedAddress);
                    ++made;
                    break;
            }
            if (::testing::Test::HasFatalFailure()) return;
            p.expectSameAnswers();
        }
        p.collect();
        p.expectSameAnswers();
        // Each clip went across once; the far side holds a copy of the live ones only.
        EXPECT_EQ(p.clipsSent, static_cast<int>(played.size()));
        EXPECT_EQ(p.far.clipCount(), p.clipsSent - static_cast<int>(p.forgotten.size()));
        EXPECT_EQ(p.far.clipCount(), p.link.knownClipCount());
    }
}

// A clip is sent once, however often it is played; a new clip at a freed one's address is new.
TEST(MixerLink, EachClipGoesAcrossOnceUnderAnIdNeverGivenAgain) {
    Mixer near;
    MixerLink link(near);
    FarMixer far(Mixer::kDefaultSampleRate, 0);
    ReusedAddress reused;
    auto key = pcm16Clip(480, 1000);
    auto other = reused.make(500);
    MixerLink::Outgoing out;
    std::vector<double> words;
    const auto roundTrip = [&] {
        out.clear();
        link.take(out);
        for (const auto& [id, clip] : out.clips)
            far.addClip(id, std::make_shared<AudioClip>(*clip));
        far.apply(out.commands.data(), out.commands.size());
        for (std::uint32_t id : out.forgotten) far.forgetClip(id);
        std::vector<float> buffer(2 * 4096);
        far.render(buffer.data(), 4096);
        far.publish(words);
        link.receive(words.data(), words.size());
        near.collectReleased();
    };
    near.play(key, 1.0f);
    near.play(key, 1.0f);
    near.play(other, 1.0f);
    roundTrip();
    ASSERT_EQ(out.clips.size(), 2u);
    const std::uint32_t firstOther = out.clips[1].first;
    near.play(key, 1.0f);
    roundTrip();
    EXPECT_TRUE(out.clips.empty());
    EXPECT_EQ(far.clipCount(), 2);
    other.reset();  // every voice of it has ended and been collected: freed
    roundTrip();
    ASSERT_EQ(out.forgotten, std::vector<std::uint32_t>{firstOther});
    EXPECT_EQ(far.clipCount(), 1);
    other = reused.make(-500);
    near.play(other, 1.0f);
    roundTrip();
    ASSERT_EQ(out.clips.size(), 1u);
    EXPECT_NE(out.clips[0].first, firstOther);
    EXPECT_EQ(out.clips[0].first, firstOther + 1);
}

// Voices playing when the mixer is carried elsewhere go on there from where they were; one
// fading out ends at once; the far side counts on from the near side's frames.
TEST(MixerLink, VoicesPlayingWhenCarriedGoOnFromWhereTheyWere) {
    Mixer near;
    auto clip = pcm16Clip(48000, 8000);
    const VoiceId looping = near.play(clip, 0.5f, true);
    const VoiceId fading = near.play(clip, 0.5f);
    std::vector<float> silent;
    near.renderAppend(silent, 1000);  // unheard, as the page's frames render before sound runs
    near.stop(fading);
    near.renderAppend(silent, 10);
    const VoiceId queued = near.play(clip, 0.25f);  // asked for, not yet rendered
    const std::optional<std::int64_t> loopingStart = near.startFrame(looping);

    MixerLink link(near);
    EXPECT_EQ(link.firstFrame(), 1010);
    FarMixer far(Mixer::kDefaultSampleRate, link.firstFrame());
    MixerLink::Outgoing out;
    link.take(out);
    ASSERT_EQ(out.clips.size(), 1u);
    far.addClip(out.clips[0].first, std::make_shared<AudioClip>(*out.clips[0].second));
    far.apply(out.commands.data(), out.commands.size());
    EXPECT_EQ(out.started, std::vector<VoiceId>{queued});  // the looping voice goes on
    std::vector<float> buffer(2 * 256);
    far.render(buffer.data(), 256);
    std::vector<double> words;
    EXPECT_TRUE(far.publish(words));
    std::vector<VoiceId> started;
    link.receive(words.data(), words.size(), &started);
    EXPECT_EQ(started, std::vector<VoiceId>{queued});
    EXPECT_EQ(near.framesRendered(), 1266);
    EXPECT_TRUE(near.isPlaying(looping));
    EXPECT_EQ(near.startFrame(looping), loopingStart);  // still when it first went out
    EXPECT_NEAR(near.position(looping), 1266.0 / 48000, 1e-9);
    EXPECT_EQ(near.startFrame(queued), 1010);
    near.collectReleased();
    EXPECT_EQ(near.heldClipCount(), 2);  // the fading voice's slot is let go
    // The far mix: the looping voice at the 16-bit sample it reached, plus the new one.
    const float expected = (0.5f * static_cast<float>(clip->pcm16[1010]) +
                            0.25f * static_cast<float>(clip->pcm16[0])) *
                           AudioClip::kPcm16Scale;
    EXPECT_FLOAT_EQ(buffer[0], expected);
}

// A play the far side cannot start (it was never sent the clip) reads as ended, so its slot and
// clip are let go instead of held for ever; a broken publication changes nothing.
TEST(MixerLink, APlayTheFarSideCannotStartIsLetGo) {
    Mixer near;
    MixerLink link(near);
    FarMixer far(Mixer::kDefaultSampleRate, 0);
    const VoiceId v = near.play(pcm16Clip(480, 1000), 1.0f);
    MixerLink::Outgoing out;
    link.take(out);
    far.apply(out.commands.data(), out.commands.size());  // its clip was lost on the way
    std::vector<float> buffer(2 * 128);
    far.render(buffer.data(), 128);
    std::vector<double> words;
    EXPECT_TRUE(far.publish(words));
    const std::vector<double> broken = {1.5, 0, 3, 1};
    link.receive(broken.data(), broken.size());
    EXPECT_TRUE(near.isPlaying(v));
    link.receive(words.data(), words.size());
    EXPECT_FALSE(near.isPlaying(v));
    near.collectReleased();
    EXPECT_EQ(near.heldClipCount(), 0);
}

}  // namespace
