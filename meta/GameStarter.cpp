/*
 * Drives the start-up bar: start() empties it and sets up the wallet, then each update() advances
 * the bar and the percentage by game time until the bar counts as full.
 */
#include "meta/GameStarter.h"

#include <cmath>
#include <string>

#include "common/SceneIndex.h"

namespace com::velut::tolvek {

std::string percentText(float percent) {
    return std::to_string(std::lround(percent)) + "%";
}

void GameStarter::start() {
    if (engine::Image* fill = Fill.get()) fill->setFillAmount(0);
    Wallet(engine().store()).startUp();
}

void GameStarter::update() {
    engine::Image* fill = Fill.get();
    if (!fill || fill->fillAmount() > 1) return;
    // Game time: the bar stands still while the game is paused.
    const auto dt = static_cast<float>(engine().time().deltaTime);
    fill->setFillAmount(fill->fillAmount() + dt * kFillPerSecond);
    // Text is written before the counter grows, so the first frame reads 0%. Counter and bar rise
    // in step: 15 a second against 0.15.
    if (FillAmount <= 100) {
        if (engine::Text* text = Filltext.get()) text->text = percentText(FillAmount);
        FillAmount += dt * kPercentPerSecond;
    }
    if (fill->fillAmount() >= kFull) {
        fill->setFillAmount(1);
        if (engine().activeSceneIndex() == scenes::kLoadingScene)
            engine().loadScene(scenes::kMenuScene);
        else
            gameObject().setActive(false);
    }
}

}  // namespace com::velut::tolvek
