#pragma once
// The revive offer's line that tells the player how many gems they have, read every frame.
#include "engine/engine.h"
#include "engine/ui.h"

namespace com::velut::tolvek {

class ReviveGemsLabel : public engine::Component {
  public:
    engine::Ref<engine::Text> label;

    void update() override;
};

}  // namespace com::velut::tolvek
