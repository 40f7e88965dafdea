/*
 * Ties the scene indices to their builders, fills in first-start values for launches that skip the
 * start-up screen, and builds the advert scene.
 */
#include "scenes/Scenes.h"

#include "ads/AdsBuilder.h"
#include "ads/AdvertScreen.h"
#include "common/StoredKeys.h"
#include "common/Wallet.h"
#include "engine/time.h"

namespace com::velut::tolvek::scenes {

void registerScenes(engine::Engine& engine) {
    engine.registerScene(kLoadingScene, buildLoadingScene);
    engine.registerScene(kMenuScene, buildMenuScene);
    engine.registerScene(kGameplayScene, buildGameplayScene);
    engine.registerScene(kAdvertScene, buildAdvertScene);
}

void setUpSkippedStartUp(engine::Engine& engine) {
    auto& store = engine.store();
    // A key already stored is left alone, so a player who turned the sound off keeps it off; only
    // a missing one becomes 1.
    const auto setIfAbsent = [&store](const IntKey& key, int value) {
        if (!store.hasKey(key.text)) writeInt(store, key, value);
    };
    Wallet(store).fillAbsent();
    setIfAbsent(StoredKeys::Sound, 1);
    setIfAbsent(StoredKeys::Vibration, 1);
}

void buildAdvertScene(engine::Engine& engine) {
    engine::Time::setTimeScale(1);  // entered from any screen, also a frozen one
    buildAdverts(engine);
    buildAdvertScreen(engine);
}

}  // namespace com::velut::tolvek::scenes
