/*
 * Turns a command line into one of five jobs: import a MIDI file to a song file, check named
 * songs, check a whole songs folder, add a tune to the player's library or remove one. The
 * arguments are first parsed into a Command, and contradictory combinations are refused there, so
 * the job functions rely on its fields without checking them again. Each job prints its results to
 * one stream and its problems and warnings to the other, and returns the exit code. Warnings never
 * change that code. An import writes its output only as the last step, after the song has passed
 * its check.
 */
#include "tools/import/ImportCommand.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <system_error>

#include "engine/resources.h"
#include "engine/store.h"
#include "song/MidiFile.h"
#include "song/MidiImport.h"
#include "song/PlayerLibrary.h"
#include "song/SaveBinarySongDataSystem.h"
#include "song/SongChecker.h"

namespace com::velut::tolvek {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: tolvek-import [--track NAME|N] [--channel N] [--transpose N] INPUT.mid OUTPUT.json\n"
    "       tolvek-import [--assets DIR] --check KEY...\n"
    "       tolvek-import [--assets DIR] --check-all\n"
    "       tolvek-import --add INPUT.mid [--title T] [--composer C] [--track ...] [--data-dir "
    "DIR]\n"
    "       tolvek-import --remove KEY [--data-dir DIR]\n"
    "  --track NAME|N   take the melody from the track of that name, or the Nth track (from 1)\n"
    "  --channel N      take the melody from MIDI channel N (1-16)\n"
    "  --transpose N    move every note by N semitones\n"
    "  --check KEY...   load songs/KEY from the assets folder and check them; a song file\n"
    "                   (FILE.json or FILE.mid) is checked where it is\n"
    "  --check-all      check every song in the assets folder's songs/\n"
    "  --assets DIR     the assets folder (default: TOLVEK_ASSETS, else assets beside the tool,\n"
    "                   else ../share/tolvek from it, as installed)\n"
    "  --add INPUT.mid  import the MIDI file into the player's own songs, which the game lists\n"
    "                   after its own under \"Mine\"\n"
    "  --title T        the added song's title (default: the MIDI's track name, else its file "
    "name)\n"
    "  --composer C     the added song's composer\n"
    "  --remove KEY     take the player's song KEY out of the library (its stars stay stored)\n"
    "  --data-dir DIR   the game's data folder (default $XDG_DATA_HOME/tolvek, else\n"
    "                   ~/.local/share/tolvek), as the game's --data-dir\n"
    "  --version        print the version and exit\n"
    "Exit codes: 0 done, 1 a song failed its check or could not be written, 2 a command line it\n"
    "does not take (or an output it will not write), 3 an input that is missing or malformed.\n";

constexpr const char* kCatalogueName = "catalogue";

// The whole text must be one number: "+3" gives 3, while "3x", "+" and a number too big for an int
// are refused. The plus is skipped by hand because from_chars does not take one.
bool parseInt(const std::string& text, int& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end && begin != end;
}

// The optional fields tell an option that was not given from one given an empty text: parseArgs
// refuses an empty title but accepts a missing one.
struct Command {
    MidiImportOptions import;
    std::string assets;
    bool check = false;
    bool checkAll = false;
    bool help = false;
    bool version = false;
    std::optional<std::string> add;     // the MIDI file to add to the player's library
    std::optional<std::string> remove;  // the library key to take out
    std::optional<std::string> title;
    std::optional<std::string> composer;
    std::string dataDir;
    std::vector<std::string> positional;
};

// Works in two passes: the loop reads the options and checks each value by itself, then the rules
// below look at how they combine. On false, the problem holds the text to show, and the command
// may be half filled.
bool parseArgs(const std::vector<std::string>& args, Command& cmd, std::string& problem) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves the loop past it, whatever it looks like. That is why
        // "--transpose -3" works: the -3 is never seen as an option of its own.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                problem = a + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        auto number = [&](int& into) {
            std::string v;
            if (!value(v)) return false;
            if (!parseInt(v, into)) {
                problem = a + " needs a whole number, not \"" + v + "\"";
                return false;
            }
            return true;
        };
        if (a == "--track") {
            if (!value(cmd.import.track)) return false;
            if (cmd.import.track.empty()) {
                problem = "--track needs a name or a number";
                return false;
            }
        } else if (a == "--channel") {
            if (!number(cmd.import.channel)) return false;
            if (cmd.import.channel < 1 || cmd.import.channel > 16) {
                problem = "--channel must be 1 to 16";
                return false;
            }
        } else if (a == "--transpose") {
            if (!number(cmd.import.transpose)) return false;
            if (cmd.import.transpose < -48 || cmd.import.transpose > 48) {
                problem = "--transpose must be -48 to 48 semitones";
                return false;
            }
        } else if (a == "--assets") {
            if (!value(cmd.assets)) return false;
        } else if (a == "--add") {
            // The emplace marks the option as given before its value is read, so an empty value
            // still counts as --add and is caught further down.
            if (!value(cmd.add.emplace())) return false;
        } else if (a == "--remove") {
            if (!value(cmd.remove.emplace())) return false;
        } else if (a == "--title") {
            if (!value(cmd.title.emplace())) return false;
        } else if (a == "--composer") {
            if (!value(cmd.composer.emplace())) return false;
        } else if (a == "--data-dir") {
            if (!value(cmd.dataDir)) return false;
            if (cmd.dataDir.empty()) {
                problem = "--data-dir needs a folder, not an empty text";
                return false;
            }
        } else if (a == "--check") {
            cmd.check = true;
        } else if (a == "--check-all") {
            cmd.checkAll = true;
        } else if (a == "--help" || a == "-h") {
            cmd.help = true;
        } else if (a == "--version") {
            cmd.version = true;
        } else if (a == "--") {
            // Everything after "--" is a name, even with a leading dash, so a file called
            // "-tune.mid" can be given.
            cmd.positional.insert(cmd.positional.end(), args.begin() + std::ptrdiff_t(i) + 1,
                                  args.end());
            break;
        } else if (a.size() > 1 && a[0] == '-') {
            problem = "unknown option " + a;
            return false;
        } else {
            // A lone "-" also lands here, because an option needs at least two characters.
            cmd.positional.push_back(a);
        }
    }
    // Help and version skip the combination rules, but not the loop: an unknown option beside
    // --help is still an error.
    if (cmd.help || cmd.version) return true;
    if (cmd.add && cmd.remove) {
        problem = "--add and --remove do not go together";
        return false;
    }
    if ((cmd.add || cmd.remove) && (cmd.check || cmd.checkAll || !cmd.positional.empty())) {
        problem = std::string(cmd.add ? "--add" : "--remove") +
                  " takes no song keys or output file and no --check";
        return false;
    }
    if (cmd.add && cmd.add->empty()) {
        problem = "--add needs a MIDI file";
        return false;
    }
    // Only keys of the player's own songs pass, so a shipped song's key is turned down before the
    // library is touched.
    if (cmd.remove && !isLibraryKey(*cmd.remove)) {
        problem = "\"" + *cmd.remove + "\" is not a key of the player's songs (they start with " +
                  std::string(kLibraryKeyPrefix) + ")";
        return false;
    }
    // The limit counts bytes, not letters: in UTF-8 an accented letter takes two or more of the
    // 200.
    if (cmd.title && (cmd.title->empty() || cmd.title->size() > 200)) {
        problem = "--title needs a text of 1 to 200 bytes";
        return false;
    }
    if ((cmd.title || cmd.composer) && !cmd.add) {
        problem = "--title and --composer go with --add";
        return false;
    }
    if (!cmd.dataDir.empty() && !cmd.add && !cmd.remove) {
        problem = "--data-dir goes with --add or --remove";
        return false;
    }
    // Adding and removing must leave here, since they have no positional arguments and the last
    // rule would demand two.
    if (cmd.add || cmd.remove) return true;
    if (cmd.check && cmd.checkAll) {
        problem = "--check and --check-all do not go together";
        return false;
    }
    if (cmd.check && cmd.positional.empty()) {
        problem = "--check needs at least one song key";
        return false;
    }
    if (cmd.checkAll && !cmd.positional.empty()) {
        problem = "--check-all takes no song keys";
        return false;
    }
    // This rule is what lets importFile read positional[0] and positional[1] without looking at
    // the size.
    if (!cmd.check && !cmd.checkAll && cmd.positional.size() != 2) {
        problem = "give one INPUT.mid and one OUTPUT.json";
        return false;
    }
    return true;
}

