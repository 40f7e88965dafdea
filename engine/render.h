#pragma once
// The draw list: everything one frame shows, as a flat list of items in back-to-front order, in
// screen pixels (origin bottom left, y up). The engine builds it; a backend (the desktop window, a
// screenshot, a test) draws or reads it item by item and needs nothing else.
//
// Order: for each enabled camera by depth, the world renderables it sees (sorting order, then
// hierarchy order); then each root canvas (sorting order, then hierarchy order) with its UI in
// hierarchy order, later on top. What lies wholly outside the screen is left out.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace engine {

class Engine;
class Camera;
class Transform;

// Outline of a quad; the backend may also know a sprite by name.
enum class DrawShape : std::uint8_t { Quad, Rounded, Circle };

enum class TextAlign : std::uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

struct DrawItem {
    enum class Kind : std::uint8_t { Quad, Text };
    Kind kind = Kind::Quad;

    // Screen corners, in the order bottom-left, bottom-right, top-right, top-left of the
    // unrotated quad (a rotated object gives a rotated quad).
    std::array<Vec2, 4> corners{};
    Color color;  // straight (not premultiplied) alpha

    // Quad only.
    DrawShape shape = DrawShape::Quad;
    float cornerRadius = 0;  // pixels, for Rounded
    // Empty: a plain fill. Otherwise a name the backend maps to a shape or a picture, tinted by
    // color; a name it does not know draws as a plain quad.
    std::string sprite;
    // Picture coordinates (0..1, v up) at the four corners: a partly filled image shows the
    // matching part of its picture.
    std::array<Vec2, 4> uv{Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}};

    // Text only: laid out inside the bounding box of the corners.
    std::string text;
    float fontSize = 0;  // pixels
    TextAlign align = TextAlign::MiddleCenter;

    // When set, nothing of the item outside this screen rectangle is drawn.
    std::optional<Rect> clip;

    Rect bounds() const;  // bounding box of the corners
    // Same item, same picture: how a backend tells what changed since the last frame.
    bool operator==(const DrawItem&) const = default;
};

struct DrawList {
    Color clearColor = Color::black();  // the main camera's background
    std::vector<DrawItem> items;        // back to front
    bool operator==(const DrawList&) const = default;
};

// Handed to each renderable while the list is built: where the item goes and how world points of
// the current pass map to the screen.
class DrawContext {
  public:
    // camera null: the pass is already in screen pixels (a screen-space overlay canvas).
    DrawContext(DrawList& list, const Camera* camera) : list_(list), camera_(camera) {}

    DrawList& list() { return list_; }
    const Camera* camera() const { return camera_; }
    Vec2 toScreen(Vec3 world) const;
    // Screen pixels per world unit in this pass (font sizes, radii).
    float pixelsPerUnit() const;

    // Clip applied to every item added from now on (masks set it for their children).
    const std::optional<Rect>& clip() const { return clip_; }
    void setClip(std::optional<Rect> clip) { clip_ = clip; }

    // The returned item may be adjusted (uv, corner radius) until the next add.
    DrawItem& addQuad(const std::array<Vec3, 4>& worldCorners, Color color,
                      std::string_view sprite = {}, DrawShape shape = DrawShape::Quad);
    // A rectangle in the local units of a transform (rect transforms: relative to the pivot).
    DrawItem& addRect(const Transform& t, const Rect& local, Color color,
                      std::string_view sprite = {}, DrawShape shape = DrawShape::Quad);
    // fontSize in the transform's local units; scaled to pixels here.
    DrawItem& addText(const Transform& t, const Rect& local, std::string_view text, float fontSize,
                      Color color, TextAlign align);

  private:
    DrawList& list_;
    const Camera* camera_;
    std::optional<Rect> clip_;
};

// Mixin of visual components (images, texts, sprite renderers, particle systems). Only active,
// enabled components are asked to draw.
class Renderable {
  public:
    virtual ~Renderable() = default;
    virtual void draw(DrawContext& ctx) const = 0;
    // World renderables: lower orders draw first, ties keep hierarchy order. UI ignores it.
    virtual int sortingOrder() const { return 0; }
    // A box, in its object's local units, that holds everything it draws; what lies wholly
    // outside the view is left out of the list. None: it cannot say, and is always asked to draw.
    virtual std::optional<Rect> drawBounds() const { return std::nullopt; }
};

// Builds the frame's list into `list`, reusing the storage of its items.
void buildDrawList(Engine& engine, DrawList& list);
DrawList buildDrawList(Engine& engine);

}  // namespace engine
