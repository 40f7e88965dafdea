#pragma once
// Tells the player which song is being set up, or plainly why it cannot be played.
#include "engine/engine.h"
#include "engine/ui.h"

namespace com::velut::tolvek {

class MainMenuController;

class SongStatusLabel : public engine::Component {
  public:
    engine::Ref<engine::Text> label;
    engine::Ref<MainMenuController> loader;
    engine::Ref<engine::GameObject> backControl;  // shown while the song cannot be played

    void update() override;
};

}  // namespace com::velut::tolvek
