#pragma once
// Lays a MIDI file out as tile rows: one row per melody onset on a grid where one short row is an
// eighth note, held melody notes as long rows, quicker notes folded into their row as timed inner
// notes. Ticks are rescaled so one row is 240 ticks and seconds follow the row grid, so that a
// long tile's drawn length, the board's rhythm and the notes inside a row agree.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "song/MidiFile.h"
#include "song/SongGrid.h"
#include "song/SongTileData.h"

namespace com::velut::tolvek {

inline constexpr int kImportTickPerQuarterNote = 480;

struct MidiImportOptions {
    std::string track;  // melody track: its name, or its number counted from 1; empty: not chosen
    int channel = 0;    // melody channel 1..16; 0: not chosen
    int transpose = 0;  // semitones
};

struct MidiImportSummary {
    std::string melody;  // where the melody came from, in words
    int rows = 0;
    int longRows = 0;
    int dualRows = 0;
    int notes = 0;
    int lowestKey = 0;
    int highestKey = 0;
    int octaveShiftedNotes = 0;  // moved by octaves into the piano's range
    double playSeconds = 0.0;    // length in play (songLengthSeconds at the game's speed ratio)
    double fileSeconds = 0.0;    // length at the file's own tempo
    std::vector<std::string> warnings;
};

struct MidiImportResult {
    std::shared_ptr<SongTileData> song;
    MidiImportSummary summary;
};

// None when there is nothing to lay out or the options name no melody in the file (*error says
// which). Channel 10 is percussion and never part of a song.
std::optional<MidiImportResult> importMidiSong(const MidiFile& file,
                                               const MidiImportOptions& options,
                                               std::string* error = nullptr);

// One line for the author: rows, long rows, notes, range and length.
std::string describeImport(const MidiImportSummary& summary);

}  // namespace com::velut::tolvek
