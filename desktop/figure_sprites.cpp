/*
 * Turns a figure and its placement into a cached white picture and copies that picture to the
 * renderer in the wanted colour. draw decides whether a picture can stand in for the triangles,
 * rounds size and position to quarter pixels and asks sprite for the entry. sprite finds it in the
 * cache, or renders it once on a scratch software renderer and evicts the least recently used.
 * Opaque rounded rectangles under Tinting::Bake go on to drawSplit, which fills the cross solidOf
 * measured and blends just the rest.
 */
#include "desktop/figure_sprites.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace desktop {

using engine::Vec2;

namespace {

int quarters(float pixels) {
    // Rounds to the nearest quarter, halves away from zero, so a mirrored side keeps the same
    // magnitude: 10.3 gives 41 (10.25 pixels) and -10.3 gives -41.
    return static_cast<int>(std::lround(pixels * 4));
}

// The tolerance grows with the scale: a side of 200 pixels may lean by 0.2 pixels and still count
// as upright.
bool near(float a, float b, float scale) {
    return std::abs(a - b) <= 1e-3f * scale;
}

// A figure that any turn or mirror leaves as it is.
bool round(Figure f) {
    return f == Figure::Circle || f == Figure::Disc;
}

}  // namespace

// The solid cross of a convex picture (ARGB8888); none when it has no solid inside worth filling.
std::optional<FigureSprites::Solid> FigureSprites::solidOf(SDL_Surface* picture) {
    const int w = picture->w, h = picture->h;
    const auto full = [&](int x, int y) {
        // pitch counts bytes, so the row is found on a byte pointer before the cast to 32-bit
        // pixels.
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(picture->pixels) + y * picture->pitch);
        return (row[x] >> 24) == 255;
    };
    const auto rowFull = [&](int y, int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            if (!full(x, y)) return false;
        return true;
    };
    const auto columnFull = [&](int x, int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            if (!full(x, y)) return false;
        return true;
    };
    Solid s{};
    const int ym = h / 2, xm = w / 2;
    // The spans are half-open: a middle row full from pixel 2 to pixel 19 gives xl = 2 and xr =
    // 20.
    s.xl = 0;
    while (s.xl < w && !full(s.xl, ym)) ++s.xl;
    s.xr = s.xl;
    while (s.xr < w && full(s.xr, ym)) ++s.xr;
    s.yt = 0;
    while (s.yt < h && !full(xm, s.yt)) ++s.yt;
    s.yb = s.yt;
    while (s.yb < h && full(xm, s.yb)) ++s.yb;
    // This also turns away a picture with no full pixel on a middle line, where the span is empty.
    if (s.xr - s.xl < 8 || s.yb - s.yt < 8) return std::nullopt;
    // Each search starts at the span's end and stops at the middle, so the band keeps at least the
    // middle row, which is full across [xl, xr) by the way that span was found.
    s.yk0 = s.yt;
    while (s.yk0 < ym && !rowFull(s.yk0, s.xl, s.xr)) ++s.yk0;
    s.yk1 = s.yb;
    while (s.yk1 > ym + 1 && !rowFull(s.yk1 - 1, s.xl, s.xr)) --s.yk1;
    s.xk0 = s.xl;
    while (s.xk0 < xm && !columnFull(s.xk0, s.yt, s.yb)) ++s.xk0;
    s.xk1 = s.xr;
    while (s.xk1 > xm + 1 && !columnFull(s.xk1 - 1, s.yt, s.yb)) --s.xk1;
    // The cross must be solid through: rows between yk0 and yk1 across [xl, xr).
    for (int y = s.yk0; y < s.yk1; ++y)
        if (!rowFull(y, s.xl, s.xr)) return std::nullopt;
    return s;
}

