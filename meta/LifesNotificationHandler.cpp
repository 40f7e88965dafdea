#include "meta/LifesNotificationHandler.h"

#include <algorithm>

#include "common/StoredKeys.h"
#include "engine/time.h"

namespace com::velut::tolvek {

void LifesNotificationHandler::start() {
    engine::Time::setTimeScale(1);
    const engine::WallClock& clock = engine().platform().clock();
    // A stamp that is not a stored time counts as absent: the wait starts afresh.
    if (auto stamp = readStoredUtc(engine().store(), StoredKeys::timeSet2))
        oldDate = *stamp;
    else
        oldDate = storeUtcNow(engine().store(), StoredKeys::timeSet2, clock);
}

void LifesNotificationHandler::fixedUpdate() {
    IsTimeCompleted();
    const int32_t lifes = Wallet(engine().store()).lifes();
    if (lifes == 0)
        countdown_ = countdownText(timeGap);
    else
        countdown_.clear();
    if (engine::Text* text = box_Timer_Text.get())
        text->text = countdown_.empty() ? std::to_string(lifes) : countdown_;
}

void LifesNotificationHandler::lateUpdate() {
    // The head-up display rewrites the lives every frame; at none the countdown stays on top.
    if (countdown_.empty() || Wallet(engine().store()).lifes() != 0) return;
    if (engine::Text* text = box_Timer_Text.get()) text->text = countdown_;
}

bool LifesNotificationHandler::IsTimeCompleted() {
    timeGap = UtcDateTime::now(engine().platform().clock()) - oldDate;
    if (wholeMinutes(timeGap) < kMinutesPerLife) return false;
    DeAct();
    return true;
}

void LifesNotificationHandler::DeAct() {
    auto& store = engine().store();
    Wallet wallet(store);
    const int32_t lifes = wallet.lifes();
    // The minutes past the last whole 10 are dropped: the next life is 10 minutes away. The lives
    // and the next wait go in one transaction, so a kill cannot pay the same minutes twice.
    const engine::WallClock& clock = engine().platform().clock();
    const auto stamped = clock.now();
    const engine::StoreWrites nextWait = {
        {std::string(StoredKeys::timeSet2.text), formatStoredTime(stamped)}};
    if (lifes < kMostLifes) {
        const int64_t earned =
            std::clamp<int64_t>(wholeMinutes(timeGap) / kMinutesPerLife, 0, kMostLifes);
        wallet.addLifes(static_cast<int32_t>(earned), nextWait);
    } else if (lifes > kMostLifes) {
        wallet.addLifes(0, nextWait);  // brought down to the ceiling
    } else {
        store.setAll(nextWait);
    }
    oldDate = UtcDateTime::fromUtc(stamped);
}

std::string LifesNotificationHandler::countdownText(Ticks elapsed) {
    const int64_t minutes = wholeMinutes(elapsed);
    const int seconds = secondsOfMinute(elapsed);
    return std::to_string(kMinutesPerLife - 1 - minutes) + " : " + std::to_string(59 - seconds);
}

LifesNotificationHandler& addLivesTimer(engine::Text& label) {
    auto& timer = label.gameObject().addComponent<LifesNotificationHandler>();
    timer.box_Timer_Text = label.ref<engine::Text>();
    return timer;
}

}  // namespace com::velut::tolvek
