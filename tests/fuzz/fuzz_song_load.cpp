// The song loader on any bytes: it never throws, the report of what it loaded prints as JSON (an
// error may quote a stray byte), a song it yields goes through the checker, and saving that song
// and loading it again gives the same song.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/report.h"
#include "fuzz/fuzz_check.h"
#include "song/SongChecker.h"
#include "song/SongReport.h"
#include "song/SongTileData.h"
#include "song_equality.h"

using namespace com::velut::tolvek;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error, documentError;
    const auto song = parseSong(text, &error);
    // The quick reader answers only what the document reader would answer the same way.
    const auto document = parseSongDocument(text, &documentError);
    fuzz::require((song != nullptr) == (document != nullptr) && error == documentError,
                  "the quick reader and the document disagree: " + error + " / " + documentError);
    if (song && document) {
        const std::string apart = song_test::songDifference(*song, *document);
        if (!apart.empty()) fuzz::fail("the quick reader and the document differ at " + apart);
    }
    const std::string report = engine::jsonText(songReportFields(song ? &*song : nullptr, error));
    fuzz::require(nlohmann::json::accept(report), "the report is not JSON: " + report);
    if (!song) {
        fuzz::require(!error.empty(), "no song and no reason");
        return 0;
    }
    fuzz::require(song->titledata != nullptr, "a loaded song has no row list");
    for (const SongProblem& p : checkSong(*song)) describeProblem(p);

    // The text the save path writes; it reads files back as ASCII, so the text must be ASCII.
    const std::string saved = dumpSong(*song);
    for (const char c : saved) {
        fuzz::require(static_cast<unsigned char>(c) < 0x80, "the saved text is not ASCII");
    }
    const auto again = parseSong(saved, &error);
    if (!again) fuzz::fail("the saved song does not load: " + error + "\n" + saved);
    const std::string difference = song_test::songDifference(*song, *again);
    if (!difference.empty()) fuzz::fail("the reloaded song differs at " + difference);
    fuzz::require(dumpSong(*again) == saved, "saving the reloaded song gives other text");
    return 0;
}
