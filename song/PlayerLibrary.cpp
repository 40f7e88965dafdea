/*
 * Keeps the player's own songs on disk: one JSON catalogue and one JSON song file per key, side by
 * side in the library folder. Adding a song imports and checks the MIDI file, picks a free key,
 * then writes the song file and after it the catalogue; removing updates the catalogue first and
 * deletes the file last. The catalogue is read again on each call, so no list is held in memory
 * between calls. Both changing operations stop when the existing catalogue cannot be read, rather
 * than write a new one over it.
 */
#include "song/PlayerLibrary.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/resources.h"
#include "song/FileUtilities.h"
#include "song/MidiFile.h"
#include "song/SaveBinarySongDataSystem.h"
#include "song/SongChecker.h"

namespace com::velut::tolvek {

namespace {

namespace fs = std::filesystem;

constexpr const char* kCatalogueFile = "catalogue.json";
// Long enough for any title a person types, short enough for a file name and a stored key.
constexpr std::size_t kMaxSlug = 40;
// Highest number tried as a key suffix. The longest, "-1000", has five characters and fits the
// eight that `isLibraryKey` allows beyond the slug.
constexpr int kMaxClashes = 1000;

// A missing member and one that is not a string both come back empty, so callers test only for
// empty. `contains` must come first, since indexing a const object with an absent key is
// undefined.
std::string textMember(const nlohmann::json& o, const char* name) {
    return o.contains(name) && o[name].is_string() ? o[name].get<std::string>() : std::string();
}

// Writes the entries in the order given, so a newly added song comes last. `readLibrary` reads
// back the same three members.
std::string dumpCatalogue(const std::vector<LibrarySong>& songs) {
    nlohmann::json list = nlohmann::json::array();
    for (const LibrarySong& s : songs)
        list.push_back({{"key", s.key}, {"title", s.title}, {"composer", s.composer}});
    // A title from a MIDI file may hold any bytes: those that are not UTF-8 become U+FFFD.
    return nlohmann::json{{"songs", list}}.dump(2, ' ', false,
                                                nlohmann::json::error_handler_t::replace) +
           "\n";
}

bool readBytes(const fs::path& file, std::vector<uint8_t>& bytes, std::string& problem) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    // Folders and devices are refused here. `ec` from the size query is tested before the second
    // call overwrites it.
    if (ec || !fs::is_regular_file(file, ec)) {
        problem = file.string() + ": cannot read the file";
        return false;
    }
    // Checked before reading, so an oversized file is not loaded into memory. `loadSongFile`
    // passes JSON songs through here too, so the limit covers them as well.
    if (size > kMaxMidiFileBytes) {
        problem = file.string() + ": the file is larger than " +
                  std::to_string(kMaxMidiFileBytes >> 20) + " MiB, too large for a MIDI song";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that could not be opened has the fail bit set without the end-of-file bit. The
    // iterators then yield nothing, and only this test tells that apart from an empty file.
    if (!in.good() && !in.eof()) {
        problem = file.string() + ": cannot read the file";
        return false;
    }
    return true;
}

// The first track with a name gives the title, otherwise the file name without its extension:
// "waltz.mid" becomes "waltz".
std::string defaultTitle(const MidiFile& midi, const fs::path& file) {
    for (const MidiTrack& t : midi.tracks)
        if (!t.name.empty()) return t.name;
    return file.stem().string();
}

// Shipped and player songs share one set of keys. `loadSongByKey` looks among the shipped ones
// first, so a library song under a shipped key could not be reached.
bool taken(const std::string& key, const std::vector<LibrarySong>& library,
           const std::vector<std::string>& shippedKeys) {
    return std::find(shippedKeys.begin(), shippedKeys.end(), key) != shippedKeys.end() ||
           std::any_of(library.begin(), library.end(),
                       [&](const LibrarySong& s) { return s.key == key; });
}

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// The parsed file is kept beside the result because `addToLibrary` takes the default title from
// its track names.
struct ImportedMidi {
    std::optional<MidiFile> midi;
    MidiImportResult result;
};

// The MIDI file read, laid out as a song and checked; none with `problem` in words for the player.
std::optional<ImportedMidi> importMidiFile(const fs::path& file, const MidiImportOptions& options,
                                           std::string& problem) {
    std::vector<uint8_t> bytes;
    if (!readBytes(file, bytes, problem)) return std::nullopt;
    ImportedMidi out;
    MidiReadError readError;
    out.midi = readMidiFile(bytes, &readError);
    if (!out.midi) {
        problem = file.string() + " is not a MIDI file that can be read (at byte " +
                  std::to_string(readError.offset) + ": " + readError.message + ")";
        return std::nullopt;
    }
    // On failure `importMidiSong` puts its reason into `problem`, and the file name is added in
    // front. On success `problem` stays untouched, which `addToLibrary` relies on.
    std::optional<MidiImportResult> imported = importMidiSong(*out.midi, options, &problem);
    if (!imported) {
        problem = file.string() + ": " + problem;
        return std::nullopt;
    }
    const std::vector<SongProblem> problems = checkSong(*imported->song);
    if (!problems.empty()) {
        // Only the first problem is spelled out and the rest are counted: three problems end in ",
        // and 2 more".
        problem = file.string() + ": the song fails its check (" +
                  describeProblem(problems.front()) +
                  (problems.size() > 1 ? ", and " + std::to_string(problems.size() - 1) + " more"
                                       : std::string()) +
                  ")";
        return std::nullopt;
    }
    out.result = std::move(*imported);
    return out;
}

}  // namespace

fs::path libraryFolder(const fs::path& dataDir) {
    return dataDir / "songs";
}

// A key becomes part of a file name, so only lower-case letters, digits and single inner dashes
// may follow the prefix; a slash or a dot fails. The extra eight characters leave room for the
// number added when titles clash.
bool isLibraryKey(std::string_view key) {
    if (!key.starts_with(kLibraryKeyPrefix) || key.size() == kLibraryKeyPrefix.size() ||
        key.size() > kLibraryKeyPrefix.size() + kMaxSlug + 8)
        return false;
    // Starting with a dash lets one test reject both a leading and a doubled dash. A trailing dash
    // is caught by the final return.
    char previous = '-';
    for (char c : key.substr(kLibraryKeyPrefix.size())) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        if (!ok || (c == '-' && previous == '-')) return false;
        previous = c;
    }
    return previous != '-';
}

