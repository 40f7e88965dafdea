#pragma once
// The gameplay scene's game logic, as one part of the scene.
#include "engine/engine.h"

namespace com::velut::tolvek {

class TolvekGamePlay;

TolvekGamePlay& buildGameLogic(engine::Engine& engine);

}  // namespace com::velut::tolvek
