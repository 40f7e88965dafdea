#pragma once
// Draws the engine's draw list on the page's canvas (Canvas 2D). The list is turned here into a
// flat buffer of commands, one call into the page a frame: plain upright quads as rectangles,
// figures as the same outlines the desktop draws (filled as one path each, which the canvas
// smooths itself), texts with DejaVu Sans laid out by the page in the item's box. Canvas pixels
// have their origin at the top left; the picture is the letterboxed part of the canvas.
#include <string>
#include <vector>

#include "desktop/letterbox.h"
#include "engine/math.h"
#include "engine/render.h"

namespace web {

// Canvas pixels, top-left origin: the picture is letterboxed as in the desktop's window.
using PictureRect = desktop::PixelRect;

class CanvasPainter {
  public:
    void draw(const engine::DrawList& list, const PictureRect& picture, int canvasW, int canvasH);

  private:
    void addQuad(const engine::DrawItem& item);
    void addText(const engine::DrawItem& item, const std::string& text, float fontSize, bool bold,
                 engine::TextAlign align);
    void setClip(const std::optional<engine::Rect>& clip);
    void colour(engine::Color c);
    engine::Vec2 canvasPoint(engine::Vec2 screen) const;

    PictureRect picture_;
    std::vector<float> commands_;
    std::string texts_;
    std::optional<engine::Rect> clip_;
    std::vector<engine::Vec2> triangles_, clipped_;
};

}  // namespace web