// False also when no picture could be made, so the caller's triangles cover that case as well.
bool FigureSprites::draw(Figure figure, float cornerPixels, const PictureMap& map,
                         SDL_Color color) {
    if (!map.valid || figure == Figure::Quad || figure == Figure::Glyph) return false;
    const float du = map.du.length(), dv = map.dv.length();
    const float largest = figure == Figure::Rounded ? kLargestPanel : kLargestSide;
    if (du > largest || dv > largest) return false;
    Vec2 u = map.du, v = map.dv;
    if (!near(u.y, 0, du) || !near(v.x, 0, dv)) {
        // Turned: only a round figure looks the same upright.
        if (!round(figure) || !near(du, dv, du) || !near(u.x * v.x + u.y * v.y, 0, du * dv))
            return false;
        u = {du, 0};
        v = {0, -du};
    }
    Sprite s;
    s.width4 = quarters(u.x);
    s.height4 = quarters(v.y);
    // sprite divides the corner radius by both sides, so neither may be zero there.
    if (s.width4 == 0 || s.height4 == 0) return false;  // thinner than a quarter pixel
    s.corner4 = figure == Figure::Rounded ? quarters(cornerPixels) : 0;
    // The figure's box on screen, its top-left corner to the quarter pixel.
    const Vec2 centre = map.origin + map.du * 0.5f + map.dv * 0.5f;
    // Measured from the centre, because a mirrored or turned figure's origin is not the top-left
    // corner of its box.
    const int left4 = quarters(centre.x - std::abs(u.x) / 2);
    const int top4 = quarters(centre.y - std::abs(v.y) / 2);
    // Plain division would round towards zero and make the phase negative. For left4 = -5, x is -2
    // and phaseX is 3: -2 + 0.75 = -1.25 pixels.
    const int x = left4 >= 0 ? left4 / 4 : -((3 - left4) / 4);  // rounded down
    const int y = top4 >= 0 ? top4 / 4 : -((3 - top4) / 4);
    s.phaseX = left4 - 4 * x;
    s.phaseY = top4 - 4 * y;
    Entry* e = sprite(figure, s);
    if (!e) return false;
    // The picture keeps a pixel of room on every side.
    if (e->solid && color.a == 255 && tinting_ == Tinting::Bake)
        return drawSplit(*e, *e->solid, x - 1, y - 1, color);
    const SDL_Rect dst{x - 1, y - 1, e->picture.width(), e->picture.height()};
    return e->picture.draw(renderer_, dst, color);
}

// The three fills and eight copies tile the picture without overlap; a soft edge pixel copied
// twice would be blended twice and come out too strong. x and y are the picture's top-left corner,
// its pixel of room included.
bool FigureSprites::drawSplit(Entry& e, const Solid& s, int x, int y, SDL_Color color) {
    const int w = e.picture.width(), h = e.picture.height();
    bool ok = true;
    const auto copy = [&](int x0, int y0, int x1, int y1) {
        if (x1 <= x0 || y1 <= y0) return;
        const SDL_Rect part{x0, y0, x1 - x0, y1 - y0};
        // The draw stands before `&& ok`, so one failed part does not skip the ones after it.
        ok = e.picture.draw(renderer_, part, {x + x0, y + y0, part.w, part.h}, color) && ok;
    };
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, 255);
    const auto fill = [&](int x0, int y0, int x1, int y1) {
        if (x1 <= x0 || y1 <= y0) return;
        const SDL_Rect r{x + x0, y + y0, x1 - x0, y1 - y0};
        SDL_RenderFillRect(renderer_, &r);
    };
    fill(s.xl, s.yk0, s.xr, s.yk1);
    fill(s.xk0, s.yt, s.xk1, s.yk0);
    fill(s.xk0, s.yk1, s.xk1, s.yb);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    copy(0, 0, w, s.yt);
    copy(0, s.yb, w, h);
    copy(0, s.yt, s.xk0, s.yk0);
    copy(s.xk1, s.yt, w, s.yk0);
    copy(0, s.yk1, s.xk0, s.yb);
    copy(s.xk1, s.yk1, w, s.yb);
    copy(0, s.yk0, s.xl, s.yk1);
    copy(s.xr, s.yk0, w, s.yk1);
    return ok;
}

