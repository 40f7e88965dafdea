#pragma once
// A component that plays one clip at a time through the engine's mixer.
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/audio_clip.h"
#include "engine/mixer.h"
#include "engine/object.h"

namespace engine {

class AudioSource : public Component {
  public:
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    bool playOnAwake = true;  // plays `clip` when the component is enabled
    // Kept for the scenes that set them; the mixer has no 3D sound or effects to apply them to.
    float dopplerLevel = 1;
    bool bypassEffects = false;
    bool bypassListenerEffects = false;
    bool bypassReverbZones = false;

    // 0..1; applies at once to a playing clip (with a short ramp, so it does not click).
    float volume() const { return volume_; }
    void setVolume(float v);

    // Restarts `clip` from its beginning; nothing without a clip.
    void play();
    // Stops at once (the mixer fades the last few milliseconds).
    void stop();
    bool isPlaying() const;
    // Seconds into the clip while playing, else 0.
    float time() const;

    // The mixer's voice of the latest play, and the output frame at which it started.
    VoiceId voice() const { return voice_; }
    std::optional<std::int64_t> startFrame() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    float volume_ = 1;
    VoiceId voice_;
};

}  // namespace engine
