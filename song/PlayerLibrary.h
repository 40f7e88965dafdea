#pragma once
// The player's own songs: MIDI files imported into the data folder, beside the progress store, as
// <data>/songs/KEY.json with their entries in <data>/songs/catalogue.json. The game lists them
// after the shipped catalogue, free. Every key starts with "my-", which no shipped key may, and is
// made of [a-z0-9-] only, so a title never reaches outside the folder. Each file is written beside
// and renamed into place (the song before its entry), so a kill never leaves a half catalogue.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "song/MidiImport.h"
#include "song/SongTileData.h"

namespace engine {
class Resources;
}

namespace com::velut::tolvek {

inline constexpr std::string_view kLibraryKeyPrefix = "my-";

struct LibrarySong {
    std::string key;
    std::string title;
    std::string composer;
};

// A song of the library as the song list shows it: `problem` says why it cannot be played
// (empty when it loads).
struct LibraryEntry {
    LibrarySong song;
    std::string problem;
};

// <dataDir>/songs
std::filesystem::path libraryFolder(const std::filesystem::path& dataDir);

// A key of the player's library: the prefix, then lower-case letters, digits and single '-'.
bool isLibraryKey(std::string_view key);
// The key a title is stored under before any clash is resolved: "my-" and the title's letters and
// digits, lower-cased, the rest joined by '-' ("my-song" when nothing is left).
std::string libraryKeyFor(std::string_view title);

// The keys of the shipped catalogue (songs/catalogue in the assets); none when it cannot be read.
std::vector<std::string> shippedSongKeys(engine::Resources& resources);

// The library's entries in the order they were added; none when there is no library yet. When the
// catalogue cannot be read, none, with *error saying why.
std::vector<LibrarySong> readLibrary(const std::filesystem::path& dataDir,
                                     std::string* error = nullptr);

// Every entry, each with the reason it does not load; a key that is not a library key or is a
// shipped song's is listed with that reason. *error as readLibrary's.
std::vector<LibraryEntry> listLibrary(const std::filesystem::path& dataDir,
                                      const std::vector<std::string>& shippedKeys,
                                      std::string* error = nullptr);

// The song stored under a library key; none with *error saying why.
std::shared_ptr<SongTileData> loadLibrarySong(const std::filesystem::path& dataDir,
                                              std::string_view key, std::string* error = nullptr);

// The song a key names: the shipped song, else (when the game has a data folder) the player's.
std::shared_ptr<SongTileData> loadSongByKey(engine::Resources& resources, std::string_view key,
                                            std::string* error = nullptr);

// An argument naming a song file rather than a key: it ends in .json, .mid or .midi.
bool isSongFileArgument(std::string_view argument);
// A song file: a song (.json) as the game stores it, or a MIDI file imported with the default
// options and checked as the library's songs are. None with *error saying why.
std::shared_ptr<SongTileData> loadSongFile(const std::filesystem::path& file,
                                           std::string* error = nullptr);

struct LibraryAddOptions {
    MidiImportOptions import;
    std::string title;     // empty: the MIDI's track name, else the file's name
    std::string composer;  // may stay empty
};

struct LibraryAddResult {
    LibrarySong song;
    MidiImportSummary summary;
    std::vector<std::string> warnings;  // the importer's and the song checker's, in plain words
};

// Imports the MIDI file into the library, checked as the shipped songs are: a song that fails its
// check is refused. None with *error saying why (in words for the player); nothing is written then.
std::optional<LibraryAddResult> addToLibrary(const std::filesystem::path& dataDir,
                                             const std::filesystem::path& midiFile,
                                             const LibraryAddOptions& options,
                                             const std::vector<std::string>& shippedKeys,
                                             std::string* error = nullptr);

// Takes the song out of the library (its stored stars stay). False with *error when it is not
// there or the catalogue cannot be written.
bool removeFromLibrary(const std::filesystem::path& dataDir, std::string_view key,
                       std::string* error = nullptr);

// Writes `text` to a new temporary file beside `output` and renames it over; false with *problem.
bool writeFileAtomically(const std::filesystem::path& output, const std::string& text,
                         std::string& problem);

}  // namespace com::velut::tolvek
