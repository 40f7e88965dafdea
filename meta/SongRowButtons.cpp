/*
 * Each late update picks the play button's own place or the gems slot's, depending on whether the
 * advert button is active, and gives the button and its caption that size.
 */
#include "meta/SongRowButtons.h"

#include <algorithm>

#include "engine/ui.h"

namespace com::velut::tolvek {

namespace {

engine::Text* captionOf(engine::GameObject& button) {
    if (button.childCount() == 0) return nullptr;
    return button.child(0).getComponent<engine::Text>();
}

void place(engine::GameObject& o, engine::Vec3 at, engine::Vec2 size) {
    engine::Transform& t = o.transform();
    // Writes only on a difference, so a settled row is not set again every frame.
    if (t.localPosition() != at) t.setLocalPosition(at);
    if (t.sizeDelta.value() != size) t.sizeDelta = size;
}

}  // namespace

void SongRowButtons::lateUpdate() {
    engine::GameObject* button = play.get();
    engine::GameObject* slot = gems.get();
    if (!button || !slot) return;
    engine::Text* caption = captionOf(*button);
    // Taken once, before the first placement below overwrites these values; measured later, the
    // narrow slot could pass for the button's own place and the wide layout would be lost.
    if (!measured_) {
        wideAt_ = button->transform().localPosition();
        wideSize_ = button->transform().sizeDelta;
        wideFont_ = caption ? caption->fontSize : 0;
        measured_ = true;
    }
    const engine::GameObject* beside = advert.get();
    const bool narrow = beside && beside->activeSelf();
    const engine::Vec3 at = narrow ? slot->transform().localPosition() : wideAt_;
    const engine::Vec2 size = narrow ? slot->transform().sizeDelta : wideSize_;
    place(*button, at, size);
    if (caption) {
        place(caption->gameObject(), {}, size);
        // The caption fits the narrow slot as the price labels do.
        caption->fontSize = narrow ? std::min(wideFont_, 28.0f) : wideFont_;
    }
}

}  // namespace com::velut::tolvek
