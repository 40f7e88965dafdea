// tolvek-import: the song author's MIDI importer and song checker (see docs/songs.md).
#include <iostream>
#include <string>
#include <vector>

#include "tools/import/ImportCommand.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return com::velut::tolvek::runImportCommand(args, std::cout, std::cerr,
                                                argc > 0 ? argv[0] : nullptr);
}
