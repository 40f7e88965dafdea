#pragma once
// The game's four scenes by index.
namespace com::velut::tolvek::scenes {

constexpr int kLoadingScene = 0;   // start-up loading screen
constexpr int kMenuScene = 1;      // main menu and song list
constexpr int kGameplayScene = 2;  // the board
constexpr int kAdvertScene = 3;

}  // namespace com::velut::tolvek::scenes
