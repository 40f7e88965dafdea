#pragma once
// The small sound engine under the piano: sounds loaded into a numbered list and played on a
// fixed set of voices (audio sources on its own object), a free voice for each sound and the
// longest-playing one cut when all are busy, under one master volume.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/MonoSingleton.h"
#include "engine/audio_clip.h"
#include "engine/audio_source.h"

namespace Tolvek::Utils {

class AudioManager : public com::velut::tolvek::MonoSingleton<AudioManager> {
  public:
    engine::Ref<engine::AudioSource> bgmPlayer;
    std::vector<engine::Ref<engine::AudioSource>> sfxPlayers;  // the voices
    int maxSFXStream = 5;
    bool isInitialized = false;
    std::vector<std::shared_ptr<const engine::AudioClip>> cachedSound;  // a sound id indexes it
    bool bestPerformance = false;
    static constexpr std::string_view AUDIO_TYPE = "onbestperforment";
    float m_Volume = 0.5f;
    // The player's notes volume (0 to 1) over the master volume, read from the store as the
    // sound engine starts.
    float notesLevel = 1;

    void Initialize();
    void InitAudioControllWithDevice();
    void MakeAudioSource();

    float Volume() const { return m_Volume; }
    void Volume(float value);

    // A running id into cachedSound, or -1 when there is no such resource (or no clip).
    int LoadSound(const std::string& soundPath);
    int LoadSound(std::shared_ptr<const engine::AudioClip> clip);
    // An id for a sound that is decoded only when first played: the keys a song does not use
    // cost no memory unless something plays them after all. -1 for an empty path.
    int LoadSoundWhenPlayed(const std::string& soundPath);
    // Bytes of the sounds decoded so far.
    std::size_t LoadedBytes() const;
    // volume -1 means the master volume itself; any other value scales it.
    void PlaySound(int id, float volume);
    void PlayWithAudioSource(int id, float volume);
    void UnLoadSoundForAudioClip();
    void SetAudioType(bool bestPerformance, std::function<void()> onCompleted);

    // The native low-latency pool of the best-performance mode. This platform has no such pool
    // and the game never enters that mode: loading yields -1 and playing sounds nothing.
    int LoadSoundForAndroid(const std::string& soundPath);
    void PlaySounds(const std::vector<int>& ids, float volume);
    void UnLoadSoundForAndroidNative();

  private:
    void SetSFXVolume(float value);
    // The sound of `id`, decoded now if it waited for its first play; null when there is none.
    const std::shared_ptr<const engine::AudioClip>& Sound(int id);
    std::vector<std::string> laterPaths_;  // by sound id; empty once decoded (or never delayed)
    float EffectiveVolume(float volume) const;
};

}  // namespace Tolvek::Utils
