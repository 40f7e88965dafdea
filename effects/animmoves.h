#pragma once
// A wanderer: glides in straight legs between four waypoints, choosing each next leg at random,
// in real time.
#include "engine/engine.h"

namespace com::velut::tolvek {

class animmoves : public engine::Component {
  public:
    engine::Ref<engine::GameObject> target1;
    engine::Ref<engine::GameObject> target2;
    engine::Ref<engine::GameObject> target3;
    engine::Ref<engine::GameObject> target4;
    float movementSpeed = 60;  // world units a second
    bool T1 = false;
    bool T2 = false;
    bool T3 = false;
    bool T4 = false;
    float reachDistance = 0.5f;  // world units

    // The waypoint (1 to 4) the leg in progress heads for, read from the flags; 0 for none.
    int leg() const;
    // Writes the four flags for a leg to waypoint 1 to 4.
    void setLeg(int waypoint);

    void start() override;
    void update() override;
};

}  // namespace com::velut::tolvek
