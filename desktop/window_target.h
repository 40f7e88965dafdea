#pragma once
// How the window's picture is drawn and reaches the screen, chosen once when the window opens:
//
//   Accelerated  SDL's accelerated renderer (a GPU): the whole picture drawn and presented, only in
//                frames whose draw list changed.
//   Framebuffer  SDL's software renderer straight on the window's framebuffer (XShm on X11), for a
//                machine without a GPU, where OpenGL would run on a software rasteriser (llvmpipe:
//                dozens of threads and most of a core to show a still menu). The framebuffer keeps
//                its pixels, so only what changed is drawn and only those areas are sent.
//
// The choice: TOLVEK_RENDERER=software or gpu decides; else SDL_RENDER_DRIVER=software asks for
// the framebuffer; else the accelerated renderer is made and, when it is OpenGL, its GL_RENDERER
// string is read: a software rasteriser (llvmpipe, softpipe, swrast, "Software") means no GPU.
// With no accelerated renderer at all, the framebuffer.
#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "desktop/letterbox.h"
#include "desktop/renderer.h"
#include "engine/render.h"

namespace desktop {

class WindowTarget {
  public:
    enum class Kind { Accelerated, Framebuffer };

    // None (logged) when SDL can make no renderer for the window.
    static std::unique_ptr<WindowTarget> open(SDL_Window* window, bool vsync);
    ~WindowTarget();
    WindowTarget(const WindowTarget&) = delete;
    WindowTarget& operator=(const WindowTarget&) = delete;

    Kind kind() const { return kind_; }
    SDL_Renderer* sdl() const { return sdl_; }
    Renderer& renderer() { return *renderer_; }
    // The renderer's name and why it was chosen, for the log.
    const std::string& description() const { return description_; }

    // Draws the frame's list where it differs from what the window shows; false when nothing did
    // (there is nothing to present). `toBeRead`: the target is about to be read (a screenshot), so
    // it must hold the picture even where a GPU presented it last.
    bool draw(const engine::DrawList& list, const PixelRect& picture, bool toBeRead = false);
    // Shows what the last draw drew: on the framebuffer only its changed areas.
    void present();
    // The window lost its pixels or changed size: the next draw draws everything.
    void invalidate();

  private:
    WindowTarget(SDL_Window* window, SDL_Renderer* sdl, Kind kind, std::string description);

    SDL_Window* window_;
    SDL_Renderer* sdl_;
    Kind kind_;
    std::string description_;
    std::unique_ptr<Renderer> renderer_;  // destroyed before sdl_
    engine::DrawList shown_;              // Accelerated: the list last presented
    bool valid_ = false;
    std::vector<SDL_Rect> areas_;  // Framebuffer: what the last draw changed
};

// Whether an OpenGL renderer string names a software rasteriser.
bool isSoftwareRasteriser(const std::string& glRenderer);

}  // namespace desktop
