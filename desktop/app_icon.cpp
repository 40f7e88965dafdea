/*
 * Draws the icon by computation, without an image file, and hands it to an SDL window. colourAt
 * answers which colour the drawing has at a point of the unit square, and drawAppIcon averages 16
 * such points into each pixel. The shapes are fractions of the icon's side, so the same drawing
 * serves each size. setAppIcon draws one size and wraps it in a surface for the window.
 */
#include "desktop/app_icon.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "engine/log.h"

namespace desktop {

namespace {

struct Rgb {
    float r, g, b;
};

// In the icon's unit square, y down.
struct Box {
    float left, top, right, bottom, radius = 0;
    // dx and dy tell how far the point lies beyond the inner rectangle that is left after taking
    // the radius off each side. They are both above zero only near a corner, where the last test
    // becomes a circle. In kFrame the point (0.07, 0.07) has dx = dy = 0.19, and 0.0722 exceeds
    // 0.04, so it is outside; (0.07, 0.5) has dy = 0 and is inside.
    bool contains(float x, float y) const {
        if (x < left || x > right || y < top || y > bottom) return false;
        const float dx = std::max({left + radius - x, x - (right - radius), 0.0f});
        const float dy = std::max({top + radius - y, y - (bottom - radius), 0.0f});
        return dx * dx + dy * dy <= radius * radius;
    }
};

// The game's own colours (common/Palette.h: kPrimary, kBoard, kTile), darker blue below.
constexpr Rgb kFrameTop{0.16f, 0.62f, 0.95f};
constexpr Rgb kFrameBottom{0.07f, 0.33f, 0.70f};
constexpr Rgb kBoardColour{0.96f, 0.96f, 0.975f};
constexpr Rgb kLine{0.80f, 0.82f, 0.86f};
constexpr Rgb kTileColour{0.05f, 0.05f, 0.07f};
constexpr Rgb kStartTile = kFrameTop;

constexpr Box kFrame{0.06f, 0.06f, 0.94f, 0.94f, 0.20f};
constexpr Box kBoardBox{0.20f, 0.15f, 0.80f, 0.85f, 0.04f};
constexpr int kColumns = 4;
constexpr float kColumnWidth = (kBoardBox.right - kBoardBox.left) / kColumns;
// Four rows, which must match the number of entries in kTileColumns.
constexpr float kRowHeight = (kBoardBox.bottom - kBoardBox.top) / 4;
constexpr float kLineHalfWidth = 0.004f;
// One tile a row, from the top; the last is the start tile.
constexpr std::array<int, 4> kTileColumns{2, 0, 3, 1};

// The margins leave a gap around each tile. Row 0 sits in column 2, which starts at 0.50, so its
// tile runs from 0.51 to 0.64; the 0.01 gap is wider than kLineHalfWidth, which keeps the column
// lines visible beside it.
Box tile(int row) {
    const float left = kBoardBox.left + kColumnWidth * kTileColumns[row];
    const float top = kBoardBox.top + kRowHeight * row;
    return {left + 0.01f, top + 0.008f, left + kColumnWidth - 0.01f, top + kRowHeight - 0.008f};
}

// The colour at one point of the drawing; none outside the frame.
bool colourAt(float x, float y, Rgb& out) {
    if (!kFrame.contains(x, y)) return false;
    // Runs from 0 at the frame's top to 1 at its bottom; halfway, at y = 0.5, red is 0.115.
    const float t = (y - kFrame.top) / (kFrame.bottom - kFrame.top);
    out = {kFrameTop.r + (kFrameBottom.r - kFrameTop.r) * t,
           kFrameTop.g + (kFrameBottom.g - kFrameTop.g) * t,
           kFrameTop.b + (kFrameBottom.b - kFrameTop.b) * t};
    if (!kBoardBox.contains(x, y)) return true;
    out = kBoardColour;
    for (int c = 1; c < kColumns; ++c)
        if (std::abs(x - (kBoardBox.left + kColumnWidth * c)) <= kLineHalfWidth) out = kLine;
    for (int row = 0; row < static_cast<int>(kTileColumns.size()); ++row)
        if (tile(row).contains(x, y))
            out = row + 1 == static_cast<int>(kTileColumns.size()) ? kStartTile : kTileColour;
    return true;
}

// Clamping first keeps the narrowing cast in range; 0.5 becomes 127.5 and rounds to 128.
std::uint8_t byte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

}  // namespace

std::vector<std::uint8_t> drawAppIcon(int size) {
    if (size < 1 || size > 4096) return {};
    // Samples a pixel a side: smooth edges at every size without a rasteriser.
    constexpr int kSamples = 4;
    // The vector starts zeroed, which is what lets pixels without a covered sample be skipped
    // below.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            float r = 0, g = 0, b = 0;
            int covered = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // The half puts each sample in the middle of its cell: in pixel 0 they lie at
                    // 0.125, 0.375, 0.625 and 0.875 of the pixel's width.
                    const float x = (px + (sx + 0.5f) / kSamples) / size;
                    const float y = (py + (sy + 0.5f) / kSamples) / size;
                    Rgb c{};
                    if (!colourAt(x, y, c)) continue;
                    r += c.r;
                    g += c.g;
                    b += c.b;
                    ++covered;
                }
            }
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(py) * size + px) * 4];
            if (covered == 0) continue;  // transparent black
            // Dividing by the covered samples, not by all 16, keeps the full colour at the edge
            // and leaves the fading to alpha. With 4 of 16 covered, alpha is 64 while the colour
            // is undimmed; dividing by 16 would darken the rim.
            p[0] = byte(r / covered);
            p[1] = byte(g / covered);
            p[2] = byte(b / covered);
            p[3] = byte(static_cast<float>(covered) / (kSamples * kSamples));
        }
    }
    return pixels;
}

void setAppIcon(SDL_Window* window) {
    // Large enough for a high-density task bar; the system scales it down.
    constexpr int kWindowIconSize = 128;
    std::vector<std::uint8_t> pixels = drawAppIcon(kWindowIconSize);
    struct SurfaceFree {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    // The surface borrows the pixel memory instead of copying it, so `pixels` has to outlive it;
    // being declared earlier, it is destroyed later. RGBA32 names the byte order in memory,
    // matching drawAppIcon on either endianness.
    std::unique_ptr<SDL_Surface, SurfaceFree> surface(
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kWindowIconSize, kWindowIconSize, 32,
                                           kWindowIconSize * 4, SDL_PIXELFORMAT_RGBA32));
    if (!surface) {
        engine::logWarning(std::string("the window keeps the system's icon: ") + SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window, surface.get());  // copied by SDL, so the pixels may go
}

}  // namespace desktop
