#pragma once
// The SDL2 audio output: 48 kHz float stereo with a small buffer (256 frames, or what the device
// grants), opened once; its callback renders the engine's mixer. When no device can be opened the
// game runs silent, says so once, and the frame loop keeps the mix moving (pumpSilent) so voices
// still advance and end as they would with sound.
#include <SDL.h>

#include <vector>

#include "engine/mixer.h"

namespace desktop {

class AudioDevice {
  public:
    static constexpr int kBufferFrames = 256;

    // `mixer` must outlive this device; the device's thread stops before the destructor returns.
    explicit AudioDevice(engine::Mixer& mixer);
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

  private:
    static void callback(void* user, Uint8* stream, int bytes);

    engine::Mixer& mixer_;
    SDL_AudioDeviceID id_ = 0;
    bool subsystem_ = false;
    int sampleRate_;
    int bufferFrames_ = kBufferFrames;
    double remainder_ = 0;
    std::vector<float> scratch_;
};

}  // namespace desktop
