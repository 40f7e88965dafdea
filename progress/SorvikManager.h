#pragma once
// Shows the run's score, read from the store every frame.
#include "engine/engine.h"
#include "engine/ui.h"

namespace com::velut::tolvek {

class SorvikManager : public engine::Component {
  public:
    // A second tally of the run: +1 a short tile, + the hold bar's value at a long tile's press.
    static inline float ScoreCounter = 0;

    engine::Ref<engine::Text> ScoreText;

    void start() override;
    void update() override;
    void GameQuit();

    ENGINE_OPERATIONS(SorvikManager, engine::Component, {"GameQuit", &SorvikManager::GameQuit})
};

}  // namespace com::velut::tolvek
