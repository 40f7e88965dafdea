#pragma once
// Stacks the shown children of its object from the top of its rect down, in sibling order, so
// that a tab showing a few rows shows them together at the top of the list; `scroll` moves the
// whole stack up (the song list's scrolling).
#include "engine/engine.h"

namespace com::velut::tolvek {

class SongRowStack : public engine::Component {
  public:
    float spacing = 132;  // from one row's centre to the next, local units
    float scroll = 0;     // local units the stack is moved up by

    // Local units the shown children take, top to bottom.
    float contentHeight() const;
    int shownCount() const;

    void lateUpdate() override;
};

}  // namespace com::velut::tolvek
