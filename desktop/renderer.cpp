/*
 * Draws an engine draw list through SDL, either whole or only where it differs from the list shown
 * last. Both ways start with prepare, which finds the lowest item that still shows, folds dim
 * layers into the colours beneath them and works out pixel extents; drawArea then paints the items
 * in list order within one area. Triangles gather in vertices_ until flush, which must run before
 * a direct draw or a change of clip, or the stacking order breaks. Partial drawing relies on the
 * target still holding the previous picture.
 */
#include "desktop/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "desktop/shape_geometry.h"

namespace desktop {

using engine::DrawItem;
using engine::Vec2;

namespace {

Uint8 channel(float v) {
    // Clamping comes before the cast, so values outside 0 to 1 cannot wrap round; 0.5 gives 127.5
    // and rounds to 128.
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
    // Engine y grows upwards and SDL y downwards, so the top edge comes from yMax: in a picture
    // 960 high, a box from y 100 to 300 starts at 660 and is 200 high.
    return {b.xMin, static_cast<float>(height) - b.yMax, b.width(), b.height()};
}

}  // namespace

// Rounds outwards so that partly covered pixels stay inside: 10.2 to 20.1 becomes 10 to 21. An
// empty result means that nothing shows, unlike an item without a clip, which is unlimited;
// callers must keep the two apart.
std::optional<SDL_Rect> sdlClipRect(const engine::Rect& screen, int height) {
    const int x0 = static_cast<int>(std::floor(screen.xMin));
    const int x1 = static_cast<int>(std::ceil(screen.xMax));
    const int y0 = static_cast<int>(std::floor(static_cast<float>(height) - screen.yMax));
    const int y1 = static_cast<int>(std::ceil(static_cast<float>(height) - screen.yMin));
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

Renderer::Renderer(SDL_Renderer* renderer) : Renderer(renderer, tintingFor(renderer)) {}

// Dim layers are folded into colours only when tints are baked; with other tinting they are drawn
// as ordinary blended quads.
Renderer::Renderer(SDL_Renderer* renderer, Tinting tinting)
    : renderer_(renderer),
      text_(renderer, tinting),
      sprites_(renderer, tinting),
      foldDims_(tinting == Tinting::Bake) {}

SDL_Vertex Renderer::vertex(Vec2 p, SDL_Color c) const {
    return {SDL_FPoint{p.x, static_cast<float>(height_) - p.y}, c, SDL_FPoint{0, 0}};
}

namespace {

// Expects corners 0 to 1 along a horizontal edge and 1 to 2 along a vertical one. The comparison
// is exact, so even a slight tilt sends a quad down the triangle path.
bool upright(const DrawItem& item) {
    const auto& k = item.corners;
    return k[0].y == k[1].y && k[1].x == k[2].x && k[2].y == k[3].y && k[3].x == k[0].x;
}

// A plain upright quad over the whole picture, nothing of it clipped: a cover or a dim layer.
bool coversPicture(const DrawItem& item, const PixelRect& picture) {
    if (item.kind != DrawItem::Kind::Quad || figureFor(item) != Figure::Quad || !upright(item))
        return false;
    // Item coordinates start at the picture's own corner, so its offset in the window plays no
    // part here.
    const engine::Rect whole{0, 0, static_cast<float>(picture.w), static_cast<float>(picture.h)};
    const engine::Rect b = item.bounds();
    const auto holds = [&](const engine::Rect& r) {
        return r.xMin <= whole.xMin && r.yMin <= whole.yMin && r.xMax >= whole.xMax &&
               r.yMax >= whole.yMax;
    };
    return holds(b) && (!item.clip || holds(*item.clip));
}

std::optional<SDL_Rect> intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect r{};
    if (!SDL_IntersectRect(&a, &b, &r)) return std::nullopt;
    return r;
}

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect r{};
    SDL_UnionRect(&a, &b, &r);
    return r;
}

long long area(const SDL_Rect& r) {
    // Widened before multiplying, so the product is not computed in int.
    return static_cast<long long>(r.w) * r.h;
}

}  // namespace

