#pragma once
// The small procedural pictures the desktop draws for sprite names and quad shapes, as triangles in
// picture space (u and v from 0 to 1, v up), and the mapping of a draw item's picture onto the
// screen. No SDL here: the renderer only turns the triangles into vertices.
//
// Sprite names: the lower-cased letters at the start of the name pick the figure, so "star",
// "Star_gold" and "star2" are all a star:
//   rounded / roundedrect  rounded rectangle      circle  filled ellipse
//   disc                   ring with a hole       star    five-pointed star
//   crown                  three-pronged crown    heart   heart
//   note                   eighth note
// A name of one character ("7") is that character, drawn as a glyph. Any other name is a plain
// quad.
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/render.h"

namespace desktop {

enum class Figure { Quad, Rounded, Circle, Disc, Star, Crown, Heart, Note, Glyph };

// The figure a sprite name stands for; none for an unknown name.
std::optional<Figure> figureForSprite(std::string_view sprite);
// What a draw item shows: its sprite's figure when the name is known, else its shape.
Figure figureFor(const engine::DrawItem& item);

// Appends the figure's triangles (three points each) covering picture space. cornerRadius is in
// picture units along u and v (Rounded only; clamped to half the picture). sizePixels, the
// picture's larger side on screen, sets how finely round outlines are cut (0: finest).
void appendFigure(Figure figure, engine::Vec2 cornerRadius, std::vector<engine::Vec2>& triangles,
                  float sizePixels = 0);

// Ear clipping of a simple polygon (either winding); appends its triangles.
void triangulate(const std::vector<engine::Vec2>& polygon, std::vector<engine::Vec2>& triangles);

// Keeps the parts of the triangles inside the rectangle, as triangles.
void clipTriangles(const std::vector<engine::Vec2>& triangles, const engine::Rect& rect,
                   std::vector<engine::Vec2>& out);

// Affine map from picture space to screen pixels, fixed by three corners of a draw item and their
// picture coordinates. A partly filled image maps its whole picture, of which the uv rectangle
// shows.
struct PictureMap {
    engine::Vec2 origin;  // screen point of picture (0, 0)
    engine::Vec2 du, dv;  // screen vectors of one picture unit along u and v
    bool valid = false;   // false when the corners or the uv span no area

    engine::Vec2 apply(engine::Vec2 uv) const { return origin + du * uv.x + dv * uv.y; }
};
PictureMap pictureMap(const std::array<engine::Vec2, 4>& corners,
                      const std::array<engine::Vec2, 4>& uv);

// Bounding box of the uv, limited to the picture.
engine::Rect uvBounds(const std::array<engine::Vec2, 4>& uv);

// A rounded figure's corner radius in picture units along u and v: the item's own radius in
// pixels, else (sprites named "rounded" carry none) a fifth of the short side.
engine::Vec2 roundedRadius(const engine::DrawItem& item, const PictureMap& map);

// A point of a feathered figure and its share of the figure's alpha: 1 inside, 0 on the outer rim.
struct FeatherPoint {
    engine::Vec2 p;
    float coverage = 1;
};

// The width of that rim in the renderer: one pixel, half of it inside the outline.
inline constexpr float kRimPixels = 1;

// Anti-aliasing without multisampling: the figure's triangles (screen pixels) come back with their
// outline pulled in by half the rim width and a rim of that width around it that fades to
// transparent outwards, so an edge covers the pixels it crosses in proportion. The outline is every
// edge that only one triangle has; points within 1/64 pixel are one point.
void featherTriangles(const std::vector<engine::Vec2>& triangles, float rimWidth,
                      std::vector<FeatherPoint>& out);

}  // namespace desktop
