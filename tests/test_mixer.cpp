// The mixer: voices start at the frame they report, keep their pitch across sample rates, never
// clip, and hand their clips back to the main thread to be freed.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "audio_analysis.h"
#include "engine/mixer.h"
#include "engine/resources.h"
#include "engine/wav.h"

namespace {

using engine::AudioClip;
using engine::Mixer;

std::shared_ptr<const AudioClip> sine(double hz, int rate, double seconds, float amplitude = 1.0f,
                                      int channels = 1) {
    auto c = std::make_shared<AudioClip>();
    c->sampleRate = rate;
    c->channels = channels;
    const auto frames = static_cast<std::size_t>(seconds * rate);
    for (std::size_t i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
            c->samples.push_back(amplitude *
                                 static_cast<float>(std::sin(2 * M_PI * hz * double(i) / rate)));
    return c;
}

std::shared_ptr<const AudioClip> constant(float value, std::size_t frames, int rate = 48000) {
    auto c = std::make_shared<AudioClip>();
    c->sampleRate = rate;
    c->samples.assign(frames, value);
    return c;
}

std::vector<float> render(Mixer& m, int frames) {
    std::vector<float> out;
    m.renderAppend(out, frames);
    return out;
}

TEST(Mixer, AVoiceStartedBeforeARenderSoundsFromTheFrameItReports) {
    Mixer m;
    render(m, 1000);  // the output clock has moved on
    auto v = m.play(constant(0.5f, 4800), 1.0f);
    ASSERT_TRUE(v);
    EXPECT_FALSE(m.startFrame(v));  // not yet out
    auto out = render(m, 512);
    ASSERT_TRUE(m.startFrame(v));
    EXPECT_EQ(*m.startFrame(v), 1000);
    auto onsets = audio_test::burstOnsets(audio_test::leftChannel(out), 0.1f);
    ASSERT_EQ(onsets.size(), 1u);
    EXPECT_EQ(onsets[0] + 1000, *m.startFrame(v));
    EXPECT_FLOAT_EQ(out[0], 0.5f);  // full level on the first frame: no fade in
    EXPECT_FLOAT_EQ(out[1], 0.5f);  // mono clips sound on both channels
}

TEST(Mixer, StateReadsBackOnTheMainThread) {
    Mixer m;
    auto clip = constant(0.1f, 48000);  // 1 s
    auto v = m.play(clip, 1.0f);
    EXPECT_TRUE(m.isPlaying(v));  // playing from the moment play() returns
    EXPECT_DOUBLE_EQ(m.position(v), 0.0);
    render(m, 4800);
    EXPECT_NEAR(m.position(v), 0.1, 1e-9);
    EXPECT_EQ(m.playingCount(), 1);
    render(m, 48000);
    EXPECT_FALSE(m.isPlaying(v));  // finished
    EXPECT_DOUBLE_EQ(m.position(v), 0.0);

    auto w = m.play(clip, 1.0f);
    render(m, 100);
    m.stop(w);
    EXPECT_FALSE(m.isPlaying(w));  // at once, though it fades out over the next frames
    EXPECT_FALSE(m.play(nullptr, 1.0f));
    EXPECT_FALSE(m.play(std::make_shared<AudioClip>(), 1.0f));  // empty
}

TEST(Mixer, StaleVoiceIdsAreIgnored) {
    Mixer m;
    auto clip = constant(0.25f, 480);
    auto old = m.play(clip, 1.0f);
    render(m, 1000);
    m.collectReleased();
    // Fill every slot so that the old one is reused.
    std::vector<engine::VoiceId> fresh;
    for (int i = 0; i < Mixer::kMaxVoices; ++i) fresh.push_back(m.play(clip, 0.01f));
    EXPECT_FALSE(m.isPlaying(old));
    m.stop(old);
    m.setVolume(old, 0.0f);
    for (auto v : fresh) EXPECT_TRUE(m.isPlaying(v));
    EXPECT_FALSE(m.play(clip, 1.0f));  // all busy: dropped, not waited for
}

TEST(Mixer, StopFadesOutWithoutAClick) {
    Mixer m;
    auto v = m.play(constant(0.5f, 48000), 1.0f);
    render(m, 256);
    m.stop(v);
    auto out = audio_test::leftChannel(render(m, 1024));
    float largestStep = 0;
    for (std::size_t i = 1; i < out.size(); ++i)
        largestStep = std::max(largestStep, std::fabs(out[i] - out[i - 1]));
    EXPECT_LT(largestStep, 0.01f);
    EXPECT_EQ(out.back(), 0.0f);  // gone within a few milliseconds
}

TEST(Mixer, VolumeChangesRampInsteadOfStepping) {
    Mixer m;
    auto v = m.play(constant(0.5f, 48000), 1.0f);
    render(m, 256);
    m.setVolume(v, 0.2f);
    auto out = audio_test::leftChannel(render(m, 1024));
    EXPECT_GT(out.front(), 0.45f);
    EXPECT_NEAR(out.back(), 0.1f, 1e-6);
    for (std::size_t i = 1; i < out.size(); ++i) EXPECT_LT(std::fabs(out[i] - out[i - 1]), 0.01f);
}

// Rates the device may meet: the clip's pitch and length must come out unchanged at 48 kHz.
TEST(Mixer, ResamplingKeepsPitchAndLength) {
    for (int rate : {22050, 44100, 48000, 96000}) {
        SCOPED_TRACE(rate);
        Mixer m;
        auto v = m.play(sine(1000.0, rate, 0.5, 0.5f), 1.0f);
        auto out = audio_test::leftChannel(render(m, 30000));
        EXPECT_FALSE(m.isPlaying(v));
        const double hz = audio_test::estimateFrequency(out.data() + 1000, 8000, 48000, 200, 5000);
        EXPECT_NEAR(hz, 1000.0, 1.0);
        // Sounds for 0.5 s of output, then silence.
        EXPECT_GT(std::fabs(out[23990]) + std::fabs(out[23980]) + std::fabs(out[23970]), 0.01f);
        for (std::size_t i = 24010; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
        // Clean interpolation: the sine's level holds (no zero-order steps or droops).
        EXPECT_NEAR(audio_test::peak(out), 0.5f, 0.01f);
    }
}

TEST(Mixer, StereoClipsKeepTheirChannels) {
    auto c = std::make_shared<AudioClip>();
    c->channels = 2;
    c->samples = {0.25f, -0.5f, 0.25f, -0.5f};
    Mixer m;
    m.play(c, 1.0f);
    auto out = render(m, 4);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[1], -0.5f);
    EXPECT_EQ(out[4], 0.0f);
}

// Five loud voices at 0.8 sum far past full scale; the limiter bends them under it without
// flattening the peaks into a clipped square. A quiet mix passes untouched.
TEST(Mixer, LimiterKeepsEveryMixWithinFullScale) {
    struct Case {
        int voices;
        float volume;
        bool untouched;
    };
    for (const Case& k : {Case{1, 0.7f, true}, Case{5, 0.8f, false}, Case{20, 1.0f, false}}) {
        SCOPED_TRACE(k.voices);
        Mixer m;
        for (int i = 0; i < k.voices; ++i)
            m.play(sine(220.0 * (1 + i * 0.5), 48000, 1.0), k.volume);
        auto out = render(m, 48000);
        for (float s : out) ASSERT_LE(std::fabs(s), Mixer::kLimiterCeiling);
        if (k.untouched) {
            EXPECT_NEAR(audio_test::peak(out), k.volume, 1e-3);
        } else {
            EXPECT_GT(audio_test::peak(out), Mixer::kLimiterKnee);
        }
    }
}

// The same with the game's loudest piano keys struck together at the game's master volume.
TEST(Mixer, FiveLoudPianoKeysAtMasterVolumeNeverClip) {
    engine::Resources res(engine::Resources::findAssetsDir(nullptr));
    Mixer m;
    for (int note : {47, 48, 49, 50, 51}) {
        auto clip = res.loadAudioClip("Piano/" + std::to_string(note));
        ASSERT_NE(clip, nullptr);
        m.play(clip, 0.8f);
    }
    auto out = render(m, 48000);
    EXPECT_LE(audio_test::peak(out), Mixer::kLimiterCeiling);
    EXPECT_GT(audio_test::peak(out), 0.5f);
}

// The limiter as it was with a true tanh: the reference its cheaper soft clip is held to.
std::vector<float> limitWithTanh(const std::vector<float>& mix, int rate) {
    constexpr float knee = Mixer::kLimiterKnee;
    constexpr float range = Mixer::kLimiterCeiling - knee;
    const auto release = static_cast<float>(std::exp(-1.0 / (0.1 * rate)));
    float envelope = 0;
    std::vector<float> out(mix.size());
    for (std::size_t i = 0; i + 1 < mix.size(); i += 2) {
        const float peak = std::max(std::fabs(mix[i]), std::fabs(mix[i + 1]));
        envelope = peak > envelope ? peak : peak + (envelope - peak) * release;
        float g = 1.0f;
        if (envelope > knee) g = (knee + range * std::tanh((envelope - knee) / range)) / envelope;
        out[i] = std::clamp(mix[i] * g, -Mixer::kLimiterCeiling, Mixer::kLimiterCeiling);
        out[i + 1] = std::clamp(mix[i + 1] * g, -Mixer::kLimiterCeiling, Mixer::kLimiterCeiling);
    }
    return out;
}

// The strike pattern: chords of the game's piano keys struck again before the last one has died
// away, loud enough to sit past the knee most of the time. The soft clip sounds as tanh did (every
// sample within 0.01, the difference 50 dB under the mix) and never passes the ceiling.
TEST(Mixer, SoftClipSoundsAsTanhDid) {
    engine::Resources res(engine::Resources::findAssetsDir(nullptr));
    struct Case {
        float volume;
        std::vector<int> keys;
    };
    for (const Case& k : {Case{0.8f, {47, 48, 49, 50, 51}}, Case{1.0f, {36, 43, 48, 52, 55, 60}},
                          Case{0.5f, {60, 64, 67}}}) {
        SCOPED_TRACE(k.volume);
        // The strikes at an eighth of the volume never reach the knee, so the limiter only copies
        // them; eight times that, played back as one clip, is the loud mix before any limiting.
        Mixer quiet;
        std::vector<float> raw;
        for (int chord = 0; chord < 8; ++chord) {
            for (int note : k.keys)
                quiet.play(res.loadAudioClip("Piano/" + std::to_string(note + chord % 3)),
                           k.volume / 8);
            quiet.renderAppend(raw, 48000 / 8 + 37 * chord);  // uneven gaps
        }
        quiet.renderAppend(raw, 48000 / 2);
        ASSERT_LE(audio_test::peak(raw), Mixer::kLimiterKnee);
        auto loud = std::make_shared<AudioClip>();
        loud->sampleRate = 48000;
        loud->channels = 2;
        for (float s : raw) loud->samples.push_back(s * 8);
        const std::vector<float> reference = limitWithTanh(loud->samples, 48000);
        Mixer m;
        m.play(loud, 1.0f);
        std::vector<float> out;
        // Buffers of uneven sizes, so blocks end anywhere.
        for (int i = 0; out.size() < reference.size(); ++i)
            m.renderAppend(
                out, std::min<int>(i % 2 ? 256 : 173, int(reference.size() - out.size()) / 2));
        ASSERT_EQ(out.size(), reference.size());
        double diff2 = 0, ref2 = 0;
        float worst = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            ASSERT_LE(std::fabs(out[i]), Mixer::kLimiterCeiling);
            worst = std::max(worst, std::fabs(out[i] - reference[i]));
            diff2 += double(out[i] - reference[i]) * (out[i] - reference[i]);
            ref2 += double(reference[i]) * reference[i];
        }
        EXPECT_LE(worst, 0.01f);
        EXPECT_LE(10 * std::log10(diff2 / ref2), -50.0);
        std::printf("volume %.1f: worst %.5f, difference %.1f dB\n", k.volume, worst,
                    10 * std::log10(diff2 / ref2));
    }
}

TEST(Mixer, BadSamplesDoNotReachTheOutput) {
    for (const std::vector<float>& samples :
         {std::vector<float>{NAN, INFINITY, 0.5f}, std::vector<float>{0.1f, NAN, 0.5f}}) {
        auto c = std::make_shared<AudioClip>();
        c->samples = samples;
        Mixer m;
        m.play(c, 1.0f);
        auto out = render(m, 3);
        for (float s : out) EXPECT_TRUE(std::isfinite(s));
        EXPECT_FLOAT_EQ(out[4], 0.5f);
    }
}

// The audio thread only lets go of a clip; the main thread frees it in collectReleased().
TEST(Mixer, ReleasedClipsAreFreedOnTheMainThread) {
    Mixer m;
    std::weak_ptr<const AudioClip> watched;
    {
        auto clip = constant(0.3f, 2000);
        watched = clip;
        m.play(clip, 1.0f);
        auto stopped = constant(0.3f, 48000);
        auto v = m.play(stopped, 1.0f);
        m.stop(v);
    }
    std::thread audio([&m] {
        std::vector<float> buffer(2 * 256);
        for (int i = 0; i < 20; ++i) m.render(buffer.data(), 256);
    });
    audio.join();
    EXPECT_FALSE(watched.expired());  // the audio thread freed nothing
    EXPECT_EQ(m.heldClipCount(), 2);
    m.collectReleased();
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(m.heldClipCount(), 0);
}

// The main thread plays and stops while a real audio thread renders; nothing is lost or leaked.
TEST(Mixer, MainAndAudioThreadsRunSideBySide) {
    Mixer m;
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<float> buffer(2 * 256);
        while (!done.load()) {
            m.render(buffer.data(), 256);
            for (float s : buffer) ASSERT_LE(std::fabs(s), 1.0f);
        }
    });
    auto clip = sine(440.0, 44100, 0.01);
    std::vector<engine::VoiceId> voices;
    for (int i = 0; i < 2000; ++i) {
        if (auto v = m.play(clip, 0.8f)) voices.push_back(v);
        if (i % 3 == 0 && !voices.empty()) m.stop(voices[voices.size() / 2]);
        (void)m.position(voices.back());
        (void)m.isPlaying(voices.front());
        m.collectReleased();
        if (i % 64 == 0) usleep(100);
    }
    // A stalled or failed audio thread must fail the test, not hang it.
    const auto target = m.framesRendered() + 48000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (m.framesRendered() < target && std::chrono::steady_clock::now() < deadline) usleep(100);
    const bool rendered = m.framesRendered() >= target;
    done = true;
    audio.join();
    ASSERT_TRUE(rendered) << "the audio thread rendered too little before the deadline";
    m.collectReleased();
    EXPECT_EQ(m.heldClipCount(), 0);
    EXPECT_EQ(m.playingCount(), 0);
}

