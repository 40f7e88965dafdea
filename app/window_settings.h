#pragma once
// The window's share of the player's settings, kept in the progress store (common/StoredKeys.h):
// the size, place and fullscreen left by the last run, and the column keys. The command line's
// --size and --fullscreen win over what is stored.
#include "desktop/window.h"
#include "engine/store.h"

namespace app {

// Puts what is stored into the options for a window about to open.
void applyStoredWindowSettings(const engine::KeyValueStore& store, desktop::WindowOptions& window,
                               bool sizeGiven);

// Hooks the window to the store: it reads the column keys and the fullscreen setting from it and
// stores its place as the player changes it. The store must outlive the window's run.
void connectWindowSettings(engine::KeyValueStore& store, desktop::WindowOptions& window);

}  // namespace app
