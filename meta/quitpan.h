#pragma once
// The quit panel's component. Its back control's binding names backquit, which does nothing
// itself; the control's own bindings close the panel.
#include "engine/engine.h"

namespace com::velut::tolvek {

class quitpan : public engine::Component {
  public:
    void backquit() {}

    ENGINE_OPERATIONS(quitpan, engine::Component, {"backquit", &quitpan::backquit})
};

}  // namespace com::velut::tolvek
