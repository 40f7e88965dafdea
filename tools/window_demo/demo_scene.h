#pragma once
// A small scene that shows what the desktop renderer draws (the figures, alpha, a partly filled
// image, glyph sprites, text) and answers the pointer: a button counts clicks and a label shows
// the latest finger event in screen pixels. For checking the window by eye and with xdotool.
namespace engine {
class Engine;
}

namespace desktop {

// Builds the scene into the engine's active scene (call before the first frame).
void buildDemoScene(engine::Engine& engine);

}  // namespace desktop
