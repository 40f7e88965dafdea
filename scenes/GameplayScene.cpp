// Scene 2: the board, the game logic, the song loader that starts it and the piano.
#include "field/BoardBuilder.h"
#include "gameplay/GameLogicBuilder.h"
#include "scenes/Scenes.h"
#include "song/SongLoaderBuilder.h"
#include "sound/PianoBuilder.h"

namespace com::velut::tolvek::scenes {

void buildGameplayScene(engine::Engine& engine) {
    engine::GameObject& canvas = buildBoard(engine);
    TolvekGamePlay& logic = buildGameLogic(engine);
    buildSongLoader(engine, canvas, logic);
    buildPiano(engine, canvas);
}

}  // namespace com::velut::tolvek::scenes
