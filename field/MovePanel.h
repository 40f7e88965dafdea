#pragma once
// Scrolls the board: moves its own object (the line root, so an endless stage that puts the line
// root back also puts the panel back) down every frame while play runs, at camSpeed x speedExtra
// units of its parent a second.
#include "engine/engine.h"
#include "engine/ui.h"
#include "gameplay/RunEvents.h"

namespace com::velut::tolvek {

class MovePanel : public engine::Component {
  public:
    static inline float camSpeed = 1.588843f;
    static inline engine::Ref<MovePanel> instance;

    engine::Ref<RunEvents> events;
    bool gameStarted = false;
    float speedExtra = 2200;
    engine::Ref<engine::Image> hatsfiller1;
    engine::Ref<engine::Image> hatsfiller2;
    engine::Ref<engine::Image> hatsfiller3;
    bool resetPanelPos = false;
    engine::Ref<engine::GameObject> startdefecnder;
    // The results' three stars, shown once the first endless stage runs.
    engine::Ref<engine::GameObject> Star1;
    engine::Ref<engine::GameObject> Star2;
    engine::Ref<engine::GameObject> Star3;

    void start() override;
    void update() override;
    void StartGame();
    void GamePrepareToStart();

    ENGINE_OPERATIONS(MovePanel, engine::Component, {"StartGame", &MovePanel::StartGame},
                      {"GamePrepareToStart", &MovePanel::GamePrepareToStart})

  private:
    void ResetPosition();
};

}  // namespace com::velut::tolvek
