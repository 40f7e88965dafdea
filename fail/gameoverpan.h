#pragma once
// The results panel that follows the final stage: offers one or two songs to play next.
#include "engine/engine.h"

namespace com::velut::tolvek {

class gameoverpan : public engine::Component {
  public:
    engine::Ref<engine::GameObject> songsContent;  // one child per song, each with its control
    engine::Ref<engine::GameObject> particle;      // carries a particle system
    engine::Ref<engine::GameObject> hooray;

    void start() override;
};

}  // namespace com::velut::tolvek
