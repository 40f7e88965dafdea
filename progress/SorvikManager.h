#pragma once
// Shows the run's score, read from the store every frame.
#include "engine/engine.h"
#include "engine/ui.h"

namespace com::velut::tolvek {

class SorvikManager : public engine::Component {
  public:
    engine::Ref<engine::Text> ScoreText;

    void update() override;
    void GameQuit();

    ENGINE_OPERATIONS(SorvikManager, engine::Component, {"GameQuit", &SorvikManager::GameQuit})
};

}  // namespace com::velut::tolvek