// Each run of other characters becomes one dash, and dashes at the ends are dropped: "Moonlight
// Sonata (1st)" gives "moonlight-sonata-1st". Bytes outside ASCII count as other characters.
std::string libraryKeyFor(std::string_view title) {
    std::string slug;
    for (char c : title) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        const bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (keep) {
            // Tested only before a letter or digit, so a dash may briefly make the slug one longer
            // than the limit; the trimming after the loop removes it.
            if (slug.size() >= kMaxSlug) break;
            slug += c;
        } else if (!slug.empty() && slug.back() != '-') {
            slug += '-';
        }
    }
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
    // A title without any ASCII letter or digit would leave only the prefix, which `isLibraryKey`
    // rejects.
    if (slug.empty()) slug = "song";
    return std::string(kLibraryKeyPrefix) + slug;
}

// A missing or malformed catalogue yields an empty list without an error, and entries lacking a
// text key are skipped.
std::vector<std::string> shippedSongKeys(engine::Resources& resources) {
    std::vector<std::string> keys;
    const std::optional<std::string> text = resources.loadText("songs/catalogue");
    if (!text) return keys;
    // With exceptions turned off, bad JSON gives a discarded value, which is no object and so
    // fails the next test.
    const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_object() || !doc.contains("songs") || !doc["songs"].is_array()) return keys;
    for (const nlohmann::json& song : doc["songs"])
        if (song.is_object() && !textMember(song, "key").empty())
            keys.push_back(textMember(song, "key"));
    return keys;
}

// An absent catalogue is an empty library and no error. An unreadable or malformed one also
// returns an empty list but sets `error`, so a caller about to write the catalogue has to look at
// the error and not just at the list.
std::vector<LibrarySong> readLibrary(const fs::path& dataDir, std::string* error) {
    std::vector<LibrarySong> songs;
    const fs::path file = libraryFolder(dataDir) / kCatalogueFile;
    std::error_code ec;
    if (!fs::exists(file, ec)) return songs;
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    // Tested before the parse result, so a failed read is not reported as a damaged catalogue.
    if (!in.good() && !in.eof()) {
        setError(error, file.string() + ": cannot read the file");
        return songs;
    }
    if (!doc.is_object() || !doc.contains("songs") || !doc["songs"].is_array()) {
        setError(error, file.string() +
                            " holds no list of songs: move it away and add the songs "
                            "again");
        return songs;
    }
    for (const nlohmann::json& song : doc["songs"]) {
        if (!song.is_object() || textMember(song, "key").empty()) continue;
        LibrarySong s{textMember(song, "key"), textMember(song, "title"),
                      textMember(song, "composer")};
        if (s.title.empty()) s.title = s.key;
        songs.push_back(std::move(s));
    }
    return songs;
}

