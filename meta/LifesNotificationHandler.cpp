#include "meta/LifesNotificationHandler.h"

#include <algorithm>

#include "common/StoredKeys.h"
#include "engine/time.h"

namespace com::velut::tolvek {

void LifesNotificationHandler::start() {
    engine::Time::setTimeScale(1);
    const engine::WallClock& clock = engine().platform().clock();
    // A stamp that is not a stored time counts as absent: the wait starts afresh.
    if (auto stamp = readStoredTime(engine().store(), StoredKeys::timeSet2, clock))
        oldDate = *stamp;
    else
        oldDate = storeTimeNow(engine().store(), StoredKeys::timeSet2, clock);
}

void LifesNotificationHandler::fixedUpdate() {
    IsTimeCompleted();
    const int32_t lifes = readInt(engine().store(), StoredKeys::Lifes);
    if (lifes == 0)
        countdown_ = countdownText(timeGap);
    else
        countdown_.clear();
    if (engine::Text* text = box_Timer_Text.get())
        text->text = countdown_.empty() ? std::to_string(lifes) : countdown_;
}

void LifesNotificationHandler::lateUpdate() {
    // The head-up display rewrites the lives every frame; at none the countdown stays on top.
    if (countdown_.empty() || readInt(engine().store(), StoredKeys::Lifes) != 0) return;
    if (engine::Text* text = box_Timer_Text.get()) text->text = countdown_;
}

bool LifesNotificationHandler::IsTimeCompleted() {
    timeGap = LocalDateTime::now(engine().platform().clock()) - oldDate;
    if (wholeMinutes(timeGap) < kMinutesPerLife) return false;
    DeAct();
    return true;
}

void LifesNotificationHandler::DeAct() {
    auto& store = engine().store();
    const int32_t lifes = readInt(store, StoredKeys::Lifes);
    // Capped in the one write: a value over 10 written first and capped after would stay stored
    // if the game were killed between the two.
    if (lifes < kMostLifes) {
        const int64_t earned =
            std::clamp<int64_t>(wholeMinutes(timeGap) / kMinutesPerLife, 0, kMostLifes);
        writeInt(store, StoredKeys::Lifes,
                 static_cast<int32_t>(std::min<int64_t>(lifes + earned, kMostLifes)));
    } else if (lifes > kMostLifes) {
        writeInt(store, StoredKeys::Lifes, kMostLifes);
    }
    // The minutes past the last whole 10 are dropped: the next life is 10 minutes away.
    oldDate = storeTimeNow(store, StoredKeys::timeSet2, engine().platform().clock());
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