// The returned entry belongs to the cache and may be evicted by a later call, so use it before
// asking for another.
FigureSprites::Entry* FigureSprites::sprite(Figure figure, const Sprite& s) {
    const auto bits = [](int v, int n) {
        return static_cast<std::uint64_t>(v) & ((std::uint64_t{1} << n) - 1);
    };
    // The fields fill 56 bits without overlap. Signed sides keep their low 16 bits, so -40 becomes
    // 65496 and stays apart from 40; the largest panel, 4096 pixels, is 16384 quarters and fits.
    const std::uint64_t key = bits(static_cast<int>(figure), 4) << 52 | bits(s.width4, 16) << 36 |
                              bits(s.height4, 16) << 20 | bits(s.corner4, 16) << 4 |
                              bits(s.phaseX, 2) << 2 | bits(s.phaseY, 2);
    if (auto it = index_.find(key); it != index_.end()) {
        // splice moves the node without copying it, so the iterators held in index_ stay valid.
        entries_.splice(entries_.begin(), entries_, it->second);
        return &*it->second;
    }
    const Vec2 du{static_cast<float>(s.width4) / 4, 0}, dv{0, static_cast<float>(s.height4) / 4};
    const float su = std::abs(du.x), sv = std::abs(dv.y);
    // A pixel of room around it for the rim, which reaches half a pixel out; the box's corner
    // sits at its quarter pixel.
    const Vec2 corner{1 + static_cast<float>(s.phaseX) / 4, 1 + static_cast<float>(s.phaseY) / 4};
    // With phaseX = 3 and a width of 10.5 pixels the box ends at 12.25, so w is 14 and the right
    // side keeps its pixel of room.
    const int w = static_cast<int>(std::ceil(corner.x + su)) + 1;
    const int h = static_cast<int>(std::ceil(corner.y + sv)) + 1;
    // A negative side runs back from the origin, so the origin moves to the far edge and the
    // figure still lies inside the box.
    const Vec2 origin{corner.x - std::min(0.0f, du.x), corner.y - std::min(0.0f, dv.y)};
    const float r = static_cast<float>(s.corner4) / 4;

    std::vector<Vec2> triangles, onScreen;
    appendFigure(figure, {r / su, r / sv}, triangles, std::max(su, sv));
    for (Vec2 p : triangles) onScreen.push_back(origin + du * p.x + dv * p.y);
    std::vector<FeatherPoint> feathered;
    featherTriangles(onScreen, kRimPixels, feathered);
    std::vector<SDL_Vertex> vertices;
    vertices.reserve(feathered.size());
    for (const FeatherPoint& f : feathered)
        vertices.push_back(
            {SDL_FPoint{f.p.x, f.p.y},
             SDL_Color{255, 255, 255, static_cast<Uint8>(std::lround(255 * f.coverage))},
             SDL_FPoint{0, 0}});

    // SDL hands the surface out zeroed, so it starts fully transparent.
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) return nullptr;
    {
        struct RendererFree {
            void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
        };
        // Declared after the surface and scoped to this block, so the renderer is gone before the
        // surface it draws on is read or freed.
        std::unique_ptr<SDL_Renderer, RendererFree> scratch(
            SDL_CreateSoftwareRenderer(surface.get()));
        if (!scratch) return nullptr;
        // Blended as on screen, so overlapping parts (a crown's balls on its prongs) add up their
        // coverage in the alpha.
        SDL_SetRenderDrawBlendMode(scratch.get(), SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(scratch.get(), nullptr, vertices.data(),
                           static_cast<int>(vertices.size()), nullptr, 0);
        // SDL may queue draw calls; the flush puts the triangles into the surface before its
        // pixels are read.
        SDL_RenderFlush(scratch.get());
    }
    // Blending over transparent darkens the colour of partly covered pixels: only alpha counts.
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                     y * surface->pitch);
        for (int x = 0; x < w; ++x) row[x] |= 0x00FFFFFFu;
    }
    std::optional<Solid> solid;
    // solidOf expects a convex picture, which a rounded rectangle is.
    if (figure == Figure::Rounded) solid = solidOf(surface.get());
    std::optional<TintedTexture> picture = TintedTexture::make(renderer_, surface.get(), tinting_);
    // Failures return before the cache is touched, so bytes_, entries_ and index_ stay in step.
    if (!picture) return nullptr;
    bytes_ += picture->bytes();
    entries_.push_front({key, std::move(*picture), solid});
    index_[key] = entries_.begin();
    // The newest entry survives even when it alone exceeds kCacheBytes, so the pointer returned
    // below is valid.
    while (entries_.size() > kCacheSize || (bytes_ > kCacheBytes && entries_.size() > 1)) {
        bytes_ -= entries_.back().picture.bytes();
        // The key lives in the entry, so the index is cleared before the entry is popped.
        index_.erase(entries_.back().key);
        entries_.pop_back();
    }
    return &entries_.front();
}

}  // namespace desktop
