#pragma once
// Builders of the game's four scenes (indices in common/SceneIndex.h).
#include "common/SceneIndex.h"
#include "engine/engine.h"

namespace com::velut::tolvek::scenes {

void registerScenes(engine::Engine& engine);

// For a launch that opens a scene past the start-up screen (the command line's --song or
// --scene): stores what the start-up screen and the music owner set up on a first start, each
// only where it is absent, so that such a launch plays its notes and has its lives.
void setUpSkippedStartUp(engine::Engine& engine);

void buildLoadingScene(engine::Engine& engine);
void buildMenuScene(engine::Engine& engine);
void buildGameplayScene(engine::Engine& engine);
void buildAdvertScene(engine::Engine& engine);

}  // namespace com::velut::tolvek::scenes
