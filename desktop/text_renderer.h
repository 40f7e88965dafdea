#pragma once
// Text through SDL2_ttf with DejaVu Sans (regular and bold), found through fontconfig, else at
// Debian's paths. Each laid-out string is rendered once in white and kept as a tinted texture
// (least recently used go first past kCacheSize entries or kCacheBytes); colour and alpha are
// applied when it is drawn, so a fading label costs no new rendering. Without the font files the
// text is left out and that is logged once.
#include <SDL2/SDL_render.h>
#include <SDL2/SDL_ttf.h>

#include <cstddef>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "desktop/tinted_texture.h"
#include "engine/render.h"

namespace desktop {

// Where Debian keeps the faces: used when fontconfig finds no DejaVu Sans.
inline constexpr const char* kRegularFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A face in a font file (a collection holds several).
struct FontFile {
    std::string path;
    int index = 0;
};

// The regular or bold DejaVu Sans: fontconfig's match, else the fixed path if it is there, else
// the face fontconfig offers in its place (logged). Empty path when there is no font at all.
FontFile findTextFont(bool bold);
// findTextFont, asked once a run: what the text renderers open.
const FontFile& textFontFile(bool bold);

class TextRenderer {
  public:
    static constexpr std::size_t kCacheSize = 256;
    static constexpr std::size_t kCacheBytes = std::size_t{24} << 20;

    explicit TextRenderer(SDL_Renderer* renderer) : TextRenderer(renderer, tintingFor(renderer)) {}
    TextRenderer(SDL_Renderer* renderer, Tinting tinting);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    bool available() const { return regular_ != nullptr; }

    // Lays the text out in the box (SDL pixels, top-left origin): words wrap at the box width
    // (a word longer than the width keeps its line), lines follow the alignment, and text larger
    // than the box overflows it evenly as the alignment says. True when something was drawn.
    bool draw(std::string_view text, float fontSize, bool bold, const SDL_FRect& box,
              engine::TextAlign align, SDL_Color color);
    // Where draw would put that text (SDL pixels); none when it would draw nothing.
    std::optional<SDL_Rect> place(std::string_view text, float fontSize, bool bold,
                                  const SDL_FRect& box, engine::TextAlign align);

    std::size_t cachedCount() const { return entries_.size(); }
    std::size_t cachedBytes() const { return bytes_; }

  private:
    struct FontCloser {
        void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
    };
    using FontPtr = std::unique_ptr<TTF_Font, FontCloser>;
    struct Entry {
        std::string key;
        TintedTexture picture;
    };

    TTF_Font* font(bool bold, int pixelSize);
    std::string wrap(TTF_Font* font, std::string_view text, int width) const;
    Entry* texture(std::string_view text, int pixelSize, bool bold, int wrapWidth, int hAlign);
    Entry* laidOut(std::string_view text, float fontSize, bool bold, const SDL_FRect& box,
                   engine::TextAlign align);
    static SDL_Rect placeIn(const Entry& e, const SDL_FRect& box, engine::TextAlign align);

    SDL_Renderer* renderer_;
    Tinting tinting_;
    bool ttfStarted_ = false;
    FontPtr regular_, bold_;
    int regularSize_ = 0, boldSize_ = 0;
    std::list<Entry> entries_;  // most recently used first
    std::size_t bytes_ = 0;
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace desktop
