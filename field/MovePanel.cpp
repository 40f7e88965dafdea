/*
 * Scrolls the line root and sets its pace. update() first picks the speed from the controller's
 * star and endless flags, then moves the panel if StartGame() has set gameStarted. The song uses
 * fixed speeds, while an endless stage puts the panel back once and then speeds up frame by frame.
 */
#include "field/MovePanel.h"

#include "engine/physics2d.h"
#include "engine/time.h"
#include "fail/DeadLandTouchScript.h"
#include "field/TolvekGameUIController.h"

namespace com::velut::tolvek {

namespace {

// A crown bar the scene did not give counts as empty, so its stage climbs to its cap.
float fillOf(const engine::Ref<engine::Image>& bar) {
    const engine::Image* img = bar.get();
    return img ? img->fillAmount() : 0.0f;
}

}  // namespace

void MovePanel::start() {
    speedExtra = 2200;
    instance = ref<MovePanel>();
    targetPos = transform().position() + engine::Vec3{0, -7000, 0};
    for (const auto& bar : {hatsfiller1, hatsfiller2, hatsfiller3})
        if (engine::Image* img = bar.get()) img->setFillAmount(0);
}

void MovePanel::update() {
    const TolvekGameUIController* c = TolvekGameUIController::Instance();
    const bool endless = c->endlessmodeon1 || c->endlessmodeon2 || c->endlessmodeon3;
    // Set again each frame, so the second star's 2600 wins when both flags are on.
    if (c->starforspped1 && !endless) speedExtra = 2400;
    if (c->starforspeed2 && !endless) speedExtra = 2600;
    if (c->endlessmodeon1 && c->endlessstartedbytolvek) {
        ResetPosition();
        for (const auto& star : {c->Star1, c->Star2, c->Star3})
            if (engine::GameObject* s = star.get()) s->setActive(true);
        // The climb is per frame, not per second. The test comes before the step, so from 2600 it
        // passes 2900 and stops at 2900.5 after 601 frames.
        if (fillOf(hatsfiller1) < 1 && speedExtra <= 2900) speedExtra += 0.5f;
    }
    if (c->endlessmodeon2 && c->endlessstartedbytolvek) {
        ResetPosition();
        if (fillOf(hatsfiller2) < 1 && speedExtra <= 3200) speedExtra += 0.5f;
    }
    if (c->endlessmodeon3 && c->endlessstartedbytolvek) {
        ResetPosition();
        if (fillOf(hatsfiller3) < 1 && speedExtra <= 3500) speedExtra += 0.5f;
    }
    if (gameStarted) {
        engine::Transform& t = transform();
        // At speedExtra 2200 this is about 3495 units a second, or some 58 in a frame of 1/60 s.
        const float step = engine::Time::smoothDeltaTime() * camSpeed * speedExtra;
        t.setLocalPosition(t.localPosition() + engine::Vec3{0, -step, 0});
    }
}

void MovePanel::ResetPosition() {
    // Called every frame of a running endless stage; without this latch the panel would be pinned
    // at the origin. It must be cleared before another jump back can happen.
    if (resetPanelPos) return;
    transform().setLocalPosition({0, 0, 0});
    // A jump back, not a movement: the tiles must not sweep across the end bar on the way.
    engine().physics().resetSweeps(gameObject());
    resetPanelPos = true;
}

void MovePanel::StartGame() {
    startclicked = true;
    if (engine::GameObject* guard = startdefecnder.get()) guard->setActive(false);
    gameStarted = true;
    // Undoes the freeze that the end of a run leaves behind, as a time scale of 0 would hold the
    // board still.
    engine::Time::setTimeScale(1);
    if (DeadLandTouchScript* dead = DeadLandTouchScript::instance.get()) {
        dead->active = false;
        dead->ActiveAnim();
    }
}

void MovePanel::GamePrepareToStart() {
    gameStarted = false;
}

}  // namespace com::velut::tolvek
