// Scene 0, the start-up screen, and scene 1, the menu with the song list, the timed gift and the
// lives timer; each starts the advert networks. Both may be entered from a frozen board (play
// again, home), so each runs its clock at the normal speed: the start-up bar counts in game time.
#include "ads/AdsBuilder.h"
#include "common/Palette.h"
#include "common/UiObject.h"
#include "effects/MenuDecorationsBuilder.h"
#include "engine/camera.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "meta/GiftBuilder.h"
#include "meta/LifesNotificationHandler.h"
#include "meta/MenuBuilder.h"
#include "meta/SongListBuilder.h"
#include "scenes/Scenes.h"

namespace com::velut::tolvek::scenes {

namespace {

// The menu's world is 10 units tall, the scale the gift's coins fly at (6 to 10 units a second:
// from the panel to the gem counter in well under a second).
constexpr float kMenuWorldHalfHeight = 5;
constexpr engine::Color kMenuBackground = palette::kPage;

engine::GameObject& sceneCanvas(engine::Engine& e, const char* name) {
    engine::GameObject& cameraObj = e.createObject("Main Camera");
    cameraObj.setTag("MainCamera");
    auto& camera = cameraObj.addComponent<engine::Camera>();
    camera.orthographicSize = kMenuWorldHalfHeight;
    camera.backgroundColor = kMenuBackground;

    engine::GameObject& canvasObj = e.createObject(name);
    canvasObj.transform().isRect = true;
    auto& canvas = canvasObj.addComponent<engine::Canvas>();
    canvas.renderMode = engine::Canvas::RenderMode::ScreenSpaceCamera;
    canvas.worldCamera = camera.ref<engine::Camera>();
    return canvasObj;
}

}  // namespace

void buildLoadingScene(engine::Engine& e) {
    engine::Time::setTimeScale(1);
    buildAdverts(e);
    buildMusicOwner(e);
    buildLoadingScreen(e, sceneCanvas(e, "LoadingCanvas"));
}

void buildMenuScene(engine::Engine& e) {
    engine::Time::setTimeScale(1);
    buildAdverts(e);
    buildMusicOwner(e);
    engine::GameObject& canvas = sceneCanvas(e, "MenuCanvas");
    const MenuParts menu = buildMenu(e, canvas);
    engine::GameObject& panel = *menu.mainmenu;
    buildMenuDecorations(e, panel);
    const SongListParts songs = buildSongList(e, panel);
    buildGift(e, panel, menu.gemsBox, menu.gemsText);
    // The not-enough-gems message covers the whole menu, the gift box built after it included.
    if (engine::GameObject* message = songs.nocoins.get()) {
        message->transform().setParent(&panel.transform(), false);
        message->transform().setAsLastSibling();
    }
    addLivesTimer(*menu.lifesText);
}

}  // namespace com::velut::tolvek::scenes
