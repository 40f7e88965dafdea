#include "field/BoardBuilder.h"

#include "common/BoardGeometry.h"
#include "common/UiObject.h"
#include "engine/camera.h"
#include "engine/ui.h"
#include "field/TolvekGameUIController.h"

namespace com::velut::tolvek {

engine::GameObject& buildBoard(engine::Engine& engine) {
    constexpr float kBoardHalfHeight = 960;  // board units: the canvas's 1920 reference height

    engine::GameObject& cameraObj = engine.createObject("Main Camera");
    cameraObj.setTag("MainCamera");
    auto& camera = cameraObj.addComponent<engine::Camera>();
    camera.orthographicSize = kBoardHalfHeight;
    camera.backgroundColor = {0.05f, 0.06f, 0.1f, 1};

    engine::GameObject& controllerObj = engine.createObject("TolvekGameUIController");
    auto& canvas = controllerObj.addComponent<engine::Canvas>();
    canvas.renderMode = engine::Canvas::RenderMode::ScreenSpaceCamera;
    canvas.worldCamera = camera.ref<engine::Camera>();
    controllerObj.transform().isRect = true;

    engine::GameObject& background =
        uiObject(engine, "BoardBackground", &controllerObj, {1080, 1920});
    background.transform().stretchToParent = true;
    background.addComponent<engine::Image>().color = {0.09f, 0.1f, 0.16f, 1};
    // The three lines between the four columns.
    for (int i = 0; i < 3; ++i) {
        engine::GameObject& line = uiObject(engine, "ColumnLine", &background, {3, 1920},
                                            {kColumnCentres[i] + kColumnWidth / 2, 0});
        auto& img = line.addComponent<engine::Image>();
        img.color = {1, 1, 1, 0.08f};
        img.raycastTarget = false;
    }

    engine::GameObject& board = uiObject(engine, "Board", &controllerObj, {1080, 1920});
    engine::GameObject& lineRoot = uiObject(engine, "LineRoot", &board, {720, 10}, {0, -640});
    engine::GameObject& poolRoot = uiObject(engine, "PoolRoot", &board, {10, 10});
    poolRoot.setActive(false);

    engine::GameObject& startTile =
        uiObject(engine, "StartTile", &board, {kStartTileStep - 8, kShortTileHeight});
    engine::GameObject& startFace =
        uiObject(engine, "StartFace", &startTile, {kStartTileStep - 8, kShortTileHeight},
                 {kStartFaceOffset, 0});
    auto& face = startFace.addComponent<engine::Image>();
    face.color = {0.2f, 0.55f, 1.0f, 1};
    face.shape = engine::DrawShape::Rounded;
    face.cornerRadius = 18;
    engine::GameObject& startLabel =
        uiObject(engine, "StartLabel", &startFace, {kStartTileStep - 8, 120});
    auto& startText = startLabel.addComponent<engine::Text>();
    startText.text = "START";
    startText.fontSize = 56;
    startText.raycastTarget = false;

    engine::GameObject& startDefender = uiObject(engine, "StartDefender", &board, {1080, 1920});
    startDefender.setActive(false);

    auto& controller = controllerObj.addComponent<TolvekGameUIController>();
    controller.noteCamera = cameraObj.ref();
    controller.lineRoot = lineRoot.ref();
    controller.poolRoot = poolRoot.ref();
    controller.startObj = startTile.ref();
    controller.startdefender = startDefender.ref();
    return controllerObj;
}

}  // namespace com::velut::tolvek
