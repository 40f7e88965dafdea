#pragma once
// Scrolls the board: moves its own object, an ancestor of the line root, down every frame while
// play runs, at camSpeed x speedExtra units a second.
#include "engine/engine.h"
#include "engine/ui.h"

namespace com::velut::tolvek {

class MovePanel : public engine::Component {
  public:
    static inline float camSpeed = 1.588843f;
    static inline engine::Ref<MovePanel> instance;

    bool gameStarted = false;
    float speedExtra = 2200;
    engine::Ref<engine::Image> hatsfiller1;
    engine::Ref<engine::Image> hatsfiller2;
    engine::Ref<engine::Image> hatsfiller3;
    bool resetPanelPos = false;
    engine::Ref<engine::GameObject> startdefecnder;
    bool startclicked = false;

    void start() override;
    void update() override;
    void StartGame();
    void GamePrepareToStart();

    ENGINE_OPERATIONS(MovePanel, engine::Component, {"StartGame", &MovePanel::StartGame},
                      {"GamePrepareToStart", &MovePanel::GamePrepareToStart})
};

}  // namespace com::velut::tolvek
