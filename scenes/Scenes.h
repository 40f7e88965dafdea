#pragma once
// Builders of the game's four scenes (indices in common/SceneIndex.h).
#include "common/SceneIndex.h"
#include "engine/engine.h"

namespace com::velut::tolvek::scenes {

void registerScenes(engine::Engine& engine);

void buildLoadingScene(engine::Engine& engine);
void buildMenuScene(engine::Engine& engine);
void buildGameplayScene(engine::Engine& engine);
void buildAdvertScene(engine::Engine& engine);

}  // namespace com::velut::tolvek::scenes
