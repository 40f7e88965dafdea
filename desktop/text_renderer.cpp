/*
 * Finds a font file, lays text out into lines, renders it in white and draws the cached picture in
 * the wanted colour. Both draw and place go through laidOut, which settles size, wrap width and
 * alignment, then texture, which looks in the cache before it wraps and renders; placeIn then
 * positions the result, so place reports the rectangle draw uses. The two open faces are resized
 * on demand, and the size each has now is kept beside it. The cache is a list in order of use with
 * an index of iterators into it, and both must change together.
 */
#include "desktop/text_renderer.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/log.h"

namespace desktop {

namespace {

// 0 left, 1 centre, 2 right; 0 upper, 1 middle, 2 lower.
int horizontal(engine::TextAlign a) {
    // The alignment counts row by row: value 5 gives 5 % 3 = 2, right, and 5 / 3 = 1, middle.
    return static_cast<int>(a) % 3;
}
int vertical(engine::TextAlign a) {
    return static_cast<int>(a) / 3;
}

int textWidth(TTF_Font* font, const std::string& s) {
    int w = 0, h = 0;
    // Text that cannot be measured counts as 0 wide, so wrap does not break a line on its account.
    if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

constexpr const char* kFamily = "DejaVu Sans";

struct ConfigDestroyer {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
using ConfigPtr = std::unique_ptr<FcConfig, ConfigDestroyer>;
struct PatternDestroyer {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDestroyer>;

struct Match {
    FontFile file;
    bool dejaVu = false;  // fontconfig may offer any face when the family is not installed
};

std::optional<Match> fontconfigMatch(FcConfig* config, bool bold) {
    const std::string name = std::string(kFamily) + (bold ? ":bold" : "");
    PatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str())));
    if (!config || !pattern) return std::nullopt;
    // Both substitutions come before the match: they fill in the configuration's rules and the
    // defaults that FcFontMatch expects in its pattern.
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(config, pattern.get(), &result));
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file)
        return std::nullopt;
    Match m;
    // The string belongs to the match pattern, which is freed on return, so it is copied into the
    // result.
    m.file.path = reinterpret_cast<const char*>(file);
    if (int index = 0; FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) == FcResultMatch)
        m.file.index = index;
    FcChar8* family = nullptr;
    m.dejaVu = FcPatternGetString(match.get(), FC_FAMILY, 0, &family) == FcResultMatch && family &&
               FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(kFamily)) == 0;
    return m;
}

// A configuration of our own rather than fontconfig's global one, so nothing is left behind.
ConfigPtr loadFontconfig() {
    return ConfigPtr(FcInitLoadConfigAndFonts());
}

FontFile findTextFontIn(FcConfig* config, bool bold) {
    const std::optional<Match> match = fontconfigMatch(config, bold);
    if (match && match->dejaVu) return match->file;
    const char* fixed = bold ? kBoldFontPath : kRegularFontPath;
    if (std::error_code ec; std::filesystem::is_regular_file(fixed, ec)) return {fixed, 0};
    if (match) {
        engine::logWarning(std::string("no ") + kFamily + (bold ? " Bold" : "") +
                           " font (install fonts-dejavu-core): text is drawn in " +
                           match->file.path + " instead");
        return match->file;
    }
    return {};
}

}  // namespace

FontFile findTextFont(bool bold) {
    return findTextFontIn(loadFontconfig().get(), bold);
}

const FontFile& textFontFile(bool bold) {
    // Loading fontconfig's configuration is most of the cost: once for both faces.
    static const std::array<FontFile, 2> faces = [] {
        const ConfigPtr config = loadFontconfig();
        return std::array<FontFile, 2>{findTextFontIn(config.get(), false),
                                       findTextFontIn(config.get(), true)};
    }();
    return faces[bold ? 1 : 0];
}

TextRenderer::TextRenderer(SDL_Renderer* renderer, Tinting tinting)
    : renderer_(renderer), tinting_(tinting) {
    if (TTF_Init() != 0) {
        engine::logError(std::string("text is not drawn: the font library did not start (") +
                         TTF_GetError() + ")");
        return;
    }
    // Set before the font is looked for, so that the destructor shuts the library down even when
    // the constructor returns early below.
    ttfStarted_ = true;
    const FontFile& regular = textFontFile(false);
    if (regular.path.empty()) {
        engine::logError(std::string("text is not drawn: no font found (install ") +
                         "fonts-dejavu-core)");
        return;
    }
    regular_.reset(TTF_OpenFontIndex(regular.path.c_str(), 24, regular.index));
    if (!regular_) {
        engine::logError("text is not drawn: cannot open the font " + regular.path + " (" +
                         TTF_GetError() + ")");
        return;
    }
    regularSize_ = 24;
    const FontFile& bold = textFontFile(true);
    if (!bold.path.empty()) bold_.reset(TTF_OpenFontIndex(bold.path.c_str(), 24, bold.index));
    if (bold_)
        boldSize_ = 24;
    else
        engine::logWarning("bold text uses the regular face: cannot open " +
                           (bold.path.empty() ? std::string(kBoldFontPath) : bold.path));
}

TextRenderer::~TextRenderer() {
    index_.clear();
    entries_.clear();
    // Fonts must be closed before TTF_Quit; left to the members' own destruction they would be
    // closed after it.
    regular_.reset();
    bold_.reset();
    if (ttfStarted_) TTF_Quit();
}

TTF_Font* TextRenderer::font(bool bold, int pixelSize) {
    const bool useBold = bold && bold_;
    TTF_Font* f = useBold ? bold_.get() : regular_.get();
    int& current = useBold ? boldSize_ : regularSize_;
    // At SDL_ttf's 72 dpi a point is a pixel.
    if (current != pixelSize && TTF_SetFontSize(f, pixelSize) == 0) current = pixelSize;
    // A failed resize leaves the record alone and gives null, so text is not rendered at the old
    // size.
    return current == pixelSize ? f : nullptr;
}