// Gives the colour an item would have after the dim layers above it were blended over it. Alpha
// stays unchanged: dimming both an item and what lies behind it, then blending them, equals
// blending first and dimming after, apart from rounding.
SDL_Color Renderer::Fold::apply(SDL_Color c) const {
    // SDL's software fill: dst * (255 - a) / 255 + src * a / 255, each part rounded down.
    const auto blend = [](Uint8 dst, Uint8 src, Uint8 a) {
        // With dst 200, src 50 and alpha 100 the parts are 121 and 19, giving 140.
        return static_cast<Uint8>(dst * (255 - a) / 255 + src * a / 255);
    };
    // prepare stores the topmost layer first, so counting down applies the layer nearest the item
    // first, as drawing would.
    for (int i = count; i-- > 0;) {
        const SDL_Color& d = dims[static_cast<std::size_t>(i)];
        c = {blend(c.r, d.r, d.a), blend(c.g, d.g, d.a), blend(c.b, d.b, d.a), c.a};
    }
    return c;
}

bool Renderer::Fold::operator==(const Fold& o) const {
    // Slots past count take no part in the comparison.
    return count == o.count &&
           std::memcmp(dims.data(), o.dims.data(),
                       sizeof(SDL_Color) * static_cast<std::size_t>(count)) == 0;
}

// Fills folds_ and extents_ in step with the list's items. An item without a fold is not drawn: it
// lies under an opaque cover, is a fully transparent cover or has been folded away. height_ is set
// first because the extents are computed with it.
void Renderer::prepare(const engine::DrawList& list, const PixelRect& picture) {
    height_ = picture.h;
    stats_ = {};
    const std::size_t n = list.items.size();
    folds_.assign(n, std::nullopt);
    extents_.assign(n, std::nullopt);
    // From the top down: each dim layer changes the colours of all under it, and nothing under
    // an opaque cover shows.
    Fold fold;
    first_ = 0;
    background_ = true;
    for (std::size_t i = n; i-- > 0;) {
        const DrawItem& item = list.items[i];
        if (coversPicture(item, picture)) {
            const SDL_Color c = sdlColor(item.color);
            if (c.a == 255) {
                // The cover itself still takes the dims above it. Drawing then starts from this
                // item, and the background needs no fill.
                folds_[i] = fold;
                first_ = i;
                background_ = false;
                break;
            }
            if (c.a == 0) continue;  // shows nothing
            // Once the fold is full, a further dim gets a fold like any other item and is drawn as
            // a quad; the items below it do not include it in their own folds.
            if (foldDims_ && fold.count < Fold::kMost) {
                fold.dims[static_cast<std::size_t>(fold.count++)] = c;
                continue;  // folded away
            }
        }
        folds_[i] = fold;
    }
    // The background lies under every folded layer, so it takes them all.
    backgroundColor_ = fold.apply(sdlColor(list.clearColor));
    backgroundColor_.a = 255;
    const SDL_Rect whole{0, 0, picture.w, picture.h};
    for (std::size_t i = first_; i < n; ++i)
        if (folds_[i] && list.items[i].color.a > 0)
            if (const auto e = extentOf(list.items[i])) extents_[i] = intersect(*e, whole);
}

// The pixels an item may touch, in picture coordinates, or empty when it shows nowhere. This must
// cover what addText, addGlyph and addQuad paint, or drawChanges would leave traces of the old
// picture.
std::optional<SDL_Rect> Renderer::extentOf(const DrawItem& item) {
    std::optional<SDL_Rect> r;
    const SDL_FRect b = box(item, height_);
    if (item.kind == DrawItem::Kind::Text) {
        r = text_.place(item.text, item.fontSize, false, b, item.align);
    } else if (figureFor(item) == Figure::Glyph) {
        // The 0.9 and the alignment have to match those in addGlyph, so that the measured place is
        // the one drawn.
        r = text_.place(item.sprite, b.h * 0.9f, true, b, engine::TextAlign::MiddleCenter);
    } else {
        // Feathered rims reach half a pixel out, a figure's picture a pixel.
        const int x0 = static_cast<int>(std::floor(b.x)) - 2;
        const int y0 = static_cast<int>(std::floor(b.y)) - 2;
        const int x1 = static_cast<int>(std::ceil(b.x + b.w)) + 2;
        const int y1 = static_cast<int>(std::ceil(b.y + b.h)) + 2;
        r = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    }
    if (r && item.clip) {
        const std::optional<SDL_Rect> clip = sdlClipRect(*item.clip, height_);
        r = clip ? intersect(*r, *clip) : std::nullopt;
    }
    return r;
}

