#pragma once
// The game's icon, one drawing at any size: the board as the game shows it (near-black tiles in
// four columns on a near-white board, the blue start tile at the bottom) in a blue rounded square.
// The build renders it into the desktop's icon sizes (tools/icon) and the window sets it as its
// own, so the launcher, the task bar and the window show the same picture.
#include <cstdint>
#include <vector>

struct SDL_Window;

namespace desktop {

// size x size pixels, 4 bytes each (red, green, blue, alpha; alpha not premultiplied), rows from
// the top. Empty for a size below 1 or above 4096.
std::vector<std::uint8_t> drawAppIcon(int size);

// Gives the window the icon; where that fails the window keeps the system's one (logged).
void setAppIcon(SDL_Window* window);

}  // namespace desktop
