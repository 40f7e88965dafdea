/*
 * Keeps a list of audio clips addressed by index and plays them on a small set of voices. The
 * first load or play sets everything up, creating the voices and reading the stored settings. A
 * load returns the clip's id, and a play turns that id into a clip, works out its gain and hands
 * it to a voice. Clips and waiting paths share the same index, so ids hold until the sounds are
 * unloaded, after which voices must be made again before anything can sound.
 */
#include "sound/AudioManager.h"

#include <algorithm>
#include <utility>

#include "common/StoredKeys.h"
#include "engine/engine.h"
#include "engine/resources.h"
#include "engine/store.h"
#include "sound/MidiPlayer.h"

namespace Tolvek::Utils {

namespace tv = com::velut::tolvek;

void AudioManager::Initialize() {
    if (!bgmPlayer)
        bgmPlayer = gameObject().addComponent<engine::AudioSource>().ref<engine::AudioSource>();
    bestPerformance = tv::readInt(engine().store(), tv::StoredKeys::onbestperforment) != 0;
    // The stored level is a percentage: 35 gives 0.35, and 150 is held to 1.
    notesLevel =
        std::clamp(tv::readInt(engine().store(), tv::StoredKeys::NotesVolume), 0, 100) / 100.0f;
    InitAudioControllWithDevice();
}

void AudioManager::InitAudioControllWithDevice() {
    MakeAudioSource();
    if (cachedSound.capacity() < 100) cachedSound.reserve(100);
    isInitialized = true;
}

void AudioManager::MakeAudioSource() {
    const auto count = static_cast<std::size_t>(std::max(0, maxSFXStream));
    // A list longer than count keeps its length, and only its first count slots get new voices.
    if (sfxPlayers.size() <= count) sfxPlayers.assign(count, {});
    for (std::size_t i = 0; i < count; ++i) {
        auto& voice = gameObject().addComponent<engine::AudioSource>();
        voice.playOnAwake = false;
        voice.dopplerLevel = 0;
        voice.bypassEffects = true;
        voice.bypassListenerEffects = true;
        voice.bypassReverbZones = true;
        sfxPlayers[i] = voice.ref<engine::AudioSource>();
    }
}

// Before initialisation the value is only remembered; EffectiveVolume reads it at each play.
void AudioManager::Volume(float value) {
    m_Volume = value;
    if (isInitialized) SetSFXVolume(value);
}

void AudioManager::SetSFXVolume(float value) {
    if (bgmPlayer) bgmPlayer->setVolume(value);
    for (auto& voice : sfxPlayers)
        if (voice) voice->setVolume(value);
}

int AudioManager::LoadSound(const std::string& soundPath) {
    if (!isInitialized) Initialize();
    return LoadSound(engine().resources().loadAudioClip(soundPath));
}

int AudioManager::LoadSound(std::shared_ptr<const engine::AudioClip> clip) {
    if (!isInitialized) Initialize();
    // A missing clip takes no id, so the ids already handed out stay consecutive.
    if (!clip) return -1;
    cachedSound.push_back(std::move(clip));
    if (!laterPaths_.empty()) laterPaths_.resize(cachedSound.size());
    return static_cast<int>(cachedSound.size()) - 1;
}

int AudioManager::LoadSoundWhenPlayed(const std::string& soundPath) {
    if (!isInitialized) Initialize();
    if (!engine().resources().hasAudioClip(soundPath)) return -1;
    // The null entry reserves the id; its path waits at the same index in laterPaths_.
    cachedSound.push_back(nullptr);
    laterPaths_.resize(cachedSound.size());
    laterPaths_.back() = soundPath;
    return static_cast<int>(cachedSound.size()) - 1;
}

// The id must already be in range. The returned reference points into cachedSound, so a later load
// may invalidate it.
const std::shared_ptr<const engine::AudioClip>& AudioManager::Sound(int id) {
    const auto i = static_cast<std::size_t>(id);
    // The path is emptied as it is taken, so a clip that fails to load stays null and is not tried
    // again.
    if (!cachedSound[i] && i < laterPaths_.size() && !laterPaths_[i].empty())
        cachedSound[i] = engine().resources().loadAudioClip(std::exchange(laterPaths_[i], {}));
    return cachedSound[i];
}

// A sound still waiting for its first play adds nothing.
std::size_t AudioManager::LoadedBytes() const {
    std::size_t n = 0;
    for (const auto& clip : cachedSound)
        if (clip) n += clip->bytes();
    return n;
}

// With master 0.8 and notes level 0.5, a volume of 0.5 gives 0.2, while -1 gives 0.4.
float AudioManager::EffectiveVolume(float volume) const {
    return (volume == -1.0f ? m_Volume : m_Volume * volume) * notesLevel;
}

void AudioManager::PlaySound(int id, float volume) {
    if (!isInitialized) Initialize();
    PlayWithAudioSource(id, EffectiveVolume(volume));
}

// A free voice if there is one, else the one furthest into its sound (the lowest-numbered on a
// tie), so a new sound never waits.
void AudioManager::PlayWithAudioSource(int id, float volume) {
    // Sound(id) also decodes a waiting clip, which lets the code below read cachedSound directly.
    if (id < 0 || static_cast<std::size_t>(id) >= cachedSound.size() || !Sound(id)) return;
    const auto count =
        std::min(sfxPlayers.size(), static_cast<std::size_t>(std::max(0, maxSFXStream)));
    engine::AudioSource* candidate = count > 0 ? sfxPlayers[0].get() : nullptr;
    float candidateTime = 0;
    for (std::size_t i = 0; i < count; ++i) {
        engine::AudioSource* voice = sfxPlayers[i].get();
        if (!voice) continue;  // a voice destroyed under us is passed over
        if (!voice->isPlaying()) {
            voice->clip = cachedSound[static_cast<std::size_t>(id)];
            voice->setVolume(volume);
            voice->play();
            return;
        }
        // With all voices busy at 0.4, 1.2 and 1.2 seconds, the second is cut.
        if (voice->time() > candidateTime) {
            candidate = voice;
            candidateTime = voice->time();
        }
    }
    if (!candidate) return;
    candidate->stop();
    candidate->setVolume(volume);
    candidate->clip = cachedSound[static_cast<std::size_t>(id)];
    candidate->play();
}

// All ids become invalid, yet isInitialized stays true, so the caller must run
// InitAudioControllWithDevice to get voices back, as MidiPlayer does when switching.
void AudioManager::UnLoadSoundForAudioClip() {
    for (auto& voice : sfxPlayers)
        if (voice) engine().destroy(*voice);
    sfxPlayers.clear();
    cachedSound.clear();
    laterPaths_.clear();
}

void AudioManager::SetAudioType(bool value, std::function<void()> onCompleted) {
    if (bestPerformance == value) {
        if (onCompleted) onCompleted();
        return;
    }
    bestPerformance = value;
    // The callback goes to the reload routine, which runs it once the last key has its id.
    tv::MidiPlayer::Instance()->SwitchAllSoundAndroidWithType(value, std::move(onCompleted));
    tv::writeInt(engine().store(), tv::StoredKeys::onbestperforment, value ? 1 : 0);
    engine().store().save();
}

int AudioManager::LoadSoundForAndroid(const std::string&) {
    if (!isInitialized) Initialize();
    // PlayWithAudioSource ignores negative ids, so passing this one on is silent.
    return -1;
}

void AudioManager::PlaySounds(const std::vector<int>&, float) {
    if (!isInitialized) Initialize();
    // No pool to play the ids in.
}

void AudioManager::UnLoadSoundForAndroidNative() {}

}  // namespace Tolvek::Utils
