#pragma once
// Lays the shown children of its object out side by side, centred: the results show one or two
// of their song suggestions, whichever were drawn.
#include "engine/engine.h"

namespace com::velut::tolvek {

class SuggestionRow : public engine::Component {
  public:
    float pitch = 460;  // centre to centre, in the row's units

    void lateUpdate() override;
};

}  // namespace com::velut::tolvek
