#pragma once
// A Standard MIDI File (format 0 or 1) read into notes, tempo map and track names, for the song
// importer. The input is outside data: every length is checked against the bytes that are there,
// errors name the byte offset, and nothing recurses or loops without a bound.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace com::velut::tolvek {

struct MidiNote {
    int track = 0;     // index of the track chunk, from 0
    int channel = 0;   // 0..15
    int key = 0;       // 0..127
    int velocity = 0;  // 1..127 (a note-on with velocity 0 is a note-off)
    int64_t startTick = 0;
    int64_t endTick = 0;  // an unfinished note ends with its track
};

struct MidiTempo {
    int64_t tick = 0;
    int32_t microsPerQuarter = 500000;
};

struct MidiTrack {
    std::string name;  // the first track name meta event, empty if none
    int64_t endTick = 0;
    int noteCount = 0;
};

struct MidiFile {
    int format = 0;
    int ticksPerQuarter = 0;
    std::vector<MidiTrack> tracks;
    std::vector<MidiNote> notes;  // by start tick, then track, then key
    std::vector<MidiTempo>
        tempos;  // by tick; the first is at tick 0 (120 BPM when the file sets none)
    int timeSignatureNumerator = 4;
    int timeSignatureDenominator = 4;
    std::vector<std::string> warnings;  // oddities that were read past, in plain words

    // Seconds from the start of the file to the tick, through the tempo map.
    double secondsAt(int64_t tick) const;
    // The last tick of any track.
    int64_t endTick() const;
};

struct MidiReadError {
    std::string message;
    std::size_t offset = 0;  // byte offset in the file where the problem was found
};

// Files larger than this are refused before parsing: a song is a few kilobytes.
inline constexpr std::size_t kMaxMidiFileBytes = 64u * 1024u * 1024u;

// None on malformed or unsupported input, with *error naming the problem and its offset.
std::optional<MidiFile> readMidiFile(std::span<const uint8_t> bytes,
                                     MidiReadError* error = nullptr);

// "C4" for 60, "F#2" for 42.
std::string midiNoteName(int key);

}  // namespace com::velut::tolvek
