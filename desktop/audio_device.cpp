/*
 * Feeds the mixer's sound to an SDL audio device, or keeps the mixer moving when there is none.
 * With a device, SDL calls callback on its own thread, which renders straight into SDL's buffer
 * and can stamp each one for bufferStamps. Without one, the owner calls pumpSilent with the
 * elapsed time, and the rendered sound is dropped.
 */
#include "desktop/audio_device.h"

#include <string>

#include "engine/log.h"

namespace desktop {

AudioDevice::AudioDevice(engine::Mixer& mixer, bool keepBufferClock)
    : mixer_(mixer), sampleRate_(mixer.sampleRate()) {
    // Made before the device opens, because the callback reads clock_ without a lock once playback
    // starts.
    if (keepBufferClock) clock_ = std::make_unique<BufferClock>();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::logWarning(std::string("no audio device, the game runs silent: ") + SDL_GetError());
        return;
    }
    // Remembers that the subsystem was started, so the destructor quits it even when opening the
    // device failed.
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = mixer.sampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = engine::Mixer::kChannels;
    want.samples = kBufferFrames;
    want.callback = &AudioDevice::callback;
    // SDL keeps this address for the callback, so the object must stay where it is while the
    // device is open.
    want.userdata = this;
    SDL_AudioSpec got{};
    // Rate, format and channels stay ours (SDL converts if the hardware differs); only the
    // buffer size may change.
    id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (id_ == 0) {
        engine::logWarning(std::string("no audio device, the game runs silent: ") + SDL_GetError());
        return;
    }
    bufferFrames_ = got.samples;
    engine::logVerbose("audio on " + std::string(driver()) + ": " + std::to_string(got.freq) +
                       " Hz, " + std::to_string(bufferFrames_) + "-frame buffer");
    // SDL opens a device paused; callbacks begin here, after the fields above are set.
    SDL_PauseAudioDevice(id_, 0);
}

AudioDevice::~AudioDevice() {
    // Closing waits for a running callback, so the mixer is not touched after this.
    if (id_ != 0) SDL_CloseAudioDevice(id_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const char* AudioDevice::driver() const {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "none";
}

void AudioDevice::callback(void* user, Uint8* stream, int bytes) {
    auto* self = static_cast<AudioDevice*>(user);
    const int frames = bytes / static_cast<int>(sizeof(float) * engine::Mixer::kChannels);
    // Read before rendering, so it is the number of the buffer's first frame, not of the one after
    // it.
    const std::int64_t first = self->mixer_.framesRendered();
    self->mixer_.render(reinterpret_cast<float*>(stream), frames);
    if (BufferClock* c = self->clock_.get()) {
        // Relaxed is enough here, as the callback is the one that advances the count. The release
        // store at the end publishes the stamp: a reader that sees n + 1 also sees the two values
        // written before it.
        const std::uint64_t n = c->count.load(std::memory_order_relaxed);
        c->firstFrame[n % kStampedBuffers].store(first, std::memory_order_relaxed);
        c->renderedAt[n % kStampedBuffers].store(SDL_GetPerformanceCounter(),
                                                 std::memory_order_relaxed);
        c->count.store(n + 1, std::memory_order_release);
    }
}

std::vector<AudioDevice::BufferStamp> AudioDevice::bufferStamps() const {
    std::vector<BufferStamp> out;
    if (!clock_) return out;
    const std::uint64_t n = clock_->count.load(std::memory_order_acquire);
    // Goes from the oldest stamp still in the ring to the newest; two buffers past a full ring, it
    // starts at i = 2.
    for (std::uint64_t i = n > kStampedBuffers ? n - kStampedBuffers : 0; i < n; ++i)
        out.push_back({clock_->firstFrame[i % kStampedBuffers].load(std::memory_order_relaxed),
                       clock_->renderedAt[i % kStampedBuffers].load(std::memory_order_relaxed)});
    return out;
}

// Returns at once when a device is open, since the callback then does the rendering and a second
// renderer would advance the mixer twice. remainder_ is a member so that what one call leaves in
// it reaches the next.
void AudioDevice::pumpSilent(double frameSeconds) {
    if (open()) return;
    const int frames = engine::Mixer::framesForDuration(frameSeconds, sampleRate_, remainder_);
    if (frames <= 0) return;
    scratch_.resize(static_cast<std::size_t>(frames) * engine::Mixer::kChannels);
    mixer_.render(scratch_.data(), frames);
}

}  // namespace desktop
