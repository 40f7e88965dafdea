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

// The loading, menu and advert scenes get their components with the menus and adverts; until then
// each holds only its root, so that loading any index works.
void buildLoadingScene(engine::Engine& engine) {
    engine.createObject("LoadingScene");
}
void buildMenuScene(engine::Engine& engine) {
    engine.createObject("MenuScene");
}
void buildAdvertScene(engine::Engine& engine) {
    engine::Time::setTimeScale(1);  // entered from any screen, also a frozen one
    buildAdvertScreen(engine);
}

}  // namespace com::velut::tolvek::scenes
