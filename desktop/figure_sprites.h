#pragma once
// Figures drawn as pictures. SDL's software renderer pays for every triangle it fills (a scratch
// surface and a blit each), so a spark of two dozen feathered triangles costs as much as copying a
// thousand pixels. A figure that looks the same at any turn (circle, disc) or that stands upright
// is rendered once per size and place within a pixel (both in quarter pixels) from the very
// triangles the renderer would send, kept as a tinted texture, and copied: at most an eighth of a
// pixel from where its triangles would have been.
//
// Rounded rectangles are pictures at any size (list rows, cards): an opaque one baked for SDL's
// software renderer is copied only where its edge is, and its solid inside is filled opaque, which
// is the same pixels for a fraction of the blending.
#include <SDL2/SDL_render.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <unordered_map>

#include "desktop/shape_geometry.h"
#include "desktop/tinted_texture.h"

namespace desktop {

class FigureSprites {
  public:
    static constexpr std::size_t kCacheSize = 256;
    static constexpr std::size_t kCacheBytes = std::size_t{64} << 20;
    static constexpr float kLargestSide = 512;    // pixels; larger figures stay triangles
    static constexpr float kLargestPanel = 4096;  // the same for rounded rectangles

    FigureSprites(SDL_Renderer* renderer, Tinting tinting)
        : renderer_(renderer), tinting_(tinting) {}

    // Draws the figure whose picture space maps to SDL pixels (y down) by `map`, with rounded
    // corners of `cornerPixels` (Rounded only). False when it is not one for a picture: turned
    // and not round, or too large; the caller draws its triangles then.
    bool draw(Figure figure, float cornerPixels, const PictureMap& map, SDL_Color color);

    std::size_t cachedCount() const { return entries_.size(); }
    std::size_t cachedBytes() const { return bytes_; }

  private:
    // Where a picture is wholly covered: a cross of full-coverage pixels, from the middle row's
    // span [xl, xr) and the middle column's [yt, yb), the rows [yk0, yk1) fully covered across the
    // first and the columns [xk0, xk1) down the second.
    struct Solid {
        int xl, xr, yt, yb, xk0, xk1, yk0, yk1;
    };
    struct Entry {
        std::uint64_t key;
        TintedTexture picture;
        std::optional<Solid> solid;
    };
    static std::optional<Solid> solidOf(SDL_Surface* picture);
    bool drawSplit(Entry& e, const Solid& s, int x, int y, SDL_Color color);
    // A figure's picture in quarter pixels: its picture's u and v along x and y (signed, so a
    // mirrored figure is its own picture), its corner radius, and where in its first pixel the
    // figure's box starts.
    struct Sprite {
        int width4 = 0, height4 = 0, corner4 = 0;
        int phaseX = 0, phaseY = 0;
    };
    Entry* sprite(Figure figure, const Sprite& s);

    SDL_Renderer* renderer_;
    Tinting tinting_;
    std::list<Entry> entries_;  // most recently used first
    std::unordered_map<std::uint64_t, std::list<Entry>::iterator> index_;
    std::size_t bytes_ = 0;
};

}  // namespace desktop
