// The game's songs and the checker they pass: every song the build made loads the way the game
// loads it and passes the checker, the catalogue names exactly those songs, and the ten songs the
// game ships are among them; the checker catches each kind of mistake it is meant to catch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/resources.h"
#include "song/SaveBinarySongDataSystem.h"
#include "song/SongChecker.h"
#include "song/SongTileData.h"

using namespace com::velut::tolvek;

namespace {

// These keys must be among the built ones, but the build may hold more songs than these.
const std::vector<std::string> kShippedSongs{"christmas", "faded",   "coldwin", "kiss",    "beauti",
                                             "moonlight", "spirit2", "tocca",   "twinkle", "eyes"};

std::filesystem::path assetsDir() {
    return engine::Resources::findAssetsDir(nullptr);
}

engine::Resources assets() {
    return engine::Resources(assetsDir());
}

// The keys the build turned into songs (TOLVEK_SONG_KEYS), one a line beside the songs.
std::vector<std::string> builtSongKeys() {
    // If the file cannot be opened the loop reads nothing and the list comes back empty, so a
    // caller that loops over the keys has to check for that first or it would pass without testing
    // a song.
    std::ifstream in(assetsDir() / "songs" / "keys.list");
    std::vector<std::string> keys;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) keys.push_back(line);
    }
    return keys;
}

// Gives the checker's findings as text, in the checker's order, so the tests can compare messages.
// An empty list means the song passed.
std::vector<std::string> problemsOf(const SongTileData& song) {
    std::vector<std::string> out;
    for (const SongProblem& p : checkSong(song)) out.push_back(describeProblem(p));
    return out;
}

// Ticks become seconds at 0.0011267 s a tick, so 240 ticks last about 0.27 s. row() uses the same
// factor, which keeps tick and second values in step for notes and rows alike.
NoteData note(int key, int tick, int ticks) {
    NoteData n;
    n.nodeID = key;
    n.tickAppear = tick;
    n.durationInTick = ticks;
    n.timeAppear = float(tick) * 0.0011267f;
    n.duration = float(ticks) * 0.0011267f;
    n.volume = 0.8f;
    return n;
}

// isLong sets only the type. It is not checked against the length or the notes, so a test can
// build a row that breaks the rules.
std::shared_ptr<TileData> row(int tick, int ticks, bool isLong, std::vector<NoteData> notes) {
    auto r = std::make_shared<TileData>();
    r->type = isLong ? TileType::LongNote : TileType::Normal;
    r->startTimeInTicks = float(tick);
    r->startTime = float(tick) * 0.0011267f;
    r->durationInTicks = ticks;
    r->duration = float(ticks) * 0.0011267f;
    r->notes = std::move(notes);
    return r;
}

// Eighth, eighth, a quarter held as a long row, an eighth: a song with nothing wrong.
SongTileData goodSong() {
    // The rows meet without gaps: 0 + 240, 240 + 240 and 480 + 480 give the next starts 240, 480
    // and 960. Note 48 sounds for 959 ticks in a short row, which is accepted because it is not
    // the row's first note. The 479-tick note counts as held for two rows, although two rows make
    // 480 ticks. Each call builds new rows, so a test may spoil its song freely.
    SongTileData s;
    s.titledata->push_back(row(0, 240, false, {note(60, 0, 239), note(48, 0, 959)}));
    s.titledata->push_back(row(240, 240, false, {note(62, 240, 239)}));
    s.titledata->push_back(row(480, 480, true, {note(64, 480, 479)}));
    s.titledata->push_back(row(960, 240, false, {note(65, 960, 239)}));
    return s;
}

}  // namespace

TEST(Songs, EveryBuiltSongLoadsAndPassesTheChecker) {
    const std::vector<std::string> keys = builtSongKeys();
    ASSERT_FALSE(keys.empty()) << "no songs/keys.list in " << assetsDir();
    engine::Resources res = assets();
    for (const std::string& key : keys) {
        std::string error;
        auto song = SaveBinarySongDataSystem::LoadTileDataFromResource(res, key, &error);
        // A song that does not load ends the test here, as there is nothing to check. Checker
        // problems are only added as failures, so one run lists them for all the songs that load.
        ASSERT_TRUE(song) << key << ": " << error;
        for (const std::string& p : problemsOf(*song)) ADD_FAILURE() << key << ": " << p;
    }
}

