#pragma once
// The game's one palette and type scale (docs/look.md explains the choices). Every scene part takes
// its colours and text sizes from here, so the four scenes read as one game. Sizes are in the
// canvas's reference units (1080 x 1920): half that in pixels on a 540 x 960 window.
#include <array>

#include "engine/math.h"

namespace com::velut::tolvek::palette {

using engine::Color;

// Surfaces. The board and pages are light so that the near-black tiles read at a glance, even at
// the edge of sight.
inline constexpr Color kPage{0.95f, 0.95f, 0.97f, 1};  // menu and song list background
inline constexpr Color kCard{0.99f, 0.99f, 0.98f, 1};  // cards and panels
inline constexpr Color kBoard{0.96f, 0.96f, 0.975f, 1};
inline constexpr Color kColumnLine{0.1f, 0.12f, 0.2f, 0.16f};
// Dims what lies under an open panel; the lighter one lets the board show through.
inline constexpr Color kBackdrop{0.05f, 0.06f, 0.1f, 0.72f};
inline constexpr Color kBackdropLight{0.05f, 0.06f, 0.1f, 0.35f};
inline constexpr Color kBackdropResults{0.05f, 0.06f, 0.1f, 0.82f};
inline constexpr Color kBackdropOffer{0.05f, 0.06f, 0.1f, 0.6f};
// The board's three backgrounds, which cross-fade in turn: all light, so the tiles stay the
// darkest thing in sight.
inline constexpr std::array<Color, 3> kBoardBackgrounds = {
    Color{0.96f, 0.96f, 0.94f, 1}, Color{0.92f, 0.95f, 0.99f, 1}, Color{0.96f, 0.93f, 0.99f, 1}};

// Tiles: the darkest and the lightest things on the board, a contrast of about 16:1.
inline constexpr Color kTile{0.05f, 0.05f, 0.07f, 1};
inline constexpr Color kLongTile{0.1f, 0.12f, 0.2f, 1};
inline constexpr Color kPlayedTile{0.8f, 0.85f, 0.92f, 1};
inline constexpr Color kPressFlash{0.45f, 0.7f, 1.0f, 0.85f};
inline constexpr Color kHoldBar{0.35f, 0.72f, 1.0f, 1};

// Ink.
inline constexpr Color kInk{0.13f, 0.15f, 0.22f, 1};
inline constexpr Color kMuted{0.13f, 0.15f, 0.22f, 0.62f};
inline constexpr Color kFaint{0.13f, 0.15f, 0.22f, 0.3f};  // status lines nobody needs to read
inline constexpr Color kTrack{0.13f, 0.15f, 0.22f, 0.16f};
inline constexpr Color kSlot{0.13f, 0.15f, 0.22f, 0.13f};
inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kOnDark{0.8f, 0.82f, 0.9f, 1};  // secondary text on dark surfaces

// Accents, one meaning each.
inline constexpr Color kAccent{0.86f, 0.16f, 0.27f, 1};      // score, retry, warnings
inline constexpr Color kPrimary{0.16f, 0.62f, 0.95f, 1};     // the main action, progress, start
inline constexpr Color kSecondary{0.2f, 0.7f, 0.45f, 1};     // rewards, play, collect
inline constexpr Color kGold{0.98f, 0.74f, 0.16f, 1};        // stars, crowns bars, coins
inline constexpr Color kViolet{0.58f, 0.36f, 0.92f, 1};      // endless stages, gifts
inline constexpr Color kOrange{0.98f, 0.6f, 0.12f, 1};       // celebrations
inline constexpr Color kQuiet{0.55f, 0.58f, 0.66f, 1};       // declining buttons
inline constexpr Color kGems{0.13f, 0.6f, 0.7f, 1};          // gem prices
inline constexpr Color kAdvertDark{0.06f, 0.07f, 0.12f, 1};  // the advert screen
inline constexpr Color kBanner{0.16f, 0.2f, 0.38f, 0.97f};
inline constexpr Color kMessage{0.13f, 0.15f, 0.22f, 0.94f};

// With another alpha.
constexpr Color withAlpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}

// The type scale: a few sizes, each with its use.
inline constexpr float kTypeHuge = 150;     // the running score
inline constexpr float kTypeDisplay = 120;  // the results' score, countdown digits
inline constexpr float kTypeCheer = 96;     // celebrations and stage announcements
inline constexpr float kTypeTitle = 60;     // panel titles
inline constexpr float kTypeHeading = 48;   // buttons, subtitles
inline constexpr float kTypeBody = 40;      // messages and lines of the results
inline constexpr float kTypeSmall = 32;     // hints and captions
inline constexpr float kTypeCaption = 26;   // small captions over values
inline constexpr float kTypeStatus = 20;    // status lines

// Spacing: gaps and corner radii in multiples of one step.
inline constexpr float kSpace = 8;
inline constexpr float kRadiusButton = 28;
inline constexpr float kRadiusCard = 44;

}  // namespace com::velut::tolvek::palette
