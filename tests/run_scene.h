#pragma once
// A gameplay scene for the run's tests: a small stand-in board (camera, canvas with the
// controller, background, scrolling panel over the line root, start tile, start guard, end bar)
// with the run's real head-up display and panels built on it, loaded as scene 2 of a headless
// runner at 60 frames a second. Tiles are stand-ins too: objects tagged "Tile" or "LastTile"
// with a box trigger, moved into the end bar by the test.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "common/StoredKeys.h"
#include "common/UiObject.h"
#include "engine/camera.h"
#include "engine/collider2d.h"
#include "engine/store.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/ui_events.h"
#include "fail/DeadLandTouchScript.h"
#include "fail/Detection.h"
#include "fail/PannelsManager.h"
#include "fail/RunPanelsBuilder.h"
#include "field/BoardParts.h"
#include "field/MovePanel.h"
#include "field/TolvekGameUIController.h"
#include "gameplay/RunEvents.h"
#include "gameplay/TolvekGamePlay.h"
#include "harness/headless_runner.h"
#include "progress/Counter.h"
#include "progress/RunHudBuilder.h"
#include "progress/RunProgress.h"
#include "progress/SorvikManager.h"
#include "scenes/HeadlessReport.h"
#include "scenes/Scenes.h"

namespace runtest {

using namespace com::velut::tolvek;
using engine::GameObject;
using engine::Vec3;

inline constexpr float kEndBarY = -960;  // the board's bottom edge, in board units

// A stand-in tile: DeActCollider switches its trigger off, as every tile's does.
class StandInTile : public engine::Component {
  public:
    void DeActCollider() {
        if (auto* box = gameObject().getComponent<engine::BoxCollider2D>()) box->setEnabled(false);
    }
    ENGINE_OPERATIONS(StandInTile, engine::Component,
                      {"DeActCollider", &StandInTile::DeActCollider})
};

inline BoardParts buildStandInBoard(engine::Engine& e) {
    BoardParts parts;
    GameObject& cameraObj = e.createObject("Main Camera");
    cameraObj.setTag("MainCamera");
    cameraObj.addComponent<engine::Camera>().orthographicSize = 960;

    GameObject& canvasObj = e.createObject("TolvekGameUIController");
    canvasObj.transform().isRect = true;
    auto& canvas = canvasObj.addComponent<engine::Canvas>();
    canvas.renderMode = engine::Canvas::RenderMode::ScreenSpaceCamera;
    canvas.worldCamera = cameraObj.getComponent<engine::Camera>()->ref<engine::Camera>();

    GameObject& background = uiObject(e, "BoardBackground", &canvasObj, {1080, 1920});
    background.transform().stretchToParent = true;
    background.addComponent<engine::Image>();
    GameObject& line = uiObject(e, "ColumnLine", &background, {3, 1920});
    line.addComponent<engine::Image>().raycastTarget = false;

    GameObject& board = uiObject(e, "Board", &canvasObj, {1080, 1920});
    auto& panel = board.addComponent<MovePanel>();
    GameObject& lineRoot = uiObject(e, "LineRoot", &board, {720, 10});
    uiObject(e, "SceneChild", &lineRoot, {10, 10});
    GameObject& startTile = uiObject(e, "StartTile", &lineRoot, {264, 322}, {0, -640});
    startTile.addComponent<engine::Image>();
    GameObject& guard = uiObject(e, "StartDefender", &board, {1080, 1920});
    guard.setActive(false);

    GameObject& endBar = uiObject(e, "EndBar", &canvasObj, {1080, 20}, {0, kEndBarY});
    endBar.addComponent<engine::BoxCollider2D>(engine::Vec2{1080, 20}).isTrigger = true;

    auto& events = canvasObj.addComponent<RunEvents>();
    panel.events = events.ref<RunEvents>();
    auto& controller = canvasObj.addComponent<TolvekGameUIController>();
    controller.listenTo(events);
    controller.noteCamera = cameraObj.ref();
    controller.lineRoot = lineRoot.ref();
    controller.startObj = startTile.ref();
    controller.startdefender = guard.ref();
    auto& logic = e.createObject("GamePlay").addComponent<TolvekGamePlay>();
    controller.gameplay = logic.ref<TolvekGamePlay>();

    parts.canvas = canvasObj.ref();
    parts.camera = cameraObj.ref();
    parts.controller = controller.ref<TolvekGameUIController>();
    parts.events = events.ref<RunEvents>();
    parts.movePanel = panel.ref<MovePanel>();
    parts.background = background.ref();
    parts.lineRoot = lineRoot.ref();
    parts.startTile = startTile.ref();
    parts.startGuard = guard.ref();
    parts.endBar = endBar.ref();
    return parts;
}

inline void buildRunTestScene(engine::Engine& e) {
    const BoardParts board = buildStandInBoard(e);
    const RunHudParts hud = buildRunHud(e, board);
    showRunResults(hud, board, buildRunPanels(e, board, hud.forPanels()));
}

// The scene opened, one frame run (every start done) and play going: time scale 1, checks armed.
struct RunScene : ::testing::Test {
    // The store of the runs made from here on; none: the runner's own in-memory store.
    static inline std::function<std::unique_ptr<engine::KeyValueStore>()> nextStore;
    static engine::HeadlessOptions options() {
        engine::HeadlessOptions o;
        if (nextStore) o.config.store = nextStore();
        return o;
    }
    engine::HeadlessRunner runner{options()};
    TolvekGameUIController* ctl = nullptr;
    RunProgress* hud = nullptr;  // the run's progress, beside the controller
    PannelsManager* panels = nullptr;
    DeadLandTouchScript* deadLand = nullptr;
    GameObject* endBar = nullptr;
    GameObject* tiles = nullptr;

