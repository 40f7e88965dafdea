#include "fail/DeadLandTouchScript.h"

#include <cmath>
#include <string>

#include "ads/AdsManager.h"
#include "common/StoredKeys.h"
#include "engine/store.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "engine/tween_animation.h"
#include "engine/ui_events.h"
#include "fail/Detection.h"
#include "fail/PannelsManager.h"

namespace com::velut::tolvek {

namespace {

using engine::GameObject;

constexpr double kBackgroundHold = 30;  // seconds of play each background stays
constexpr double kBackgroundFade = 1;
constexpr int kBackgrounds = 3;

void restartTween(engine::GameObject* o) {
    if (!o) return;
    if (auto* tween = o->getComponent<engine::TweenAnimation>()) tween->restart();
}

engine::GameObject* childOf(engine::GameObject* parent, int index) {
    if (!parent || index < 0 || index >= parent->childCount()) return nullptr;
    return &parent->child(index);
}

}  // namespace

void DeadLandTouchScript::awake() {
    instance = ref<DeadLandTouchScript>();
}

void DeadLandTouchScript::start() {
    instance = ref<DeadLandTouchScript>();
}

void DeadLandTouchScript::listenTo(RunEvents& runEvents) {
    events = runEvents.ref<RunEvents>();
    runEvents.tileMissed.subscribe(*this, [this](engine::GameObject& tile) { interrupt(&tile); });
    runEvents.playStarted.subscribe(*this, [this] {
        active = false;
        ActiveAnim();
    });
    runEvents.retrying.subscribe(*this, [this] { active = false; });
}

void DeadLandTouchScript::lateUpdate() {
    GameObject* marks = missMarks.get();
    if (!marks || !marks->activeSelf()) return;
    // The marks go with the offer, however it closes.
    if (GameObject* offer = revivepannel.get(); !offer || !offer->activeInHierarchy()) {
        marks->setActive(false);
        missedTile_.reset();
        return;
    }
    // The board comes to rest over a few frames once frozen: the mark follows its tile.
    if (const GameObject* tile = missedTile_.get()) placeTileMark(*tile);
}

void DeadLandTouchScript::revive() {
    interrupt(nullptr);
}

void DeadLandTouchScript::interrupt(GameObject* missedTile) {
    // Between the sets and once the run's end is on its way there is nothing to miss: a press on
    // the empty board is no wrong tap, and must not sell a revive.
    if (const RunEvents* run = events.get(); run && !run->inPlay()) return;
    if (!Detection::dontCheckFail) {
        if (PannelsManager* panels = PannelsManager::instance.get())
            if (panels->defender) panels->defender->setActive(true);
        if (!active) {
            if (engine::GameObject* offer = revivepannel.get()) {
                offer->setActive(true);
                restartTween(childOf(childOf(offer, 0), 1));
                restartTween(childOf(offer, 1));
                restartTween(childOf(offer, 2));
            }
            showCause(missedTile);
            Detection::dontCheckFail = true;
            active = true;
            engine::Time::setTimeScale(0);
            AdsManager::Instance()->ShowFirstBanner();
        }
    }
    if (readInt(engine().store(), StoredKeys::Vibration) == 1)
        engine().platform().vibrator().vibrate();
}

void DeadLandTouchScript::placeTileMark(const GameObject& tile) {
    GameObject* marks = missMarks.get();
    GameObject* mark = missedTileMark.get();
    if (!marks || !mark) return;
    const engine::Transform& layer = marks->transform();
    const engine::Transform& t = tile.transform();
    const engine::Rect r = t.rect();
    const engine::Vec3 low = layer.inverseTransformPoint(t.transformPoint({r.xMin, r.yMin, 0}));
    const engine::Vec3 high = layer.inverseTransformPoint(t.transformPoint({r.xMax, r.yMax, 0}));
    mark->transform().setLocalPosition({(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, 0});
    mark->transform().sizeDelta = {std::abs(high.x - low.x), std::abs(high.y - low.y)};
    if (GameObject* column = missedColumnMark.get()) {
        column->transform().setLocalPosition({(low.x + high.x) * 0.5f, 0, 0});
        column->transform().sizeDelta = {std::abs(high.x - low.x), layer.rectSize().y};
    }
}

void DeadLandTouchScript::showCause(GameObject* missedTile) {
    GameObject* marks = missMarks.get();
    GameObject* tileMark = missedTileMark.get();
    GameObject* tapMark = wrongTapMark.get();
    if (!marks || !tileMark || !tapMark) return;
    missedTile_ = missedTile ? missedTile->ref() : engine::Ref<GameObject>{};
    bool shown = false;
    if (missedTile) {
        placeTileMark(*missedTile);
        shown = true;
    } else if (const engine::Canvas* canvas = boardCanvas.get()) {
        // Only a press that landed on the board's background is a wrong tap to show.
        const engine::PointerEvent& press = engine().events().currentEvent();
        const GameObject* background = boardBackground.get();
        const GameObject* pressed = press.pressed.get();
        while (pressed && pressed != background) pressed = pressed->parent();
        if (pressed && background) {
            const engine::Vec3 at = marks->transform().inverseTransformPoint(
                canvas->screenToWorld(press.pressPosition));
            tapMark->transform().setLocalPosition({at.x, at.y, 0});
            shown = true;
        }
    }
    tileMark->setActive(shown && missedTile);
    if (GameObject* column = missedColumnMark.get()) column->setActive(shown && missedTile);
    tapMark->setActive(shown && !missedTile);
    marks->setActive(shown);
}

void DeadLandTouchScript::GameOver() {
    // Every end of a run comes through here; a second one (the last tile of the final stage
    // reaching the end bar during the celebration) must not show or score the run again.
    if (runOver) return;
    runOver = true;
    RunEvents* run = events.get();
    const bool completed = run && run->songCompleted();
    auto& store = engine().store();
    // The best score and what the run earned are written together, in one transaction, once the
    // run's listeners have added theirs.
    StoreBatch results(store);
    const int32_t score = results.readInt(StoredKeys::Score);
    if (ScoreText) ScoreText->text = std::to_string(score);
    if (DiamondsText) DiamondsText->text = completed ? "25" : "0";
    if (score > results.readInt(StoredKeys::HighScore))
        results.writeInt(StoredKeys::HighScore, score);
    if (HighScoreText) HighScoreText->text = std::to_string(results.readInt(StoredKeys::HighScore));
    if (completed && Compan) Compan->setActive(true);
    if (run) run->runEnded.emit(results);
    results.commit(store);
}

void DeadLandTouchScript::ActiveAnim() {
    if (oMA) oMA->setEnabled(true);
    if (pOM) pOM->setEnabled(true);
    for (const auto& o : animobjs)
        if (o) o->setActive(true);
    // The cycle never ends by itself, and another call would start a second one fading the same
    // backgrounds.
    startRoutine(backgroundCycle());
}

engine::Routine DeadLandTouchScript::backgroundCycle() {
    for (int from = 0;; from = (from + 1) % kBackgrounds) {
        co_await engine::WaitForSeconds{kBackgroundHold};
        // Skips the fade but still advances and waits again, so a short list never spins the loop.
        if (bgs.size() < kBackgrounds) continue;
        // Wraps round: 0 to 1, 1 to 2, then 2 to 0.
        const int to = (from + 1) % kBackgrounds;
        if (engine::GameObject* out = bgs[from].get())
            engine().tweens().fade(*out, 0, kBackgroundFade);
        if (engine::GameObject* in = bgs[to].get()) engine().tweens().fade(*in, 1, kBackgroundFade);
    }
}

}  // namespace com::velut::tolvek
