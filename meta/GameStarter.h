#pragma once
// The start-up loading screen: sets up the first lives and gems, fills its bar in about 6.6 s of
// game time and then opens the menu (elsewhere than the start-up scene it only hides itself).
#include <string>

#include "common/Wallet.h"
#include "engine/engine.h"
#include "engine/ui.h"

namespace com::velut::tolvek {

class GameStarter : public engine::Component {
  public:
    engine::Ref<engine::Image> Fill;     // the loading bar
    engine::Ref<engine::Text> Filltext;  // the percentage
    float FillAmount = 0;                // the percentage counter

    static constexpr float kFillPerSecond = 0.15f;
    static constexpr float kPercentPerSecond = 15;
    static constexpr float kFull = 0.99f;  // the bar counts as full from here
    static constexpr int kFirstLifes = Wallet::kFirstLifes;
    static constexpr int kFirstGems = Wallet::kFirstGems;

    void start() override;
    void update() override;
};

// "37%": a percentage counter rounded to a whole number.
std::string percentText(float percent);

}  // namespace com::velut::tolvek
