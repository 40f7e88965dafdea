/*
 * Turns a string into pictures by looking up each character in a glyph map shared by all
 * instances. awake fills the map, setText stores the string and redraws it, and the colour methods
 * read and write the slots directly.
 */
#include "effects/NumericSprite.h"

#include <algorithm>

namespace com::velut::tolvek {

void NumericSprite::awake() {
    // The map already exists once an earlier instance has filled it, so this instance's own names
    // are not used.
    if (spriteByName) return;
    spriteByName.emplace();
    spriteByName->reserve(kGlyphCapacity);
    // The key is the name's first character, and emplace keeps the first entry: with "7" before
    // "7_gold", a seven draws "7".
    for (const std::string& name : sprites)
        if (!name.empty()) spriteByName->emplace(name.front(), name);
}

void NumericSprite::setText(std::string value) {
    currentText = std::move(value);
    redraw();
}

void NumericSprite::redraw() {
    if (currentText.empty()) return;
    // The shorter of slots and characters: with five slots, "120" fills three and hides two, while
    // characters beyond the last slot are not drawn.
    const std::size_t n = std::min(spriteObjects.size(), currentText.size());
    for (std::size_t i = 0; i < spriteObjects.size(); ++i) {
        engine::SpriteRenderer* slot = spriteObjects[i].get();
        if (!slot) continue;
        if (i >= n) {
            slot->gameObject().setActive(false);
            continue;
        }
        if (!spriteByName) continue;
        const auto glyph = spriteByName->find(currentText[i]);
        if (glyph == spriteByName->end()) continue;  // an unknown character leaves its slot
        slot->gameObject().setActive(true);
        slot->sprite = glyph->second;
    }
}

engine::Color NumericSprite::color() const {
    if (spriteObjects.empty()) return engine::Color::white();
    const engine::SpriteRenderer* first = spriteObjects.front().get();
    return first ? first->color : engine::Color::white();
}

void NumericSprite::setColor(engine::Color value) {
    for (const auto& slot : spriteObjects)
        if (slot && slot->gameObject().activeSelf()) slot->color = value;
}

}  // namespace com::velut::tolvek
