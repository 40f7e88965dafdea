#include "desktop/window_target.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "engine/log.h"

namespace desktop {

namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER, without including GL headers

// The GL_RENDERER string of an OpenGL renderer just made (its context is current); empty for
// any other.
std::string glRendererOf(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
        std::strncmp(info.name, "opengl", 6) != 0)
        return {};
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

std::string nameOf(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    return info.name ? info.name : "?";
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

bool isSoftwareRasteriser(const std::string& glRenderer) {
    const std::string s = lower(glRenderer);
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software", "swiftshader"})
        if (s.find(name) != std::string::npos) return true;
    return false;
}

std::unique_ptr<WindowTarget> WindowTarget::open(SDL_Window* window, bool vsync) {
    const char* asked = std::getenv("TOLVEK_RENDERER");
    const std::string choice = asked ? lower(asked) : "";
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    std::string why;
    bool software = false;
    if (choice == "software" || choice == "gpu") {
        software = choice == "software";
        why = std::string("TOLVEK_RENDERER=") + asked;
    } else if (driver && lower(driver) == "software") {
        software = true;
        why = "SDL_RENDER_DRIVER=software";
    }
    if (!software) {
        const Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        if (SDL_Renderer* gpu = SDL_CreateRenderer(window, -1, flags)) {
            const std::string gl = glRendererOf(gpu);
            if (choice == "gpu" || !isSoftwareRasteriser(gl)) {
                if (why.empty()) why = gl.empty() ? "accelerated" : "OpenGL on " + gl;
                return std::unique_ptr<WindowTarget>(new WindowTarget(
                    window, gpu, Kind::Accelerated, nameOf(gpu) + " (" + why + ")"));
            }
            why = "OpenGL would run on the software rasteriser " + gl;
            SDL_DestroyRenderer(gpu);
        } else {
            why = std::string("no accelerated renderer: ") + SDL_GetError();
        }
    }
    // A framebuffer in the window's own memory, not a texture of another renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* sw = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!sw) {
        engine::logError(std::string("no renderer for the window: ") + SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<WindowTarget>(new WindowTarget(
        window, sw, Kind::Framebuffer, "the window's framebuffer in software (" + why + ")"));
}

WindowTarget::WindowTarget(SDL_Window* window, SDL_Renderer* sdl, Kind kind,
                           std::string description)
    : window_(window),
      sdl_(sdl),
      kind_(kind),
      description_(std::move(description)),
      renderer_(std::make_unique<Renderer>(sdl)) {}

WindowTarget::~WindowTarget() {
    renderer_.reset();
    SDL_DestroyRenderer(sdl_);
}

void WindowTarget::invalidate() {
    valid_ = false;
    renderer_->forget();
}

bool WindowTarget::draw(const engine::DrawList& list, const PixelRect& picture, bool toBeRead) {
    if (kind_ == Kind::Framebuffer) {
        // The framebuffer holds what the window shows: a screenshot reads it as it is.
        const bool all = !valid_;
        areas_ = renderer_->drawChanges(list, picture);
        if (all) areas_.clear();  // present sends the whole window
        valid_ = true;
        SDL_RenderFlush(sdl_);  // SDL queues the drawing: done here, not in present
        return all || !areas_.empty();
    }
    // The picture is drawn whole on a GPU; a still one is neither drawn nor presented, unless
    // it is to be read (what a GPU presented is gone from its drawing buffer).
    if (valid_ && !toBeRead && list == shown_) return false;
    renderer_->draw(list, picture);
    shown_ = list;
    valid_ = true;
    return true;
}

void WindowTarget::present() {
    if (kind_ == Kind::Accelerated) {
        SDL_RenderPresent(sdl_);
        return;
    }
    // Only the changed areas go to the screen.
    if (areas_.empty())
        SDL_UpdateWindowSurface(window_);
    else
        SDL_UpdateWindowSurfaceRects(window_, areas_.data(), static_cast<int>(areas_.size()));
}

}  // namespace desktop
