#include "field/BoardBuilder.h"

#include "common/BoardGeometry.h"
#include "common/Palette.h"
#include "common/UiObject.h"
#include "engine/camera.h"
#include "engine/collider2d.h"
#include "engine/ui.h"
#include "engine/ui_events.h"
#include "field/BoardPlayTargets.h"
#include "field/MovePanel.h"
#include "field/NoteMulti.h"
#include "field/NoteSimple.h"
#include "field/StartTileLayout.h"
#include "field/TileButton.h"
#include "field/TolvekGameUIController.h"
#include "gameplay/RunEvents.h"

namespace com::velut::tolvek {

namespace {

constexpr float kReferenceWidth = engine::kReferenceResolution.x;
constexpr float kReferenceHalfHeight = 960;
// The four 180-unit columns span the screen's width: a short tile is about a quarter of the
// screen tall.
constexpr float kCanvasPerLineUnit = kReferenceWidth / (kColumnCount * kColumnWidth);
// At speedExtra 2200 the line root travels this many of its own units a second: a long tile's
// length for a second of its row, at the speed ratio 1.2 the notes are played at, so rows and
// long tiles keep time with the music.
constexpr double kLineUnitsPerSecondAt2200 = kLongTileUnitsPerSecond * 1.2;
constexpr float kStartTileHeight = 280;  // fits the board's lowest quarter (320 units at 9:16)
constexpr float kEndBarThickness = 40;   // canvas units, below the board's bottom edge

constexpr engine::Color kBoardColor = palette::kBoard;
constexpr engine::Color kColumnLineColor = palette::kColumnLine;
constexpr engine::Color kShortTileColor = palette::kTile;
constexpr engine::Color kPlayedTileColor = palette::kPlayedTile;
constexpr engine::Color kPressFlashColor = palette::kPressFlash;
constexpr engine::Color kLongTileColor = palette::kLongTile;
constexpr engine::Color kHoldBarColor = palette::kHoldBar;
constexpr engine::Color kStartTileColor = palette::kPrimary;

// The line root's scale in its parent: MovePanel's camSpeed x speedExtra units of the parent a
// second become kLineUnitsPerSecondAt2200 units of the line root at speedExtra 2200.
float lineRootScale() {
    return static_cast<float>(MovePanel::camSpeed * 2200.0 / kLineUnitsPerSecondAt2200);
}

engine::GameObject& stretched(engine::Engine& e, const char* name, engine::GameObject& parent) {
    engine::GameObject& o = uiObject(e, name, &parent, parent.transform().rectSize());
    o.transform().stretchToParent = true;
    return o;
}

engine::Image& image(engine::GameObject& o, engine::Color color, bool pressTarget) {
    auto& img = o.addComponent<engine::Image>();
    img.color = color;
    img.raycastTarget = pressTarget;
    return img;
}

// A box over the top quarter of a tile `h` tall: the tile fails once less than a quarter of it is
// left on the board.
engine::BoxCollider2D& topQuarterBox(engine::GameObject& o, float h) {
    auto& box = o.addComponent<engine::BoxCollider2D>(engine::Vec2{kColumnWidth, h * 0.25f},
                                                      engine::Vec2{0, h * 0.375f});
    return box;
}

}  // namespace

// Children: 0 Tilebg (the body, with the "Tile" collider and the press) whose child 0 is the face
// (red on the last tile), 1 effectimg (the press flash). The tile's own object shows the played
// colour under the body: once the body is hidden it still takes presses, and calls nothing. The
// effects part adds its press feedback to the template (effects/ShortTileFeedback.h).
engine::GameObject& buildShortTile(engine::Engine& e, engine::GameObject* parent) {
    engine::GameObject& root = uiObject(e, "NoteSimple", parent, {kColumnWidth, kShortTileHeight});
    root.setTag("Tile");
    image(root, kPlayedTileColor, true);
    auto& own = topQuarterBox(root, kShortTileHeight);

    engine::GameObject& body = stretched(e, "Tilebg", root);
    body.setTag("Tile");
    auto& bodyBox = topQuarterBox(body, kShortTileHeight);
    engine::GameObject& face = stretched(e, "Face", body);
    image(face, kShortTileColor, true);

    engine::GameObject& effect = stretched(e, "effectimg", root);
    image(effect, kPressFlashColor, false);
    effect.setActive(false);

    auto& note = root.addComponent<NoteSimple>();
    note.tileBx = bodyBox.ref<engine::BoxCollider2D>();
    note.ownBx = own.ref<engine::BoxCollider2D>();
    note.Tilebg = body.ref();
    note.effectimg = effect.ref();
    auto& press = body.addComponent<engine::EventTrigger>();
    press.addPress(note.ref<engine::Component>(), "PressForPc");
    press.addPress(note.ref<engine::Component>(), "DeActCollider");
    return root;
}

// The tile's own object is its body (longTileRect). Children: 0 Body (the "Tile" collider) whose
// child 0 is the face (red on the last tile), 1 the slider with its handle (the press, until it is
// pressed) and its fill (the bar), 2 the blocker.
engine::GameObject& buildLongTile(engine::Engine& e, engine::GameObject* parent) {
    constexpr float kTemplateLength = 700;  // every setup sets the length from the row
    engine::GameObject& root = uiObject(e, "NoteMulti", parent, {kColumnWidth, kTemplateLength});
    root.setTag("Tile");
    auto& own = topQuarterBox(root, kTemplateLength);

    engine::GameObject& body = stretched(e, "Body", root);
    body.setTag("Tile");
    auto& bodyBox = topQuarterBox(body, kTemplateLength);
    engine::GameObject& face = stretched(e, "Face", body);
    image(face, kLongTileColor, true);

    engine::GameObject& sliderObj = uiObject(e, "Slider", &root, {kColumnWidth, kTemplateLength});
    auto& slider = sliderObj.addComponent<engine::Slider>();
    slider.direction = engine::Slider::Direction::BottomToTop;
    engine::GameObject& handleObj = stretched(e, "Handle", sliderObj);
    auto& handle = image(handleObj, kLongTileColor, true);
    engine::GameObject& fillObj = stretched(e, "Fill", sliderObj);
    auto& fill = image(fillObj, kHoldBarColor, false);
    slider.fill = fill.ref<engine::Image>();

    engine::GameObject& blocker =
        uiObject(e, "Blocker", &root, {kColumnWidth, kTemplateLength * 0.5f});

    auto& note = root.addComponent<NoteMulti>();
    note.tileBx = bodyBox.ref<engine::BoxCollider2D>();
    note.ownBx = own.ref<engine::BoxCollider2D>();
    note.Tilebg = body.ref();
    note.longTileRect = root.ref();
    note.sliderRect = sliderObj.ref();
    note.sid = slider.ref<engine::Slider>();
    note.blocker = blocker.ref();
    auto& bar = root.addComponent<TileButton>();
    bar.tileSlider = slider.ref<engine::Slider>();
    bar.fillIamge = fill.ref<engine::Image>();
    bar.handleImage = handle.ref<engine::Image>();
    handle.color.a = 0;
    fill.color.a = 0;
    // The handle is what a press meets first; once pressed it stops being a press target, and a
    // second press lands on the face, which calls nothing.
    auto& press = handleObj.addComponent<engine::EventTrigger>();
    press.addPress(bar.ref<engine::Component>(), "ChangeSliderProperties");
    press.addPress(note.ref<engine::Component>(), "DeActCollider");
    return root;
}

BoardParts buildBoard(engine::Engine& engine) {
    BoardParts parts;

    engine::GameObject& cameraObj = engine.createObject("Main Camera");
    cameraObj.setTag("MainCamera");
    auto& camera = cameraObj.addComponent<engine::Camera>();
    camera.orthographicSize = kReferenceHalfHeight;
    camera.backgroundColor = {0.05f, 0.06f, 0.1f, 1};

    engine::GameObject& controllerObj = engine.createObject("TolvekGameUIController");
    auto& canvas = controllerObj.addComponent<engine::Canvas>();
    canvas.renderMode = engine::Canvas::RenderMode::ScreenSpaceCamera;
    canvas.worldCamera = camera.ref<engine::Camera>();
    canvas.matchWidthOrHeight = 0;  // the board spans the width whatever the screen's shape
    controllerObj.transform().isRect = true;
    const engine::Vec2 canvasSize = canvas.size();
    const float bottom = -canvasSize.y * 0.5f;

    engine::GameObject& background =
        uiObject(engine, "BoardBackground", &controllerObj, {kReferenceWidth, canvasSize.y});
    background.transform().stretchToParent = true;
    image(background, kBoardColor, true);
    background.addComponent<engine::EventTrigger>();  // the wrong tap is bound by the fail part
    for (int i = 1; i < kColumnCount; ++i) {
        const float x = (static_cast<float>(i) - kColumnCount * 0.5f) * kColumnWidth;
        engine::GameObject& line = uiObject(engine, "ColumnLine", &background, {3, canvasSize.y},
                                            {x * kCanvasPerLineUnit, 0});
        image(line, kColumnLineColor, false);
    }

    // Under the tiles and over the background: before play starts a press beside the start tile
    // is no wrong tap.
    engine::GameObject& startGuard = stretched(engine, "StartDefender", controllerObj);
    image(startGuard, engine::Color::clear(), true);
    startGuard.setActive(false);

    // The line root's origin, where the start tile stands, is the middle of the board's lowest
    // quarter; the line root's own units are kCanvasPerLineUnit canvas units.
    const float lineScale = lineRootScale();
    engine::GameObject& board =
        uiObject(engine, "Board", &controllerObj, {kReferenceWidth, canvasSize.y},
                 {0, bottom + canvasSize.y / 8, 0});
    const float boardScale = kCanvasPerLineUnit / lineScale;
    board.transform().setLocalScale({boardScale, boardScale, 1});
    engine::GameObject& tilesPanel = uiObject(engine, "MainTilesPanel", &board, {10, 10});
    engine::GameObject& lineRoot = uiObject(engine, "LineRoot", &tilesPanel, {10, 10});
    lineRoot.transform().setLocalScale({lineScale, lineScale, 1});
    // The line root's one child of its own: an endless stage keeps it and the start tile.
    uiObject(engine, "LineRootBase", &lineRoot, {10, 10});
    auto& movePanel = lineRoot.addComponent<MovePanel>();
    movePanel.startdefecnder = startGuard.ref();

    engine::GameObject& poolRoot = uiObject(engine, "PoolRoot", &board, {10, 10});
    poolRoot.setActive(false);

    // Parked with the pool until the controller's setup places it on the line root.
    engine::GameObject& startTile =
        uiObject(engine, "StartTile", &poolRoot, {kColumnWidth, kStartTileHeight});
    engine::GameObject& startFace =
        uiObject(engine, "StartFace", &startTile, {kColumnWidth, kStartTileHeight});
    auto& face = image(startFace, kStartTileColor, true);
    face.shape = engine::DrawShape::Rounded;
    face.cornerRadius = 12;
    startFace.addComponent<engine::EventTrigger>().addPress(movePanel.ref<engine::Component>(),
                                                            "StartGame");
    engine::GameObject& startLabel = uiObject(engine, "StartLabel", &startFace, {kColumnWidth, 80});
    auto& startText = startLabel.addComponent<engine::Text>();
    startText.text = "START";
    startText.fontSize = 40;
    startTile.addComponent<StartTileLayout>().face = startFace.ref();

    // Along the bottom edge, outside the scrolling: a tile whose top quarter reaches it has less
    // than a quarter left on the board.
    engine::GameObject& endBar =
        uiObject(engine, "EndBar", &controllerObj, {kReferenceWidth, kEndBarThickness},
                 {0, bottom - kEndBarThickness * 0.5f, 0});
    auto& endBox =
        endBar.addComponent<engine::BoxCollider2D>(engine::Vec2{kReferenceWidth, kEndBarThickness});
    endBox.isTrigger = true;

    auto& runEvents = controllerObj.addComponent<RunEvents>();
    movePanel.events = runEvents.ref<RunEvents>();
    auto& controller = controllerObj.addComponent<TolvekGameUIController>();
    controller.listenTo(runEvents);
    controller.noteCamera = cameraObj.ref();
    controller.prefabNoteSimple = engine::Template{buildShortTile};
    controller.prefabNoteMulti = engine::Template{buildLongTile};
    controller.poolRoot = poolRoot.ref();
    controller.lineRoot = lineRoot.ref();
    controller.startObj = startTile.ref();
    controller.startdefender = startGuard.ref();
    controller.maintilespannel = tilesPanel.ref();
    controller.boardBackground = background.ref();

    // What the autoplayer, scripts and keys press through.
    auto& targets = controllerObj.addComponent<BoardPlayTargets>();
    targets.canvas = canvas.ref<engine::Canvas>();
    targets.background = background.ref();
    targets.lineRoot = lineRoot.ref();
    targets.startFace = startFace.ref();
    engine.setPlayTargets(targets.ref<engine::Component>());

    parts.canvas = controllerObj.ref();
    parts.camera = cameraObj.ref();
    parts.controller = controller.ref<TolvekGameUIController>();
    parts.events = runEvents.ref<RunEvents>();
    parts.movePanel = movePanel.ref<MovePanel>();
    parts.background = background.ref();
    parts.lineRoot = lineRoot.ref();
    parts.startTile = startTile.ref();
    parts.startFace = startFace.ref();
    parts.startGuard = startGuard.ref();
    parts.endBar = endBar.ref();
    parts.tilesPanel = tilesPanel.ref();
    parts.poolRoot = poolRoot.ref();
    return parts;
}

}  // namespace com::velut::tolvek
