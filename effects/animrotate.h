#pragma once
// A spinner: turns its object clockwise about z at a steady rate of real time.
#include "engine/engine.h"

namespace com::velut::tolvek {

class animrotate : public engine::Component {
  public:
    static constexpr float kDegreesPerSecond = -70;

    void update() override;
};

}  // namespace com::velut::tolvek
