#pragma once
// The song author's command, tolvek-import: turns a Standard MIDI File into a song file, and
// checks songs as the game loads them. Kept beside the song format so tests run it directly.
//
//   tolvek-import [--track NAME|N] [--channel N] [--transpose N] INPUT.mid OUTPUT.json
//   tolvek-import [--assets DIR] --check KEY...
//   tolvek-import [--assets DIR] --check-all
//   tolvek-import --add INPUT.mid [--title T] [--composer C] [--track ...] [--data-dir DIR]
//   tolvek-import --remove KEY [--data-dir DIR]
#include <iosfwd>
#include <string>
#include <vector>

namespace com::velut::tolvek {

enum ImportExitCode : int {
    kImportOk = 0,
    kImportFailed = 1,    // a song failed its check, no melody, or the output could not be written
    kImportUsage = 2,     // a command line it does not take: the same code as the game's
    kImportBadInput = 3,  // the input is missing, malformed or truncated; nothing is written
};

// args without the program name; argv0 helps find the assets folder beside the executable.
int runImportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const char* argv0 = nullptr);

}  // namespace com::velut::tolvek
