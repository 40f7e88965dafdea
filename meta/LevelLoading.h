#pragma once
// A loading overlay that hides itself: its bar fills in about 25 s of real time, so it runs on
// while the game is paused, and it counts from 0 again the next time its canvas is shown.
#include "engine/engine.h"
#include "engine/ui.h"

namespace com::velut::tolvek {

class LevelLoading : public engine::Component {
  public:
    engine::Ref<engine::Image> Fill;         // the loading bar
    engine::Ref<engine::Text> Filltext;      // the percentage
    float FillAmount = 0;                    // the percentage counter
    engine::Ref<engine::GameObject> canvas;  // the overlay, hidden when the bar is full

    static inline engine::Ref<LevelLoading> instance;  // the overlay of the current scene

    static constexpr float kFillPerSecond = 0.04f;
    static constexpr float kPercentPerSecond = 4;
    static constexpr float kFull = 0.99f;

    void start() override;
    void update() override;
};

}  // namespace com::velut::tolvek
