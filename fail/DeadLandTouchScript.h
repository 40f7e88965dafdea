#pragma once
// The board's dead land: opens the revive offer, ends a run and keeps the board's background
// alive while play runs.
#include <vector>

#include "engine/engine.h"
#include "engine/routine.h"
#include "engine/ui.h"
#include "gameplay/RunEvents.h"

namespace com::velut::tolvek {

class DeadLandTouchScript : public engine::Component {
  public:
    static inline engine::Ref<DeadLandTouchScript> instance;

    engine::Ref<engine::GameObject> Compan;
    engine::Ref<engine::Text> DiamondsText;
    engine::Ref<engine::Text> ScoreText;
    engine::Ref<engine::Text> HighScoreText;
    engine::Ref<engine::GameObject> revivepannel;
    bool active = false;
    engine::Ref<engine::Component> oMA;  // decorative background animation, when the scene has one
    engine::Ref<engine::Component> pOM;  // decorative background particles, when the scene has one
    std::vector<engine::Ref<engine::GameObject>> animobjs;
    std::vector<engine::Ref<engine::GameObject>> bgs;
    // The run has ended; it ends, and is scored, only once.
    bool runOver = false;
    engine::Ref<RunEvents> events;
    // The results and the panel after the final stage (shown by the run's progress), for the
    // report.
    engine::Ref<engine::GameObject> results;
    engine::Ref<engine::GameObject> finalResults;
    // What interrupted the run, shown while the offer is open on a layer under it, over the board:
    // the missed tile in red, or a red flash where the wrong tap landed on the board's background.
    engine::Ref<engine::GameObject> boardBackground;
    engine::Ref<engine::Canvas> boardCanvas;
    engine::Ref<engine::GameObject> missMarks;
    engine::Ref<engine::GameObject> missedTileMark;
    engine::Ref<engine::GameObject> missedColumnMark;  // the missed tile's column, lit
    engine::Ref<engine::GameObject> wrongTapMark;

    // Answers the run's misses and its start, and tells the run's end through runEnded.
    void listenTo(RunEvents& runEvents);

    void awake() override;
    void start() override;
    void lateUpdate() override;
    // The wrong tap, bound to the background's press: opens the offer, or only vibrates while it
    // is open.
    void revive();
    void GameOver();
    void ActiveAnim();

    ENGINE_OPERATIONS(DeadLandTouchScript, engine::Component,
                      {"revive", &DeadLandTouchScript::revive},
                      {"GameOver", &DeadLandTouchScript::GameOver},
                      {"ActiveAnim", &DeadLandTouchScript::ActiveAnim})

  private:
    // Opens the offer (once) for a missed tile, or for a wrong tap when `missedTile` is none.
    void interrupt(engine::GameObject* missedTile);
    void showCause(engine::GameObject* missedTile);
    void placeTileMark(const engine::GameObject& tile);
    engine::Ref<engine::GameObject> missedTile_;  // the tile the mark stands over
    engine::Routine backgroundCycle();
};

}  // namespace com::velut::tolvek