void Renderer::draw(const engine::DrawList& list, const PixelRect& picture) {
    prepare(list, picture);
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    clip_.reset();
    // Black bars beside the picture; the picture itself is all drawn over.
    int tw = 0, th = 0;
    // If the size is unknown, the zeros make the top, bottom and right bars empty or negative, and
    // the size test below skips them.
    if (SDL_GetRendererOutputSize(renderer_, &tw, &th) != 0) tw = th = 0;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // Top, bottom, left, right. A 540 x 960 picture centred in a 1000 x 960 target has two side
    // bars 230 wide and no height above or below.
    const SDL_Rect bars[] = {
        {0, 0, tw, picture.y},
        {0, picture.y + picture.h, tw, th - picture.y - picture.h},
        {0, picture.y, picture.x, picture.h},
        {picture.x + picture.w, picture.y, tw - picture.x - picture.w, picture.h}};
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_, &bar);
    // Clip rectangles are relative to the viewport, so items keep their picture coordinates.
    const SDL_Rect viewport{picture.x, picture.y, picture.w, picture.h};
    SDL_RenderSetViewport(renderer_, &viewport);
    drawArea(list, std::nullopt);
    SDL_RenderSetViewport(renderer_, nullptr);
    shown_ = list;
    // Swapping keeps both buffers' storage in use; prepare refills folds_ and extents_ before they
    // are read again.
    shownFolds_.swap(folds_);
    shownExtents_.swap(extents_);
    shownPicture_ = picture;
    shownBackground_ = background_ ? std::optional<SDL_Color>(backgroundColor_) : std::nullopt;
    // Everything was drawn, bars included, so the damage is the whole target; the maximum still
    // covers the picture when the target's size could not be read.
    damage_.assign(1, SDL_Rect{0, 0, std::max(tw, picture.x + picture.w),
                               std::max(th, picture.y + picture.h)});
}

void Renderer::addDamage(const std::optional<SDL_Rect>& r) {
    if (!r || r->w <= 0 || r->h <= 0) return;
    damage_.push_back(*r);
}

