#pragma once
// A world sprite: a quad of `size` world units centred on its object (scaled and turned with it),
// showing the named picture tinted by `color`. With no sprite nothing is drawn.
#include <string>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/tween.h"

namespace engine {

class SpriteRenderer : public Component, public Renderable, public Fadeable {
  public:
    std::string sprite;  // a name the renderer knows
    Color color = Color::white();
    Vec2 size{1, 1};  // world units before the object's scale
    bool flipX = false;
    bool flipY = false;

    // Lower orders draw first; ties keep hierarchy order.
    int sortingOrder() const override { return sortingOrder_; }
    void setSortingOrder(int order) { sortingOrder_ = order; }

    // The quad in the object's local units.
    Rect localBounds() const { return {-size.x / 2, -size.y / 2, size.x / 2, size.y / 2}; }

    void draw(DrawContext& ctx) const override;
    std::optional<Rect> drawBounds() const override { return localBounds(); }

    Color fadeColor() const override { return color; }
    void setFadeColor(Color c) override { color = c; }

  private:
    int sortingOrder_ = 0;
};

}  // namespace engine
