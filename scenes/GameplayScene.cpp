// Scene 2: the board, the game logic, the song loader that starts it and the piano.
#include "field/BoardBuilder.h"
#include "gameplay/GameLogicBuilder.h"
#include "scenes/Scenes.h"
#include "song/SongLoaderBuilder.h"
#include "sound/PianoBuilder.h"

namespace com::velut::tolvek::scenes {

void buildGameplayScene(engine::Engine& engine) {
    const BoardParts board = buildBoard(engine);
    TolvekGamePlay& logic = buildGameLogic(engine);
    buildSongLoader(engine, *board.canvas, logic);
    buildPiano(engine, *board.canvas);
}

}  // namespace com::velut::tolvek::scenes
