#pragma once
// The end bar along the board's bottom edge: an unplayed tile entering it interrupts the run, the
// set's last tile ends it.
#include "engine/collider2d.h"
#include "engine/engine.h"

namespace com::velut::tolvek {

class Detection : public engine::Component {
  public:
    // While set, the end bar ignores everything that enters it; survives scene loads.
    static inline bool dontCheckFail = false;

    engine::Ref<engine::GameObject> endbar;
    engine::Ref<engine::GameObject> defender;
    engine::Ref<engine::GameObject> startTouch;

    void Reset();
    void onTriggerEnter2D(engine::Collider2D& other) override;

    ENGINE_OPERATIONS(Detection, engine::Component, {"Reset", &Detection::Reset})
};

}  // namespace com::velut::tolvek
