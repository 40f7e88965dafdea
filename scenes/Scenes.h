#pragma once
// The game's four scenes by index: 0 start-up loading screen, 1 main menu and song list,
// 2 gameplay, 3 advert scene.
#include "engine/engine.h"

namespace com::velut::tolvek::scenes {

constexpr int kLoadingScene = 0;
constexpr int kMenuScene = 1;
constexpr int kGameplayScene = 2;
constexpr int kAdvertScene = 3;

void registerScenes(engine::Engine& engine);

void buildLoadingScene(engine::Engine& engine);
void buildMenuScene(engine::Engine& engine);
void buildGameplayScene(engine::Engine& engine);
void buildAdvertScene(engine::Engine& engine);

}  // namespace com::velut::tolvek::scenes
