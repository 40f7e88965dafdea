#pragma once
// The owner of the background music: the first one made survives every scene load, later copies
// placed in other scenes remove themselves.
#include "engine/audio_source.h"
#include "engine/engine.h"

namespace com::velut::tolvek {

class AUDIOMANAGERsORVIK : public engine::Component {
  public:
    // The clip of the background music among the packaged resources.
    static constexpr const char* kMusicClip = "Music/background";

    static inline engine::Ref<AUDIOMANAGERsORVIK> instance;

    engine::Ref<engine::AudioSource> BG;
    engine::Ref<engine::AudioSource> SOUNDS;  // set in the scene; nothing uses it
    engine::Ref<engine::GameObject> Audio;    // set in the scene; nothing uses it

    void awake() override;
    void start() override;

    void BGSOUND();  // plays BG when "Sound" is 1, else stops it
    void soundon();  // leaves music that already plays playing
    void soundoff();

    ENGINE_OPERATIONS(AUDIOMANAGERsORVIK, engine::Component,
                      {"BGSOUND", &AUDIOMANAGERsORVIK::BGSOUND},
                      {"soundon", &AUDIOMANAGERsORVIK::soundon},
                      {"soundoff", &AUDIOMANAGERsORVIK::soundoff})
};

// The player's music volume, 0 to 1 (StoredKeys::MusicVolume).
float musicLevel(const engine::KeyValueStore& store);

// Stops the music of the surviving owner, if there is one (the song list and the board call it).
void stopBackgroundMusic();

}  // namespace com::velut::tolvek
