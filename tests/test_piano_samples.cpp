// The 88 piano samples the build renders: each key present, at its own pitch, audible, unclipped,
// held as 16-bit PCM and ending where it has decayed into silence.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "audio_analysis.h"
#include "engine/resources.h"

namespace {

engine::Resources assets() {
    return engine::Resources(engine::Resources::findAssetsDir(nullptr));
}

double keyFrequency(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

TEST(PianoSamples, EveryKeyIsPresentAudibleAndUnclipped) {
    auto res = assets();
    for (int note = 21; note <= 108; ++note) {
        SCOPED_TRACE("Piano/" + std::to_string(note));
        auto clip = res.loadAudioClip("Piano/" + std::to_string(note));
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->sampleRate, 48000);
        EXPECT_EQ(clip->channels, 1);
        EXPECT_TRUE(clip->is16Bit());  // two bytes a sample in memory, as in the file
        EXPECT_TRUE(clip->samples.empty());
        EXPECT_GT(clip->length(), 0.3);
        const auto x = clip->toFloat();
        const float p = audio_test::peak(x);
        EXPECT_GT(p, 0.1f);   // louder than -20 dBFS
        EXPECT_LT(p, 0.95f);  // headroom left: nothing reaches full scale
        // Heard from the first milliseconds: a tap sounds at once.
        float early = 0;
        for (std::size_t i = 0; i < 480 && i < x.size(); ++i)
            early = std::max(early, std::fabs(x[i]));
        EXPECT_GT(early, p * 0.01f);
        // Faded out at the end, so the last sample does not click.
        EXPECT_LT(std::fabs(x.back()), 1e-3f);
    }
}

// A key ends once its decay has fallen 60 dB below its peak: not cut while still heard, and not
// kept ringing under that level, where it would only take memory. The fade that ends it lies
// under -60 dB.
TEST(PianoSamples, EveryKeyEndsWhereItHasDecayedSixtyDecibels) {
    constexpr std::size_t kFadeFrames = 480;  // 10 ms
    auto res = assets();
    for (int note = 21; note <= 108; ++note) {
        SCOPED_TRACE("Piano/" + std::to_string(note));
        auto clip = res.loadAudioClip("Piano/" + std::to_string(note));
        ASSERT_NE(clip, nullptr);
        const auto x = clip->toFloat();
        const float quiet = audio_test::peak(x) * 1e-3f;
        std::size_t lastLoud = 0;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (std::fabs(x[i]) > quiet) lastLoud = i;
        const std::size_t after = x.size() - 1 - lastLoud;
        // The fade is below -60 dB, and nothing rings on under it for longer. The margins allow
        // for 16-bit rounding of samples right at the threshold (a waveform crest or two).
        EXPECT_GE(after + 96, kFadeFrames);
        EXPECT_LE(after, kFadeFrames + 960);
    }
}

// One key per octave and both ends of the keyboard. The period finds the key (no octave or
// semitone slip); the partial it leads to gives the exact pitch.
TEST(PianoSamples, KeysSoundAtTheirPitch) {
    auto res = assets();
    for (int note : {21, 33, 45, 57, 69, 81, 93, 105, 108}) {
        SCOPED_TRACE("Piano/" + std::to_string(note));
        auto clip = res.loadAudioClip("Piano/" + std::to_string(note));
        ASSERT_NE(clip, nullptr);
        const auto x = clip->toFloat();
        // Past the hammer's noise: the ringing string, up to 0.6 s of it (the highest keys ring
        // for less).
        const auto skip = static_cast<std::size_t>(0.05 * clip->sampleRate);
        ASSERT_GE(x.size(), skip + static_cast<std::size_t>(0.3 * clip->sampleRate));
        const std::size_t n =
            std::min(x.size() - skip, static_cast<std::size_t>(0.6 * clip->sampleRate));
        const float* ringing = x.data() + skip;
        const double period = audio_test::estimateFrequency(ringing, n / 2, clip->sampleRate);
        EXPECT_NEAR(period / keyFrequency(note), 1.0, 0.03) << period << " Hz by period";
        const double hz = audio_test::refineFundamental(ringing, n, clip->sampleRate, period);
        EXPECT_NEAR(hz / keyFrequency(note), 1.0, 0.01) << hz << " Hz";
    }
}

}  // namespace
