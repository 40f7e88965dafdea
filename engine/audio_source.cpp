/*
 * Drives one mixer voice, whose id stays in voice_ until the next play or stop. With no id, the
 * queries answer without asking the mixer.
 */
#include "engine/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace engine {

void AudioSource::setVolume(float v) {
    // std::clamp would let NaN through, so values that are not finite become silence.
    volume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    if (voice_) engine().mixer().setVolume(voice_, volume_);
}

void AudioSource::play() {
    Mixer& mixer = engine().mixer();
    // Once voice_ is overwritten, the old voice can no longer be stopped from here.
    if (voice_) mixer.stop(voice_);
    voice_ = clip ? mixer.play(clip, volume_, loop) : VoiceId{};
}

void AudioSource::stop() {
    if (voice_) engine().mixer().stop(voice_);
    voice_ = {};
}

bool AudioSource::isPlaying() const {
    return voice_ && engine().mixer().isPlaying(voice_);
}

float AudioSource::time() const {
    return voice_ ? static_cast<float>(engine().mixer().position(voice_)) : 0.0f;
}

std::optional<std::int64_t> AudioSource::startFrame() const {
    if (!voice_) return std::nullopt;
    return engine().mixer().startFrame(voice_);
}

void AudioSource::onEnable() {
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::onDestroy() {
    stop();
}

}  // namespace engine
