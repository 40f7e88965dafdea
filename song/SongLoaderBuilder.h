#pragma once
// The gameplay scene's song loader and song status, as one part of the scene.
#include "engine/engine.h"

namespace com::velut::tolvek {

class MainMenuController;
class TolvekGamePlay;

// The loader that reads the chosen song and starts `logic` with it, and a label on `canvas`, above
// the board, that says which song is set up or why it cannot be played.
MainMenuController& buildSongLoader(engine::Engine& engine, engine::GameObject& canvas,
                                    TolvekGamePlay& logic);

}  // namespace com::velut::tolvek
