#pragma once
// The SDL2 audio output: 48 kHz float stereo with a small buffer (256 frames, or what the device
// grants), opened once; its callback renders the engine's mixer. When no device can be opened the
// game runs silent, says so once, and the frame loop keeps the mix moving (pumpSilent) so voices
// still advance and end as they would with sound.
#include <SDL.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/mixer.h"

namespace desktop {

class AudioDevice {
  public:
    static constexpr int kBufferFrames = 256;

    // `mixer` must outlive this device; the device's thread stops before the destructor returns.
    // With `keepBufferClock`, the callback notes when it rendered each buffer (bufferStamps).
    explicit AudioDevice(engine::Mixer& mixer, bool keepBufferClock = false);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool open() const { return id_ != 0; }
    int sampleRate() const { return sampleRate_; }
    int bufferFrames() const { return bufferFrames_; }
    const char* driver() const;

    // Without a device: renders the frame time's share of the mix on the calling thread and drops
    // it. Does nothing while a device runs.
    void pumpSilent(double frameSeconds);

    // The last buffers rendered (up to kStampedBuffers), oldest first: each one's first output
    // frame and SDL's performance counter once it was rendered. Empty unless asked for.
    struct BufferStamp {
        std::int64_t firstFrame = 0;
        std::uint64_t renderedAt = 0;
    };
    static constexpr std::size_t kStampedBuffers = 1 << 15;  // almost three minutes
    std::vector<BufferStamp> bufferStamps() const;

  private:
    static void callback(void* user, Uint8* stream, int bytes);

    // Written by the audio thread only, read by the main thread.
    struct BufferClock {
        std::array<std::atomic<std::int64_t>, kStampedBuffers> firstFrame{};
        std::array<std::atomic<std::uint64_t>, kStampedBuffers> renderedAt{};
        std::atomic<std::uint64_t> count{0};
    };
    std::unique_ptr<BufferClock> clock_;  // made before the device starts

    engine::Mixer& mixer_;
    SDL_AudioDeviceID id_ = 0;
    bool subsystem_ = false;
    int sampleRate_;
    int bufferFrames_ = kBufferFrames;
    double remainder_ = 0;
    std::vector<float> scratch_;
};

}  // namespace desktop