// One bad song does not stop the run: each key is loaded and checked in turn and the failures are
// counted. A song adds one to the count however many problems it has, and a single failure makes
// the result kImportFailed.
int checkSongs(const Command& cmd, std::vector<std::string> keys, std::ostream& out,
               std::ostream& err, const char* argv0) {
    const fs::path assets =
        cmd.assets.empty() ? engine::Resources::findAssetsDir(argv0) : fs::path(cmd.assets);
    if (cmd.checkAll) {
        // With the error code, a folder that cannot be opened gives an empty listing instead of an
        // exception, and the empty key list is then reported below.
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(assets / "songs", ec)) {
            const fs::path& p = e.path();
            // The catalogue lies in the same folder with the same extension but is no song, so it
            // is left out by its name.
            if (p.extension() == ".json" && p.stem() != kCatalogueName) keys.push_back(p.stem());
        }
        // A directory listing comes in no fixed order; sorting keeps the report the same from run
        // to run.
        std::sort(keys.begin(), keys.end());
        if (keys.empty()) {
            err << "tolvek-import: no songs in " << (assets / "songs").string() << "\n";
            return kImportFailed;
        }
    }
    engine::Resources resources(assets);
    int failed = 0;
    for (const std::string& key : keys) {
        std::string error;
        // An argument that names a song file is loaded from where it is; anything else is taken as
        // a key in the assets folder.
        auto song = isSongFileArgument(key) ? loadSongFile(key, &error)
                                            : SaveBinarySongDataSystem::LoadTileDataFromResource(
                                                  resources, key, &error);
        if (!song) {
            err << key << ": cannot load: " << error << "\n";
            ++failed;
            continue;
        }
        const std::vector<SongProblem> problems = checkSong(*song);
        // A dense song is only warned about: it is not counted as failed and can still be reported
        // as ok.
        if (const auto dense = densityWarning(*song))
            err << key << ": warning: " << describeProblem(*dense) << "\n";
        int longRows = 0;
        for (const auto& row : *song->titledata) {
            // A row may be null. It still counts in the total printed below, but not among the
            // long ones.
            if (row && row->type == TileType::LongNote) ++longRows;
        }
        if (problems.empty()) {
            out << key << ": ok, " << song->titledata->size() << " rows (" << longRows
                << " long)\n";
        } else {
            ++failed;
            for (const SongProblem& p : problems) err << key << ": " << describeProblem(p) << "\n";
        }
    }
    if (failed > 0) {
        err << failed << " of " << keys.size() << " songs failed\n";
        return kImportFailed;
    }
    return kImportOk;
}

