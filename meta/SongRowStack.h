#pragma once
// Stacks the shown children of its object from the top of its rect down, in sibling order, so
// that a tab showing a few rows shows them together at the top of the list.
#include "engine/engine.h"

namespace com::velut::tolvek {

class SongRowStack : public engine::Component {
  public:
    float spacing = 132;  // from one row's centre to the next, local units

    void lateUpdate() override;
};

}  // namespace com::velut::tolvek