// The ten the game ships are full songs: 80 to 250 rows, with long tiles and short ones.
TEST(Songs, TheShippedSongsAreBuiltAsFullSongs) {
    const std::vector<std::string> built = builtSongKeys();
    // A set, for looking up each shipped key. The order of keys.list does not matter here.
    const std::set<std::string> keys(built.begin(), built.end());
    engine::Resources res = assets();
    for (const std::string& key : kShippedSongs) {
        ASSERT_TRUE(keys.count(key)) << key << " is not among the built songs";
        auto song = SaveBinarySongDataSystem::LoadTileDataFromResource(res, key);
        ASSERT_TRUE(song) << key;
        const TileList& rows = *song->titledata;
        EXPECT_GE(rows.size(), 80u) << key;
        EXPECT_LE(rows.size(), 250u) << key;
        int longRows = 0;
        // Counting the long rows covers both kinds: more than none means there are long tiles, and
        // fewer than all the rows means there are short ones.
        for (const auto& r : rows) longRows += r->type == TileType::LongNote ? 1 : 0;
        EXPECT_GT(longRows, 0) << key << " has no long tiles";
        EXPECT_LT(longRows, int(rows.size())) << key << " has no short tiles";
        EXPECT_EQ(song->tickPerQuarterNote, 480) << key;
    }
}

TEST(Songs, TheCatalogueNamesEveryBuiltSongOnceWithTheFirstRowFree) {
    std::ifstream in(assetsDir() / "songs" / "catalogue.json");
    ASSERT_TRUE(in.is_open());
    // With exceptions turned off, malformed JSON gives a discarded value, which the is_object()
    // check below turns into an ordinary test failure.
    const nlohmann::json catalogue = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(catalogue.is_object());
    const nlohmann::json& songs = catalogue["songs"];
    ASSERT_TRUE(songs.is_array());
    ASSERT_FALSE(songs.empty());
    std::set<std::string> keys;
    for (std::size_t i = 0; i < songs.size(); ++i) {
        const nlohmann::json& s = songs[i];
        ASSERT_TRUE(s["key"].is_string()) << i;
        const std::string key = s["key"].get<std::string>();
        // insert() reports false in second when the key is already in the set, which is how a
        // repeated row is found.
        EXPECT_TRUE(keys.insert(key).second) << key << " is listed twice";
        // The empty default makes a missing title or composer fail in the same way as an empty
        // one.
        EXPECT_FALSE(s.value("title", std::string()).empty()) << key;
        EXPECT_FALSE(s.value("composer", std::string()).empty()) << key;
        ASSERT_TRUE(s["price"].is_number_integer()) << key;
        // Only the first row may be free. A price of 0 or less in a later row is an error.
        if (i == 0) {
            EXPECT_EQ(s["price"].get<int>(), 0) << "row 0 is always unlocked";
        } else {
            EXPECT_GT(s["price"].get<int>(), 0) << key;
        }
    }
    const std::vector<std::string> built = builtSongKeys();
    // Comparing whole sets catches both directions: a built song left out of the catalogue, and a
    // catalogue row with no built song.
    EXPECT_EQ(keys, std::set<std::string>(built.begin(), built.end()))
        << "the catalogue and TOLVEK_SONG_KEYS list different songs";
}

// The baseline for the cases below: this song has no problems, so whatever they report comes from
// the one change each of them makes.
TEST(SongChecker, AGoodSongHasNoProblems) {
    EXPECT_TRUE(problemsOf(goodSong()).empty());
}

