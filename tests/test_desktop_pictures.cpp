// The renderer's kept pictures: a text or figure drawn from its cached texture shows the pixels
// that drawing it anew (text) or as triangles (figures) shows, and the caches stay bounded.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "desktop/renderer.h"
#include "desktop/text_renderer.h"
#include "desktop/tinted_texture.h"
#include "engine/render.h"

namespace {

using desktop::Tinting;

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct RendererFree {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

constexpr int kWidth = 160, kHeight = 120;

// A small software target with a ground that is neither black nor white, so blending shows.
struct Target {
    std::unique_ptr<SDL_Surface, SurfaceFree> surface{
        SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32)};
    std::unique_ptr<SDL_Renderer, RendererFree> sdl{SDL_CreateSoftwareRenderer(surface.get())};

    void clear() {
        SDL_SetRenderDrawBlendMode(sdl.get(), SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl.get(), 40, 90, 160, 255);
        SDL_RenderClear(sdl.get());
    }
    std::vector<std::uint8_t> pixels() {
        std::vector<std::uint8_t> p(kWidth * kHeight * 4);
        SDL_RenderReadPixels(sdl.get(), nullptr, SDL_PIXELFORMAT_RGBA32, p.data(), kWidth * 4);
        return p;
    }
};

int largestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    int most = 0;
    for (std::size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
    return most;
}

// How far a pixel's channels fall outside those of the reference's 3 x 3 pixels around it, at most.
int furthestOutsideNeighbours(const std::vector<std::uint8_t>& picture,
                              const std::vector<std::uint8_t>& reference) {
    int most = 0;
    for (int y = 1; y + 1 < kHeight; ++y)
        for (int x = 1; x + 1 < kWidth; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                int low = 255, high = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int v = reference[((y + dy) * kWidth + x + dx) * 4 + ch];
                        low = std::min(low, v);
                        high = std::max(high, v);
                    }
                const int v = picture[(y * kWidth + x) * 4 + ch];
                most = std::max({most, low - v, v - high});
            }
    return most;
}

// The summed change from the ground, in whole pixels of full change.
double inkAgainst(const std::vector<std::uint8_t>& picture,
                  const std::vector<std::uint8_t>& ground) {
    double sum = 0;
    for (std::size_t i = 0; i < picture.size(); ++i)
        if (i % 4 != 3) sum += std::abs(picture[i] - ground[i]);
    return sum / 255 / 3;
}

int changedFrom(const std::vector<std::uint8_t>& picture, const std::vector<std::uint8_t>& ground) {
    int n = 0;
    for (std::size_t i = 0; i < picture.size(); i += 4)
        n += picture[i] != ground[i] || picture[i + 1] != ground[i + 1] ||
             picture[i + 2] != ground[i + 2];
    return n;
}

struct TextCase {
    const char* text;
    float size;
    bool bold;
    SDL_Color color;
};

