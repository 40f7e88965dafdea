// The menu's lives: the no-more-lives panel and the lives an advert pays.
#include "ads/AdsManager.h"
#include "common/Wallet.h"
#include "engine/tween_animation.h"
#include "meta/MainGameController.h"

namespace com::velut::tolvek {

namespace {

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
    RewardPayee payee;
    payee.owner = ref<engine::Component>();
    payee.pay = [this] { GetLifesAfterWatchingVideo(); };
    // Any menu of the open scene takes the lives, as the lives box is the same on each.
    payee.ifGone = [this] {
        MainGameController* menu = engine().findObjectOfType<MainGameController>();
        if (!menu) return std::string("menu");
        menu->GetLifesAfterWatchingVideo();
        return std::string();
    };
    AdsManager::Instance()->ShowRewardedVideoForLifes(std::move(payee));
}

void MainGameController::GetLifesAfterWatchingVideo() {
    Wallet(engine().store()).addLifes(Wallet::kLifesPerAdvert);
    if (engine::GameObject* panel = nomorelifepan.get()) panel->setActive(false);
    if (engine::GameObject* menu = mainmenu.get()) menu->setActive(true);
    AdsManager::Instance()->HideFirstBanner();
}

}  // namespace com::velut::tolvek
