// Scene 2: the board, the game logic and the song loader that starts it.
#include "field/TolvekGameUIController.h"
#include "gameplay/TolvekGamePlay.h"
#include "scenes/Scenes.h"
#include "song/MainMenuController.h"

namespace com::velut::tolvek::scenes {

void buildGameplayScene(engine::Engine& engine) {
    engine::GameObject& controllerObj = engine.createObject("TolvekGameUIController");
    engine::GameObject& board = engine.createObject("Board", &controllerObj);
    engine::GameObject& lineRoot = engine.createObject("LineRoot", &board);
    engine::GameObject& poolRoot = engine.createObject("PoolRoot", &board);
    poolRoot.setActive(false);
    engine::GameObject& startTile = engine.createObject("StartTile", &board);
    engine::GameObject& startDefender = engine.createObject("StartDefender", &board);
    startDefender.setActive(false);

    auto& controller = controllerObj.addComponent<TolvekGameUIController>();
    controller.lineRoot = lineRoot.ref();
    controller.poolRoot = poolRoot.ref();
    controller.startObj = startTile.ref();
    controller.startdefender = startDefender.ref();

    engine::GameObject& logicObj = engine.createObject("GamePlay");
    auto& logic = logicObj.addComponent<TolvekGamePlay>();

    engine::GameObject& loaderObj = engine.createObject("MainMenuController");
    auto& loader = loaderObj.addComponent<MainMenuController>();
    loader.gamelogic = logic.ref<TolvekGamePlay>();
}

}  // namespace com::velut::tolvek::scenes
