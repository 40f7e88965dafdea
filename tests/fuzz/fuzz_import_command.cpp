// tolvek-import end to end on any bytes as the input file: the exit code says what happened (2
// exactly when the reader refuses the file), a song is written only on success and then loads and
// passes the checker, and nothing else is left in the output folder.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "song/MidiFile.h"
#include "song/SongChecker.h"
#include "song/SongTileData.h"
#include "tools/import/ImportCommand.h"

using namespace com::velut::tolvek;
namespace fs = std::filesystem;

namespace {

fs::path folder;  // private to this process, made once and removed at exit

void removeFolder() {
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    // mkdtemp makes the folder with mode 0700 under a name no one else can have chosen.
    std::string pattern = (base / "tolvek-fuzz-import-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        fuzz::fail("cannot make a temporary folder in " + base.string());
    folder = pattern;
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const fs::path input = folder / "in.mid";
    const fs::path output = folder / "out.json";
    {
        std::ofstream file(input, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        if (!file) fuzz::fail("cannot write " + input.string());
    }
    // The option set follows from the input's length, so every set meets every kind of file.
    static const std::vector<std::vector<std::string>> kOptionSets{
        {}, {"--track", "2"}, {"--channel", "1", "--transpose", "-12"}};
    std::vector<std::string> args = kOptionSets[size % kOptionSets.size()];
    args.push_back(input.string());
    args.push_back(output.string());
    std::ostringstream out, err;
    const int code = runImportCommand(args, out, err);

    const bool readable = readMidiFile(std::span<const uint8_t>(data, size)).has_value();
    fuzz::require(code == kImportOk || code == kImportFailed || code == kImportBadInput,
                  "exit code " + std::to_string(code));
    fuzz::require((code == kImportBadInput) == !readable, "exit code " + std::to_string(code) +
                                                              " for a file the reader " +
                                                              (readable ? "reads" : "refuses"));
    std::error_code ec;
    const bool written = fs::exists(output, ec);
    if (code == kImportOk) {
        fuzz::require(written, "success without a song file");
        fuzz::require(out.str().find(output.string()) != std::string::npos,
                      "success without naming the song file");
        std::string error;
        const auto song = parseSong(readAll(output), &error);
        if (!song) fuzz::fail("the written song does not load: " + error);
        fuzz::require(checkSong(*song).empty(), "the written song fails its check");
    } else {
        fuzz::require(!written, "a song file written on failure");
        fuzz::require(!err.str().empty(), "failure without a word");
    }
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        const fs::path name = e.path().filename();
        fuzz::require(name == "in.mid" || name == "out.json", "left behind: " + name.string());
    }
    fs::remove(output, ec);
    return 0;
}
