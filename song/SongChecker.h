#pragma once
// Checks that a song plays as its author meant: rows present, every note on the piano, times that
// never run backwards, long rows exactly where the music holds, and no row silent by mistake.
//
// The rules, on the game's row grid of 240 ticks:
// - A long row (type 7) lasts at least two rows (450 ticks, allowing for performed timing), and
//   one of its notes sounds for at least that long from the row's start.
// - A short row whose first note holds for two rows or more, within the row, should be long.
// - A row with no notes is a rest, and a rest is intended only as one short ordinary tile between
//   two tiles that sound: a silent first or last row, a silent long or dual row, or two silent
//   rows in a row is a mistake.
// - Dual rows come in pairs: a run of an odd number of dual rows leaves one without a partner.
// - Only the last row may be marked as the last tile, or the song ends early.
// - Rows are Normal (1) or LongNote (7); other values are no tile the board knows how to draw.
#include <optional>
#include <string>
#include <vector>

#include "song/SongTileData.h"

namespace com::velut::tolvek {

struct SongProblem {
    int row = -1;  // -1: the song as a whole
    std::string message;
};

std::vector<SongProblem> checkSong(const SongTileData& song);

// The piano sounds at most this many notes at once (its voices); a note beyond them cuts the one
// that has sounded longest.
inline constexpr int kPianoVoices = 5;

// The most notes of one row that sound at the same instant (from a note's tick for its length in
// ticks; a note ends before one that starts on its last tick).
int notesAtOnce(const TileData& row);

// A warning, not a fault (the song plays, some notes cut short): none, or one for the song naming
// its densest row, when rows sound more notes at once than the piano has voices. An imported file
// of absurd density (thousands of notes a row) is told so here.
std::optional<SongProblem> densityWarning(const SongTileData& song);

// "row 12: ..." or the message alone for the whole song.
std::string describeProblem(const SongProblem& problem);

}  // namespace com::velut::tolvek
