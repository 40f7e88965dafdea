/*
 * Colours the tile's image if there is one; ShortTileClicked also vibrates, even without an image.
 */
#include "effects/TouchEffectShort.h"

namespace com::velut::tolvek {

void TouchEffectShort::ShortTileClicked() {
    ShowPressed();
    engine().platform().vibrator().vibrate();
}

void TouchEffectShort::ShowPressed() {
    if (engine::Image* image = STile.get()) image->color = kPressedColor;
}

}  // namespace com::velut::tolvek
