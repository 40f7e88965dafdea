#pragma once
// Shows or hides the object it sits on, as a named operation: a control that only opens or closes
// a panel binds to it, so the press is a binding that scripts and the report can name like any
// other.
#include "engine/engine.h"
#include "engine/operations.h"

namespace com::velut::tolvek {

class PanelToggle : public engine::Component {
  public:
    void Show() { gameObject().setActive(true); }
    void Hide() { gameObject().setActive(false); }

    ENGINE_OPERATIONS(PanelToggle, engine::Component, {"Show", &PanelToggle::Show},
                      {"Hide", &PanelToggle::Hide})
};

// The toggle of the object, added the first time it is asked for.
inline PanelToggle& panelToggle(engine::GameObject& o) {
    if (auto* toggle = o.getComponent<PanelToggle>()) return *toggle;
    return o.addComponent<PanelToggle>();
}

}  // namespace com::velut::tolvek
