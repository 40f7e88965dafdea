#include "meta/AUDIOMANAGERsORVIK.h"

#include <algorithm>

#include "common/StoredKeys.h"

namespace com::velut::tolvek {

void AUDIOMANAGERsORVIK::awake() {
    if (instance && instance.get() != this) {
        engine().destroy(gameObject());
        return;
    }
    // Only a root survives a load: the owner's object is made a root if the scene nested it.
    gameObject().transform().setParent(nullptr);
    engine().keepAcrossLoads(gameObject());
    instance = ref<AUDIOMANAGERsORVIK>();
}

void AUDIOMANAGERsORVIK::start() {
    if (instance.get() != this) return;  // a copy on its way out
    auto& store = engine().store();
    if (!store.hasKey(StoredKeys::Sound.text)) writeInt(store, StoredKeys::Sound, 1);
    if (!store.hasKey(StoredKeys::Vibration.text)) writeInt(store, StoredKeys::Vibration, 1);
    BGSOUND();
}

void AUDIOMANAGERsORVIK::BGSOUND() {
    if (readInt(engine().store(), StoredKeys::Sound) == 1)
        soundon();
    else
        soundoff();
}

void AUDIOMANAGERsORVIK::soundon() {
    // Music that plays goes on where it is: a play would start it again from its beginning.
    if (engine::AudioSource* bg = BG.get(); bg && !bg->isPlaying()) {
        bg->setVolume(musicLevel(engine().store()));
        bg->play();
    }
}

float musicLevel(const engine::KeyValueStore& store) {
    return static_cast<float>(std::clamp(readInt(store, StoredKeys::MusicVolume), 0, 100)) / 100.0f;
}

void AUDIOMANAGERsORVIK::soundoff() {
    if (engine::AudioSource* bg = BG.get()) bg->stop();
}

void stopBackgroundMusic() {
    if (AUDIOMANAGERsORVIK* owner = AUDIOMANAGERsORVIK::instance.get()) owner->soundoff();
}

}  // namespace com::velut::tolvek