std::shared_ptr<SongTileData> loadLibrarySong(const fs::path& dataDir, std::string_view key,
                                              std::string* error) {
    // Comes before the path is built, because the key is used as the file name.
    if (!isLibraryKey(key)) {
        setError(error, "\"" + std::string(key) + "\" is not a key of the player's songs");
        return nullptr;
    }
    const fs::path file = libraryFolder(dataDir) / (std::string(key) + ".json");
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        setError(error, "its song file " + file.string() + " is missing: add the MIDI again");
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        setError(error, "its song file " + file.string() + " cannot be read");
        return nullptr;
    }
    std::string reason;
    auto song = parseSong(text, &reason);
    if (!song)
        setError(error, "its song file " + file.string() + " is not a song (" + reason +
                            "): add the MIDI again");
    return song;
}

// Loads each song in full just to learn whether it can be loaded, and drops the result. An entry
// whose `problem` is empty loaded without trouble.
std::vector<LibraryEntry> listLibrary(const fs::path& dataDir,
                                      const std::vector<std::string>& shippedKeys,
                                      std::string* error) {
    std::vector<LibraryEntry> entries;
    for (LibrarySong& s : readLibrary(dataDir, error)) {
        LibraryEntry e{std::move(s), {}};
        // `s` has been moved from by now, so the key is read from `e.song`.
        if (std::find(shippedKeys.begin(), shippedKeys.end(), e.song.key) != shippedKeys.end())
            e.problem = "its key is a shipped song's: remove it and add the MIDI again";
        else
            loadLibrarySong(dataDir, e.song.key, &e.problem);
        entries.push_back(std::move(e));
    }
    return entries;
}

std::shared_ptr<SongTileData> loadSongByKey(engine::Resources& resources, std::string_view key,
                                            std::string* error) {
    std::string reason;
    auto song = SaveBinarySongDataSystem::LoadTileDataFromResource(resources, key, &reason);
    // The player's folder is searched only when there is no shipped song under the key. A shipped
    // song that exists but fails to load reports its own reason. The comparison depends on the
    // exact text "no resource" from the resource loader.
    if (song || reason != "no resource" || !isLibraryKey(key) ||
        FileUtilities::GetWritableDataFolder().empty()) {
        setError(error, reason);
        return song;
    }
    return loadLibrarySong(FileUtilities::GetWritableDataFolder(), key, error);
}

bool isSongFileArgument(std::string_view argument) {
    // A song key has no '.', so the extension tells; anything else is checked as a key.
    return argument.ends_with(".json") || argument.ends_with(".mid") || argument.ends_with(".midi");
}

// Plays a file without adding it to the library. The extension decides: MIDI files are imported
// with default options, and other files are parsed as song JSON.
std::shared_ptr<SongTileData> loadSongFile(const fs::path& file, std::string* error) {
    std::string problem;
    std::vector<uint8_t> bytes;
    const std::string ext = file.extension().string();
    if (ext == ".mid" || ext == ".midi") {
        std::optional<ImportedMidi> imported = importMidiFile(file, {}, problem);
        if (!imported) setError(error, problem);
        return imported ? imported->result.song : nullptr;
    }
    if (!readBytes(file, bytes, problem)) {
        setError(error, problem);
        return nullptr;
    }
    auto song = parseSong(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &problem);
    if (!song) setError(error, file.string() + " is not a song file (" + problem + ")");
    return song;
}

