#pragma once
// Shows a text widget's number in picture digits: the text stays the score's record (tests and the
// report read it) and is no longer drawn; the digits follow it each frame, centred.
#include <string>

#include "effects/NumericSprite.h"
#include "engine/engine.h"
#include "engine/ui.h"

namespace com::velut::tolvek {

class SpriteScore : public engine::Component {
  public:
    engine::Ref<engine::Text> source;
    engine::Ref<NumericSprite> digits;
    engine::Ref<engine::GameObject> row;  // the slots' parent, moved to centre what is shown
    float pitch = 0;                      // from one slot to the next

    void lateUpdate() override;

  private:
    std::string shown_;
};

}  // namespace com::velut::tolvek
