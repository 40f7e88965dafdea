#pragma once
// The advert scene's screen: for now only its way back to the menu.
#include "engine/engine.h"

namespace com::velut::tolvek {

class AdvertScreen : public engine::Component {
  public:
    void backtomenu();

    ENGINE_OPERATIONS(AdvertScreen, engine::Component, {"backtomenu", &AdvertScreen::backtomenu})
};

// Scene 3: a canvas with the screen's title and its back control.
void buildAdvertScreen(engine::Engine& engine);

}  // namespace com::velut::tolvek