// The output may be a new name or a regular file to replace, never the input itself (under any
// name, link or spelling) and never a device, folder, pipe or link, which the rename into place
// would replace with a regular file.
bool checkOutput(const fs::path& input, const fs::path& output, std::string& problem) {
    std::error_code ec;
    // Compares the files themselves rather than the spelling of the paths, so a hard link to the
    // input is caught too. An error here, as with an output that does not exist yet, is no
    // refusal: the status check below decides.
    if (fs::equivalent(input, output, ec) && !ec) {
        problem = output.string() + " is the input file: give another OUTPUT.json";
        return false;
    }
    // Looks at the link itself, not at its target, so a link to a regular file is still refused. A
    // missing file can set the error code as well, which is why not_found is let through in the
    // next test.
    const fs::file_status status = fs::symlink_status(output, ec);
    if (ec && status.type() != fs::file_type::not_found) {
        problem = "cannot look at " + output.string() + ": " + ec.message();
        return false;
    }
    if (status.type() != fs::file_type::not_found && status.type() != fs::file_type::regular) {
        problem = output.string() + " is not a regular file: give a new name or a song file";
        return false;
    }
    return true;
}

// The steps go from cheap to costly, and each failure returns before anything is written. A
// missing, oversized or malformed input gives kImportBadInput, an unsuitable output kImportUsage,
// and a tune that makes no valid song kImportFailed.
int importFile(const Command& cmd, std::ostream& out, std::ostream& err) {
    const std::string& input = cmd.positional[0];
    const fs::path output = cmd.positional[1];
    std::string problem;
    std::error_code ec;
    const auto size = fs::file_size(input, ec);
    if (ec || !fs::is_regular_file(input, ec)) {
        err << "tolvek-import: " << input << ": cannot read the file\n";
        return kImportBadInput;
    }
    if (!checkOutput(input, output, problem)) {
        err << "tolvek-import: " << problem << "; nothing written\n";
        return kImportUsage;
    }
    // Compared before the file is read, so an oversized one is never loaded into memory.
    if (size > kMaxMidiFileBytes) {
        err << "tolvek-import: " << input << ": the file is larger than "
            << (kMaxMidiFileBytes >> 20) << " MiB\n";
        return kImportBadInput;
    }
    std::ifstream in(input, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (in.bad()) {
        err << "tolvek-import: " << input << ": cannot read the file\n";
        return kImportBadInput;
    }

    MidiReadError readError;
    const std::optional<MidiFile> midi = readMidiFile(bytes, &readError);
    if (!midi) {
        err << "tolvek-import: " << input << ": at byte " << readError.offset << ": "
            << readError.message << "\n";
        return kImportBadInput;
    }
    // The MIDI itself was well formed by this point, so a failure here, unlike one in reading it,
    // is not reported as bad input.
    const std::optional<MidiImportResult> result = importMidiSong(*midi, cmd.import, &problem);
    if (!result) {
        err << "tolvek-import: " << input << ": " << problem << "\n";
        return kImportFailed;
    }
    for (const std::string& w : result->summary.warnings) {
        err << "tolvek-import: " << input << ": warning: " << w << "\n";
    }
    if (const auto dense = densityWarning(*result->song))
        err << "tolvek-import: " << input << ": warning: " << describeProblem(*dense) << "\n";
    // The freshly made song goes through the same check as --check uses, so a song that would fail
    // there is not written here.
    const std::vector<SongProblem> problems = checkSong(*result->song);
    if (!problems.empty()) {
        for (const SongProblem& p : problems) {
            err << "tolvek-import: " << input << ": " << describeProblem(p) << "\n";
        }
        err << "tolvek-import: the song fails its check; nothing written\n";
        return kImportFailed;
    }
    if (!writeFileAtomically(output, dumpSong(*result->song), problem)) {
        err << "tolvek-import: " << problem << "\n";
        return kImportFailed;
    }
    out << output.string() << ": " << describeImport(result->summary) << "\n";
    return kImportOk;
}

// An empty path means that no folder is known, and the message has already been printed; callers
// only return their exit code.
fs::path dataFolder(const Command& cmd, std::ostream& err) {
    if (!cmd.dataDir.empty()) return cmd.dataDir;
    fs::path dir = engine::defaultDataDir();
    if (dir.empty()) err << "tolvek-import: no home folder is known: give --data-dir\n";
    return dir;
}

// The assets folder is needed even though the song goes to the data folder, because the new key
// has to differ from the shipped ones.
int addSong(const Command& cmd, std::ostream& out, std::ostream& err, const char* argv0) {
    const fs::path data = dataFolder(cmd, err);
    if (data.empty()) return kImportUsage;
    engine::Resources resources(cmd.assets.empty() ? engine::Resources::findAssetsDir(argv0)
                                                   : fs::path(cmd.assets));
    const std::vector<std::string> shipped = shippedSongKeys(resources);
    // An empty list is taken as a wrong assets folder and not as a game without songs: going on
    // would leave nothing to compare the new key with.
    if (shipped.empty()) {
        err << "tolvek-import: no shipped catalogue in " << resources.assetsDir().string()
            << "/songs: give --assets so the added song's key cannot clash with one of them\n";
        return kImportFailed;
    }
    LibraryAddOptions options;
    options.import = cmd.import;
    // An empty title can only mean that none was given, since parseArgs refuses an empty --title.
    // An empty composer may be either.
    options.title = cmd.title.value_or("");
    options.composer = cmd.composer.value_or("");
    std::string problem;
    const auto added = addToLibrary(data, *cmd.add, options, shipped, &problem);
    if (!added) {
        err << "tolvek-import: " << problem << "; nothing added\n";
        return kImportFailed;
    }
    for (const std::string& w : added->warnings)
        err << "tolvek-import: " << *cmd.add << ": warning: " << w << "\n";
    out << added->song.key << ": added \"" << added->song.title << "\" to "
        << libraryFolder(data).string() << ": " << describeImport(added->summary) << "\n";
    return kImportOk;
}

int removeSong(const Command& cmd, std::ostream& out, std::ostream& err) {
    const fs::path data = dataFolder(cmd, err);
    if (data.empty()) return kImportUsage;
    std::string problem;
    // The key can be read without a test because this function is called only when --remove was
    // given.
    if (!removeFromLibrary(data, *cmd.remove, &problem)) {
        err << "tolvek-import: " << problem << "\n";
        return kImportFailed;
    }
    out << *cmd.remove << ": removed from " << libraryFolder(data).string()
        << " (its stars stay stored)\n";
    return kImportOk;
}

}  // namespace

// The order below settles what wins: help before version, and both before any job. Among the jobs
// the order does not matter, since parseArgs lets at most one through; with none chosen, the two
// names left are an import.
int runImportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const char* argv0) {
    Command cmd;
    std::string problem;
    if (!parseArgs(args, cmd, problem)) {
        err << "tolvek-import: " << problem << " (see tolvek-import --help)\n";
        return kImportUsage;
    }
    if (cmd.help) {
        out << kUsage;
        return kImportOk;
    }
    if (cmd.version) {
        out << "tolvek-import " << TOLVEK_VERSION << "\n";
        return kImportOk;
    }
    if (cmd.add) return addSong(cmd, out, err, argv0);
    if (cmd.remove) return removeSong(cmd, out, err);
    if (cmd.check) return checkSongs(cmd, cmd.positional, out, err, argv0);
    // The key list starts empty and checkSongs fills it from the songs folder.
    if (cmd.checkAll) return checkSongs(cmd, {}, out, err, argv0);
    return importFile(cmd, out, err);
}

}  // namespace com::velut::tolvek
