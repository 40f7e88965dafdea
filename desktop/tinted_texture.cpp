/*
 * Turns a surface into a texture that can be drawn in different colours. With Modulate the
 * renderer tints at copy time; with Bake the picture stays in memory as a mask, and draw rewrites
 * the streaming texture from it when the colour differs from the one last baked. Only the alpha of
 * the mask counts there, while Modulate multiplies the picture's own colours too.
 */
#include "desktop/tinted_texture.h"

#include <cstdint>
#include <cstring>

namespace desktop {

Tinting tintingFor(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return Tinting::Modulate;
    return (info.flags & SDL_RENDERER_SOFTWARE) ? Tinting::Bake : Tinting::Modulate;
}

std::optional<TintedTexture> TintedTexture::make(SDL_Renderer* renderer, SDL_Surface* picture,
                                                 Tinting tinting) {
    if (!picture || picture->w <= 0 || picture->h <= 0) return std::nullopt;
    TintedTexture t;
    t.tinting_ = tinting;
    t.width_ = picture->w;
    t.height_ = picture->h;
    if (tinting == Tinting::Modulate) {
        t.texture_.reset(SDL_CreateTextureFromSurface(renderer, picture));
    } else {
        // The bake step reads coverage from the top byte of 32-bit pixels, so the mask must have
        // this format whatever the picture came in.
        t.mask_.reset(SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_ARGB8888, 0));
        if (!t.mask_) return std::nullopt;
        t.texture_.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STREAMING, t.width_, t.height_));
    }
    if (!t.texture_) return std::nullopt;
    SDL_SetTextureBlendMode(t.texture_.get(), SDL_BLENDMODE_BLEND);
    return t;
}

std::size_t TintedTexture::bytes() const {
    const std::size_t one =
        static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4;
    return mask_ ? 2 * one : one;
}

void TintedTexture::bake(SDL_Color c) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_.get(), nullptr, &pixels, &pitch) != 0) return;
    const std::uint32_t rgb =
        (static_cast<std::uint32_t>(c.r) << 16) | (static_cast<std::uint32_t>(c.g) << 8) | c.b;
    // The alpha a modulated copy would blend with: coverage times alpha, truncated as SDL does.
    std::uint32_t alphaOf[256];
    // Coverage 200 at alpha 128 gives 200 * 128 / 255 = 100. The table spares a division per
    // pixel.
    for (std::uint32_t m = 0; m < 256; ++m) alphaOf[m] = (m * c.a / 255) << 24 | rgb;
    for (int y = 0; y < height_; ++y) {
        // Rows are stepped by each side's own pitch, which may be wider than the width times 4.
        const auto* from = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(mask_->pixels) + y * mask_->pitch);
        auto* to = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < width_; ++x) to[x] = alphaOf[from[x] >> 24];
    }
    SDL_UnlockTexture(texture_.get());
    // Recorded only after a successful lock, so a failed bake is tried again at the next draw.
    baked_ = c;
}

bool TintedTexture::draw(SDL_Renderer* renderer, const SDL_Rect& dst, SDL_Color c) {
    const SDL_Rect all{0, 0, width_, height_};
    return draw(renderer, all, dst, c);
}

bool TintedTexture::draw(SDL_Renderer* renderer, const SDL_Rect& src, const SDL_Rect& dst,
                         SDL_Color c) {
    if (tinting_ == Tinting::Modulate) {
        SDL_SetTextureColorMod(texture_.get(), c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture_.get(), c.a);
    } else if (!baked_ || std::memcmp(&*baked_, &c, sizeof c) != 0) {
        bake(c);
    }
    return SDL_RenderCopy(renderer, texture_.get(), &src, &dst) == 0;
}

}  // namespace desktop
