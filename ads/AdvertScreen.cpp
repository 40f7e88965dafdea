#include "ads/AdvertScreen.h"

#include "common/SceneIndex.h"
#include "common/UiObject.h"
#include "engine/ui.h"
#include "engine/ui_events.h"

namespace com::velut::tolvek {

void AdvertScreen::backtomenu() {
    engine().loadScene(scenes::kMenuScene);
}

void buildAdvertScreen(engine::Engine& e) {
    engine::GameObject& canvasObj = e.createObject("AdvertScene");
    canvasObj.transform().isRect = true;
    canvasObj.addComponent<engine::Canvas>();
    auto& screen = canvasObj.addComponent<AdvertScreen>();

    engine::GameObject& backdrop = uiObject(e, "Backdrop", &canvasObj, {1080, 1920});
    backdrop.transform().stretchToParent = true;
    backdrop.addComponent<engine::Image>().color = {0.10f, 0.11f, 0.18f, 1};
    uiLabel(e, "Title", &canvasObj, {900, 120}, {0, 600, 0}, "Adverts", 72, engine::Color::white());
    uiLabel(e, "Note", &canvasObj, {900, 200}, {0, 350, 0},
            "Watch an advert for gems\nfrom the menu's gem button", 40,
            engine::Color{0.8f, 0.82f, 0.9f, 1});

    engine::GameObject& back = uiObject(e, "BackButton", &canvasObj, {420, 120}, {0, -700, 0});
    auto& face = back.addComponent<engine::Image>();
    face.shape = engine::DrawShape::Rounded;
    face.cornerRadius = 28;
    face.color = {0.16f, 0.62f, 0.95f, 1};
    uiLabel(e, "Caption", &back, {420, 120}, {}, "Back", 48, engine::Color::white());
    back.addComponent<engine::Button>().onClick.add(screen.ref<engine::Component>(), "backtomenu");
}

}  // namespace com::velut::tolvek
