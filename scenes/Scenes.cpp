#include "scenes/Scenes.h"

#include "ads/AdvertScreen.h"
#include "engine/time.h"

namespace com::velut::tolvek::scenes {

void registerScenes(engine::Engine& engine) {
    engine.registerScene(kLoadingScene, buildLoadingScene);
    engine.registerScene(kMenuScene, buildMenuScene);
    engine.registerScene(kGameplayScene, buildGameplayScene);
    engine.registerScene(kAdvertScene, buildAdvertScene);
}

void buildAdvertScene(engine::Engine& engine) {
    engine::Time::setTimeScale(1);  // entered from any screen, also a frozen one
    buildAdvertScreen(engine);
}

}  // namespace com::velut::tolvek::scenes