// Baked into the texture (software) or modulated by SDL: the same text at the same size, within
// the one level that SDL's two blends round apart. Drawn again from the cache after another colour
// it is the very same pixels.
TEST(TextPictures, CachedTextDrawsTheSamePixelsAsNewText) {
    const std::vector<TextCase> cases = {
        {"Great!", 28, false, {220, 40, 60, 255}},
        {"Amazing!", 33, true, {150, 90, 230, 200}},
        {"9 : 57", 17, false, {255, 255, 255, 90}},
        {"7", 40, true, {20, 20, 30, 255}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        Target baked, modulated;
        desktop::TextRenderer bakedText(baked.sdl.get(), Tinting::Bake);
        desktop::TextRenderer modulatedText(modulated.sdl.get(), Tinting::Modulate);
        if (!bakedText.available()) GTEST_SKIP() << "no font";
        const SDL_FRect box{0, 0, kWidth, kHeight};
        const auto draw = [&](Target& t, desktop::TextRenderer& r, SDL_Color colour) {
            t.clear();
            EXPECT_TRUE(
                r.draw(c.text, c.size, c.bold, box, engine::TextAlign::MiddleCenter, colour));
            return t.pixels();
        };
        baked.clear();
        const auto ground = baked.pixels();
        const auto first = draw(baked, bakedText, c.color);
        const auto reference = draw(modulated, modulatedText, c.color);
        EXPECT_GT(changedFrom(first, ground), 20);
        EXPECT_LE(largestDifference(first, reference), 2);
        draw(baked, bakedText, {0, 200, 0, 128});
        EXPECT_EQ(draw(baked, bakedText, c.color), first);
        EXPECT_EQ(bakedText.cachedCount(), 1u);
    }
}

TEST(TextPictures, CacheStaysBoundedInEntriesAndBytes) {
    Target t;
    desktop::TextRenderer text(t.sdl.get(), Tinting::Bake);
    if (!text.available()) GTEST_SKIP() << "no font";
    const SDL_FRect box{0, 0, kWidth, kHeight};
    // Many small labels.
    for (int i = 0; i < static_cast<int>(desktop::TextRenderer::kCacheSize) + 40; ++i)
        text.draw("Stage " + std::to_string(i), 12, false, box, engine::TextAlign::MiddleCenter,
                  {255, 255, 255, 255});
    EXPECT_EQ(text.cachedCount(), desktop::TextRenderer::kCacheSize);
    EXPECT_LE(text.cachedBytes(), desktop::TextRenderer::kCacheBytes);
    // Few, but large.
    const SDL_FRect wide{0, 0, 4000, 600};
    for (int i = 0; i < 6; ++i)
        text.draw("WWWWWWWW " + std::to_string(i), 400, true, wide, engine::TextAlign::UpperLeft,
                  {255, 255, 255, 255});
    EXPECT_LE(text.cachedBytes(), desktop::TextRenderer::kCacheBytes);
    EXPECT_GE(text.cachedCount(), 1u);
}

engine::DrawItem figure(float cx, float cy, float w, float h, const char* sprite, engine::Color c) {
    engine::DrawItem item;
    item.corners = {engine::Vec2{cx - w / 2, cy - h / 2},
                    {cx + w / 2, cy - h / 2},
                    {cx + w / 2, cy + h / 2},
                    {cx - w / 2, cy + h / 2}};
    item.sprite = sprite;
    item.color = c;
    return item;
}

struct FigureCase {
    const char* sprite;
    float w, h;
    engine::Color color;
};

// A figure copied from its picture shows what its triangles show, within a pixel: every pixel lies
// between the darkest and the lightest of the triangles' pixels around it (SDL's rasterizer rounds
// a rim pixel differently from one place to another), and the figure puts down the same ink
// within 5 % (faint rims keep their coverage in eight bits before the alpha scales it).
TEST(FigurePictures, PictureShowsWhatTheTrianglesShow) {
    const std::vector<FigureCase> cases = {
        {"circle", 10, 10, {0.9f, 0.5f, 0.1f, 0.8f}},
        {"circle", 41, 41, {1, 1, 1, 1}},
        {"disc", 60, 60, {0.1f, 0.3f, 0.5f, 1}},
        {"star", 50, 50, {1, 0.8f, 0.2f, 0.6f}},
        {"heart", 36, 30, {0.9f, 0.1f, 0.3f, 1}},
        {"crown", 48, 40, {0.9f, 0.7f, 0.1f, 0.5f}},
        {"rounded", 120, 40, {0.2f, 0.6f, 1, 0.3f}},
        {"note", 40, 60, {0, 0, 0, 1}},
        // Opaque panels: their solid inside filled, their edge copied.
        {"rounded", 150, 100, {0.95f, 0.95f, 0.9f, 1}},
        {"rounded", 141.5f, 30.25f, {0.2f, 0.8f, 0.4f, 1}},
    };
    for (const FigureCase& c : cases) {
        SCOPED_TRACE(c.sprite);
        engine::DrawList list;
        list.clearColor = {0.15f, 0.35f, 0.6f, 1};
        list.items.push_back(figure(80, 60, c.w, c.h, c.sprite, c.color));
        Target pictures, triangles;
        desktop::Renderer asPicture(pictures.sdl.get(), Tinting::Bake);
        desktop::Renderer asTriangles(triangles.sdl.get(), Tinting::Bake);
        asTriangles.setFigurePictures(false);
        list.items.clear();
        asTriangles.draw(list, {0, 0, kWidth, kHeight});
        const auto ground = triangles.pixels();
        list.items.push_back(figure(80, 60, c.w, c.h, c.sprite, c.color));
        asPicture.draw(list, {0, 0, kWidth, kHeight});
        asTriangles.draw(list, {0, 0, kWidth, kHeight});
        EXPECT_EQ(asPicture.sprites().cachedCount(), 1u);
        EXPECT_EQ(asTriangles.sprites().cachedCount(), 0u);
        const auto picture = pictures.pixels(), reference = triangles.pixels();
        EXPECT_LE(furthestOutsideNeighbours(picture, reference), 4);
        const double ink = inkAgainst(picture, ground),
                     referenceInk = inkAgainst(reference, ground);
        EXPECT_GT(referenceInk, 10);
        EXPECT_NEAR(ink, referenceInk, 0.05 * referenceInk);
    }
}

TEST(FigurePictures, CacheStaysBounded) {
    Target t;
    desktop::Renderer renderer(t.sdl.get(), Tinting::Bake);
    engine::DrawList list;
    for (int i = 0; i < static_cast<int>(desktop::FigureSprites::kCacheSize) + 40; ++i) {
        list.items.assign(
            1, figure(80, 60, 4 + static_cast<float>(i) * 0.25f, 20, "star", {1, 1, 1, 1}));
        renderer.draw(list, {0, 0, kWidth, kHeight});
    }
    EXPECT_EQ(renderer.sprites().cachedCount(), desktop::FigureSprites::kCacheSize);
    EXPECT_LE(renderer.sprites().cachedBytes(), desktop::FigureSprites::kCacheBytes);
}

}  // namespace
