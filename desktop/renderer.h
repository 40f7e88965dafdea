#pragma once
// Draws the engine's draw list with an SDL_Renderer: coloured, alpha-blended triangles for quads
// and the procedural figures (desktop/shape_geometry.h), their edges feathered over one pixel so
// they are smooth at any size, SDL2_ttf text for text items. Round and upright figures are drawn
// from pictures of those triangles (desktop/figure_sprites.h). Items are drawn in list order; runs
// of quads under the same clip go to SDL in one call.
#include <SDL2/SDL_render.h>

#include <optional>
#include <vector>

#include "desktop/figure_sprites.h"
#include "desktop/letterbox.h"
#include "desktop/shape_geometry.h"
#include "desktop/text_renderer.h"
#include "engine/render.h"

namespace desktop {

class Renderer {
  public:
    // Tinting as suits the renderer (desktop/tinted_texture.h), or as asked.
    explicit Renderer(SDL_Renderer* renderer);
    Renderer(SDL_Renderer* renderer, Tinting tinting);

    // Clears the whole target to black, the picture to the list's colour, and draws every item
    // into the picture: `picture` is where the engine's screen sits in the drawable. The viewport
    // is the whole target again afterwards (a screenshot reads all of it).
    void draw(const engine::DrawList& list, const PixelRect& picture);

    TextRenderer& text() { return text_; }
    FigureSprites& sprites() { return sprites_; }
    // Off: every figure goes as triangles (to compare against, or to measure).
    void setFigurePictures(bool on) { figurePictures_ = on; }

    // What the last draw sent to SDL: one call per run of triangles and per text.
    struct FrameStats {
        int drawCalls = 0;
        std::size_t vertices = 0;
    };
    const FrameStats& lastFrame() const { return stats_; }

  private:
    void addQuad(const engine::DrawItem& item);
    void addGlyph(const engine::DrawItem& item);
    void addText(const engine::DrawItem& item);
    void setClip(const std::optional<engine::Rect>& clip);
    void flush();
    SDL_Vertex vertex(engine::Vec2 p, SDL_Color c) const;

    SDL_Renderer* renderer_;
    TextRenderer text_;
    FigureSprites sprites_;
    bool figurePictures_ = true;
    int height_ = 0;
    FrameStats stats_;
    std::optional<SDL_Rect> clip_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<engine::Vec2> scratch_, clipped_, onScreen_;
    std::vector<FeatherPoint> feathered_;
};

// Clip rectangle in SDL pixels (top-left origin) of a screen rectangle; none when it is empty.
std::optional<SDL_Rect> sdlClipRect(const engine::Rect& screen, int height);

}  // namespace desktop