TEST(SongChecker, CatchesEachKindOfMistake) {
    // spoil is a plain function pointer, so the lambdas in the table cannot capture anything.
    // expected is the start of a message, and may stop before its end, as "row 3: note 0 (109)"
    // does.
    struct Case {
        const char* name;
        void (*spoil)(SongTileData&);
        const char* expected;
    };
    const std::vector<Case> cases{
        {"no rows", [](SongTileData& s) { s.titledata->clear(); }, "the song has no rows"},
        {"a note below the piano",
         [](SongTileData& s) { s.titledata->at(1)->notes[0].nodeID = 20; },
         "row 1: note 0 (20) is outside the piano's keys 21-108"},
        {"a note above the piano",
         [](SongTileData& s) { s.titledata->at(3)->notes[0].nodeID = 109; }, "row 3: note 0 (109)"},
        {"a negative time",
         [](SongTileData& s) { s.titledata->at(0)->notes[1].timeAppear = -0.5f; },
         "row 0: note 1 timeAppear is negative"},
        {"a negative row start", [](SongTileData& s) { s.titledata->at(2)->startTime = -1.0f; },
         "row 2: startTime is negative"},
        {"a long row shorter than two rows",
         [](SongTileData& s) { s.titledata->at(2)->durationInTicks = 300; },
         "row 2: a long row of 300 ticks is shorter than two rows"},
        {"a long row where nothing holds",
         [](SongTileData& s) { s.titledata->at(2)->notes[0].durationInTick = 200; },
         "row 2: a long row where no note holds for two rows"},
        {"a held note on a short row",
         [](SongTileData& s) { s.titledata->at(2)->type = TileType::Normal; },
         "row 2: the first note holds for two rows or more, but the row is short"},
        {"a silent first row", [](SongTileData& s) { s.titledata->at(0)->notes.clear(); },
         "row 0: a silent first or last row"},
        {"a silent long row", [](SongTileData& s) { s.titledata->at(2)->notes.clear(); },
         "row 2: a silent long or dual row"},
        {"two silent rows",
         [](SongTileData& s) {
             // Row 1 loses its notes and a silent row goes in at index 2, so rows 1 and 2 are both
             // silent. The message names the first of them, and the long row moves to index 3.
             s.titledata->at(1)->notes.clear();
             s.titledata->insert(s.titledata->begin() + 2, row(480, 240, false, {}));
         },
         "row 1: two silent rows in a row"},
        {"a lone dual row", [](SongTileData& s) { s.titledata->at(1)->subType = TileType::Dual; },
         "row 1: a dual row without a partner"},
        {"an early last tile", [](SongTileData& s) { s.titledata->at(1)->lastile = true; },
         "row 1: the row is marked as the last tile"},
        {"an unknown tile type",
         [](SongTileData& s) { s.titledata->at(3)->type = TileType::Bonus; },
         "row 3: type 3 is neither Normal (1) nor LongNote (7)"},
        {"a silent note", [](SongTileData& s) { s.titledata->at(3)->notes[0].volume = 0.0f; },
         "row 3: note 0 has volume"},
        {"rows out of order", [](SongTileData& s) { s.titledata->at(3)->startTime = 0.1f; },
         "row 3: the row starts before the row above it"},
    };
    for (const Case& c : cases) {
        // A new song for each case, so that one case's damage does not carry over into the next.
        SongTileData song = goodSong();
        c.spoil(song);
        const std::vector<std::string> problems = problemsOf(song);
        bool found = false;
        // One change may break more than one rule, so the expected text may begin any of the
        // problems, not just the first.
        for (const std::string& p : problems) found = found || p.find(c.expected) == 0;
        EXPECT_TRUE(found) << c.name << ": expected \"" << c.expected << "\", got "
                           << (problems.empty() ? "nothing" : problems.front());
    }
}

// A rest is one silent short tile between two tiles that sound; a pair of dual rows is fine.
TEST(SongChecker, AcceptsAnIntendedRestAndDualPairs) {
    // The rest takes ticks 480 to 720, between the second row and the long row.
    SongTileData song = goodSong();
    song.titledata->insert(song.titledata->begin() + 2, row(480, 240, false, {}));
    // Two neighbouring rows are marked, so each has its partner. Marking row 1 alone is the
    // mistake in the "a lone dual row" case.
    song.titledata->at(0)->subType = TileType::Dual;
    song.titledata->at(1)->subType = TileType::Dual;
    for (auto& r : *song.titledata) {
        // Makes room for the rest by moving the sounding rows after it 240 ticks later: the long
        // row from 480 to 720 and the last from 960 to 1200. The rest also starts at 480, and the
        // test for notes is what keeps it in place.
        if (r->startTimeInTicks >= 480 && !r->notes.empty()) {
            r->startTimeInTicks += 240;
            r->startTime += 240 * 0.0011267f;
            for (NoteData& n : r->notes) n.tickAppear += 240;
        }
    }
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(problemsOf(song).empty()) << problemsOf(song).front();
}
