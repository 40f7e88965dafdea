#include "engine/mixer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "engine/log.h"

namespace engine {

namespace {

typedef float Float4 __attribute__((vector_size(16)));

// A clip's samples in the form it holds them, 16-bit PCM or float. They are read as stored
// (16-bit ones in -32768..32767); the gain they are mixed with carries the scale to -1..1.
template <typename T>
struct Pcm {
    // Borrowed and interleaved: channel ch of frame i sits at i * channels + ch.
    const T* data;
    std::int64_t frames;
    int channels;
};

// Sample `index` of `channel`; silence outside the clip unless it loops.
template <typename T>
inline float sampleAt(const Pcm<T>& c, std::int64_t index, int channel, bool loop) {
    if (index < 0 || index >= c.frames) {
        if (!loop || c.frames == 0) return 0.0f;
        // The remainder keeps the sign of index, hence the correction: -1 in a clip of 100 frames
        // becomes 99, so a loop's first samples are interpolated with its last.
        index %= c.frames;
        if (index < 0) index += c.frames;
    }
    return static_cast<float>(c.data[static_cast<std::size_t>(index) * c.channels + channel]);
}

// Four-point cubic (Catmull-Rom) interpolation between x0 and x1 at t in [0, 1): cheap, and much
// cleaner than linear for clips whose rate differs from the device's.
inline float hermite(float xm1, float x0, float x1, float x2, float t) {
    // The curve passes through x0 at t = 0 and x1 at t = 1, with slopes taken from the neighbours
    // on either side, so successive pieces join smoothly. For 0, 1, 2, 3 at t = 0.5, c2 and c3
    // vanish and the result is 1.5.
    const float c1 = 0.5f * (x1 - xm1);
    const float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    const float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
    return ((c3 * t + c2) * t + c1) * t + x0;
}

template <typename T>
inline float interpolate(const Pcm<T>& c, std::int64_t i0, float t, int channel, bool loop) {
    // At a whole position the curve would give x0 anyway, so one read is enough.
    if (t == 0.0f) return sampleAt(c, i0, channel, loop);
    return hermite(sampleAt(c, i0 - 1, channel, loop), sampleAt(c, i0, channel, loop),
                   sampleAt(c, i0 + 1, channel, loop), sampleAt(c, i0 + 2, channel, loop), t);
}

// The largest magnitude among `count` samples, and 0 in `nonFinite` unless one is NaN or infinite
// (0 times either is NaN). Four lanes at a time: this scan runs on every buffer.
void scanPeak(const float* x, int count, float& peak, float& nonFinite) {
    Float4 peak4{}, nonFinite4{};
    int at = 0;
    for (; at + 4 <= count; at += 4) {
        Float4 v;
        std::memcpy(&v, x + at, sizeof v);
        nonFinite4 += v * 0.0f;
        v = v < 0.0f ? -v : v;
        peak4 = v > peak4 ? v : peak4;
    }
    peak = std::max(std::max(peak4[0], peak4[1]), std::max(peak4[2], peak4[3]));
    nonFinite = nonFinite4[0] + nonFinite4[1] + nonFinite4[2] + nonFinite4[3];
    for (; at < count; ++at) {
        peak = std::max(peak, std::fabs(x[at]));
        nonFinite += x[at] * 0.0f;
    }
}

}  // namespace

Mixer::Mixer(int sampleRate) : sampleRate_(sampleRate > 0 ? sampleRate : kDefaultSampleRate) {
    assert(sampleRate > 0);
    // Five milliseconds, 240 frames at 48000 Hz; at least 1 because the fade and the gain step
    // divide by it.
    rampFrames_ = std::max(1, sampleRate_ * 5 / 1000);
    // The limiter lets go over about 100 ms, slow enough not to pump audibly.
    releaseCoefficient_ = static_cast<float>(std::exp(-1.0 / (0.1 * sampleRate_)));
}

Mixer::~Mixer() = default;

// ---- main thread ----

bool Mixer::push(const Command& c) {
    if (commands_.push(c)) return true;
    // Warns on the first drop only, so a full queue does not flood the log.
    if (!warnedQueueFull_) {
        logWarning("audio command queue full: a play, stop or volume change was dropped");
        warnedQueueFull_ = true;
    }
    return false;
}

VoiceId Mixer::play(std::shared_ptr<const AudioClip> clip, float volume, bool loop) {
    // These clips cannot be mixed or stepped through; the empty VoiceId returned is rejected by
    // the other calls.
    if (!clip || clip->frames() == 0 || clip->channels < 1 || clip->sampleRate <= 0) return {};
    auto findFree = [this]() -> int {
        for (int i = 0; i < kMaxVoices; ++i) {
            // The search starts after the slot used last, so a finished slot tends to rest before
            // reuse and its startFrame stays readable meanwhile.
            const int s = static_cast<int>((nextSlot_ + i) % kMaxVoices);
            if (!mainSlots_[s].inUse) return s;
        }
        return -1;
    };
    int s = findFree();
    if (s < 0) {
        // Ended voices keep their slots until collected, so a full table is swept once before the
        // sound is given up.
        collectReleased();
        s = findFree();
    }
    if (s < 0) {
        if (!warnedNoSlot_) {
            logWarning("all " + std::to_string(kMaxVoices) +
                       " mixer voices are busy: a sound was dropped");
            warnedNoSlot_ = true;
        }
        return {};
    }
    MainSlot& slot = mainSlots_[s];
    std::uint32_t generation = slot.generation + 1;
    if (generation == 0) generation = 1;  // zero means none
    Command c;
    c.type = CommandType::Play;
    c.slot = static_cast<std::uint32_t>(s);
    c.generation = generation;
    c.clip = clip.get();
    c.volume = std::max(0.0f, volume);
    c.loop = loop;
    // The slot is changed only once the command is queued, so a failed push leaves it free with
    // its old generation. Until the move below, the clip parameter keeps the borrowed pointer
    // alive.
    if (!push(c)) return {};
    slot.clip = std::move(clip);
    slot.generation = generation;
    slot.inUse = true;
    slot.stopped = false;
    nextSlot_ = static_cast<std::uint32_t>(s + 1) % kMaxVoices;
    if (recordPlays_) plays_.push_back({slot.clip->name, c.volume, framesRendered()});
    return VoiceId{static_cast<std::uint32_t>(s), generation};
}

bool Mixer::current(VoiceId v) const {
    if (!v || v.slot >= static_cast<std::uint32_t>(kMaxVoices)) return false;
    const MainSlot& slot = mainSlots_[v.slot];
    // Still true for a voice that has ended but is not yet collected; isPlaying makes that
    // distinction.
    return slot.inUse && slot.generation == v.generation;
}

void Mixer::stop(VoiceId v) {
    if (!current(v) || mainSlots_[v.slot].stopped) return;
    Command c;
    c.type = CommandType::Stop;
    c.slot = v.slot;
    c.generation = v.generation;
    // Marked only if the command went through, so a dropped stop can be tried again.
    if (push(c)) mainSlots_[v.slot].stopped = true;
}

void Mixer::setVolume(VoiceId v, float volume) {
    if (!isPlaying(v)) return;
    Command c;
    c.type = CommandType::SetVolume;
    c.slot = v.slot;
    c.generation = v.generation;
    c.volume = std::max(0.0f, volume);
    push(c);
}

bool Mixer::isPlaying(VoiceId v) const {
    // A stopped voice counts as silent at once, although the audio thread still fades it out.
    if (!current(v) || mainSlots_[v.slot].stopped) return false;
    return shared_[v.slot].endedGeneration.load(std::memory_order_acquire) != v.generation;
}

double Mixer::position(VoiceId v) const {
    if (!isPlaying(v)) return 0.0;
    const SharedSlot& sh = shared_[v.slot];
    // Until the audio thread has taken up the play command, the shared position belongs to the
    // slot's previous voice.
    if (sh.startedGeneration.load(std::memory_order_acquire) != v.generation) return 0.0;
    // The stored position is in clip frames: 22050 in a 44100 Hz clip is 0.5 seconds.
    return sh.position.load(std::memory_order_relaxed) / mainSlots_[v.slot].clip->sampleRate;
}

std::optional<std::int64_t> Mixer::startFrame(VoiceId v) const {
    // Does not ask for a current voice: the start frame stays available after the end, until the
    // slot's next voice starts.
    if (!v || v.slot >= static_cast<std::uint32_t>(kMaxVoices)) return std::nullopt;
    // Only the main thread starts a new generation in a slot, so once the started generation
    // matches, the start frame beside it belongs to it.
    const SharedSlot& sh = shared_[v.slot];
    if (sh.startedGeneration.load(std::memory_order_acquire) != v.generation) return std::nullopt;
    return sh.startFrame.load(std::memory_order_relaxed);
}

int Mixer::playingCount() const {
    int n = 0;
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(kMaxVoices); ++s)
        if (isPlaying(VoiceId{s, mainSlots_[s].generation})) ++n;
    return n;
}

