#include "fail/Detection.h"

#include "engine/time.h"
#include "fail/DeadLandTouchScript.h"

namespace com::velut::tolvek {

namespace {

constexpr const char* kTileTag = "Tile";
constexpr const char* kLastTileTag = "LastTile";

void setColliderOn(const engine::Ref<engine::GameObject>& bar, bool on) {
    if (engine::GameObject* o = bar.get())
        if (auto* box = o->getComponent<engine::BoxCollider2D>()) box->setEnabled(on);
}

// The set's last tile that an entering collider stands for: its own object when tagged so, else,
// for a part tagged as a plain tile, the nearest ancestor tagged as the last tile.
engine::GameObject* lastTileOf(engine::GameObject& entered) {
    if (entered.compareTag(kLastTileTag)) return &entered;
    if (!entered.compareTag(kTileTag)) return nullptr;
    for (engine::GameObject* p = entered.parent(); p; p = p->parent())
        if (p->compareTag(kLastTileTag)) return p;
    return nullptr;
}

}  // namespace

void Detection::listenTo(RunEvents& runEvents) {
    events = runEvents.ref<RunEvents>();
    runEvents.setStarting.subscribe(*this, [this] {
        // A hidden end bar is not reset, but the checks are armed again whatever it is.
        if (isActiveAndEnabled()) Reset();
        dontCheckFail = false;
    });
}

void Detection::Reset() {
    if (defender) defender->setActive(false);
    setColliderOn(endbar, true);
    if (startTouch) startTouch->setActive(true);
}

void Detection::onTriggerEnter2D(engine::Collider2D& other) {
    if (dontCheckFail) return;
    engine::GameObject& entered = other.gameObject();
    // Any collider of the set's last tile ends the run, even one of its parts tagged as a plain
    // tile that happens to enter first: a missed last tile never opens the revive offer.
    engine::GameObject* lastTile = lastTileOf(entered);
    if (entered.compareTag(kTileTag) && !lastTile) {
        // With no set on the board, or the run's end on its way, there is nothing to miss.
        if (const RunEvents* run = events.get(); run && !run->inPlay()) return;
        entered.broadcastMessage("DeActCollider");
        setColliderOn(endbar, false);
        if (RunEvents* run = events.get()) run->tileMissed.emit(entered);
        engine::Time::setTimeScale(0);
    }
    if (lastTile) {
        lastTile->broadcastMessage("DeActCollider");
        setColliderOn(endbar, false);
        if (DeadLandTouchScript* deadLand = DeadLandTouchScript::instance.get())
            deadLand->GameOver();
    }
}

}  // namespace com::velut::tolvek
