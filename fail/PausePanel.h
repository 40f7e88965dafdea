#pragma once
// The run's pause and the way back from every panel of the gameplay scene. The platform's back key
// (Escape) closes the panel that is open (the pause resumes, the revive offer is declined as its
// own control declines it, the no-more-lives panel closes, the results go home once their gem
// choice is made, a song that did not load goes back to the songs) and otherwise pauses the run;
// losing the focus pauses it too. A pause is the player's choice only: it pays, costs and rewards
// nothing. Resume counts 3-2-1 as a revive does when the board was moving; Home leaves the run as
// the results' Home does; Quit ends the game.
#include "engine/engine.h"
#include "engine/report.h"
#include "engine/ui.h"
#include "fail/PannelsManager.h"
#include "gameplay/RunEvents.h"

namespace com::velut::tolvek {

class DeadLandTouchScript;

class PausePanel : public engine::Component {
  public:
    static inline engine::Ref<PausePanel> instance;

    engine::Ref<engine::GameObject> panel;  // the pause's own layer
    engine::Ref<PannelsManager> panels;
    engine::Ref<DeadLandTouchScript> deadLand;

    // Hears that there is no song to play (then the back key goes back to the songs).
    void listenTo(RunEvents& runEvents);

    void awake() override;
    void update() override;
    void onApplicationFocus(bool focused) override;

    void Pause();
    void Resume();
    void PauseHome();
    void PauseQuit();
    // What the back key does on this screen.
    void Back();

    bool paused() const;
    // Whether a pause may open now: a run that has not ended, with no other panel open.
    bool canPause() const;

    ENGINE_OPERATIONS(PausePanel, engine::Component, {"Pause", &PausePanel::Pause},
                      {"Resume", &PausePanel::Resume}, {"PauseHome", &PausePanel::PauseHome},
                      {"PauseQuit", &PausePanel::PauseQuit}, {"Back", &PausePanel::Back})

  private:
    // The offer, the countdown, the results or the no-more-lives panel is open, or the run ended.
    bool panelOpen() const;
    bool boardWasMoving_ = false;
    bool noSongToPlay_ = false;
    double scaleBefore_ = 1;
};

// "pause": {"shown"}, whether the run is paused; written only where the pause was built.
void addPauseReport(engine::Report& report);

}  // namespace com::velut::tolvek
