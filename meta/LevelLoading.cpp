/*
 * Advances a bar and a separate percentage by unscaled time, then hides the overlay and zeroes
 * both for its next showing.
 */
#include "meta/LevelLoading.h"

#include "meta/GameStarter.h"

namespace com::velut::tolvek {

void LevelLoading::start() {
    instance = ref<LevelLoading>();
}

void LevelLoading::update() {
    engine::Image* fill = Fill.get();
    if (!fill || fill->fillAmount() > 1) return;
    const auto dt = static_cast<float>(engine().time().unscaledDeltaTime);
    fill->setFillAmount(fill->fillAmount() + dt * kFillPerSecond);
    if (FillAmount <= 100) {
        if (engine::Text* text = Filltext.get()) text->text = percentText(FillAmount);
        FillAmount += dt * kPercentPerSecond;
    }
    // At 0.04 per second the bar reaches 0.99 after about 24.75 s, when the counter, at 4 per
    // second, stands near 99.
    if (fill->fillAmount() >= kFull) {
        if (engine::GameObject* overlay = canvas.get()) overlay->setActive(false);
        fill->setFillAmount(0);
        FillAmount = 0;
    }
}

}  // namespace com::velut::tolvek
