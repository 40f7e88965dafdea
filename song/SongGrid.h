#pragma once
// The row grid every song is laid out on: one short row is 240 ticks, and seconds follow the board,
// so a long tile's drawn length, the board's rhythm and the notes inside a row agree.
#include "common/BoardGeometry.h"

namespace com::velut::tolvek {

inline constexpr int kSongTicksPerRow = 240;
inline constexpr double kSongSecondsPerRow = kShortTileHeight / kLongTileUnitsPerSecond;
// Slack, in ticks, for performed timing: a note counts as held for two rows when it lasts 450
// ticks, and an onset at least 210 ticks after its row's start begins a row of its own.
inline constexpr int kSongTickSlack = 30;
// The speed ratio of play (the level's speed modifier): it divides the gaps between a row's notes,
// and a player tapping on time taps each row its duration over it after the one before.
inline constexpr float kSongSpeedRatio = 1.2f;
inline constexpr int kPianoLowestKey = 21;
inline constexpr int kPianoHighestKey = 108;

}  // namespace com::velut::tolvek
