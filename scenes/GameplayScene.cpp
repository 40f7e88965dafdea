// Scene 2: the board, the game logic, the song loader that starts it, the piano, and the run's
// head-up display and panels.
#include "fail/RunPanelsBuilder.h"
#include "field/BoardBuilder.h"
#include "field/BoardParts.h"
#include "field/TolvekGameUIController.h"
#include "gameplay/GameLogicBuilder.h"
#include "progress/RunHudBuilder.h"
#include "scenes/Scenes.h"
#include "song/SongLoaderBuilder.h"
#include "sound/PianoBuilder.h"

namespace com::velut::tolvek::scenes {

namespace {

// What the board's canvas already holds, until the board builder hands its parts over itself.
BoardParts boardPartsOf(engine::GameObject& canvas) {
    BoardParts parts;
    parts.canvas = canvas.ref();
    if (auto* controller = canvas.getComponent<TolvekGameUIController>()) {
        parts.controller = controller->ref<TolvekGameUIController>();
        parts.camera = controller->noteCamera;
        parts.lineRoot = controller->lineRoot;
        parts.startTile = controller->startObj;
        parts.startGuard = controller->startdefender;
    }
    if (engine::GameObject* background = canvas.find("BoardBackground"))
        parts.background = background->ref();
    return parts;
}

}  // namespace

void buildGameplayScene(engine::Engine& engine) {
    engine::GameObject& canvas = buildBoard(engine);
    TolvekGamePlay& logic = buildGameLogic(engine);
    buildSongLoader(engine, canvas, logic);
    buildPiano(engine, canvas);
    const BoardParts board = boardPartsOf(canvas);
    buildRunHud(engine, board);
    buildRunPanels(engine, board);
}

}  // namespace com::velut::tolvek::scenes
