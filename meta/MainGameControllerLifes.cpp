// The menu's lives: the no-more-lives panel and the lives an advert pays.
#include <algorithm>

#include "ads/AdsManager.h"
#include "common/StoredKeys.h"
#include "engine/tween_animation.h"
#include "meta/MainGameController.h"

namespace com::velut::tolvek {

namespace {

constexpr int kMostLifes = 10;
// The no-more-lives panel's button states this number in its caption, so both change together.
constexpr int kLifesPerAdvert = 2;

// Accepts a null parent and gives null for an index out of range, so calls can be nested and
// checked once at the end.
engine::GameObject* childOf(engine::GameObject* parent, int index) {
    if (!parent || index < 0 || index >= parent->childCount()) return nullptr;
    return &parent->child(index);
}

}  // namespace

void MainGameController::NoMoreLife() {
    engine::GameObject* panel = nomorelifepan.get();
    if (!panel) return;
    panel->setActive(true);
    // Closing the panel hides this child separately, so showing the panel alone would leave it
    // hidden.
    if (engine::GameObject* first = childOf(panel, 0)) first->setActive(true);
    // The tween does not play by itself; restarting it makes it run at each opening.
    if (engine::GameObject* o = childOf(childOf(panel, 1), 0))
        if (auto* tween = o->getComponent<engine::TweenAnimation>()) tween->restart();
}

void MainGameController::lifesreward(int) {
    AdsManager::Instance()->ShowRewardedVideoForLifes();
}

void MainGameController::GetLifesAfterWatchingVideo() {
    auto& store = engine().store();
    // Capped before the single write: 4 lives become 6, and 9 become 10 rather than 11.
    writeInt(store, StoredKeys::Lifes,
             std::min(readInt(store, StoredKeys::Lifes) + kLifesPerAdvert, kMostLifes));
    if (engine::GameObject* panel = nomorelifepan.get()) panel->setActive(false);
    if (engine::GameObject* menu = mainmenu.get()) menu->setActive(true);
    AdsManager::Instance()->HideFirstBanner();
}

}  // namespace com::velut::tolvek
