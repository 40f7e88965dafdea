#pragma once
// A number drawn with picture digits: one sprite slot per character, left to right. Glyphs are
// found by the first character of their sprite's name ("7" or "7_gold" for a seven), in one map
// that the first instance fills for every instance after it.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "engine/sprite_renderer.h"

namespace com::velut::tolvek {

class NumericSprite : public engine::Component {
  public:
    static constexpr std::size_t kGlyphCapacity = 15;

    std::vector<engine::Ref<engine::SpriteRenderer>> spriteObjects;  // the slots, left to right
    std::vector<std::string> sprites;                                // the glyphs, by name
    static inline std::optional<std::unordered_map<char, std::string>> spriteByName;
    std::string currentText;

    // The glyphs are given as the instance is made: the shared map is filled on creation.
    explicit NumericSprite(std::vector<std::string> glyphs = {}) : sprites(std::move(glyphs)) {}

    const std::string& text() const { return currentText; }
    void setText(std::string value);
    // The first slot's colour; white without slots.
    engine::Color color() const;
    // Every shown slot takes the colour.
    void setColor(engine::Color value);

    void awake() override;

  private:
    void redraw();
};

}  // namespace com::velut::tolvek
