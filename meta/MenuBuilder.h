#pragma once
// The screens around the song list, as parts of scenes: the start-up loading screen, the main
// menu with its panels and loading overlay, and the owner of the background music. Each builds
// under the canvas it is given (1080 x 1920 units, centred) and returns what the composition
// wires to other parts.
#include "engine/audio_source.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "meta/AUDIOMANAGERsORVIK.h"
#include "meta/GameStarter.h"
#include "meta/LevelLoading.h"
#include "meta/MainGameController.h"

namespace com::velut::tolvek {

struct LoadingScreenParts {
    engine::Ref<engine::GameObject> screen;
    engine::Ref<GameStarter> starter;
    engine::Ref<engine::Image> fill;
    engine::Ref<engine::Text> percentage;
};

// The title, the loading bar (GameStarter's Fill) and its percentage (Filltext). Its GameStarter
// sets up the first lives and gems and opens the menu when the bar is full.
LoadingScreenParts buildLoadingScreen(engine::Engine& engine, engine::GameObject& canvas);

struct MenuParts {
    engine::Ref<MainGameController> controller;
    // The menu panel, covering the canvas. The song list and the gift go in it, so that they hide
    // with the menu and the panels below open over them: it leaves the list y 652 to -764 and the
    // gift the top right corner.
    engine::Ref<engine::GameObject> mainmenu;
    engine::Ref<engine::GameObject> lifesBox;  // the lives box; its text shows the lives timer
    engine::Ref<engine::Text> lifesText;
    engine::Ref<engine::GameObject> gemsBox;  // where the gift's coins fly to
    engine::Ref<engine::Text> gemsText;
    engine::Ref<engine::Text> starsText;
    engine::Ref<engine::Text> crownsText;
    engine::Ref<engine::GameObject> quitPanel;
    engine::Ref<engine::GameObject> shopPanel;
    engine::Ref<engine::GameObject> noInternetPanel;
    engine::Ref<engine::GameObject> nomorelifepan;
    engine::Ref<LevelLoading> loading;
    engine::Ref<engine::GameObject> loadingCanvas;  // the overlay, shown as the menu opens
};

// The menu panel (totals, settings, shop, rating, more games, share, the gems advert, the
// advert scene, quit) with its controller, the quit, shop, no-internet and no-more-lives panels
// over it, and the loading overlay along the bottom edge, which counts while the menu is used.
MenuParts buildMenu(engine::Engine& engine, engine::GameObject& canvas);

// The owner of the background music with its looping BG source. The first owner survives every
// scene load; one built while it lives removes itself at once (the returned handle then reads as
// none), so every scene may build one.
engine::Ref<AUDIOMANAGERsORVIK> buildMusicOwner(engine::Engine& engine);

}  // namespace com::velut::tolvek
