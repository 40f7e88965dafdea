#pragma once
// A white picture whose alpha is its coverage (laid-out text, a figure), drawn in any colour.
// A GPU colours a copy for free, but SDL's software renderer blends a colour- or alpha-modulated
// copy about twenty times slower than a plain one: there the colour is baked into the texture when
// it changes and the copy is plain.
#include <SDL2/SDL_render.h>

#include <cstddef>
#include <memory>
#include <optional>

namespace desktop {

enum class Tinting { Modulate, Bake };

// Bake on SDL's software renderer, modulate on any other.
Tinting tintingFor(SDL_Renderer* renderer);

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct TextureFree {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;
using TexturePtr = std::unique_ptr<SDL_Texture, TextureFree>;

class TintedTexture {
  public:
    // From a picture whose alpha is what counts (its colour is taken as white); none when SDL
    // cannot make the texture.
    static std::optional<TintedTexture> make(SDL_Renderer* renderer, SDL_Surface* picture,
                                             Tinting tinting);

    int width() const { return width_; }
    int height() const { return height_; }
    // What it holds in memory, texture and baking mask.
    std::size_t bytes() const;

    // Copies the whole picture into dst (SDL pixels, unscaled when dst is its size).
    bool draw(SDL_Renderer* renderer, const SDL_Rect& dst, SDL_Color color);
    // Copies the part src of the picture into dst.
    bool draw(SDL_Renderer* renderer, const SDL_Rect& src, const SDL_Rect& dst, SDL_Color color);

  private:
    void bake(SDL_Color color);

    Tinting tinting_ = Tinting::Modulate;
    int width_ = 0, height_ = 0;
    TexturePtr texture_;
    SurfacePtr mask_;  // ARGB8888 coverage, kept only to bake from
    std::optional<SDL_Color> baked_;
};

}  // namespace desktop
