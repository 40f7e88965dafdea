#pragma once
// Each time its object is shown, its button takes only presses made from then on. The revive
// offer opens in the middle of a frame (a missed tile in the physics, a wrong tap), and a tap meant
// for a tile that is handed over later in that frame would land on the button now under the
// finger: its release would decline the run or spend gems that nobody chose to spend.
#include "engine/engine.h"
#include "engine/ui.h"

namespace com::velut::tolvek {

class ArmOnShow : public engine::Component {
  public:
    void onEnable() override {
        if (auto* button = gameObject().getComponent<engine::Button>())
            button->takesPressesFrom = engine().realtimeSinceStartup();
    }
};

}  // namespace com::velut::tolvek
