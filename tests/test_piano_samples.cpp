// The 88 piano samples the build renders: each key present, at its own pitch, audible, unclipped.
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
        EXPECT_GT(clip->length(), 0.5);
        const float p = audio_test::peak(clip->samples);
        EXPECT_GT(p, 0.1f);   // louder than -20 dBFS
        EXPECT_LT(p, 0.95f);  // headroom left: nothing reaches full scale
        // Heard from the first milliseconds: a tap sounds at once.
        float early = 0;
        for (std::size_t i = 0; i < 480 && i < clip->samples.size(); ++i)
            early = std::max(early, std::fabs(clip->samples[i]));
        EXPECT_GT(early, p * 0.01f);
        // Faded out at the end, so the last sample does not click.
        EXPECT_LT(std::fabs(clip->samples.back()), 1e-3f);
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
        // Past the hammer's noise: the ringing string.
        const float* ringing =
            clip->samples.data() + static_cast<std::size_t>(0.05 * clip->sampleRate);
        const std::size_t n = static_cast<std::size_t>(0.6 * clip->sampleRate);
        ASSERT_GE(clip->samples.size(), n + static_cast<std::size_t>(0.05 * clip->sampleRate));
        const double period = audio_test::estimateFrequency(ringing, n / 2, clip->sampleRate);
        EXPECT_NEAR(period / keyFrequency(note), 1.0, 0.03) << period << " Hz by period";
        const double hz = audio_test::refineFundamental(ringing, n, clip->sampleRate, period);
        EXPECT_NEAR(hz / keyFrequency(note), 1.0, 0.01) << hz << " Hz";
    }
}

}  // namespace