    engine::Engine& e() { return runner.engine(); }
    engine::KeyValueStore& store() { return e().store(); }
    int stored(const IntKey& key) { return readInt(store(), key); }
    void setStored(const IntKey& key, int value) { writeInt(store(), key, value); }

    void SetUp() override {
        Counter::Clear();
        scenes::registerScenes(e());
        e().registerScene(scenes::kGameplayScene, buildRunTestScene);
        writeText(store(), StoredKeys::Levels, "twinkle");
        setStored(StoredKeys::Lifes, 5);
        setStored(StoredKeys::Gems, 50);
        setStored(StoredKeys::Vibration, 1);
        setStored(StoredKeys::Sound, 1);
        open();
    }

    // Loads the scene (again: a fresh run, the store kept) and runs its first frame. The fail
    // detector's flag is class-wide: the previous run may have left it set.
    void open() {
        Detection::dontCheckFail = false;
        e().time().timeScale = 1;
        e().loadSceneNow(scenes::kGameplayScene);
        runner.frame();
        ctl = TolvekGameUIController::Instance();
        hud = e().findObjectOfType<RunProgress>();
        panels = PannelsManager::instance.get();
        deadLand = DeadLandTouchScript::instance.get();
        endBar = e().findObject("EndBar");
        ASSERT_NE(ctl, nullptr);
        ASSERT_NE(hud, nullptr);
        ASSERT_NE(panels, nullptr);
        ASSERT_NE(deadLand, nullptr);
        ASSERT_NE(endBar, nullptr);
        MovePanel::instance = e().findObjectOfType<MovePanel>()->ref<MovePanel>();
        // Stand-in tiles stay out of the scrolling board: the test alone moves them.
        tiles = &uiObject(e(), "TestTiles", &ctl->gameObject(), {1080, 1920});
        // The scene's own start-up calls (its first frame hides the banner) are not the test's.
        AdsManager::Instance()->calls.clear();
    }

    double timeScale() { return e().time().timeScale; }
    bool endBarOn() { return endBar->getComponent<engine::BoxCollider2D>()->enabled(); }
    static bool shown(const engine::Ref<GameObject>& o) { return o && o->activeInHierarchy(); }
    static bool shown(const GameObject* o) { return o && o->activeInHierarchy(); }
    GameObject* object(const std::string& name) { return e().findObject(name); }
    const std::vector<std::string>& advertCalls() { return AdsManager::Instance()->calls; }
    nlohmann::json report() { return scenes::gameplayReport(e()); }

    // A stand-in tile, `y` board units above the end bar.
    GameObject& tile(const std::string& tag, float y, GameObject* parent = nullptr) {
        GameObject& t = e().createObject(tag + "Object", parent ? parent : tiles);
        t.setTag(tag);
        t.transform().isRect = true;
        t.transform().setLocalPosition({-270, kEndBarY + y, 0});
        t.addComponent<engine::BoxCollider2D>(engine::Vec2{180, 80}).isTrigger = true;
        t.addComponent<StandInTile>();
        return t;
    }
    // Lets the physics see a tile where it stands, then moves it down through the end bar (to 200
    // units below it) and lets the physics see that.
    void missTile(GameObject& t) {
        runner.frames(2);
        Vec3 p = t.transform().localPosition();
        t.transform().setLocalPosition({p.x, kEndBarY - 200, p.z});
        runner.frames(2);
    }

    // Presses a shown control, as a finger would: down and up a frame later.
    void click(GameObject& control) {
        runner.pressAt(7, control);
        runner.frame();
        runner.releaseAt(7, control);
        runner.frame();
    }
    void click(const std::string& name) {
        GameObject* o = object(name);
        ASSERT_NE(o, nullptr) << name;
        click(*o);
    }
};

}  // namespace runtest
