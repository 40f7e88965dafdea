/*
 * Turns one frame's draw list into a flat array of floats and one string of joined texts, and
 * hands both to the page in a single call. draw() empties the buffers and walks the items in list
 * order; each item settles its clip first, then adds its colour and its rectangle, path or text.
 * Clip and colour carry over to the commands after them, so the order within the buffer matters.
 * Positions come in with y pointing up and leave as canvas pixels with y pointing down.
 */
#include "web/web_canvas.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "desktop/shape_geometry.h"

namespace {

// The page's side of the commands (web/tolvek.js reads the same numbers).
enum Command : int {
    kClear = 0,  // r g b a, then the picture x y w h
    kClip = 1,   // on, x y w h
    kRect = 2,   // x y w h (colour set before)
    kPath = 3,   // count, then count x y pairs: triangles
    kText = 4,   // x y w h size align bold offset length
    kColour = 5  // r g b a (0..255, alpha 0..1)
};

// clang-format off
EM_JS(void, tolvek_canvas_draw, (const float* commands, int count, const char* texts), {
    TolvekPage.draw(HEAPF32.subarray(commands >> 2, (commands >> 2) + count), texts);
});
// clang-format on

}  // namespace

namespace web {

using engine::DrawItem;
using engine::Vec2;

// Flips y about the picture's bottom edge: with the picture at x 10, y 20 and 600 high, the point
// (5, 100) becomes (15, 520).
Vec2 CanvasPainter::canvasPoint(Vec2 s) const {
    return {static_cast<float>(picture_.x) + s.x,
            static_cast<float>(picture_.y + picture_.h) - s.y};
}

void CanvasPainter::colour(engine::Color c) {
    commands_.insert(commands_.end(), {float(kColour), std::round(c.r * 255), std::round(c.g * 255),
                                       std::round(c.b * 255), std::clamp(c.a, 0.0f, 1.0f)});
}

void CanvasPainter::setClip(const std::optional<engine::Rect>& clip) {
    // Counts on the page holding a clip until the next kClip, so a run of items with equal clips
    // costs one command.
    if (clip == clip_) return;
    clip_ = clip;
    if (!clip) {
        commands_.insert(commands_.end(), {float(kClip), 0, 0, 0, 0, 0});
        return;
    }
    // A canvas rectangle starts at its top left, which is xMin, yMax here: in a 600 high picture
    // at y 0, a clip from y 100 to 300 starts at 300 and is 200 high.
    const Vec2 a = canvasPoint({clip->xMin, clip->yMax});
    commands_.insert(commands_.end(),
                     {float(kClip), 1, a.x, a.y, clip->xMax - clip->xMin, clip->yMax - clip->yMin});
}

void CanvasPainter::addQuad(const DrawItem& item) {
    using desktop::Figure;
    const Figure figure = desktop::figureFor(item);
    const auto& k = item.corners;
    // Exact comparison on purpose of the rectangle command: it has no rotation, so a quad turned
    // even slightly must take the path below.
    const bool upright =
        k[0].y == k[1].y && k[1].x == k[2].x && k[2].y == k[3].y && k[3].x == k[0].x;
    if (figure == Figure::Quad && upright) {
        const engine::Rect b = item.bounds();
        const Vec2 a = canvasPoint({b.xMin, b.yMax});
        colour(item.color);
        commands_.insert(commands_.end(),
                         {float(kRect), a.x, a.y, b.xMax - b.xMin, b.yMax - b.yMin});
        return;
    }
    const desktop::PictureMap map = desktop::pictureMap(item.corners, item.uv);
    if (!map.valid) return;
    const Vec2 radius = figure == Figure::Rounded ? desktop::roundedRadius(item, map) : Vec2{0, 0};
    const engine::Rect shown = desktop::uvBounds(item.uv);
    if (shown.empty()) return;
    // Figures are built in the unit square of uv; only an item showing less or more than that
    // square needs its triangles cut.
    const bool whole = shown == engine::Rect{0, 0, 1, 1};
    triangles_.clear();
    clipped_.clear();
    desktop::appendFigure(figure, radius, triangles_, std::max(map.du.length(), map.dv.length()));
    if (!whole) desktop::clipTriangles(triangles_, shown, clipped_);
    const auto& tris = whole ? triangles_ : clipped_;
    // Tested before the colour goes out, so a figure cut away entirely leaves nothing in the
    // buffer.
    if (tris.empty()) return;
    colour(item.color);
    // Counts points, three to a triangle: two triangles give 6, followed by 12 floats.
    commands_.insert(commands_.end(), {float(kPath), float(tris.size())});
    for (Vec2 p : tris) {
        const Vec2 c = canvasPoint(map.apply(p));
        commands_.insert(commands_.end(), {c.x, c.y});
    }
}

void CanvasPainter::addText(const DrawItem& item, const std::string& text, float fontSize,
                            bool bold, engine::TextAlign align) {
    if (text.empty() || fontSize <= 0) return;
    const engine::Rect b = item.bounds();
    const Vec2 a = canvasPoint({b.xMin, b.yMax});
    colour(item.color);
    // Offset and length are in bytes of the joined string, which has no separators: after a first
    // text of 5 bytes at 0, the next starts at 5.
    commands_.insert(commands_.end(), {float(kText), a.x, a.y, b.xMax - b.xMin, b.yMax - b.yMin,
                                       fontSize, float(static_cast<int>(align)), bold ? 1.0f : 0.0f,
                                       float(texts_.size()), float(text.size())});
    texts_ += text;
}

void CanvasPainter::draw(const engine::DrawList& list, const PictureRect& picture, int canvasW,
                         int canvasH) {
    picture_ = picture;
    commands_.clear();
    texts_.clear();
    // Each frame starts as unclipped, so leading items without a clip send no kClip.
    clip_.reset();
    const engine::Color c = list.clearColor;
    commands_.insert(commands_.end(),
                     {float(kClear), std::round(c.r * 255), std::round(c.g * 255),
                      std::round(c.b * 255), 1, float(picture.x), float(picture.y),
                      float(picture.w), float(picture.h), float(canvasW), float(canvasH)});
    for (const DrawItem& item : list.items) {
        setClip(item.clip);
        if (item.kind == DrawItem::Kind::Text)
            addText(item, item.text, item.fontSize, false, item.align);
        else if (desktop::figureFor(item) == desktop::Figure::Glyph)
            addText(item, item.sprite, item.bounds().height() * 0.9f, true,
                    engine::TextAlign::MiddleCenter);
        else
            addQuad(item);
    }
    texts_.push_back('\0');
    // The page sees the float buffer itself, not a copy, and must finish with it before returning:
    // the next frame overwrites it.
    tolvek_canvas_draw(commands_.data(), static_cast<int>(commands_.size()), texts_.c_str());
}

}  // namespace web
