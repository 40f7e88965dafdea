#pragma once
// The long tile's hold bar: the press starts the tile, and the bar fills every frame while the
// primary pointer stays down, until it is full or the pointer is released.
#include "engine/engine.h"
#include "engine/ui.h"

namespace com::velut::tolvek {

class TileButton : public engine::Component {
  public:
    float incVal = 0.1f;
    engine::Ref<engine::Slider> tileSlider;
    engine::Ref<engine::Image> fillIamge;
    engine::Ref<engine::Image> handleImage;
    bool clicked = false;
    bool finishClick = false;

    void start() override { ResetProperties(); }
    void ResetProperties();
    void update() override;
    void FinishClick() { finishClick = true; }
    void ChangeSliderProperties();

    ENGINE_OPERATIONS(TileButton, engine::Component,
                      {"ResetProperties", &TileButton::ResetProperties},
                      {"FinishClick", &TileButton::FinishClick},
                      {"ChangeSliderProperties", &TileButton::ChangeSliderProperties})
};

}  // namespace com::velut::tolvek
