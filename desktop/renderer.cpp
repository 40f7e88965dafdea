/*
 * Paints a draw list with SDL, keeping the order of its items. draw() clears the target, sets the
 * viewport to the picture and passes each visible item on as text, glyph or quad. Shapes cut into
 * triangles gather in vertices_ until flush() sends them in one call, while upright fills, figure
 * pictures and text are drawn at once, so flush() must run before those, before a clip change and
 * at the end. Engine y runs up and SDL y down, so positions are flipped with height_, which draw()
 * sets first.
 */
#include "desktop/renderer.h"

#include <algorithm>
#include <cmath>

#include "desktop/shape_geometry.h"

namespace desktop {

using engine::DrawItem;
using engine::Vec2;

namespace {

// Clamped before the cast, since a value beyond 255 would not fit a Uint8. 0.5 becomes 127.5 and
// rounds to 128.
Uint8 channel(float v) {
    return static_cast<Uint8>(std::lround(engine::clamp01(v) * 255));
}

SDL_Color sdlColor(engine::Color c) {
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

bool sameClip(const std::optional<SDL_Rect>& a, const std::optional<SDL_Rect>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->x == b->x && a->y == b->y && a->w == b->w && a->h == b->h);
}

// The item's box in SDL pixels.
SDL_FRect box(const DrawItem& item, int height) {
    const engine::Rect b = item.bounds();
    return {b.xMin, static_cast<float>(height) - b.yMax, b.width(), b.height()};
}

}  // namespace

// Rounds outward, so partly covered pixels stay visible. With height 100, x 10.2 to 20.5 and y
// 30.5 to 40 give x 10, y 60, width 11, height 10. The empty result means nothing is visible.
std::optional<SDL_Rect> sdlClipRect(const engine::Rect& screen, int height) {
    const int x0 = static_cast<int>(std::floor(screen.xMin));
    const int x1 = static_cast<int>(std::ceil(screen.xMax));
    const int y0 = static_cast<int>(std::floor(static_cast<float>(height) - screen.yMax));
    const int y1 = static_cast<int>(std::ceil(static_cast<float>(height) - screen.yMin));
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

Renderer::Renderer(SDL_Renderer* renderer) : Renderer(renderer, tintingFor(renderer)) {}

Renderer::Renderer(SDL_Renderer* renderer, Tinting tinting)
    : renderer_(renderer), text_(renderer, tinting), sprites_(renderer, tinting) {}

SDL_Vertex Renderer::vertex(Vec2 p, SDL_Color c) const {
    return {SDL_FPoint{p.x, static_cast<float>(height_) - p.y}, c, SDL_FPoint{0, 0}};
}

void Renderer::draw(const engine::DrawList& list, const PixelRect& picture) {
    height_ = picture.h;
    stats_ = {};
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Keeps the remembered clip in step with SDL's, or setClip() could skip a change that is
    // needed.
    clip_.reset();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // Clip rectangles are relative to the viewport, so items keep their picture coordinates.
    const SDL_Rect viewport{picture.x, picture.y, picture.w, picture.h};
    SDL_RenderSetViewport(renderer_, &viewport);
    // Only the viewport gets the clear colour, so the target around the picture stays black. Alpha
    // is forced to 255.
    const SDL_Color bg = sdlColor(list.clearColor);
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    SDL_RenderFillRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

    for (const DrawItem& item : list.items) {
        if (item.color.a <= 0) continue;
        // Must be caught before setClip(), where an empty result means no clipping and the item
        // would show in full.
        if (item.clip && !sdlClipRect(*item.clip, height_)) continue;  // clipped away entirely
        setClip(item.clip);
        if (item.kind == DrawItem::Kind::Text)
            addText(item);
        else if (figureFor(item) == Figure::Glyph)
            addGlyph(item);
        else
            addQuad(item);
    }
    flush();
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderSetViewport(renderer_, nullptr);
}

void Renderer::setClip(const std::optional<engine::Rect>& clip) {
    const std::optional<SDL_Rect> next = clip ? sdlClipRect(*clip, height_) : std::nullopt;
    if (sameClip(next, clip_)) return;
    // The waiting triangles belong to the old clip, so they are drawn before it changes.
    flush();
    clip_ = next;
    SDL_RenderSetClipRect(renderer_, clip_ ? &*clip_ : nullptr);
}

void Renderer::flush() {
    if (vertices_.empty()) return;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);  // a fill may have set another
    // Without an index list, each three vertices in a row form one triangle.
    SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                       nullptr, 0);
    ++stats_.drawCalls;
    stats_.vertices += vertices_.size();
    vertices_.clear();
}