void Mixer::collectReleased() {
    for (std::size_t s = 0; s < mainSlots_.size(); ++s) {
        MainSlot& slot = mainSlots_[s];
        // The generations must match, or the end of an earlier voice would free the clip of the
        // present one. The acquire pairs with the release in endVoice, so the audio thread has
        // finished with the clip before it is reset.
        if (slot.inUse &&
            shared_[s].endedGeneration.load(std::memory_order_acquire) == slot.generation) {
            slot.clip.reset();
            slot.inUse = false;
        }
    }
}

int Mixer::heldClipCount() const {
    return static_cast<int>(std::count_if(mainSlots_.begin(), mainSlots_.end(),
                                          [](const MainSlot& s) { return s.clip != nullptr; }));
}

// ---- audio thread ----

void Mixer::applyCommands(std::int64_t frameIndex) {
    Command c;
    while (commands_.pop(c)) {
        AudioVoice& v = voices_[c.slot];
        switch (c.type) {
            case CommandType::Play: {
                v.clip = c.clip;
                v.generation = c.generation;
                v.active = true;
                v.loop = c.loop;
                v.position = c.from;
                v.step = static_cast<double>(c.clip->sampleRate) / sampleRate_;
                v.gain = v.target = c.volume;  // no ramp in: the attack must be immediate
                v.fadeLeft = -1;
                SharedSlot& sh = shared_[c.slot];
                sh.startFrame.store(frameIndex, std::memory_order_relaxed);
                sh.position.store(c.from, std::memory_order_relaxed);
                sh.startedGeneration.store(c.generation, std::memory_order_release);
                break;
            }
            case CommandType::Stop:
                if (v.active && v.generation == c.generation && v.fadeLeft < 0)
                    v.fadeLeft = rampFrames_;
                break;
            case CommandType::SetVolume:
                if (v.active && v.generation == c.generation) v.target = c.volume;
                break;
        }
    }
}

