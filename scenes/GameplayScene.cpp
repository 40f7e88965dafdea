// Scene 2: the board, the game logic, the song loader that starts it, the piano, the run's
// head-up display and panels, the pause over them, a hidden song list through which the results
// start songs, and the advert networks started.
#include "ads/AdsBuilder.h"
#include "effects/BoardEffectsBuilder.h"
#include "fail/PausePanelBuilder.h"
#include "fail/RunPanelsBuilder.h"
#include "field/BoardBuilder.h"
#include "field/BoardParts.h"
#include "gameplay/GameLogicBuilder.h"
#include "meta/SongListBuilder.h"
#include "progress/RunHudBuilder.h"
#include "scenes/Scenes.h"
#include "song/SongLoaderBuilder.h"
#include "sound/PianoBuilder.h"

namespace com::velut::tolvek::scenes {

void buildGameplayScene(engine::Engine& engine) {
    buildAdverts(engine);
    const BoardParts board = buildBoard(engine);
    TolvekGamePlay& logic = buildGameLogic(engine);
    buildSongLoader(engine, *board.canvas, logic);
    buildPiano(engine, *board.canvas);
    const RunHudParts hud = buildRunHud(engine, board);
    showRunResults(hud, board, buildRunPanels(engine, board, hud.forPanels()));
    buildBoardEffects(engine, board, hud.score);
    buildPausePanel(engine, board);
    buildSongList(engine, *board.canvas, {.hidden = true});
}

}  // namespace com::velut::tolvek::scenes
