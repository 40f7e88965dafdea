#pragma once
// Draws the engine's draw list with an SDL_Renderer: coloured, alpha-blended triangles for quads
// and the procedural figures (desktop/shape_geometry.h), their edges feathered over one pixel so
// they are smooth at any size, SDL2_ttf text for text items. Round and upright figures are drawn
// from pictures of those triangles (desktop/figure_sprites.h). Items are drawn in list order; runs
// of quads under the same clip go to SDL in one call.
//
// What costs a software target most is left out where the picture stays the same: nothing under an
// opaque quad that covers the whole picture is drawn, and a translucent plain quad over the whole
// picture (the dim layer behind a panel) is not blended over it but folded into the colours of
// everything under it (blending is linear, so the dimmed picture is the same to within a level of
// rounding) on SDL's software renderer. A target that keeps its pixels (a window's framebuffer) is
// redrawn only where the list changed (drawChanges).
#include <SDL2/SDL_render.h>

#include <array>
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

    // Fills the target black beside the picture, the picture with the list's colour (unless an
    // opaque item covers it), and draws every item into the picture: `picture` is where the
    // engine's screen sits in the drawable. The viewport is the whole target again afterwards (a
    // screenshot reads all of it).
    void draw(const engine::DrawList& list, const PixelRect& picture);
    // The same picture on a target that still holds the last one drawn: only where an item differs
    // from the last list drawn (where it was and where it is) is drawn again. Returns those areas,
    // SDL pixels of the target; empty when nothing changed. Everything, with the bars, the first
    // time, after forget() or when the picture moved.
    const std::vector<SDL_Rect>& drawChanges(const engine::DrawList& list,
                                             const PixelRect& picture);
    // The target lost its pixels (resized, exposed): the next drawChanges draws everything.
    void forget() { shownPicture_.reset(); }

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

    // How many areas drawChanges may send before it redraws their bounding box instead.
    static constexpr std::size_t kMostAreas = 8;

  private:
    // The dim layers over an item, folded into its colour: each blended into it as SDL blends a
    // fill over a pixel, the lowest first, so that over an opaque item the pixels are exact.
    struct Fold {
        static constexpr int kMost = 4;  // more dims than that are drawn as they are
        int count = 0;
        std::array<SDL_Color, kMost> dims{};  // the top one first

        SDL_Color apply(SDL_Color c) const;
        bool operator==(const Fold& o) const;
    };
    void prepare(const engine::DrawList& list, const PixelRect& picture);
    void drawArea(const engine::DrawList& list, const std::optional<SDL_Rect>& area);
    void drawItem(const engine::DrawItem& item, engine::Color color);
    std::optional<SDL_Rect> extentOf(const engine::DrawItem& item);
    void addDamage(const std::optional<SDL_Rect>& r);
    void addQuad(const engine::DrawItem& item, SDL_Color c);
    void addGlyph(const engine::DrawItem& item, SDL_Color c);
    void addText(const engine::DrawItem& item, SDL_Color c);
    // False when the item's clip and the area being drawn leave nothing.
    bool setClip(const std::optional<engine::Rect>& clip);
    void flush();
    SDL_Vertex vertex(engine::Vec2 p, SDL_Color c) const;

    SDL_Renderer* renderer_;
    TextRenderer text_;
    FigureSprites sprites_;
    bool figurePictures_ = true;
    bool foldDims_;  // where blending is dear: SDL's software renderer (a GPU blends for free)
    int height_ = 0;
    FrameStats stats_;
    std::optional<SDL_Rect> clip_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<engine::Vec2> scratch_, clipped_, onScreen_;
    std::vector<FeatherPoint> feathered_;

    // This frame: where drawing starts (what is under an opaque cover is skipped), whether the
    // background shows, each item's fold (none: folded away) and where it lands.
    std::size_t first_ = 0;
    bool background_ = true;
    SDL_Color backgroundColor_{};
    std::vector<std::optional<Fold>> folds_;
    std::vector<std::optional<SDL_Rect>> extents_;
    std::optional<SDL_Rect> area_;  // the area being drawn, picture pixels
    // The last picture drawn, to tell what changed.
    engine::DrawList shown_;
    std::vector<std::optional<Fold>> shownFolds_;
    std::vector<std::optional<SDL_Rect>> shownExtents_;
    std::optional<PixelRect> shownPicture_;
    std::optional<SDL_Color> shownBackground_;
    std::vector<SDL_Rect> damage_;
};

// Clip rectangle in SDL pixels (top-left origin) of a screen rectangle; none when it is empty.
std::optional<SDL_Rect> sdlClipRect(const engine::Rect& screen, int height);

}  // namespace desktop
