#include "engine/headless.h"

#include <cmath>

#include "engine/camera.h"
#include "engine/log.h"
#include "engine/mixer.h"
#include "engine/random.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "engine/wav.h"

namespace engine {

HeadlessRunner::HeadlessRunner(HeadlessOptions options) : frameTime_(options.frameTime) {
    if (options.seed) Random::seed(*options.seed);
    auto platform = std::make_unique<RecordingPlatform>();
    platform_ = platform.get();
    EngineConfig config;
    config.assetsDir = std::move(options.assetsDir);
    config.store = std::move(options.store);
    config.platform = std::move(platform);
    config.screenWidth = options.screenWidth;
    config.screenHeight = options.screenHeight;
    engine_ = std::make_unique<Engine>(std::move(config));
    engine_->mixer().setRecordPlays(true);
}

HeadlessRunner::~HeadlessRunner() = default;

void HeadlessRunner::frame() {
    engine_->step(frameTime_);
    elapsed_ += frameTime_;
    // Render exactly the output frames this frame time covers, carrying the fraction, so the
    // offline mix stays aligned with game time.
    const double exact = frameTime_ * engine_->mixer().sampleRate() + audioRemainder_;
    const int frames = static_cast<int>(std::floor(exact));
    audioRemainder_ = exact - frames;
    if (frames <= 0) return;
    const std::size_t at = audio_.size();
    if (recordAudio_) {
        audio_.resize(at + static_cast<std::size_t>(frames) * 2);
        engine_->mixer().render(audio_.data() + at, frames);
    } else {
        scratch_.resize(static_cast<std::size_t>(frames) * 2);
        engine_->mixer().render(scratch_.data(), frames);
    }
}

void HeadlessRunner::frames(int count) {
    for (int i = 0; i < count; ++i) frame();
}

void HeadlessRunner::seconds(double s) {
    const auto target = elapsed_ + s;
    while (elapsed_ + 1e-9 < target) frame();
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

bool HeadlessRunner::writeAudioWav(const std::filesystem::path& path) const {
    return writeWav(path, audio_, 2, audioSampleRate());
}

}  // namespace engine
