#pragma once
// The menu's living backdrop, as one part of the menu scene: a background tint chosen at random,
// pop-up pictures, two wanderers (a tap pops one) and two spinners. Built on the menu panel after
// the menu itself and laid under everything the panel already holds, so that nothing of it covers a
// control or takes a press meant for one.
#include "engine/engine.h"

namespace com::velut::tolvek {

void buildMenuDecorations(engine::Engine& engine, engine::GameObject& menuPanel);

}  // namespace com::velut::tolvek