void Renderer::addQuad(const DrawItem& item) {
    const SDL_Color c = sdlColor(item.color);
    const Figure figure = figureFor(item);
    const auto& k = item.corners;
    // Upright quads (tiles, bars, backdrops) have edges along the pixel grid: drawn as they are.
    // A software target fills a rectangle far faster than two triangles, opaque ones fastest
    // of all.
    const bool upright =
        k[0].y == k[1].y && k[1].x == k[2].x && k[2].y == k[3].y && k[3].x == k[0].x;
    if (figure == Figure::Quad && upright) {
        // The fill below skips the batch, so earlier triangles go out first or they would cover
        // it.
        flush();
        const SDL_FRect r = box(item, height_);
        SDL_SetRenderDrawBlendMode(renderer_,
                                   c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(renderer_, &r);
        ++stats_.drawCalls;
        stats_.vertices += 4;
        return;
    }
    const PictureMap map = pictureMap(item.corners, item.uv);
    if (!map.valid) return;
    Vec2 radius{0, 0};
    if (figure == Figure::Rounded) {
        const float du = map.du.length(), dv = map.dv.length();
        // Sprites named "rounded" carry no radius: a fifth of the short side.
        const float r = item.cornerRadius > 0 ? item.cornerRadius : 0.2f * std::min(du, dv);
        // The radius is given as a fraction of each side, so corners stay round on a stretched
        // item. A 200 x 50 item without its own radius gets 10 pixels, stored as 0.05 and 0.2.
        radius = {r / du, r / dv};
    }
    const engine::Rect shown = uvBounds(item.uv);
    if (shown.empty()) return;
    // A ready-made figure picture is used only when the full 0 to 1 range is shown; a partial one
    // is cut from triangles further down.
    const bool whole = shown == engine::Rect{0, 0, 1, 1};
    if (figurePictures_ && whole && figure != Figure::Quad) {
        const float h = static_cast<float>(height_);
        // The origin is a position and is flipped with the height, while du and dv are directions
        // and only change the sign of y. At height 100, origin y 20 becomes 80 and a dv of (0, 30)
        // becomes (0, -30).
        const PictureMap onSdl{
            {map.origin.x, h - map.origin.y}, {map.du.x, -map.du.y}, {map.dv.x, -map.dv.y}, true};
        flush();  // the picture goes over what came before it
        // When this returns false, the figure is drawn as triangles below instead.
        if (sprites_.draw(figure, radius.x * map.du.length(), onSdl, c)) {
            ++stats_.drawCalls;
            return;
        }
    }
    scratch_.clear();
    clipped_.clear();
    appendFigure(figure, radius, scratch_, std::max(map.du.length(), map.dv.length()));
    // Clipped before mapping to the screen, because here the shown part is an upright box even if
    // the item is turned.
    if (!whole) clipTriangles(scratch_, shown, clipped_);
    onScreen_.clear();
    for (Vec2 p : whole ? scratch_ : clipped_) onScreen_.push_back(map.apply(p));
    feathered_.clear();
    featherTriangles(onScreen_, kRimPixels, feathered_);
    for (const FeatherPoint& f : feathered_) {
        SDL_Color fc = c;
        // Coverage scales the item's own alpha: 200 at coverage 0.5 gives 100, which softens the
        // edge.
        fc.a = static_cast<Uint8>(std::lround(c.a * f.coverage));
        vertices_.push_back(vertex(f.p, fc));
    }
}

void Renderer::addGlyph(const DrawItem& item) {
    // Glyphs and text are drawn directly, so the batch goes first to keep the list's order.
    flush();
    const SDL_FRect b = box(item, height_);
    // The glyph is the sprite string drawn as centred text at 0.9 of the box height, 36 for a box
    // 40 high.
    if (text_.draw(item.sprite, b.h * 0.9f, true, b, engine::TextAlign::MiddleCenter,
                   sdlColor(item.color)))
        ++stats_.drawCalls;
}

void Renderer::addText(const DrawItem& item) {
    flush();
    // Counted as a draw call only when the text drawing reports success.
    if (text_.draw(item.text, item.fontSize, false, box(item, height_), item.align,
                   sdlColor(item.color)))
        ++stats_.drawCalls;
}

}  // namespace desktop