// Repaints only what changed and returns the repainted areas in target pixels. The reference is to
// damage_, so the next draw or drawChanges overwrites its contents.
const std::vector<SDL_Rect>& Renderer::drawChanges(const engine::DrawList& list,
                                                   const PixelRect& picture) {
    const std::optional<SDL_Color> lastBackground = shownBackground_;
    if (!shownPicture_ || *shownPicture_ != picture) {
        draw(list, picture);
        return damage_;
    }
    prepare(list, picture);
    // An empty lastBackground means a cover hid the background last time. The presence test comes
    // first and guards the dereference; any difference here leads to a full draw.
    const bool sameBackground =
        background_ == lastBackground.has_value() &&
        (!background_ || std::memcmp(&backgroundColor_, &*lastBackground, sizeof(SDL_Color)) == 0);
    if (!sameBackground) {
        draw(list, picture);
        return damage_;
    }
    damage_.clear();
    // What differs between the lists: the common start and end are the same; what lies between
    // is compared item by item when both have as many, else all of it changed.
    const auto& was = shown_.items;
    const auto& is = list.items;
    // The fold counts too: an unchanged tile looks different once a dim layer appears above it.
    const auto same = [&](std::size_t i, std::size_t j) {
        return was[i] == is[j] && shownFolds_[i] == folds_[j];
    };
    std::size_t head = 0;
    while (head < was.size() && head < is.size() && same(head, head)) ++head;
    std::size_t tail = 0;
    // Subtracting head keeps the common end from overlapping the common start. Going from A A to A
    // A A, head is 2 and tail must stay 0, so just the added item counts as changed.
    while (tail < was.size() - head && tail < is.size() - head &&
           same(was.size() - 1 - tail, is.size() - 1 - tail))
        ++tail;
    const std::size_t wasEnd = was.size() - tail, isEnd = is.size() - tail;
    if (wasEnd - head == isEnd - head) {
        for (std::size_t k = head; k < wasEnd; ++k)
            if (!same(k, k)) {
                // Both places are needed: the old one to uncover what lay behind the item, the new
                // one to show it.
                addDamage(shownExtents_[k]);
                addDamage(extents_[k]);
            }
    } else {
        // Going from A B C D to A C D, head is 1 and tail 2, so only B's old extent is added.
        for (std::size_t k = head; k < wasEnd; ++k) addDamage(shownExtents_[k]);
        for (std::size_t k = head; k < isEnd; ++k) addDamage(extents_[k]);
    }
    // Overlapping areas become one; past kMostAreas, the two that waste least when joined.
    for (bool merged = true; merged;) {
        // The scan restarts after each join, because the larger rectangle may now meet one already
        // passed. Each join shortens the list, so the loop ends.
        merged = false;
        for (std::size_t i = 0; i < damage_.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < damage_.size() && !merged; ++j)
                if (SDL_HasIntersection(&damage_[i], &damage_[j])) {
                    damage_[i] = unite(damage_[i], damage_[j]);
                    damage_.erase(damage_.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
    }
    while (damage_.size() > kMostAreas) {
        std::size_t bi = 0, bj = 1;
        long long best = -1;
        for (std::size_t i = 0; i < damage_.size(); ++i)
            for (std::size_t j = i + 1; j < damage_.size(); ++j) {
                // Pixels in the joined rectangle that neither area needs: 10 x 10 squares at x 0
                // and x 20 join to 30 x 10, wasting 100.
                const long long waste =
                    area(unite(damage_[i], damage_[j])) - area(damage_[i]) - area(damage_[j]);
                if (best < 0 || waste < best) {
                    best = waste;
                    bi = i;
                    bj = j;
                }
            }
        damage_[bi] = unite(damage_[bi], damage_[bj]);
        // bj is greater than bi, so erasing it leaves the joined area at bi in place.
        damage_.erase(damage_.begin() + static_cast<std::ptrdiff_t>(bj));
    }
    // Most of the picture changed (the board scrolls): one pass over all of it costs less.
    long long changed = 0;
    for (const SDL_Rect& a : damage_) changed += area(a);
    // The threshold is six tenths: for 540 x 960, more than 311,040 changed pixels.
    if (changed * 10 > static_cast<long long>(picture.w) * picture.h * 6)
        damage_.assign(1, SDL_Rect{0, 0, picture.w, picture.h});
    SDL_RenderSetClipRect(renderer_, nullptr);
    clip_.reset();
    const SDL_Rect viewport{picture.x, picture.y, picture.w, picture.h};
    SDL_RenderSetViewport(renderer_, &viewport);
    for (const SDL_Rect& a : damage_) drawArea(list, a);
    SDL_RenderSetViewport(renderer_, nullptr);
    // Drawing used coordinates relative to the viewport, so the shift to target pixels has to wait
    // until every area is painted.
    for (SDL_Rect& a : damage_) {
        a.x += picture.x;
        a.y += picture.y;
    }
    // The shown picture rectangle and background need no update, since a difference in either took
    // the full draw above.
    shown_ = list;
    shownFolds_.swap(folds_);
    shownExtents_.swap(extents_);
    return damage_;
}

// Paints one area from its base upwards, or the whole viewport when area is empty. Because it
// starts from the background fill or an opaque cover, repainting an area does not blend over the
// old picture.
void Renderer::drawArea(const engine::DrawList& list, const std::optional<SDL_Rect>& area) {
    area_ = area;
    clip_.reset();
    SDL_RenderSetClipRect(renderer_, area_ ? &*area_ : nullptr);
    // clip_ mirrors the clip set in SDL; setClip skips the SDL call when they match, so the two
    // must change together.
    clip_ = area_;
    if (background_) {
        const SDL_Color bg = backgroundColor_;
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
        SDL_RenderFillRect(renderer_, area_ ? &*area_ : nullptr);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    for (std::size_t i = first_; i < list.items.size(); ++i) {
        const DrawItem& item = list.items[i];
        if (!folds_[i] || item.color.a <= 0) continue;
        // Skipping is possible only with an area; a full pass leaves items outside the picture to
        // SDL's clipping.
        if (area_ && (!extents_[i] || !SDL_HasIntersection(&*extents_[i], &*area_))) continue;
        if (!setClip(item.clip)) continue;  // clipped away entirely
        const SDL_Color c = folds_[i]->apply(sdlColor(item.color));
        if (item.kind == DrawItem::Kind::Text)
            addText(item, c);
        else if (figureFor(item) == Figure::Glyph)
            addGlyph(item, c);
        else
            addQuad(item, c);
    }
    // The waiting triangles belong to the current clip, so they go out before it is lifted.
    flush();
    SDL_RenderSetClipRect(renderer_, nullptr);
    clip_.reset();
    area_.reset();
}

// Narrows the item's clip to the area being painted and returns false when nothing remains.
// Neighbouring items with the same clip keep sharing one batch.
bool Renderer::setClip(const std::optional<engine::Rect>& clip) {
    std::optional<SDL_Rect> next = clip ? sdlClipRect(*clip, height_) : std::nullopt;
    if (clip && !next) return false;
    if (area_) next = next ? intersect(*next, *area_) : area_;
    if (area_ && !next) return false;
    if (sameClip(next, clip_)) return true;
    // Triangles already gathered were meant for the old clip.
    flush();
    clip_ = next;
    SDL_RenderSetClipRect(renderer_, clip_ ? &*clip_ : nullptr);
    return true;
}

void Renderer::flush() {
    if (vertices_.empty()) return;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);  // a fill may have set another
    // There is no index list, so every three vertices in order form one triangle.
    SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                       nullptr, 0);
    ++stats_.drawCalls;
    stats_.vertices += vertices_.size();
    vertices_.clear();
}

void Renderer::addQuad(const DrawItem& item, SDL_Color c) {
    const Figure figure = figureFor(item);
    // Upright quads (tiles, bars, backdrops) have edges along the pixel grid: drawn as they are.
    // A software target fills a rectangle far faster than two triangles, opaque ones fastest
    // of all.
    if (figure == Figure::Quad && upright(item)) {
        // The fill goes straight to SDL, so earlier triangles must be out first to stay beneath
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
    const Vec2 radius = figure == Figure::Rounded ? roundedRadius(item, map) : Vec2{0, 0};
    const engine::Rect shown = uvBounds(item.uv);
    if (shown.empty()) return;
    const bool whole = shown == engine::Rect{0, 0, 1, 1};
    if (figurePictures_ && whole && figure != Figure::Quad) {
        const float h = static_cast<float>(height_);
        // The origin is a point and is flipped about the height, while du and dv are directions
        // and only change sign: with h 960, an origin y of 300 becomes 660 and a du of (0, 10)
        // becomes (0, -10).
        const PictureMap onSdl{
            {map.origin.x, h - map.origin.y}, {map.du.x, -map.du.y}, {map.dv.x, -map.dv.y}, true};
        flush();  // the picture goes over what came before it
        // When no figure picture is drawn, the code goes on to build the same figure from
        // triangles.
        if (sprites_.draw(figure, radius.x * map.du.length(), onSdl, c)) {
            ++stats_.drawCalls;
            return;
        }
    }
    scratch_.clear();
    clipped_.clear();
    appendFigure(figure, radius, scratch_, std::max(map.du.length(), map.dv.length()));
    // Clipping happens in the figure's own unit space, before mapping, so a partial uv cuts the
    // shape rather than squeezing it.
    if (!whole) clipTriangles(scratch_, shown, clipped_);
    onScreen_.clear();
    for (Vec2 p : whole ? scratch_ : clipped_) onScreen_.push_back(map.apply(p));
    feathered_.clear();
    // Feathering follows the mapping, so the rim is measured in screen pixels whatever the item's
    // size.
    featherTriangles(onScreen_, kRimPixels, feathered_);
    for (const FeatherPoint& f : feathered_) {
        SDL_Color fc = c;
        // Coverage scales the item's own alpha: 200 at coverage 0.5 becomes 100.
        fc.a = static_cast<Uint8>(std::lround(c.a * f.coverage));
        vertices_.push_back(vertex(f.p, fc));
    }
}

void Renderer::addGlyph(const DrawItem& item, SDL_Color c) {
    flush();
    const SDL_FRect b = box(item, height_);
    if (text_.draw(item.sprite, b.h * 0.9f, true, b, engine::TextAlign::MiddleCenter, c))
        ++stats_.drawCalls;
}

void Renderer::addText(const DrawItem& item, SDL_Color c) {
    // Text is drawn directly, so the batch goes out first to keep list order.
    flush();
    if (text_.draw(item.text, item.fontSize, false, box(item, height_), item.align, c))
        ++stats_.drawCalls;
}

}  // namespace desktop
