#pragma once
// The song model: one song file becomes one SongTileData, a list of rows each of which becomes one
// tile and carries the piano notes that sound when it is played. Plain records, no behaviour.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

// One piano note of a row. Declared outside the game's namespace, as the song files expect.
struct NoteData {
    float timeAppear = 0.0f;  // seconds; only differences within a row matter
    int32_t nodeID = 0;       // MIDI note number, 21..108 audible
    float duration = 0.0f;    // seconds, carried
    int32_t durationInTick = 0;
    int32_t tickAppear = 0;
    float volume = 0.0f;  // gain, 1 = full
};

void to_json(nlohmann::json& j, const NoteData& note);
// Strict: a wrong member type or a missing list throws nlohmann::json::exception.
void from_json(const nlohmann::json& j, NoteData& note);

namespace com::velut::tolvek {

// Stored in song files as its integer value.
enum class TileType : int32_t {
    Empty = 0,
    Normal = 1,
    Tapped = 2,
    Bonus = 3,
    Heart = 4,
    Error = 5,
    LongNoteHead = 6,
    LongNote = 7,
    LongNoteTapped = 8,
    Dual = 9,
    Big = 10,
};

// The song catalogue record the model declares; nothing fills or reads it.
struct SongDataModel {};

// Non-owning reference to a scene transform; declared by the model, never set or read.
using TransformReference = const void*;

// One row of the song, which becomes exactly one tile.
struct TileData {
    std::vector<NoteData> notes;  // in time order; notes[0] is the row's timing reference
    TileType type = TileType::Empty;
    TileType subType = TileType::Normal;
    float soundDelay = 0.0f;              // seconds
    float startTime = 0.0f;               // seconds, carried
    float startTimeInTicks = 0.0f;        // carried
    int32_t durationInTicks = 0;          // long-row score
    float duration = 0.0f;                // seconds, long-tile height
    int32_t score = 0;                    // rewritten when the row is generated
    bool lastile = false;                 // set on the last row when generated
    TransformReference postra = nullptr;  // never serialised
};

// Rows are shared by reference between the loaded song, the game logic and the tiles, and are
// changed in place by generation (score, lastile): never share one list between two songs.
using TileList = std::vector<std::shared_ptr<TileData>>;

struct SongTileData {
    SongDataModel songDataModel;
    std::shared_ptr<TileList> titledata = std::make_shared<TileList>();
    float BPM = 0.0f;
    int32_t tickPerQuarterNote = 0;
    int32_t denominator = 0;
};

void to_json(nlohmann::json& j, const TileData& row);
void from_json(const nlohmann::json& j, TileData& row);
void to_json(nlohmann::json& j, const SongDataModel& model);
void to_json(nlohmann::json& j, const SongTileData& song);
void from_json(const nlohmann::json& j, SongTileData& song);

// Song times in seconds (of notes and rows) lie within a day either way of zero; a file with one
// beyond is refused.
inline constexpr double kSongTimeLimitSeconds = 86400.0;

// Maps song file text onto a new song; none (and *error set to the reason) when the text is not
// JSON or does not map onto the model. A member that is null counts as absent; an integer field
// takes a real number of whole value (480.0). Never throws.
std::shared_ptr<SongTileData> parseSong(std::string_view json, std::string* error = nullptr);
// parseSong's answer, always through a whole JSON document: the reader parseSong falls back on for
// anything but a plain well-formed song (and whose messages it gives). For checking the two agree.
std::shared_ptr<SongTileData> parseSongDocument(std::string_view json,
                                                std::string* error = nullptr);

// How long the song lasts in play, in seconds from the first tap, when every row is played on
// time at the speed ratio (row k is tapped once the rows before it have lasted their durations
// over the ratio): until the last row has passed or its last note is due, whichever is later.
// A row without a finite positive duration takes no time; none for a ratio that is not above 0.
double songLengthSeconds(const SongTileData& song, float speedRatio);

// The song as compact JSON with every non-ASCII character escaped, so it survives ASCII encoding.
std::string dumpSong(const SongTileData& song);

}  // namespace com::velut::tolvek
