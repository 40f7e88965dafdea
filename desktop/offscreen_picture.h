#pragma once
// The engine's picture without a window: the draw list drawn by SDL's software renderer into a
// surface of the engine's screen size, read back as RGB. It needs no video driver and no display,
// so screenshots and tests picture any moment of any scene, with the same renderer the window
// uses.
//
//   desktop::OffscreenPicture picture;
//   picture.draw(engine);             // this frame, as the window would show it
//   picture.save("shot.png");
//   auto [r, g, b] = picture.at(x, y);  // top-left origin
#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "desktop/renderer.h"
#include "engine/render.h"

namespace engine {
class Engine;
}

namespace desktop {

class OffscreenPicture {
  public:
    OffscreenPicture() = default;

    // Draws the engine's current draw list at its screen size (the surface follows a change of
    // size). False (and logged) when SDL could not make the surface or its renderer.
    bool draw(engine::Engine& engine);
    // Writes the last picture drawn as PNG; false (and logged) when there is none or the file
    // cannot be written.
    bool save(const std::filesystem::path& path) const;

    int width() const { return width_; }
    int height() const { return height_; }
    // Red, green and blue of a pixel of the last picture, top-left origin; black outside it.
    std::array<int, 3> at(int x, int y) const;
    const std::vector<std::uint8_t>& rgb() const { return rgb_; }
    const engine::DrawList& drawList() const { return list_; }

  private:
    struct SurfaceFree {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    struct RendererFree {
        void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    };
    bool resize(int width, int height);

    std::unique_ptr<SDL_Surface, SurfaceFree> surface_;
    std::unique_ptr<SDL_Renderer, RendererFree> sdl_;
    std::unique_ptr<Renderer> renderer_;  // before sdl_ in destruction
    engine::DrawList list_;               // kept, so each picture reuses its storage
    std::vector<std::uint8_t> rgb_;
    int width_ = 0, height_ = 0;
};

}  // namespace desktop
