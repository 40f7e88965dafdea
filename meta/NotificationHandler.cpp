/*
 * Runs a timed gift: a stored time starts the wait, and once kWaitHours have passed the gift box
 * can be pressed. GetReward draws the amount and opens the panel, ClaimRewardAnim sends out the
 * coins and pays the gems through two routines, and DeAct closes the panel and begins the next
 * wait. The steps share their state through fields: diamonds carries the amount, collectBool lets
 * the coins fly, claiming_ blocks a second claim and startTween keeps the ready animation from
 * restarting.
 */
#include "meta/NotificationHandler.h"

#include <array>
#include <vector>

#include "common/StoredKeys.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/tween_animation.h"

namespace com::velut::tolvek {

namespace {

constexpr float kCoinInterval = 0.03f;
constexpr float kCountUpDelay = 0.3f;
constexpr float kGemInterval = 0.02f;
// Ten coins at 0.03 s, the 0.3 s delay and 30 gems at 0.02 s come to about 1.2 s, so the panel
// nominally outlasts the count. Check this sum when changing any of the intervals.
constexpr float kCloseDelay = 2.0f;
constexpr int kBurstChild = 2;
// One speed per coin, in units per second, so that they arrive spread out. If kCoinCount grows
// without new values here, the added coins get speed 0 and stay where they are.
constexpr std::array<float, NotificationHandler::kCoinCount> kCoinSpeeds = {
    6.2f, 5.5f, 7.4f, 7.9f, 7.5f, 8.0f, 10.1f, 9.2f, 8.8f, 9.9f};
constexpr engine::Color kNotificationIconColor{1, 0.3f, 0.15f, 1};
constexpr const char* kNotificationIcon = "bell";
constexpr float kWaitingAlpha = 0.5f;
constexpr Ticks kWait = std::chrono::hours{NotificationHandler::kWaitHours};

engine::TweenAnimation* tweenOf(engine::GameObject* o) {
    return o ? o->getComponent<engine::TweenAnimation>() : nullptr;
}

engine::GameObject* childOf(engine::GameObject* parent, int index) {
    if (!parent || index < 0 || index >= parent->childCount()) return nullptr;
    return &parent->child(index);
}

}  // namespace

void NotificationHandler::start() {
    engine::Time::setTimeScale(1);
    auto& store = engine().store();
    const engine::WallClock& clock = engine().platform().clock();
    // A stamp that is not a stored time counts as absent: a new wait begins.
    if (auto stamp = readStoredTime(store, StoredKeys::timeSet, clock)) {
        // Must be set before isReady, which measures from it.
        oldDate = *stamp;
        if (isReady())
            readyLook();
        else
            waitingLook();
    } else {
        waitingLook();
        oldDate = storeTimeNow(store, StoredKeys::timeSet, clock);
        // Only a new wait books a notification here; a wait read from the store is left as it is.
        scheduleNotification();
    }
}

// Also refreshes timeGap. The wall clock is used, so hours spent with the game closed count; a gap
// of exactly kWait is ready.
bool NotificationHandler::isReady() {
    timeGap = LocalDateTime::now(engine().platform().clock()) - oldDate;
    return timeGap >= kWait;
}

void NotificationHandler::fixedUpdate() {
    engine::GameObject* box = gift_Box.get();
    auto* button = box ? box->getComponent<engine::Button>() : nullptr;
    const bool ready = isReady();
    if (button) button->interactable = ready;
    // Without startTween the animation would restart on every fixed step and never get past its
    // beginning. DeAct clears the flag for the next gift.
    if (ready && !startTween) {
        if (auto* tween = tweenOf(box)) tween->restart();
        if (engine::GameObject* picture = childOf(box, 0))
            if (auto* image = picture->getComponent<engine::Image>()) image->color = {1, 1, 1, 1};
        startTween = true;
    }
}

void NotificationHandler::update() {
    if (collectBool) {
        engine::GameObject* panel = reward_Panel.get();
        engine::GameObject* target = targetGO.get();
        const float step = static_cast<float>(engine().time().deltaTime);
        for (int i = 0; i < kCoinCount && target; ++i) {
            engine::GameObject* coin = childOf(panel, kFirstCoinChild + i);
            if (!coin || coin->destroyed()) continue;
            const engine::Vec3 from = coin->transform().position();
            const engine::Vec3 to = target->transform().position();
            const float gap = engine::distance(from, to);
            const float reach = step * kCoinSpeeds[i];
            // At speed 6.2 and a 0.02 s frame, reach is 0.124. A gap of 0.2 is closed by 0.124,
            // leaving 0.076; the next frame lands exactly on the target. The comparison prevents
            // overshooting and also a division by a zero gap.
            coin->transform().setPosition(gap <= reach ? to : from + (to - from) * (reach / gap));
        }
    }
    // The counter is read from the store every frame, so countUp only has to write the store for
    // the number to climb.
    if (engine::Text* text = gameDiamondText.get())
        text->text = std::to_string(readInt(engine().store(), StoredKeys::Gems));
}

void NotificationHandler::GetReward() {
    engine().platform().notifications().cancelAll();
    // The amount is a multiple of ten: a draw of 3 gives 30. Nothing is paid yet; countUp does
    // that after the claim.
    diamonds = engine::Random::range(1, 4) * 10;
    if (engine::Text* text = Coinstext.get()) text->text = std::to_string(diamonds);
    engine::GameObject* panel = reward_Panel.get();
    if (panel) panel->setActive(true);
    for (int index : {0, 2})
        if (auto* tween = tweenOf(childOf(panel, index))) tween->restart();
    waitingLook();
}

void NotificationHandler::ClaimRewardAnim() {
    // One claim per opening: a second press while the coins fly pays nothing more.
    if (claiming_) return;
    claiming_ = true;
    // The next wait is stored as the claim starts, not only when the panel closes: a game killed
    // while the coins count up would otherwise find the same gift ready again and pay it twice.
    storeTimeNow(engine().store(), StoredKeys::timeSet, engine().platform().clock());
    if (engine::Button* button = claimButton.get()) button->interactable = false;
    startRoutine(coinBurst());
    // The close is queued by method name, so renaming DeAct means changing this string too.
    invoke("DeAct", kCloseDelay);
}

engine::Routine NotificationHandler::coinBurst() {
    for (int i = 0; i < kCoinCount; ++i) {
        co_await engine::WaitForSeconds{kCoinInterval};
        // The panel and its child are looked up again after each wait, since they may have gone
        // while the routine was suspended.
        engine::GameObject* panel = reward_Panel.get();
        engine::GameObject* burst = childOf(panel, kBurstChild);
        if (!panel || !burst || !diamondPrefab) co_return;
        const engine::Vec3 origin = burst->transform().position();
        engine::GameObject& coin = engine().instantiate(diamondPrefab, panel);
        // The copy keeps its own depth: a coin flying in depth would reach the counter late.
        const float dx = static_cast<float>(engine::Random::range(-120, 120));
        const float dy = static_cast<float>(engine::Random::range(-60, 60));
        coin.transform().setLocalPosition(
            {origin.x + dx, origin.y + dy, coin.transform().localPosition().z});
    }
    // Set only after the last coin is made, so the coins hang where they appeared and then set off
    // together.
    collectBool = true;
    if (engine::GameObject* target = targetGO.get()) target->transform().setAsLastSibling();
    startRoutine(countUp());
}

engine::Routine NotificationHandler::countUp() {
    co_await engine::WaitForSeconds{kCountUpDelay};
    // Copied so that a later GetReward cannot change how many gems this run pays.
    const int32_t amount = diamonds;
    for (int32_t i = 0; i < amount; ++i) {
        co_await engine::WaitForSeconds{kGemInterval};
        auto& store = engine().store();
        // Adding one to a fresh read keeps gems gained or spent elsewhere during the count;
        // writing back a total computed at the start would undo them.
        writeInt(store, StoredKeys::Gems, readInt(store, StoredKeys::Gems) + 1);
    }
}

void NotificationHandler::DeAct() {
    startTween = false;
    engine::GameObject* panel = reward_Panel.get();
    if (panel) panel->setActive(false);
    if (engine::Button* button = claimButton.get()) button->interactable = true;
    scheduleNotification();
    // Stamped again so that the wait runs from the closing, and so that oldDate, which isReady
    // uses, matches the store.
    oldDate = storeTimeNow(engine().store(), StoredKeys::timeSet, engine().platform().clock());
    collectBool = false;
    // Only the copies that were made: the burst may have been cut short. Gathered first, as a
    // destruction outside a frame takes the child out of the list at once.
    std::vector<engine::GameObject*> made;
    for (int i = kFirstCoinChild; i < kFirstCoinChild + kCoinCount; ++i)
        if (engine::GameObject* coin = childOf(panel, i); coin && !coin->destroyed())
            made.push_back(coin);
    for (engine::GameObject* coin : made) engine().destroy(*coin);
    // Cleared last, once the old coins are dealt with, so a new claim cannot start among them.
    claiming_ = false;
}

void NotificationHandler::readyLook() {
    engine::GameObject* box = gift_Box.get();
    if (!box) return;
    if (auto* button = box->getComponent<engine::Button>()) button->interactable = true;
    if (auto* tween = tweenOf(box)) tween->restart();
    if (engine::GameObject* picture = childOf(box, 0))
        if (auto* image = picture->getComponent<engine::Image>()) image->color = {1, 1, 1, 1};
}

// The counterpart of readyLook: the button is blocked, the tween paused and the picture drawn half
// transparent.
void NotificationHandler::waitingLook() {
    engine::GameObject* box = gift_Box.get();
    if (!box) return;
    if (auto* button = box->getComponent<engine::Button>()) button->interactable = false;
    if (auto* tween = tweenOf(box)) tween->pause();
    if (engine::GameObject* picture = childOf(box, 0))
        if (auto* image = picture->getComponent<engine::Image>())
            image->color = {1, 1, 1, kWaitingAlpha};
}

void NotificationHandler::scheduleNotification() {
    // The delay is given in seconds, hours times 3600, from the same kWaitHours as kWait, so the
    // notification falls due as the gift becomes ready.
    engine().platform().notifications().schedule(kWaitHours * 3600.0, kNotificationTitle,
                                                 kNotificationMessage, kNotificationIconColor,
                                                 kNotificationIcon);
}

}  // namespace com::velut::tolvek
