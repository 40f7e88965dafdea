#include "tools/import/ImportCommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <system_error>

#include "engine/resources.h"
#include "song/SaveBinarySongDataSystem.h"
#include "song/SongChecker.h"
#include "tools/import/MidiFile.h"
#include "tools/import/MidiImport.h"

namespace com::velut::tolvek {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: tolvek-import [--track NAME|N] [--channel N] [--transpose N] INPUT.mid OUTPUT.json\n"
    "       tolvek-import [--assets DIR] --check KEY...\n"
    "       tolvek-import [--assets DIR] --check-all\n"
    "  --track NAME|N   take the melody from the track of that name, or the Nth track (from 1)\n"
    "  --channel N      take the melody from MIDI channel N (1-16)\n"
    "  --transpose N    move every note by N semitones\n"
    "  --check KEY...   load songs/KEY from the assets folder and check them\n"
    "  --check-all      check every song in the assets folder's songs/\n"
    "  --assets DIR     the assets folder (default: TOLVEK_ASSETS, else assets beside the tool,\n"
    "                   else ../share/tolvek from it, as installed)\n"
    "  --version        print the version and exit\n"
    "Exit codes: 0 done, 1 a song failed its check or could not be written, 2 a command line it\n"
    "does not take (or an output it will not write), 3 an input that is missing or malformed.\n";

constexpr const char* kCatalogueName = "catalogue";

bool parseInt(const std::string& text, int& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end && begin != end;
}

struct Command {
    MidiImportOptions import;
    std::string assets;
    bool check = false;
    bool checkAll = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> positional;
};

bool parseArgs(const std::vector<std::string>& args, Command& cmd, std::string& problem) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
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
        } else if (a == "--check") {
            cmd.check = true;
        } else if (a == "--check-all") {
            cmd.checkAll = true;
        } else if (a == "--help" || a == "-h") {
            cmd.help = true;
        } else if (a == "--version") {
            cmd.version = true;
        } else if (a == "--") {
            cmd.positional.insert(cmd.positional.end(), args.begin() + std::ptrdiff_t(i) + 1,
                                  args.end());
            break;
        } else if (a.size() > 1 && a[0] == '-') {
            problem = "unknown option " + a;
            return false;
        } else {
            cmd.positional.push_back(a);
        }
    }
    if (cmd.help || cmd.version) return true;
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
    if (!cmd.check && !cmd.checkAll && cmd.positional.size() != 2) {
        problem = "give one INPUT.mid and one OUTPUT.json";
        return false;
    }
    return true;
}

int checkSongs(const Command& cmd, std::vector<std::string> keys, std::ostream& out,
               std::ostream& err, const char* argv0) {
    const fs::path assets =
        cmd.assets.empty() ? engine::Resources::findAssetsDir(argv0) : fs::path(cmd.assets);
    if (cmd.checkAll) {
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(assets / "songs", ec)) {
            const fs::path& p = e.path();
            if (p.extension() == ".json" && p.stem() != kCatalogueName) keys.push_back(p.stem());
        }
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
        auto song = SaveBinarySongDataSystem::LoadTileDataFromResource(resources, key, &error);
        if (!song) {
            err << key << ": cannot load: " << error << "\n";
            ++failed;
            continue;
        }
        const std::vector<SongProblem> problems = checkSong(*song);
        if (const auto dense = densityWarning(*song))
            err << key << ": warning: " << describeProblem(*dense) << "\n";
        int longRows = 0;
        for (const auto& row : *song->titledata) {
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
    if (fs::equivalent(input, output, ec) && !ec) {
        problem = output.string() + " is the input file: give another OUTPUT.json";
        return false;
    }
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

bool writeAtomically(const fs::path& output, const std::string& text, std::string& problem) {
    std::error_code ec;
    if (output.has_parent_path()) fs::create_directories(output.parent_path(), ec);
    // Written beside and renamed over, so a failed import never leaves a partial song behind.
    // The temporary is a new file of our own (O_EXCL, no link followed), even in a shared /tmp.
    fs::path temporary;
    int fd = -1;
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
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) done += std::size_t(n);
    }
    written = ::close(fd) == 0 && written;
    if (!written) {
        fs::remove(temporary, ec);
        problem = "cannot write " + temporary.string();
        return false;
    }
    fs::rename(temporary, output, ec);
    if (ec) {
        fs::remove(temporary, ec);
        problem = "cannot move the song into place at " + output.string();
        return false;
    }
    return true;
}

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
    const std::vector<SongProblem> problems = checkSong(*result->song);
    if (!problems.empty()) {
        for (const SongProblem& p : problems) {
            err << "tolvek-import: " << input << ": " << describeProblem(p) << "\n";
        }
        err << "tolvek-import: the song fails its check; nothing written\n";
        return kImportFailed;
    }
    if (!writeAtomically(output, dumpSong(*result->song), problem)) {
        err << "tolvek-import: " << problem << "\n";
        return kImportFailed;
    }
    out << output.string() << ": " << describeImport(result->summary) << "\n";
    return kImportOk;
}

}  // namespace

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
    if (cmd.check) return checkSongs(cmd, cmd.positional, out, err, argv0);
    if (cmd.checkAll) return checkSongs(cmd, {}, out, err, argv0);
    return importFile(cmd, out, err);
}

}  // namespace com::velut::tolvek
