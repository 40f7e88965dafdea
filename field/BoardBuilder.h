#pragma once
// The gameplay scene's board, as one part of the scene.
#include "engine/engine.h"
#include "field/BoardParts.h"

namespace com::velut::tolvek {

// The camera; the canvas that lays the board out in units shared with the camera; the board's
// background (the wrong-tap target) with its column lines; the start guard; the line root, which
// scrolls (MovePanel), under the tile panel; the tile pool with its two tile templates; the start
// tile; the end bar along the board's bottom edge; and the tile field controller over them.
BoardParts buildBoard(engine::Engine& engine);

// The tile templates the controller copies for every tile (under `parent`, parked there).
engine::GameObject& buildShortTile(engine::Engine& engine, engine::GameObject* parent);
engine::GameObject& buildLongTile(engine::Engine& engine, engine::GameObject* parent);

}  // namespace com::velut::tolvek
