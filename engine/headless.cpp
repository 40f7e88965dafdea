/*
 * Runs an Engine frame by frame without a window or audio device. frame(double) is the one place
 * where time moves: it advances the fake clock, steps the engine, adds to elapsed_ and renders the
 * matching stretch of sound, and the other run methods go through it. Finger events are stamped
 * with elapsed_ and wait in the input queue for the next step.
 */
#include "engine/headless.h"

#include "engine/ad_networks_inprocess.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/mixer.h"
#include "engine/random.h"
#include "engine/store.h"
#include "engine/ui.h"

namespace engine {

HeadlessRunner::HeadlessRunner(HeadlessOptions options) : frameTime_(options.frameTime) {
    // Seeded before the engine is built, so numbers drawn during its construction already follow
    // the seed.
    if (options.seed) Random::seed(*options.seed);
    EngineConfig& config = options.config;
    auto platform = std::make_unique<RecordingPlatform>();
    // Ownership moves into the config and on to the engine, so the plain pointer is taken first.
    platform_ = platform.get();
    config.platform = std::move(platform);
    engine_ = std::make_unique<Engine>(std::move(config));
    engine_->mixer().setRecordPlays(true);
    if (options.seed) engine_->platform().inProcessAdNetworks()->reseed(*options.seed);
}

HeadlessRunner::~HeadlessRunner() = default;

void HeadlessRunner::frame() {
    frame(frameTime_);
}

void HeadlessRunner::frame(double frameTime) {
    // The wall clock runs with the frames, as a device's does while the game plays.
    platform_->fakeClock().advance(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(frameTime)));
    engine_->step(frameTime);
    elapsed_ += frameTime;
    Mixer& mixer = engine_->mixer();
    const int frames = Mixer::framesForDuration(frameTime, mixer.sampleRate(), audioRemainder_);
    // A very short step may not fill one output frame; its fraction stays in audioRemainder_ for a
    // later call.
    if (frames <= 0) return;
    mix_.clear();
    mixer.renderAppend(mix_, frames);
    if (wav_.isOpen()) wav_.write(mix_.data(), static_cast<std::size_t>(frames));
}

void HeadlessRunner::frames(int count) {
    for (int i = 0; i < count; ++i) frame();
}

void HeadlessRunner::seconds(double s) {
    // Counts from the time already run; the 1e-9 keeps a sum just short of the target by rounding
    // from costing an extra frame.
    const auto target = elapsed_ + s;
    while (elapsed_ + 1e-9 < target) frame();
}

void HeadlessRunner::setScreenSize(int width, int height) {
    engine_->setScreenSize(width, height);
}

void HeadlessRunner::press(int finger, Vec2 screen) {
    engine_->input().queue({InputEvent::Kind::Down, finger, screen, elapsed_});
}
void HeadlessRunner::move(int finger, Vec2 screen) {
    engine_->input().queue({InputEvent::Kind::Move, finger, screen, elapsed_});
}
void HeadlessRunner::release(int finger, Vec2 screen) {
    engine_->input().queue({InputEvent::Kind::Up, finger, screen, elapsed_});
}

// A canvas above the object wins over the main camera; with neither, world x and y pass as pixels.
Vec2 HeadlessRunner::screenPointOf(const GameObject& object, Vec3 local) const {
    const Vec3 world = object.transform().transformPoint(local);
    if (const Canvas* canvas = object.getComponentInParent<Canvas>())
        return canvas->worldToScreen(world);
    if (const Camera* camera = Camera::main()) return camera->worldToScreenPoint(world).xy();
    return world.xy();
}

int HeadlessRunner::audioSampleRate() const {
    return engine_->mixer().sampleRate();
}

bool HeadlessRunner::writeAudioTo(const std::filesystem::path& wav, std::string* error) {
    return wav_.open(wav, Mixer::kChannels, audioSampleRate(), error);
}

bool HeadlessRunner::finishAudio(std::string* error) {
    return wav_.close(error);
}

}  // namespace engine
