#include "field/MovePanel.h"

#include "engine/physics2d.h"
#include "engine/time.h"
#include "field/TolvekGameUIController.h"
#include "gameplay/TolvekGamePlay.h"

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
    for (const auto& bar : {hatsfiller1, hatsfiller2, hatsfiller3})
        if (engine::Image* img = bar.get()) img->setFillAmount(0);
}

void MovePanel::update() {
    const TolvekGameUIController* c = TolvekGameUIController::Instance();
    const RunEvents* run = events.get();
    const RunStage stage = run ? run->stage() : RunStage::Song;
    const TolvekGamePlay* logic = c->gameplay.get();
    // An endless stage speeds up only once the game logic has placed its tiles.
    const bool placed = logic && logic->endlessstartedbytolvek;
    const bool endless = isEndless(stage);
    if (c->starforspped1 && !endless) speedExtra = 2400;
    if (c->starforspeed2 && !endless) speedExtra = 2600;
    if (stage == RunStage::Endless1 && placed) {
        ResetPosition();
        for (const auto& star : {Star1, Star2, Star3})
            if (engine::GameObject* s = star.get()) s->setActive(true);
        if (fillOf(hatsfiller1) < 1 && speedExtra <= 2900) speedExtra += 0.5f;
    }
    if (stage == RunStage::Endless2 && placed) {
        ResetPosition();
        if (fillOf(hatsfiller2) < 1 && speedExtra <= 3200) speedExtra += 0.5f;
    }
    if (isFinal(stage) && placed) {
        ResetPosition();
        if (fillOf(hatsfiller3) < 1 && speedExtra <= 3500) speedExtra += 0.5f;
    }
    if (gameStarted) {
        engine::Transform& t = transform();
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
    if (engine::GameObject* guard = startdefecnder.get()) guard->setActive(false);
    gameStarted = true;
    engine::Time::setTimeScale(1);
    if (RunEvents* run = events.get()) run->playStarted.emit();
}

void MovePanel::GamePrepareToStart() {
    gameStarted = false;
}

}  // namespace com::velut::tolvek
