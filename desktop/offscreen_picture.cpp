/*
 * Draws a frame into memory and reads it back as tightly packed RGB. draw() fits the surface to
 * the engine's screen size, builds the draw list, renders it and fills rgb_, which save() and at()
 * then read, so both need a successful draw() first.
 */
#include "desktop/offscreen_picture.h"

#include <algorithm>
#include <string>

#include "desktop/png_file.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace desktop {

bool OffscreenPicture::resize(int width, int height) {
    if (renderer_ && width == width_ && height == height_) return true;
    // Torn down from user to used: the Renderer draws through the SDL renderer, which draws into
    // the surface, so freeing the surface first would leave the others pointing at freed memory.
    renderer_.reset();
    sdl_.reset();
    surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    if (surface_) sdl_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
    if (!sdl_) {
        engine::logError(std::string("no offscreen picture: ") + SDL_GetError());
        surface_.reset();
        width_ = height_ = 0;
        return false;
    }
    renderer_ = std::make_unique<Renderer>(sdl_.get());
    width_ = width;
    height_ = height;
    return true;
}

bool OffscreenPicture::draw(engine::Engine& engine) {
    if (!resize(std::max(1, engine.screenWidth()), std::max(1, engine.screenHeight())))
        return false;
    engine::buildDrawList(engine, list_);
    renderer_->draw(list_, {0, 0, width_, height_});
    // Three bytes a pixel without row padding, matching the pitch of width_ * 3 below.
    rgb_.assign(static_cast<std::size_t>(width_) * height_ * 3, 0);
    if (SDL_RenderReadPixels(sdl_.get(), nullptr, SDL_PIXELFORMAT_RGB24, rgb_.data(), width_ * 3) !=
        0) {
        engine::logError(std::string("the offscreen picture could not be read: ") + SDL_GetError());
        rgb_.clear();
        return false;
    }
    return true;
}

bool OffscreenPicture::save(const std::filesystem::path& path) const {
    if (rgb_.empty()) {
        engine::logError("no picture to write to " + path.string());
        return false;
    }
    return writePng(path, width_, height_, rgb_);
}

std::array<int, 3> OffscreenPicture::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || rgb_.empty()) return {0, 0, 0};
    // In a picture 10 wide, pixel (3, 2) is number 23, so its bytes start at 69.
    const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
    return {rgb_[i], rgb_[i + 1], rgb_[i + 2]};
}

}  // namespace desktop
