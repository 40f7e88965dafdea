#include "engine/sprite_renderer.h"

#include <utility>

namespace engine {

void SpriteRenderer::draw(DrawContext& ctx) const {
    if (sprite.empty() || color.a <= 0) return;
    DrawItem& item = ctx.addRect(transform(), localBounds(), color, sprite);
    // Corners run bottom-left, bottom-right, top-right, top-left; a flip swaps their picture sides.
    if (flipX) {
        std::swap(item.uv[0], item.uv[1]);
        std::swap(item.uv[2], item.uv[3]);
    }
    if (flipY) {
        std::swap(item.uv[0], item.uv[3]);
        std::swap(item.uv[1], item.uv[2]);
    }
}

}  // namespace engine
