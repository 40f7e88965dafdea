#pragma once
// The engine without window or audio device: a fixed frame time, scripted finger presses, a
// seedable shared random generator, a fake wall clock and recorded platform calls. Tests and the
// --headless command run real scenes through it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/engine.h"
#include "engine/platform_fake.h"

namespace engine {

struct HeadlessOptions {
    double frameTime = 1.0 / 60.0;
    std::optional<std::uint64_t> seed;     // seeds the shared engine generator
    std::unique_ptr<KeyValueStore> store;  // none: in memory
    std::filesystem::path assetsDir;       // empty: found as the game finds it
    int screenWidth = 1080;
    int screenHeight = 1920;
};

class HeadlessRunner {
  public:
    explicit HeadlessRunner(HeadlessOptions options = {});
    ~HeadlessRunner();

    Engine& engine() { return *engine_; }
    RecordingPlatform& platform() { return *platform_; }
    double frameTime() const { return frameTime_; }

    void frame();
    void frames(int count);
    // Runs whole frames until at least `seconds` of frame time have passed.
    void seconds(double seconds);
    // Runs frames until the condition holds or maxFrames ran; true if it held.
    template <class F>
    bool runUntil(F&& condition, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (condition()) return true;
            frame();
        }
        return condition();
    }

    // Finger events at screen pixels (origin bottom left), seen at the start of the next frame.
    void press(int finger, Vec2 screen);
    void move(int finger, Vec2 screen);
    void release(int finger, Vec2 screen);

    // A point in the local units of a board object (e.g. the line root), as screen pixels: through
    // the canvas above it, else through the main camera.
    Vec2 screenPointOf(const GameObject& object, Vec3 local = {}) const;
    void pressAt(int finger, const GameObject& object, Vec3 local = {}) {
        press(finger, screenPointOf(object, local));
    }
    void releaseAt(int finger, const GameObject& object, Vec3 local = {}) {
        release(finger, screenPointOf(object, local));
    }

    // Real seconds run so far (the sum of frame times).
    double elapsed() const { return elapsed_; }

    // Every sound the game played (clip name, volume, output frame), in order.
    const std::vector<Mixer::PlayRecord>& playedSounds() const { return engine_->mixer().plays(); }

    // Every frame renders the mix offline, exactly the frames of its frame time.
    const std::vector<float>& audio() const { return audio_; }  // interleaved stereo
    int audioSampleRate() const;
    bool writeAudioWav(const std::filesystem::path& path) const;
    void setRecordAudio(bool on) { recordAudio_ = on; }

  private:
    std::unique_ptr<Engine> engine_;
    RecordingPlatform* platform_ = nullptr;  // owned by the engine
    double frameTime_;
    double elapsed_ = 0;
    double audioRemainder_ = 0;
    bool recordAudio_ = true;
    std::vector<float> audio_;
    std::vector<float> scratch_;
};

}  // namespace engine
