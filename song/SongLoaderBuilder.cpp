/*
 * Builds the status text, the song loader and a hidden button back to the song list, then joins
 * them by references. In play, the status component polls the loader on each update: it shows the
 * loader's error or the tile count, and reveals the button on an error. A click on the button goes
 * straight to the loader.
 */
#include "song/SongLoaderBuilder.h"

#include "common/Palette.h"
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
    statusText.fontSize = palette::kTypeSmall;
    statusText.raycastTarget = false;

    engine::GameObject& loaderObj = engine.createObject("MainMenuController");
    auto& loader = loaderObj.addComponent<MainMenuController>();
    loader.gamelogic = logic.ref<TolvekGamePlay>();

    engine::GameObject& back = uiObject(engine, "BackToSongs", &canvas, {520, 140}, {0, 0});
    auto& backFace = back.addComponent<engine::Image>();
    backFace.color = palette::kPrimary;
    backFace.shape = engine::DrawShape::Rounded;
    backFace.cornerRadius = 24;
    // The handler is named by a string, so renaming BackToSongList on the loader has to be matched
    // here.
    back.addComponent<engine::Button>().onClick.add(loader.ref<engine::Component>(),
                                                    "BackToSongList");
    engine::GameObject& backLabel = uiObject(engine, "BackToSongsLabel", &back, {520, 140});
    auto& backText = backLabel.addComponent<engine::Text>();
    backText.text = "Back to the songs";
    backText.fontSize = palette::kTypeHeading;
    // Hidden from the start; SongStatusLabel shows it after a failed load and never hides it
    // again.
    back.setActive(false);

    auto& statusLabel = status.addComponent<SongStatusLabel>();
    statusLabel.label = statusText.ref<engine::Text>();
    statusLabel.loader = loader.ref<MainMenuController>();
    statusLabel.backControl = back.ref();
    return loader;
}

}  // namespace com::velut::tolvek
