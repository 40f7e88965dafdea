#pragma once
// Spends one life when its object first becomes active after the scene is loaded.
#include "engine/engine.h"

namespace com::velut::tolvek {

class lifesubtractor : public engine::Component {
  public:
    void start() override;
};

}  // namespace com::velut::tolvek