std::optional<LibraryAddResult> addToLibrary(const fs::path& dataDir, const fs::path& midiFile,
                                             const LibraryAddOptions& options,
                                             const std::vector<std::string>& shippedKeys,
                                             std::string* error) {
    std::string problem;
    std::optional<ImportedMidi> read = importMidiFile(midiFile, options.import, problem);
    if (!read) {
        setError(error, problem);
        return std::nullopt;
    }
    const MidiImportResult& imported = read->result;

    std::vector<LibrarySong> library = readLibrary(dataDir, &problem);
    // `problem` is still empty after a successful import, so text here comes from `readLibrary`.
    // Going on would replace the unreadable catalogue with one holding only the new song.
    if (!problem.empty()) {
        setError(error, problem);
        return std::nullopt;
    }
    LibraryAddResult result;
    result.summary = imported.summary;
    result.warnings = imported.summary.warnings;
    // A dense song is still added; the warning goes only into the result's own list, not into the
    // summary's.
    if (const auto dense = densityWarning(*imported.song))
        result.warnings.push_back(describeProblem(*dense));
    result.song.title = options.title.empty() ? defaultTitle(*read->midi, midiFile) : options.title;
    result.song.composer = options.composer;
    const std::string base = libraryKeyFor(result.song.title);
    result.song.key = base;
    // Tries the plain key, then suffixes from 2 upwards: with "waltz" and "waltz-2" taken after
    // the prefix, the third song gets "waltz-3". The loop gives up once suffix 1000 is taken too.
    for (int n = 2; taken(result.song.key, library, shippedKeys); ++n) {
        if (n > kMaxClashes) {
            setError(error, "there are too many songs called \"" + result.song.title +
                                "\": give another --title");
            return std::nullopt;
        }
        result.song.key = base + "-" + std::to_string(n);
    }

    // The song first: a kill before the catalogue is written leaves an unlisted file, never an
    // entry without its song.
    const fs::path folder = libraryFolder(dataDir);
    if (!writeFileAtomically(folder / (result.song.key + ".json"), dumpSong(*imported.song),
                             problem)) {
        setError(error, problem);
        return std::nullopt;
    }
    library.push_back(result.song);
    if (!writeFileAtomically(folder / kCatalogueFile, dumpCatalogue(library), problem)) {
        std::error_code ec;
        // Takes back the song file just written, so a failed add leaves no unlisted file.
        // `problem` keeps the reason of the catalogue failure, as the removal reports into `ec`.
        fs::remove(folder / (result.song.key + ".json"), ec);
        setError(error, problem);
        return std::nullopt;
    }
    return result;
}

// The catalogue is rewritten before the song file is deleted. If the process stops in between, a
// file without an entry remains, not an entry without its file.
bool removeFromLibrary(const fs::path& dataDir, std::string_view key, std::string* error) {
    std::string problem;
    std::vector<LibrarySong> library = readLibrary(dataDir, &problem);
    if (!problem.empty()) {
        setError(error, problem);
        return false;
    }
    const auto found = std::find_if(library.begin(), library.end(),
                                    [&](const LibrarySong& s) { return s.key == key; });
    if (found == library.end()) {
        setError(error, "no song " + std::string(key) + " in the library at " +
                            libraryFolder(dataDir).string());
        return false;
    }
    library.erase(found);
    const fs::path folder = libraryFolder(dataDir);
    if (!writeFileAtomically(folder / kCatalogueFile, dumpCatalogue(library), problem)) {
        setError(error, problem);
        return false;
    }
    // The entry is gone; its file only when its key can name no other file.
    if (isLibraryKey(key)) {
        std::error_code ec;
        // A failed deletion is ignored: the song is already out of the catalogue, so the call
        // still succeeds.
        fs::remove(folder / (std::string(key) + ".json"), ec);
    }
    return true;
}

bool writeFileAtomically(const fs::path& output, const std::string& text, std::string& problem) {
    std::error_code ec;
    // An error here is not examined, since opening the temporary file then fails and reports the
    // cause.
    if (output.has_parent_path()) fs::create_directories(output.parent_path(), ec);
    // Written beside and renamed over, so a failed write never leaves a partial file behind.
    // The temporary is a new file of our own (O_EXCL, no link followed), even in a shared /tmp.
    fs::path temporary;
    int fd = -1;
    // A name already in use moves on to the next number, and any other error ends the search.
    // Process 4321 writing "a.json" first tries "a.json.tmp-4321-0". The suffix keeps the
    // temporary in the target's folder, so the rename stays within one directory.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = output;
        temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        problem = "cannot create " + temporary.string() + ": " + std::strerror(errno);
        return false;
    }
    bool written = true;
    for (std::size_t done = 0; written && done < text.size();) {
        // `write` may take fewer bytes than asked, so the loop goes on from `done`. An interrupted
        // call is repeated, and any other error or a count of zero ends the loop as a failure.
        // Empty text skips the loop and produces an empty file.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) done += std::size_t(n);
    }
    // On the disk before the rename, so the name never points at a file the kernel lost.
    written = ::fsync(fd) == 0 && written;
    // The call stands left of `&&` so that the descriptor is closed even when an earlier step
    // failed. A failed close also counts as a failed write.
    written = ::close(fd) == 0 && written;
    if (!written) {
        fs::remove(temporary, ec);
        problem = "cannot write " + temporary.string();
        return false;
    }
    // On POSIX a rename replaces an existing target in one step, so readers see either the old
    // file or the complete new one.
    fs::rename(temporary, output, ec);
    if (ec) {
        fs::remove(temporary, ec);
        problem = "cannot move the file into place at " + output.string();
        return false;
    }
    return true;
}

}  // namespace com::velut::tolvek