TEST(Mixer, FrameTimesRenderExactlyTheirSum) {
    for (double dt : {1.0 / 60.0, 1.0 / 59.94, 0.1, 1.0 / 144.0}) {
        double remainder = 0;
        long total = 0;
        const int count = 6000;
        for (int i = 0; i < count; ++i) total += Mixer::framesForDuration(dt, 48000, remainder);
        EXPECT_NEAR(double(total), count * dt * 48000, 1.0) << dt;
    }
    double remainder = 0;
    EXPECT_EQ(Mixer::framesForDuration(-1.0, 48000, remainder), 0);
}

TEST(Wav, WritesWhatTheDecoderReadsBack) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("tolvek_wav_" + std::to_string(::getpid()) + ".wav");
    const std::vector<float> stereo{0.0f, 0.5f, -0.5f, 0.25f, 1.5f, -2.0f};
    ASSERT_TRUE(engine::writeWav(path, stereo, 2, 48000));
    auto back = AudioClip::loadFile(path);
    std::filesystem::remove(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->channels, 2);
    EXPECT_EQ(back->sampleRate, 48000);
    ASSERT_EQ(back->sampleCount(), stereo.size());
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(back->sample(i), stereo[i], 1.0 / 32768);
    EXPECT_NEAR(back->sample(4), 1.0f, 1e-3);  // clipped, not wrapped
    EXPECT_NEAR(back->sample(5), -1.0f, 1e-3);
    // A folder that is not there, inside a temporary one of the test's own.
    const auto dir =
        std::filesystem::temp_directory_path() / ("tolvek_wav_dir_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string error;
    EXPECT_FALSE(engine::writeWav(dir / "missing" / "x.wav", stereo, 2, 48000, &error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove_all(dir);
}

// A file of 16 bits a sample is held as it is stored, at two bytes a sample; one of more bits
// keeps its precision as float.
TEST(AudioClipFile, SixteenBitFilesStaySixteenBitAndDeeperOnesKeepTheirPrecision) {
    struct Case {
        int format;
        bool sixteenBit;
        std::size_t bytesPerSample;
    };
    const std::vector<float> x{0.0f, 0.5f, -0.25f, 0.123456789f, -1.0f};
    for (const Case& k : {Case{SF_FORMAT_WAV | SF_FORMAT_PCM_16, true, 2},
                          Case{SF_FORMAT_FLAC | SF_FORMAT_PCM_16, true, 2},
                          Case{SF_FORMAT_WAV | SF_FORMAT_FLOAT, false, 4},
                          Case{SF_FORMAT_WAV | SF_FORMAT_PCM_24, false, 4}}) {
        SCOPED_TRACE(k.format);
        const auto path =
            std::filesystem::temp_directory_path() /
            ("tolvek_clip_" + std::to_string(::getpid()) + "_" + std::to_string(k.format) +
             ((k.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC ? ".flac" : ".wav"));
        SF_INFO info{};
        info.samplerate = 48000;
        info.channels = 1;
        info.format = k.format;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        sf_writef_float(f, x.data(), static_cast<sf_count_t>(x.size()));
        sf_close(f);
        auto clip = AudioClip::loadFile(path);
        std::filesystem::remove(path);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->is16Bit(), k.sixteenBit);
        ASSERT_EQ(clip->frames(), x.size());
        EXPECT_EQ(clip->bytes(), x.size() * k.bytesPerSample);
        const double step = k.sixteenBit ? 1.0 / 32768 : 1.0 / 8388608;
        for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(clip->sample(i), x[i], step) << i;
        EXPECT_EQ(clip->toFloat().size(), x.size());
    }
}

// The same sound held as 16-bit PCM and as float mixes to the same output, bit for bit: at the
// device's rate and resampled, mono and stereo, looped, through a volume ramp and a stop fade.
TEST(Mixer, SixteenBitClipsMixExactlyAsTheirFloatValues) {
    struct Case {
        int rate;
        int channels;
        bool loop;
    };
    for (const Case& k : {Case{48000, 1, false}, Case{48000, 2, false}, Case{44100, 1, false},
                          Case{22050, 2, true}, Case{48000, 1, true}}) {
        SCOPED_TRACE(std::to_string(k.rate) + " Hz, " + std::to_string(k.channels) + " ch" +
                     (k.loop ? ", looped" : ""));
        auto pcm = std::make_shared<AudioClip>();
        auto real = std::make_shared<AudioClip>();
        for (auto* c : {pcm.get(), real.get()}) {
            c->sampleRate = k.rate;
            c->channels = k.channels;
        }
        std::uint32_t noise = 12345;
        for (int i = 0; i < 3000 * k.channels; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const auto v = static_cast<std::int16_t>(i < 2 ? (i == 0 ? -32768 : 32767)
                                                           : static_cast<int>(noise >> 16) - 32768);
            pcm->pcm16.push_back(v);
            real->samples.push_back(static_cast<float>(v) / 32768.0f);
        }
        std::vector<float> out[2];
        int which = 0;
        for (const std::shared_ptr<const AudioClip>& clip :
             {std::shared_ptr<const AudioClip>(pcm), std::shared_ptr<const AudioClip>(real)}) {
            Mixer m;
            auto v = m.play(clip, 0.5f, k.loop);
            m.play(clip, 0.25f, k.loop);
            m.renderAppend(out[which], 700);
            m.setVolume(v, 0.125f);
            m.renderAppend(out[which], 1300);
            m.stop(v);
            m.renderAppend(out[which], 4000);
            ++which;
        }
        EXPECT_TRUE(pcm->is16Bit());
        EXPECT_EQ(pcm->bytes() * 2, real->bytes());
        EXPECT_GT(audio_test::peak(out[0]), 0.1f);
        EXPECT_EQ(out[0], out[1]);
    }
}

}  // namespace
