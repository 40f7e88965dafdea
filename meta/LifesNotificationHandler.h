#pragma once
// The lives regeneration timer: one life back for every 10 whole minutes since the stamp in
// "timeSet2", up to 10, measured in UTC so that a change of the clock's offset is no time passing.
// Its text shows the lives, or at none the countdown to the next one. Despite the name it schedules
// no notification.
#include <string>

#include "common/StoredTime.h"
#include "common/Wallet.h"
#include "engine/engine.h"
#include "engine/ui.h"

namespace com::velut::tolvek {

class LifesNotificationHandler : public engine::Component {
  public:
    static constexpr int kMostLifes = Wallet::kMostLifes;
    static constexpr int kMinutesPerLife = 10;

    engine::Ref<engine::Text> box_Timer_Text;
    UtcDateTime oldDate;  // the stamp the next lives are counted from, in UTC
    Ticks timeGap{0};     // elapsed since the stamp at the last check

    void start() override;
    void fixedUpdate() override;
    void lateUpdate() override;

    // Grants the lives of the whole 10 minutes passed, if any; true when it did.
    bool IsTimeCompleted();
    void DeAct();

    // What the text shows at no lives, from the elapsed time: "9 : 59" right after the stamp.
    static std::string countdownText(Ticks elapsed);

    ENGINE_OPERATIONS(LifesNotificationHandler, engine::Component,
                      {"DeAct", &LifesNotificationHandler::DeAct})

  private:
    std::string countdown_;  // shown at the last fixed step, empty while the lives showed
};

// Puts a lives timer on the label's object, writing to that label.
LifesNotificationHandler& addLivesTimer(engine::Text& label);

}  // namespace com::velut::tolvek
