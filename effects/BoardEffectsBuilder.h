#pragma once
// The board's effects, as one part of the gameplay scene, built after the run's panels: the
// background life the dead land starts with play (gliding and still notes, wandering sparkles),
// all behind the tiles and never a press target; the pointer marker; the score (`scoreText`, the
// head-up display's) in picture digits; and the short tiles' press feedback.
#include "engine/engine.h"
#include "field/BoardParts.h"

namespace com::velut::tolvek {

void buildBoardEffects(engine::Engine& engine, const BoardParts& board,
                       const engine::Ref<engine::GameObject>& scoreText);

}  // namespace com::velut::tolvek
