#pragma once
// The pointer marker: shown where the primary pointer went down, hidden when it lifts.
#include "engine/engine.h"

namespace com::velut::tolvek {

class TouchEffect : public engine::Component {
  public:
    engine::Vec2 mousepos;  // last press, in world units
    engine::Ref<engine::GameObject> effect;

    void start() override;
    void update() override;
};

}  // namespace com::velut::tolvek
