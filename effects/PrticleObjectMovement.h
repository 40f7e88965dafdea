#pragma once
// A particle effect that plays now at one of four places, now not: on the object that carries the
// particle system, in real time.
#include <vector>

#include "engine/engine.h"
#include "engine/routine.h"

namespace com::velut::tolvek {

class PrticleObjectMovement : public engine::Component {
  public:
    static constexpr double kFirstWait = 10;
    static constexpr double kPause = 15;
    static constexpr double kPlay = 30;
    static constexpr int kPlaces = 4;

    std::vector<engine::Ref<engine::GameObject>> pos;  // the four places (their transforms)
    std::vector<engine::Vec3>
        rot;  // Euler angles in degrees, one per place; the board turns z only

    // The place drawn last; -1 before the first.
    int place() const { return place_; }

    void start() override;

  private:
    engine::Routine run();
    int place_ = -1;
};

}  // namespace com::velut::tolvek
