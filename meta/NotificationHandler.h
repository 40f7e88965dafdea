#pragma once
// The timed gift: a box that opens once every 12 hours (the wait's start in "timeSet"), a reward
// panel with 10, 20 or 30 gems, and on the claim ten coins that fly to the gem counter while the
// balance counts up; then a local notification tells when the next gift is ready. The claim pays
// the gems, stores the next wait and schedules its reminder in one transaction: the count-up only
// animates the display of a balance that is already stored.
#include <cstdint>
#include <optional>

#include "common/StoredTime.h"
#include "engine/engine.h"
#include "engine/routine.h"
#include "engine/ui.h"

namespace com::velut::tolvek {

class NotificationHandler : public engine::Component {
  public:
    static constexpr int kWaitHours = 12;
    // The reward panel's own children come first; the coin copies follow them.
    static constexpr int kFirstCoinChild = 4;
    static constexpr int kCoinCount = 10;
    static constexpr const char* kNotificationTitle = "Hooray!";
    static constexpr const char* kNotificationMessage = " Your Reward Is Ready. ";

    engine::Ref<engine::GameObject> gift_Box;  // button and tween; child 0 carries its image
    engine::Ref<engine::GameObject> reward_Panel;
    engine::Ref<engine::Button> claimButton;
    engine::Ref<engine::Text> Coinstext;
    engine::Ref<engine::Text> gameDiamondText;
    int32_t diamonds = 0;
    UtcDateTime oldDate;  // when the wait began, in UTC: an offset change is no time passing
    Ticks timeGap{0};
    bool startTween = false;
    engine::Template diamondPrefab;
    engine::Ref<engine::GameObject> targetGO;
    bool collectBool = false;

    void start() override;
    void fixedUpdate() override;
    void update() override;
    void lateUpdate() override;

    void GetReward();
    void ClaimRewardAnim();
    void DeAct();

    // Whether 12 hours have passed since the wait began (keeps the elapsed time in timeGap).
    bool isReady();
    // From the claim until the panel closes.
    bool claiming() const { return claiming_; }

    ENGINE_OPERATIONS(NotificationHandler, engine::Component,
                      {"GetReward", &NotificationHandler::GetReward},
                      {"ClaimRewardAnim", &NotificationHandler::ClaimRewardAnim},
                      {"DeAct", &NotificationHandler::DeAct})

  private:
    void readyLook();
    void waitingLook();
    void scheduleNotification();
    engine::Routine coinBurst();
    engine::Routine countUp();

    bool claiming_ = false;
    // While the claimed gems count up: the balance the gem counter shows.
    std::optional<int32_t> shownGems_;
};

}  // namespace com::velut::tolvek
