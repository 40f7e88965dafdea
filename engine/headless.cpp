/*
 * Drives an engine by hand, one frame at a time. Each frame moves the fake clock, steps the
 * engine, then renders that frame's share of the mix, so game, wall clock and sound keep pace.
 * Finger events queued between frames carry elapsed_ as their time, the same sum that seconds()
 * measures against.
 */
#include "engine/headless.h"

#include "engine/camera.h"
#include "engine/log.h"
#include "engine/mixer.h"
#include "engine/random.h"
#include "engine/store.h"
#include "engine/ui.h"

namespace engine {

HeadlessBackend::HeadlessBackend(HeadlessOptions options) : frameTime_(options.frameTime) {
    if (options.seed) Random::seed(*options.seed);
    EngineConfig& config = options.config;
    auto platform = std::make_unique<RecordingPlatform>();
    // Kept before the move below empties the unique_ptr; a platform already in the options is
    // replaced.
    platform_ = platform.get();
    config.platform = std::move(platform);
    engine_ = std::make_unique<Engine>(std::move(config));
    engine_->mixer().setRecordPlays(true);
}

HeadlessBackend::~HeadlessBackend() = default;

void HeadlessBackend::frame() {
    frame(frameTime_);
}

void HeadlessBackend::frame(double frameTime) {
    // The wall clock runs with the frames, as a device's does while the game plays.
    platform_->fakeClock().advance(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(frameTime)));
    engine_->step(frameTime);
    elapsed_ += frameTime;
    Mixer& mixer = engine_->mixer();
    // At 48 kHz a 1/60 s frame is 800 output frames, but 1/144 s is 333.33, so the part left over
    // is carried on.
    const int frames = Mixer::framesForDuration(frameTime, mixer.sampleRate(), audioRemainder_);
    if (frames <= 0) return;
    mix_.clear();
    mixer.renderAppend(mix_, frames);
    if (wav_.isOpen()) wav_.write(mix_.data(), static_cast<std::size_t>(frames));
}

void HeadlessBackend::frames(int count) {
    for (int i = 0; i < count; ++i) frame();
}

void HeadlessBackend::seconds(double s) {
    // Summing 1/60 sixty times may land just under 1.0; the 1e-9 slack in the loop keeps that from
    // costing a 61st frame.
    const auto target = elapsed_ + s;
    while (elapsed_ + 1e-9 < target) frame();
}

void HeadlessBackend::setScreenSize(int width, int height) {
    engine_->setScreenSize(width, height);
}

void HeadlessBackend::press(int finger, Vec2 screen) {
    engine_->input().queue({InputEvent::Kind::Down, finger, screen, elapsed_});
}
void HeadlessBackend::move(int finger, Vec2 screen) {
    engine_->input().queue({InputEvent::Kind::Move, finger, screen, elapsed_});
}
void HeadlessBackend::release(int finger, Vec2 screen) {
    engine_->input().queue({InputEvent::Kind::Up, finger, screen, elapsed_});
}

Vec2 HeadlessBackend::screenPointOf(const GameObject& object, Vec3 local) const {
    const Vec3 world = object.transform().transformPoint(local);
    if (const Canvas* canvas = object.getComponentInParent<Canvas>())
        return canvas->worldToScreen(world);
    if (const Camera* camera = Camera::main()) return camera->worldToScreenPoint(world).xy();
    // With neither canvas nor camera, world units are taken as pixels.
    return world.xy();
}

int HeadlessBackend::audioSampleRate() const {
    return engine_->mixer().sampleRate();
}

bool HeadlessBackend::writeAudioTo(const std::filesystem::path& wav, std::string* error) {
    return wav_.open(wav, Mixer::kChannels, audioSampleRate(), error);
}

bool HeadlessBackend::finishAudio(std::string* error) {
    return wav_.close(error);
}

}  // namespace engine
