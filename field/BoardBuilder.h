#pragma once
// The gameplay scene's board, as one part of the scene.
#include "engine/engine.h"

namespace com::velut::tolvek {

// The camera, the canvas that lays the board out in board units shared with the camera, the
// background with its column lines, the line root and tile pool, the start tile and its defender,
// and the tile field controller over them. Returns the canvas object, where the scene's labels go.
engine::GameObject& buildBoard(engine::Engine& engine);

}  // namespace com::velut::tolvek
