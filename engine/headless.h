#pragma once
// The engine without window or audio device: a fixed frame time, scripted finger presses, a
// seedable shared random generator, a fake wall clock and recorded platform calls. Tests and the
// --headless command run real scenes through harness/headless_runner.h, which adds the platform's
// advert networks to it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/platform_fake.h"
#include "engine/wav.h"

namespace engine {

struct HeadlessOptions {
    static constexpr double kDefaultFrameTime = 1.0 / 60.0;

    double frameTime = kDefaultFrameTime;
    // Seeds the shared engine generator (and, in a HeadlessRunner, the platform's advert networks,
    // which have a fixed seed without it).
    std::optional<std::uint64_t> seed;
    // The engine's own configuration; its platform is always the runner's recording platform,
    // which reports the configured screen size.
    EngineConfig config;
};

class HeadlessBackend {
  public:
    explicit HeadlessBackend(HeadlessOptions options = {});
    ~HeadlessBackend();
    HeadlessBackend(const HeadlessBackend&) = delete;
    HeadlessBackend& operator=(const HeadlessBackend&) = delete;

    Engine& engine() { return *engine_; }
    // Its wall clock starts at kRecordingClockStart and runs on by each frame's time.
    RecordingPlatform& platform() { return *platform_; }
    double frameTime() const { return frameTime_; }
    // The time step of the frames from here on.
    void setFrameTime(double seconds) { frameTime_ = seconds; }

    void frame();
    // One frame of the given time step instead of the runner's own (a replayed frame).
    void frame(double frameTime);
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

    // The engine's screen and the one the platform reports.
    void setScreenSize(int width, int height);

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

    // Every frame renders the mix offline, exactly the output frames of its frame time, so voices
    // advance and end as they would on a device. The audio is kept only while it goes to a file:
    // from the next frame on, each frame's mix is written to it as it is rendered.
    bool writeAudioTo(const std::filesystem::path& wav, std::string* error = nullptr);
    // Fixes up the file's header and closes it. False (and *error set) when a write or the close
    // failed.
    bool finishAudio(std::string* error = nullptr);
    std::int64_t audioFramesWritten() const { return wav_.framesWritten(); }
    int audioSampleRate() const;

  private:
    std::unique_ptr<Engine> engine_;
    RecordingPlatform* platform_ = nullptr;  // owned by the engine
    double frameTime_;
    double elapsed_ = 0;
    double audioRemainder_ = 0;  // the fraction of an output frame carried to the next frame
    std::vector<float> mix_;     // one frame's mix, reused
    WavWriter wav_;
};

}  // namespace engine
