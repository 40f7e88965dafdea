#pragma once
// The gameplay scene's piano, as one part of the scene.
#include "engine/engine.h"

namespace com::velut::tolvek {

class MidiPlayer;

// The sound back end, the piano note player with its audio source, and a small label in the
// corner of `canvas` for the piano's loading messages.
MidiPlayer& buildPiano(engine::Engine& engine, engine::GameObject& canvas);

}  // namespace com::velut::tolvek
