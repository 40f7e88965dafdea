/*
 * Compares the text with the last one shown and touches the digits and their row only when it
 * changes.
 */
#include "effects/SpriteScore.h"

#include <algorithm>

namespace com::velut::tolvek {

void SpriteScore::lateUpdate() {
    const engine::Text* text = source.get();
    NumericSprite* sprite = digits.get();
    if (!text || !sprite || text->text == shown_) return;
    shown_ = text->text;
    sprite->setText(shown_);
    if (engine::GameObject* r = row.get()) {
        const auto n = static_cast<float>(std::min(shown_.size(), sprite->spriteObjects.size()));
        const auto slots = static_cast<float>(sprite->spriteObjects.size());
        // Shifts the row by half the width of the unused slots: five slots, two characters and a
        // pitch of 40 give (5 - 2) * 40 * 0.5 = 60.
        r->transform().setLocalPosition({(slots - n) * pitch * 0.5f, 0, 0});
    }
}

}  // namespace com::velut::tolvek
