// The MIDI reader and the importer on any bytes: the reader either refuses with a reason and an
// offset inside the file or keeps the promises of MidiFile; the importer lays out what was read
// under a few option sets and the checker reads the result. Saving and loading songs is
// fuzz_song_load's part: here it would spend most of the time in the JSON library.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/fuzz_check.h"
#include "song/MidiFile.h"
#include "song/MidiImport.h"
#include "song/SongChecker.h"
#include "song/SongTileData.h"

using namespace com::velut::tolvek;

namespace {

void checkRead(const MidiFile& file) {
    fuzz::require(file.ticksPerQuarter > 0, "a file read without a time division");
    fuzz::require(!file.tracks.empty(), "a file read without tracks");
    fuzz::require(!file.tempos.empty() && file.tempos.front().tick == 0,
                  "the tempo map does not start at tick 0");
    for (std::size_t i = 1; i < file.tempos.size(); ++i) {
        fuzz::require(file.tempos[i - 1].tick <= file.tempos[i].tick, "tempos out of order");
    }
    for (std::size_t i = 0; i < file.notes.size(); ++i) {
        const MidiNote& n = file.notes[i];
        fuzz::require(n.channel >= 0 && n.channel < 16 && n.key >= 0 && n.key < 128 &&
                          n.velocity >= 1 && n.velocity <= 127 && n.startTick <= n.endTick &&
                          n.track >= 0 && std::size_t(n.track) < file.tracks.size(),
                      "a note out of range");
        if (i > 0) {
            fuzz::require(file.notes[i - 1].startTick <= n.startTick, "notes out of order");
        }
    }
    file.secondsAt(file.endTick());
}

void checkImport(const MidiFile& file, const MidiImportOptions& options) {
    std::string error;
    const auto result = importMidiSong(file, options, &error);
    if (!result) {
        fuzz::require(!error.empty(), "no song and no reason");
        return;
    }
    const SongTileData& song = *result->song;
    fuzz::require(song.titledata && int(song.titledata->size()) == result->summary.rows,
                  "the summary counts other rows than the song has");
    for (const SongProblem& p : checkSong(song)) describeProblem(p);
    describeImport(result->summary);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    MidiReadError error;
    const auto file = readMidiFile(std::span<const uint8_t>(data, size), &error);
    if (!file) {
        fuzz::require(!error.message.empty(), "refused without a reason");
        fuzz::require(error.offset <= size, "the error's offset is past the end of the file");
        return 0;
    }
    checkRead(*file);
    // The highest note of each onset; the build's "--track 2"; and a channel with a transposition
    // that pushes notes out of the piano's range.
    checkImport(*file, MidiImportOptions{});
    checkImport(*file, MidiImportOptions{.track = "2"});
    checkImport(*file, MidiImportOptions{.track = "1", .channel = 1, .transpose = -30});
    return 0;
}
