#pragma once
// A short tile's press feedback: its image turns a faint white, and the device buzzes.
#include "engine/engine.h"
#include "engine/ui.h"

namespace com::velut::tolvek {

class TouchEffectShort : public engine::Component {
  public:
    static constexpr engine::Color kPressedColor{1, 1, 1, 0.3f};

    engine::Ref<engine::Image> STile;

    // The whole feedback: the colour and the device's default vibration, whatever the stored
    // vibration setting says.
    void ShortTileClicked();
    // The colour alone, for a press that vibrates by the setting elsewhere.
    void ShowPressed();

    ENGINE_OPERATIONS(TouchEffectShort, engine::Component,
                      {"ShortTileClicked", &TouchEffectShort::ShortTileClicked},
                      {"ShowPressed", &TouchEffectShort::ShowPressed})
};

}  // namespace com::velut::tolvek
