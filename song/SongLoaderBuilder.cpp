#include "song/SongLoaderBuilder.h"

#include "common/UiObject.h"
#include "engine/ui.h"
#include "gameplay/TolvekGamePlay.h"
#include "song/MainMenuController.h"
#include "song/SongStatusLabel.h"

namespace com::velut::tolvek {

MainMenuController& buildSongLoader(engine::Engine& engine, engine::GameObject& canvas,
                                    TolvekGamePlay& logic) {
    engine::GameObject& status = uiObject(engine, "SongStatus", &canvas, {1000, 120}, {0, 860});
    auto& statusText = status.addComponent<engine::Text>();
    statusText.fontSize = 40;
    statusText.raycastTarget = false;

    engine::GameObject& loaderObj = engine.createObject("MainMenuController");
    auto& loader = loaderObj.addComponent<MainMenuController>();
    loader.gamelogic = logic.ref<TolvekGamePlay>();

    auto& statusLabel = status.addComponent<SongStatusLabel>();
    statusLabel.label = statusText.ref<engine::Text>();
    statusLabel.loader = loader.ref<MainMenuController>();
    return loader;
}

}  // namespace com::velut::tolvek
