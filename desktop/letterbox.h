#pragma once
// Where the game's picture sits in the window: the largest rectangle of the game's aspect that
// fits the drawable, centred, with bars on the two other sides. The engine sees only that
// rectangle as its screen, so its layout and its texts scale with the window at any size.
#include <algorithm>
#include <cmath>

namespace desktop {

// Drawable pixels, top-left origin.
struct PixelRect {
    int x = 0, y = 0, w = 1, h = 1;
    bool operator==(const PixelRect&) const = default;
};

inline constexpr double kPortraitAspect = 9.0 / 16.0;  // width / height of the reference screen

// aspect: width / height of the picture; 0 or less fills the whole drawable.
inline PixelRect letterbox(int width, int height, double aspect = kPortraitAspect) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (!(aspect > 0)) return {0, 0, width, height};
    int w = width, h = height;
    if (static_cast<double>(width) > height * aspect)
        w = static_cast<int>(std::lround(height * aspect));
    else
        h = static_cast<int>(std::lround(width / aspect));
    w = std::clamp(w, 1, width);
    h = std::clamp(h, 1, height);
    return {(width - w) / 2, (height - h) / 2, w, h};
}

}  // namespace desktop
