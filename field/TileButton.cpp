/*
 * Runs the hold bar of a long tile. ChangeSliderProperties() takes the press, shows the bar and
 * passes the press to the NoteMulti beside it; update() then fills the slider while the pointer is
 * held. finishClick ends the filling, whether by a full bar or a release, until ResetProperties()
 * clears it.
 */
#include "field/TileButton.h"

#include "engine/time.h"
#include "field/MovePanel.h"
#include "field/NoteMulti.h"

namespace com::velut::tolvek {

namespace {

void setAlpha(const engine::Ref<engine::Image>& image, float a) {
    if (engine::Image* img = image.get()) img->color.a = a;
}

}  // namespace

void TileButton::ResetProperties() {
    clicked = false;
    finishClick = false;
    if (engine::Image* handle = handleImage.get()) handle->raycastTarget = true;
    setAlpha(fillIamge, 0);
    setAlpha(handleImage, 0);
}

void TileButton::ChangeSliderProperties() {
    // Later presses stop here, so the tile below is pressed once per reset.
    if (clicked) return;
    clicked = true;
    if (engine::Slider* slider = tileSlider.get()) slider->interactable = false;
    if (engine::Image* handle = handleImage.get()) handle->raycastTarget = false;
    setAlpha(fillIamge, 1);
    setAlpha(handleImage, 1);
    if (auto* multi = gameObject().getComponent<NoteMulti>()) multi->PressForPc();
}

void TileButton::update() {
    const engine::Input& input = engine().input();
    if (clicked && !finishClick && input.pointerUp()) finishClick = true;
    if (finishClick || !clicked || !input.pointerHeld()) return;
    engine::Slider* slider = tileSlider.get();
    if (!slider) return;
    if (slider->value() < 1) {
        incVal = MovePanel::camSpeed / 50;
        // At 60 frames a second this adds about 0.0167 + 0.0318, so an empty bar fills on the 21st
        // frame.
        const float v = slider->value() + engine::Time::deltaTime() + incVal;
        if (v < 1) {
            slider->setValue(v);
            return;
        }
        slider->setValue(1);
        finishClick = true;
    } else {
        finishClick = true;
    }
}

}  // namespace com::velut::tolvek
