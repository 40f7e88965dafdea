#pragma once
// The board's measures in the line root's own units, shared by the scene that lays the board out,
// the tile field that places tiles on it and the song grid that times rows by it.
#include <array>

namespace com::velut::tolvek {

inline constexpr int kColumnCount = 4;
inline constexpr float kColumnWidth = 180.0f;
inline constexpr std::array<float, kColumnCount> kColumnCentres = {-270.0f, -90.0f, 90.0f, 270.0f};
inline constexpr float kShortTileHeight = 322.0f;
// A long tile is drawn this many units per second of its row's duration.
inline constexpr double kLongTileUnitsPerSecond = 1190.74;
// Gap between consecutive tiles of a column stack.
inline constexpr float kTileGap = 10.0f;
// The start tile's draw c = 0..3 puts it at c x 272; its face is laid into column c.
inline constexpr float kStartTileStep = 272.0f;

}  // namespace com::velut::tolvek
