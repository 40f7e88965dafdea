#pragma once
// The end bar along the board's bottom edge: an unplayed tile entering it interrupts the run, the
// set's last tile ends it.
#include "engine/collider2d.h"
#include "engine/engine.h"
#include "gameplay/RunEvents.h"

namespace com::velut::tolvek {

class Detection : public engine::Component {
  public:
    // While set, the end bar ignores everything that enters it; survives scene loads.
    static inline bool dontCheckFail = false;

    engine::Ref<engine::GameObject> endbar;
    engine::Ref<engine::GameObject> defender;
    engine::Ref<engine::GameObject> startTouch;
    engine::Ref<RunEvents> events;  // a miss is told through it

    // Watches the run's sets: each set's start arms the end bar again.
    void listenTo(RunEvents& runEvents);
    void Reset();
    void onTriggerEnter2D(engine::Collider2D& other) override;

    ENGINE_OPERATIONS(Detection, engine::Component, {"Reset", &Detection::Reset})
};

}  // namespace com::velut::tolvek