void Mixer::endVoice(std::uint32_t slot) {
    AudioVoice& v = voices_[slot];
    v.active = false;
    v.clip = nullptr;  // only borrowed; the main thread frees it after seeing the end below
    // Must come last: once this is visible the main thread may free the clip and reuse the slot.
    shared_[slot].endedGeneration.store(v.generation, std::memory_order_release);
}

void Mixer::mixVoice(std::uint32_t slot, float* acc, bool monoOut, int frames) {
    const AudioClip& c = *voices_[slot].clip;
    if (c.is16Bit()) {
        if (monoOut)
            mixFrom<std::int16_t, true>(slot, c.pcm16.data(), AudioClip::kPcm16Scale, acc, frames);
        else
            mixFrom<std::int16_t, false>(slot, c.pcm16.data(), AudioClip::kPcm16Scale, acc, frames);
    } else {
        if (monoOut)
            mixFrom<float, true>(slot, c.samples.data(), 1.0f, acc, frames);
        else
            mixFrom<float, false>(slot, c.samples.data(), 1.0f, acc, frames);
    }
}

namespace {

typedef std::int16_t Short4 __attribute__((vector_size(8)));
typedef std::int32_t Int4 __attribute__((vector_size(16)));

// Four samples as stored, as floats (16-bit ones still in -32768..32767: exact in a float).
inline Float4 load4(const std::int16_t* p) {
    Short4 s;
    std::memcpy(&s, p, sizeof s);
    return __builtin_convertvector(__builtin_convertvector(s, Int4), Float4);
}
inline Float4 load4(const float* p) {
    Float4 f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

}  // namespace

template <typename T, bool MonoOut>
void Mixer::mixFrom(std::uint32_t slot, const T* data, float scale, float* acc, int frames) {
    AudioVoice& v = voices_[slot];
    const Pcm<T> c{data, static_cast<std::int64_t>(v.clip->frames()), v.clip->channels};
    const double length = static_cast<double>(c.frames);
    const bool stereo = c.channels >= 2;
    assert(!(MonoOut && stereo));
    const float gainStep = 1.0f / static_cast<float>(rampFrames_);
    for (int i = 0; i < frames;) {
        if (v.position >= length) {
            if (!v.loop) {
                endVoice(slot);
                return;
            }
            v.position = std::fmod(v.position, length);
        }
        // The common case: the device's rate, a steady volume, no fade. A straight run of
        // samples up to the end of the block or of the clip, its gain (with the 16-bit scale,
        // a power of two, so exact) worked out once.
        if (v.step == 1.0 && v.fadeLeft < 0 && v.gain == v.target &&
            v.position == std::floor(v.position)) {
            const auto i0 = static_cast<std::size_t>(v.position);
            const int n =
                static_cast<int>(std::min(static_cast<double>(frames - i), length - v.position));
            const float g = v.gain * scale;
            const T* src = c.data + i0 * static_cast<std::size_t>(c.channels);
            if (MonoOut) {
                // A mono key into the mono sum: eight samples at a time as vectors (GCC's and
                // Clang's vector extension), half the memory of a stereo sum. The piano's keys
                // are most of the mix's cost.
                float* dst = acc + i;
                int k = 0;
                for (; k + 8 <= n; k += 8) {
                    Float4 lo, hi;
                    std::memcpy(&lo, dst + k, sizeof lo);
                    std::memcpy(&hi, dst + k + 4, sizeof hi);
                    lo += load4(src + k) * g;
                    hi += load4(src + k + 4) * g;
                    std::memcpy(dst + k, &lo, sizeof lo);
                    std::memcpy(dst + k + 4, &hi, sizeof hi);
                }
                for (; k < n; ++k) dst[k] += static_cast<float>(src[k]) * g;
            } else if (!stereo) {
                float* dst = acc + 2 * static_cast<std::ptrdiff_t>(i);
                int k = 0;
                for (; k + 4 <= n; k += 4) {
                    const Float4 s =
                        Float4{static_cast<float>(src[k]), static_cast<float>(src[k + 1]),
                               static_cast<float>(src[k + 2]), static_cast<float>(src[k + 3])} *
                        g;
                    float* d = dst + 2 * k;
                    Float4 lo, hi;
                    std::memcpy(&lo, d, sizeof lo);
                    std::memcpy(&hi, d + 4, sizeof hi);
                    lo += __builtin_shufflevector(s, s, 0, 0, 1, 1);
                    hi += __builtin_shufflevector(s, s, 2, 2, 3, 3);
                    std::memcpy(d, &lo, sizeof lo);
                    std::memcpy(d + 4, &hi, sizeof hi);
                }
                for (; k < n; ++k) {
                    const float s = static_cast<float>(src[k]) * g;
                    dst[2 * k] += s;
                    dst[2 * k + 1] += s;
                }
            } else {
                float* dst = acc + 2 * static_cast<std::ptrdiff_t>(i);
                const int ch = c.channels;
                for (int k = 0; k < n; ++k) {
                    dst[2 * k] += static_cast<float>(src[k * ch]) * g;
                    dst[2 * k + 1] += static_cast<float>(src[k * ch + 1]) * g;
                }
            }
            v.position += n;
            i += n;
            continue;
        }
        if (v.gain < v.target)
            v.gain = std::min(v.target, v.gain + gainStep);
        else if (v.gain > v.target)
            v.gain = std::max(v.target, v.gain - gainStep);
        float g = v.gain;
        if (v.fadeLeft >= 0) {
            if (v.fadeLeft == 0) {
                endVoice(slot);
                return;
            }
            g *= static_cast<float>(v.fadeLeft) / static_cast<float>(rampFrames_);
            --v.fadeLeft;
        }
        g *= scale;
        const auto i0 = static_cast<std::int64_t>(v.position);
        const auto t = static_cast<float>(v.position - static_cast<double>(i0));
        const float l = interpolate(c, i0, t, 0, v.loop);
        if (MonoOut) {
            acc[i] += l * g;
        } else {
            const float r = stereo ? interpolate(c, i0, t, 1, v.loop) : l;
            acc[2 * i] += l * g;
            acc[2 * i + 1] += r * g;
        }
        v.position += v.step;
        ++i;
    }
    shared_[slot].position.store(v.position, std::memory_order_relaxed);
}

bool Mixer::steadyMono16(std::uint32_t slot, int frames) const {
    const AudioVoice& v = voices_[slot];
    return v.clip->channels == 1 && v.clip->is16Bit() && v.step == 1.0 && v.fadeLeft < 0 &&
           v.gain == v.target &&
           // A whole frame (the position is never negative): no call to floor on every voice.
           v.position == static_cast<double>(static_cast<std::int64_t>(v.position)) &&
           v.position + frames <= static_cast<double>(v.clip->frames());
}

namespace {

typedef float Float8 __attribute__((vector_size(32)));
typedef std::int16_t Short8 __attribute__((vector_size(16)));
typedef std::int32_t Int8 __attribute__((vector_size(32)));

// Up to four steady 16-bit mono voices added into the mono sum in one pass, eight frames at a time,
// each sample in voice order, so the sum is the same to the bit as one pass per voice with a
// quarter of the sum's loads and stores. Plain multiplies and adds, never fused: the rounding is
// the scalar code's.
template <int M>
[[gnu::always_inline]] inline void addSteady(float* acc, const std::int16_t* const* src,
                                             const float* gain, int frames) {
    int k = 0;
    for (; k + 8 <= frames; k += 8) {
        Float8 d;
        std::memcpy(&d, acc + k, sizeof d);
        for (int j = 0; j < M; ++j) {
            Short8 s;
            std::memcpy(&s, src[j] + k, sizeof s);
            d += __builtin_convertvector(__builtin_convertvector(s, Int8), Float8) * gain[j];
        }
        std::memcpy(acc + k, &d, sizeof d);
    }
    for (; k < frames; ++k) {
        float d = acc[k];
        for (int j = 0; j < M; ++j) d += static_cast<float>(src[j][k]) * gain[j];
        acc[k] = d;
    }
}

// Built twice on x86-64, for the baseline and for AVX2 (picked when the program loads): AVX2
// widens a 16-bit sample to float in one step and works eight lanes at a time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__EMSCRIPTEN__)
[[gnu::target_clones("avx2", "default")]]
#endif
void addSteadyRun(float* acc, const std::int16_t* const* src, const float* gain, int m,
                  int frames) {
    switch (m) {
        case 4:
            addSteady<4>(acc, src, gain, frames);
            break;
        case 3:
            addSteady<3>(acc, src, gain, frames);
            break;
        case 2:
            addSteady<2>(acc, src, gain, frames);
            break;
        default:
            addSteady<1>(acc, src, gain, frames);
            break;
    }
}

}  // namespace

void Mixer::mixSteadyMono16(const std::uint32_t* slots, int count, float* acc, int frames) {
    for (int first = 0; first < count; first += 4) {
        const int m = std::min(4, count - first);
        std::array<const std::int16_t*, 4> src{};
        std::array<float, 4> gain{};
        for (int j = 0; j < m; ++j) {
            AudioVoice& v = voices_[slots[first + j]];
            src[static_cast<std::size_t>(j)] =
                v.clip->pcm16.data() + static_cast<std::size_t>(v.position);
            gain[static_cast<std::size_t>(j)] = v.gain * AudioClip::kPcm16Scale;
            v.position += frames;
            shared_[slots[first + j]].position.store(v.position, std::memory_order_relaxed);
        }
        addSteadyRun(acc, src.data(), gain.data(), m, frames);
    }
}

// Peak follower with instant attack and a slow release; above the knee the gain bends the peak
// smoothly towards the ceiling, so loud chords are compressed instead of clipped. The bend is
// tanh's [3/2] Pade form, x(27 + x^2) / (27 + 9x^2), which meets 1 at x = 3 and stays there: within
// 0.003 of tanh's output level and never above it near the ceiling, for one division a frame in
// place of a tanh.
void Mixer::limit(float* acc, float* out, int frames) {
    constexpr float knee = kLimiterKnee;
    constexpr float range = kLimiterCeiling - knee;
    // Below the knee the gain is 1 whatever the envelope's exact value, and the first frame above
    // it sets the envelope at once: a quiet block is only copied.
    float blockPeak = 0, nonFinite = 0;
    scanPeak(acc, 2 * frames, blockPeak, nonFinite);
    if (envelope_ <= knee && blockPeak <= knee && nonFinite == 0.0f) {
        std::copy_n(acc, 2 * frames, out);
        envelope_ = blockPeak;
        return;
    }
    assert(frames <= kBlockFrames);
    // A broken voice silences its frames, not the whole mix.
    if (nonFinite != 0.0f)
        for (int i = 0; i < frames; ++i)
            if (!std::isfinite(acc[2 * i]) || !std::isfinite(acc[2 * i + 1]))
                acc[2 * i] = acc[2 * i + 1] = 0.0f;
    // The envelope is a running recurrence, frame by frame; the gains from it are then worked
    // out four frames at a time. Below the knee the bend's formula gives 1 by itself.
    // Held in a local: as a member it would go through memory every frame (the stores into
    // `envelope` might alias it), lengthening the recurrence's chain.
    std::array<float, kBlockFrames + 3> envelope;
    float env = envelope_;
    const float release = releaseCoefficient_;
    for (int i = 0; i < frames; ++i) {
        const float peak = std::max(std::fabs(acc[2 * i]), std::fabs(acc[2 * i + 1]));
        env = peak > env ? peak : peak + (env - peak) * release;
        envelope[static_cast<std::size_t>(i)] = std::max(env, knee);
    }
    envelope_ = env;
    for (int i = frames; i < frames + 3; ++i) envelope[static_cast<std::size_t>(i)] = knee;
    const Float4 kneeV = Float4{} + knee, rangeV = Float4{} + range;
    const Float4 three = Float4{} + 3.0f, ceiling = Float4{} + kLimiterCeiling;
    for (int i = 0; i < frames; i += 4) {
        Float4 e;
        std::memcpy(&e, envelope.data() + i, sizeof e);
        Float4 x = (e - kneeV) / rangeV;
        x = x < three ? x : three;
        const Float4 x2 = x * x;
        const Float4 below = 27.0f + 9.0f * x2;
        const Float4 g = (kneeV * below + rangeV * x * (27.0f + x2)) / (e * below);
        const int n = std::min(4, frames - i);
        Float4 lo{}, hi{};
        std::memcpy(&lo, acc + 2 * i, sizeof(float) * static_cast<std::size_t>(std::min(4, 2 * n)));
        if (n > 2)
            std::memcpy(&hi, acc + 2 * i + 4, sizeof(float) * static_cast<std::size_t>(2 * n - 4));
        lo *= __builtin_shufflevector(g, g, 0, 0, 1, 1);
        hi *= __builtin_shufflevector(g, g, 2, 2, 3, 3);
        lo = lo > ceiling ? ceiling : (lo < -ceiling ? -ceiling : lo);
        hi = hi > ceiling ? ceiling : (hi < -ceiling ? -ceiling : hi);
        std::memcpy(out + 2 * i, &lo, sizeof(float) * static_cast<std::size_t>(std::min(4, 2 * n)));
        if (n > 2)
            std::memcpy(out + 2 * i + 4, &hi, sizeof(float) * static_cast<std::size_t>(2 * n - 4));
    }
}

void Mixer::render(float* interleavedStereo, int frames) {
    if (frames <= 0) return;
    if (carried_) {
        // Its commands wait for the far Mixer: rendering here would take them from it.
        assert(!"render() on a Mixer carried elsewhere");
        std::fill_n(interleavedStereo, static_cast<std::ptrdiff_t>(frames) * kChannels, 0.0f);
        return;
    }
    applyCommands(audioFrames_);
    for (int done = 0; done < frames;) {
        const int n = std::min(kBlockFrames, frames - done);
        // Mixing is an accumulation: the block starts from silence. Mono voices (the piano's
        // keys) sum into one channel while no stereo voice has come before them in the block;
        // the first stereo voice spreads that sum to both channels and the rest add there. Every
        // channel sees the same additions in the same order either way, so the output is the
        // same to the bit as a stereo sum throughout.
        std::fill_n(monoAccumulator_.data(), n, 0.0f);
        bool spread = false;
        auto spreadMono = [&] {
            for (int i = 0; i < n; ++i)
                accumulator_[static_cast<std::size_t>(2 * i)] =
                    accumulator_[static_cast<std::size_t>(2 * i + 1)] =
                        monoAccumulator_[static_cast<std::size_t>(i)];
            spread = true;
        };
        // Runs of steady 16-bit mono voices (no fade, ramp or end in this block) are mixed
        // together, a few at a pass, still in slot order.
        std::array<std::uint32_t, kMaxVoices> steady;
        int steadyCount = 0;
        auto flushSteady = [&] {
            mixSteadyMono16(steady.data(), steadyCount, monoAccumulator_.data(), n);
            steadyCount = 0;
        };
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(kMaxVoices); ++s) {
            if (!voices_[s].active) continue;
            if (!spread && steadyMono16(s, n)) {
                steady[static_cast<std::size_t>(steadyCount++)] = s;
                continue;
            }
            flushSteady();
            if (!spread && voices_[s].clip->channels == 1) {
                mixVoice(s, monoAccumulator_.data(), true, n);
                continue;
            }
            if (!spread) spreadMono();
            mixVoice(s, accumulator_.data(), false, n);
        }
        flushSteady();
        float* out = interleavedStereo + static_cast<std::ptrdiff_t>(done) * kChannels;
        if (!spread) {
            // Only mono voices: a quiet block (as the limiter would find it: below the knee now
            // and before) goes straight out on both channels, unlimited.
            float peak = 0, nonFinite = 0;
            scanPeak(monoAccumulator_.data(), n, peak, nonFinite);
            if (envelope_ <= kLimiterKnee && peak <= kLimiterKnee && nonFinite == 0.0f) {
                for (int i = 0; i < n; ++i)
                    out[2 * i] = out[2 * i + 1] = monoAccumulator_[static_cast<std::size_t>(i)];
                envelope_ = peak;
                done += n;
                continue;
            }
            spreadMono();
        }
        limit(accumulator_.data(), out, n);
        done += n;
    }
    audioFrames_ += frames;
    framesRendered_.store(audioFrames_, std::memory_order_release);
}

// ---- offline ----

void Mixer::renderAppend(std::vector<float>& out, int frames) {
    if (frames <= 0) return;
    const std::size_t old = out.size();
    // Resizing may move the buffer, so the write pointer is taken only afterwards.
    out.resize(old + static_cast<std::size_t>(frames) * kChannels);
    render(out.data() + old, frames);
}

int Mixer::framesForDuration(double seconds, int rate, double& remainder) {
    // Written as a negation so that NaN is refused too; the remainder is left untouched.
    if (!(seconds > 0) || rate <= 0) return 0;
    // Carrying the fraction stops the sound from drifting against the frames: 1/144 s at 44100 Hz
    // is 306.25, so three calls give 306 and, rounding aside, the fourth gives 307.
    const double exact = seconds * rate + remainder;
    const double whole = std::floor(exact);
    remainder = exact - whole;
    return static_cast<int>(whole);
}

}  // namespace engine
