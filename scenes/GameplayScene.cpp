// Scene 2: the board, the game logic and the song loader that starts it.
#include <string>

#include "common/BoardGeometry.h"
#include "engine/camera.h"
#include "engine/ui.h"
#include "field/TolvekGameUIController.h"
#include "gameplay/TolvekGamePlay.h"
#include "scenes/Scenes.h"
#include "song/MainMenuController.h"
#include "sound/AudioManager.h"
#include "sound/MidiPlayer.h"

namespace com::velut::tolvek::scenes {

namespace {

// Tells the player which song is being set up, or plainly why it cannot be played.
class SongStatusLabel : public engine::Component {
  public:
    engine::Ref<engine::Text> label;
    engine::Ref<MainMenuController> loader;
    engine::Ref<TolvekGamePlay> logic;

    void update() override {
        engine::Text* text = label.get();
        MainMenuController* l = loader.get();
        if (!text || !l) return;
        if (!l->songLoadError().empty()) {
            text->text =
                "This song cannot be played (" + l->songLoadError() + "). Choose another song.";
            text->color = {1.0f, 0.55f, 0.5f, 1};
        } else if (l->loadedSong()) {
            const auto rows = l->loadedSong()->titledata ? l->loadedSong()->titledata->size() : 0;
            text->text = std::to_string(rows) + " tiles";
            text->color = {1, 1, 1, 0.8f};
        }
    }
};

engine::GameObject& uiObject(engine::Engine& e, const char* name, engine::GameObject* parent,
                             engine::Vec2 size, engine::Vec3 position = {}) {
    engine::GameObject& o = e.createObject(name, parent);
    o.transform().isRect = true;
    o.transform().sizeDelta = size;
    o.transform().setLocalPosition(position);
    return o;
}

}  // namespace

void buildGameplayScene(engine::Engine& engine) {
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

    engine::GameObject& status =
        uiObject(engine, "SongStatus", &controllerObj, {1000, 120}, {0, 860});
    auto& statusText = status.addComponent<engine::Text>();
    statusText.fontSize = 40;
    statusText.raycastTarget = false;

    auto& controller = controllerObj.addComponent<TolvekGameUIController>();
    controller.noteCamera = cameraObj.ref();
    controller.lineRoot = lineRoot.ref();
    controller.poolRoot = poolRoot.ref();
    controller.startObj = startTile.ref();
    controller.startdefender = startDefender.ref();

    engine::GameObject& logicObj = engine.createObject("GamePlay");
    auto& logic = logicObj.addComponent<TolvekGamePlay>();

    engine::GameObject& loaderObj = engine.createObject("MainMenuController");
    auto& loader = loaderObj.addComponent<MainMenuController>();
    loader.gamelogic = logic.ref<TolvekGamePlay>();

    // The piano: its loading messages go to a small label in the corner.
    engine::GameObject& pianoStatus =
        uiObject(engine, "PianoStatus", &controllerObj, {600, 40}, {-230, -935});
    auto& pianoStatusText = pianoStatus.addComponent<engine::Text>();
    pianoStatusText.fontSize = 24;
    pianoStatusText.color = {1, 1, 1, 0.35f};
    pianoStatusText.alignment = engine::TextAlign::MiddleLeft;
    pianoStatusText.raycastTarget = false;
    engine.createObject("AudioManager").addComponent<Tolvek::Utils::AudioManager>();
    engine::GameObject& pianoObj = engine.createObject("MidiPlayer");
    auto& pianoSource = pianoObj.addComponent<engine::AudioSource>();
    auto& piano = pianoObj.addComponent<MidiPlayer>();
    piano.auPlaySoundNotes = pianoSource.ref<engine::AudioSource>();
    piano.status_Text = pianoStatusText.ref<engine::Text>();

    auto& statusLabel = status.addComponent<SongStatusLabel>();
    statusLabel.label = statusText.ref<engine::Text>();
    statusLabel.loader = loader.ref<MainMenuController>();
    statusLabel.logic = logic.ref<TolvekGamePlay>();
}

}  // namespace com::velut::tolvek::scenes