// Greedy wrap: a word joins the line while the joined text fits, else it starts the next one. If
// aa bb fits and aa bb cc does not, the result is aa bb, newline, cc. A width of 0 turns breaking
// off, and newlines in the text are kept. Spaces at the start of a paragraph are lost, since an
// empty line takes the next word without one.
std::string TextRenderer::wrap(TTF_Font* f, std::string_view text, int width) const {
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view paragraph = text.substr(start, end - start);
        std::string line;
        std::size_t p = 0;
        while (p <= paragraph.size()) {
            std::size_t q = paragraph.find(' ', p);
            if (q == std::string_view::npos) q = paragraph.size();
            const std::string word(paragraph.substr(p, q - p));
            const std::string joined = line.empty() ? word : line + " " + word;
            if (!line.empty() && width > 0 && textWidth(f, joined) > width) {
                out += line + "\n";
                line = word;
            } else {
                line = joined;
            }
            p = q + 1;
        }
        out += line;
        if (end < text.size()) out += "\n";
        start = end + 1;
    }
    return out;
}

TextRenderer::Entry* TextRenderer::texture(std::string_view text, int pixelSize, bool bold,
                                           int wrapWidth, int hAlign) {
    // The key holds what shapes the rendered picture; colour is left out, as it is applied at draw
    // time. Hi at 24 pixels, bold, width 200, centred gives Hi, a zero byte, then 24b200/1.
    std::string key(text);
    key += '\0';
    key += std::to_string(pixelSize) + (bold ? "b" : "r") + std::to_string(wrapWidth) + "/" +
           std::to_string(hAlign);
    if (auto it = index_.find(key); it != index_.end()) {
        // Splicing moves the node without invalidating its iterator, so the index entry stays
        // right.
        entries_.splice(entries_.begin(), entries_, it->second);
        return &*it->second;
    }
    TTF_Font* f = font(bold, pixelSize);
    if (!f) return nullptr;
    const std::string laidOut = wrap(f, text, wrapWidth);
    // Only spaces and newlines: nothing visible, so neither a texture nor a cache place is spent
    // on it.
    if (laidOut.find_first_not_of(" \n") == std::string::npos) return nullptr;
    TTF_SetFontWrappedAlign(f, hAlign == 0   ? TTF_WRAPPED_ALIGN_LEFT
                               : hAlign == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                             : TTF_WRAPPED_ALIGN_RIGHT);
    // The wrap length 0 makes SDL_ttf break only at newlines, so the breaks chosen by wrap stand.
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended_Wrapped(f, laidOut.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    if (!surface) return nullptr;  // text the font cannot lay out: nothing to show
    std::optional<TintedTexture> picture = TintedTexture::make(renderer_, surface, tinting_);
    SDL_FreeSurface(surface);
    if (!picture) return nullptr;
    bytes_ += picture->bytes();
    entries_.push_front({key, std::move(*picture)});
    index_[key] = entries_.begin();
    // The newest stays even when it alone is over the bytes.
    while (entries_.size() > kCacheSize || (bytes_ > kCacheBytes && entries_.size() > 1)) {
        // The size and key are read from the entry, so both steps come before pop_back destroys
        // it.
        bytes_ -= entries_.back().picture.bytes();
        index_.erase(entries_.back().key);
        entries_.pop_back();
    }
    return &entries_.front();
}

std::optional<SDL_Rect> TextRenderer::place(std::string_view text, float fontSize, bool bold,
                                            const SDL_FRect& box, engine::TextAlign align) {
    Entry* e = laidOut(text, fontSize, bold, box, align);
    if (!e) return std::nullopt;
    return placeIn(*e, box, align);
}

TextRenderer::Entry* TextRenderer::laidOut(std::string_view text, float fontSize, bool bold,
                                           const SDL_FRect& box, engine::TextAlign align) {
    // Written as a negation so that a NaN size is refused too.
    if (!available() || text.empty() || !(fontSize >= 1)) return nullptr;
    const int px = std::clamp(static_cast<int>(std::lround(fontSize)), 1, 512);
    const int wrapWidth = std::max(0, static_cast<int>(std::ceil(box.w)));
    return texture(text, px, bold, wrapWidth, horizontal(align));
}

SDL_Rect TextRenderer::placeIn(const Entry& e, const SDL_FRect& box, engine::TextAlign align) {
    const int h = horizontal(align), v = vertical(align);
    const int width = e.picture.width(), height = e.picture.height();
    // A picture wider than the box gives a negative remainder: 140 pixels centred in a box at 10
    // that is 100 wide start at 10 - 20 = -10, sticking out 20 on both sides.
    const float x = h == 0 ? box.x : h == 1 ? box.x + (box.w - width) / 2 : box.x + box.w - width;
    const float y = v == 0 ? box.y : v == 1 ? box.y + (box.h - height) / 2 : box.y + box.h - height;
    // Whole pixels keep the glyphs sharp.
    return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), width, height};
}

bool TextRenderer::draw(std::string_view text, float fontSize, bool bold, const SDL_FRect& box,
                        engine::TextAlign align, SDL_Color color) {
    // Fully transparent text returns before the lookup, so it neither renders nor changes the
    // cache order.
    if (color.a == 0) return false;
    Entry* e = laidOut(text, fontSize, bold, box, align);
    if (!e) return false;
    return e->picture.draw(renderer_, placeIn(*e, box, align), color);
}

}  // namespace desktop
