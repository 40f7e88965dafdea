/*
 * Exercises the whole path of a song: JSON text into the in-memory model, back out as text, and to
 * and from resources and save files. The parsing tests work on literals alone and look at both the
 * returned pointer and the reason text, since a refused song yields null plus a reason. The
 * loading and saving tests build temporary folders named after the process id and remove them
 * afterwards. Some of them also redirect the engine's log sink and the writable data folder. Both
 * settings live outside the test objects, so they must be put back before the captured vectors or
 * folders go away.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "common/StoredKeys.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/store.h"
#include "harness/headless_runner.h"
#include "song/FileUtilities.h"
#include "song/MainMenuController.h"
#include "song/SaveBinarySongDataSystem.h"
#include "song/SongTileData.h"
#include "song_equality.h"

namespace fs = std::filesystem;
using namespace com::velut::tolvek;

namespace {

// Forwards to parseSong and only adds a default for the reason, so a test that expects success can
// leave it out.
std::shared_ptr<SongTileData> parse(const std::string& text, std::string* error = nullptr) {
    return parseSong(text, error);
}

// Only titledata and the notes of each row are required. Every other member checked here falls
// back to zero, false or null when absent.
TEST(SongMapping, RootWithOnlyRowsLoadsWithZeros) {
    auto song = parse(R"({"titledata":[{"notes":[]}]})");
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->BPM, 0.0f);
    EXPECT_EQ(song->tickPerQuarterNote, 0);
    EXPECT_EQ(song->denominator, 0);
    // An ASSERT rather than an EXPECT, because the next step dereferences the first row and must
    // not run on an empty list.
    ASSERT_EQ(song->titledata->size(), 1u);
    const TileData& row = *song->titledata->at(0);
    EXPECT_TRUE(row.notes.empty());
    EXPECT_EQ(row.type, TileType::Empty);
    EXPECT_EQ(row.subType, TileType::Normal);  // absent subType is Normal
    EXPECT_EQ(row.soundDelay, 0.0f);
    EXPECT_EQ(row.durationInTicks, 0);
    EXPECT_EQ(row.score, 0);
    EXPECT_FALSE(row.lastile);
    EXPECT_EQ(row.postra, nullptr);
}

// Unknown members appear at the root, in a row and in a note, with string, array, object and null
// values, and none of them may cause a refusal. The numbers differ enough that most mix-ups
// between two members would show, for example 240 in durationInTick against 480 in
// durationInTicks.
TEST(SongMapping, EveryMemberMapsAndExtrasAreIgnoredAtEveryLevel) {
    auto song = parse(R"({
        "extra": [1, 2], "songDataModel": {"name": "x", "price": 3},
        "BPM": 110.5, "tickPerQuarterNote": 480, "denominator": 4,
        "titledata": [{
            "notes": [{"timeAppear": 1.25, "nodeID": 60, "duration": 0.5, "durationInTick": 240,
                       "tickAppear": 960, "volume": 0.8, "pitchBend": "no"}],
            "type": 7, "subType": 9, "soundDelay": 0.1, "startTime": 1.25,
            "startTimeInTicks": 960.0, "durationInTicks": 480, "duration": 0.54, "score": 5,
            "lastile": true, "postra": {"x": 1}, "colour": null}]})");
    ASSERT_NE(song, nullptr);
    EXPECT_FLOAT_EQ(song->BPM, 110.5f);
    EXPECT_EQ(song->tickPerQuarterNote, 480);
    EXPECT_EQ(song->denominator, 4);
    const TileData& row = *song->titledata->at(0);
    EXPECT_EQ(row.type, TileType::LongNote);
    EXPECT_EQ(row.subType, TileType::Dual);
    EXPECT_FLOAT_EQ(row.soundDelay, 0.1f);
    EXPECT_FLOAT_EQ(row.startTime, 1.25f);
    EXPECT_FLOAT_EQ(row.startTimeInTicks, 960.0f);
    EXPECT_EQ(row.durationInTicks, 480);
    EXPECT_FLOAT_EQ(row.duration, 0.54f);
    EXPECT_EQ(row.score, 5);
    EXPECT_TRUE(row.lastile);
    // The text gives postra an object, yet the row keeps null: the member is accepted but its
    // content is not loaded.
    EXPECT_EQ(row.postra, nullptr);
    ASSERT_EQ(row.notes.size(), 1u);
    const NoteData& n = row.notes[0];
    EXPECT_FLOAT_EQ(n.timeAppear, 1.25f);
    EXPECT_EQ(n.nodeID, 60);
    EXPECT_FLOAT_EQ(n.duration, 0.5f);
    EXPECT_EQ(n.durationInTick, 240);
    EXPECT_EQ(n.tickAppear, 960);
    EXPECT_FLOAT_EQ(n.volume, 0.8f);
}

// An integer type is not checked against the known tile types. 42 passes through the enum
// unchanged, so code that switches on a type has to cope with values that have no name.
TEST(SongMapping, ValuesNotActedOnAreKept) {
    auto song =
        parse(R"({"titledata":[{"notes":[],"type":10,"subType":3},{"notes":[],"type":42}]})");
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->titledata->at(0)->type, TileType::Big);
    EXPECT_EQ(song->titledata->at(0)->subType, TileType::Bonus);
    EXPECT_EQ(static_cast<int32_t>(song->titledata->at(1)->type), 42);
}

// A text that must be refused and a fragment of the expected reason. It is searched for as a
// substring, so the reason may hold more than the fragment.
struct BadSong {
    const char* text;
    const char* reasonPart;  // the reason names what is wrong
};

// The reasons carry the place of the fault, counted from zero: a second row without notes is
// reported as titledata[1].notes. A null titledata or notes gives the same reason as an absent
// one, while a wrong kind of value is told apart. For integers, a fraction such as 60.5 is "must
// be an integer", but 3e9 is whole and above 2147483647, so it "does not fit 32 bits".
TEST(SongMapping, BadSongsYieldNoneWithAReason) {
    const BadSong cases[] = {
        {R"({})", "titledata is missing"},
        {R"({"titledata":[{}]})", "titledata[0].notes is missing"},
        {R"({"titledata":[{"notes":[]},{"type":1}]})", "titledata[1].notes is missing"},
        {R"({"titledata":null})", "titledata is missing"},
        {R"({"titledata":[{"notes":null}]})", "titledata[0].notes is missing"},
        {R"({"titledata":{}})", "titledata must be an array"},
        {R"({"titledata":[{"notes":{}}]})", "notes must be an array"},
        {R"({"titledata":[3]})", "titledata[0] must be an object"},
        {R"({"titledata":[{"notes":[7]}]})", "notes[0] must be an object"},
        {R"({"titledata":[{"notes":[{"nodeID":99.7}]}]})", "nodeID must be an integer"},
        {R"({"titledata":[{"notes":[{"nodeID":"60"}]}]})", "nodeID must be an integer"},
        {R"({"titledata":[{"notes":[{"nodeID":60.5}]}]})", "nodeID must be an integer"},
        {R"({"titledata":[{"notes":[{"nodeID":3e9}]}]})", "nodeID does not fit 32 bits"},
        {R"({"titledata":[{"notes":[{"nodeID":-1e300}]}]})", "nodeID does not fit 32 bits"},
        {R"({"titledata":[{"notes":[{"volume":[]}]}]})", "volume must be a number"},
        {R"({"titledata":[{"notes":[{"timeAppear":"1"}]}]})", "timeAppear must be a number"},
        {R"({"titledata":[{"notes":[],"type":true}]})", "type must be an integer"},
        {R"({"titledata":[{"notes":[],"subType":"9"}]})", "subType must be an integer"},
        {R"({"titledata":[{"notes":[],"subType":3000000000}]})", "subType does not fit"},
        {R"({"titledata":[{"notes":[],"score":-3000000000}]})", "score does not fit"},
        {R"({"titledata":[{"notes":[],"lastile":1}]})", "lastile must be true or false"},
        {R"({"titledata":[{"notes":[],"duration":1e300}]})", "duration is out of range"},
        {R"({"titledata":[],"BPM":"fast"})", "BPM must be a number"},
        {R"({"titledata":[],"tickPerQuarterNote":480.5})", "tickPerQuarterNote must be an integer"},
        {R"([{"titledata":[]}])", "must be an object"},
        {R"("song")", "must be an object"},
        {R"({"titledata":[)", "not JSON"},
        {"", "not JSON"},
    };
    for (const BadSong& c : cases) {
        std::string error;
        EXPECT_EQ(parse(c.text, &error), nullptr) << c.text;
        // Prints the text and the actual reason on failure, since all cases share this one line.
        EXPECT_NE(error.find(c.reasonPart), std::string::npos) << c.text << " -> " << error;
    }
}

// Other tools write whole numbers as 480.0 and leave members out as null.
TEST(SongMapping, WholeRealsFillIntegersAndNullsCountAsAbsent) {
    // Whole numbers count as integers however they are spelled: 4e0 gives 4, 4.8e2 gives 480 and
    // -0.0 gives 0. Both ends of the 32-bit range are written as reals too, so the range check
    // must include its limits.
    auto song = parse(R"({"BPM":null,"tickPerQuarterNote":480.0,"denominator":4e0,
        "songDataModel":null,"titledata":[{
            "notes":[{"timeAppear":null,"nodeID":60.0,"duration":null,"durationInTick":-0.0,
                      "tickAppear":2147483647.0,"volume":0.5}],
            "type":7.0,"subType":null,"soundDelay":null,"startTime":null,
            "startTimeInTicks":null,"durationInTicks":4.8e2,"duration":null,"score":-2147483648.0,
            "lastile":null,"postra":null}]})");
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->BPM, 0.0f);
    EXPECT_EQ(song->tickPerQuarterNote, 480);
    EXPECT_EQ(song->denominator, 4);
    const TileData& row = *song->titledata->at(0);
    EXPECT_EQ(row.type, TileType::LongNote);
    EXPECT_EQ(row.subType, TileType::Normal);
    EXPECT_EQ(row.durationInTicks, 480);
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would make the expression a wider type.
    EXPECT_EQ(row.score, -2147483647 - 1);
    EXPECT_EQ(row.duration, 0.0f);
    EXPECT_FALSE(row.lastile);
    const NoteData& n = row.notes.at(0);
    EXPECT_EQ(n.nodeID, 60);
    EXPECT_EQ(n.durationInTick, 0);
    EXPECT_EQ(n.tickAppear, 2147483647);
    EXPECT_EQ(n.timeAppear, 0.0f);
    EXPECT_FLOAT_EQ(n.volume, 0.5f);
}

// Seconds of notes and rows lie within a day: 3e38 s made a listening length of 1e39 s.
TEST(SongMapping, TimesBeyondADayAreRefusedWithTheirPlace) {
    // Covers each member held in seconds, on both sides of zero, with the row and note index in
    // the reason. 86401 and -86400.5 lie just outside the limit of 86400 seconds. The value 3.4e38
    // still fits a float, so the day limit has to catch it rather than the float range.
    const BadSong cases[] = {
        {R"({"titledata":[{"notes":[{"timeAppear":3e38}]}]})",
         "titledata[0].notes[0].timeAppear is out of range: 3e+38 s lies beyond a day"},
        {R"({"titledata":[{"notes":[{"duration":-86400.5}]}]})",
         "titledata[0].notes[0].duration is out of range"},
        {R"({"titledata":[{"notes":[]},{"notes":[],"duration":3.4e38}]})",
         "titledata[1].duration is out of range: 3.4e+38 s lies beyond a day"},
        {R"({"titledata":[{"notes":[],"startTime":1e6}]})",
         "titledata[0].startTime is out of range"},
        {R"({"titledata":[{"notes":[],"soundDelay":86401}]})",
         "titledata[0].soundDelay is out of range"},
        {R"({"titledata":[{"notes":[],"duration":1e300}]})",
         "titledata[0].duration is out of range"},
    };
    for (const BadSong& c : cases) {
        std::string error;
        EXPECT_EQ(parse(c.text, &error), nullptr) << c.text;
        EXPECT_NE(error.find(c.reasonPart), std::string::npos) << c.text << " -> " << error;
    }
    // The limit is inclusive in both directions: 86400 and -86400 load, and the first comes back
    // exactly, as a float can hold it.
    auto day = parse(R"({"titledata":[{"notes":[{"timeAppear":86400}],"duration":-86400,
                                       "soundDelay":0.25,"startTime":86400}]})");
    ASSERT_NE(day, nullptr) << "a day itself is still a song time";
    EXPECT_EQ(day->titledata->at(0)->notes[0].timeAppear, 86400.0f);
}

// Builds a row for the length tests from a duration, the due times of its notes and an optional
// sound delay. An empty list of times makes a silent row. Everything else keeps its default, apart
// from a fixed key and volume for each note.
std::shared_ptr<TileData> timedRow(float duration, std::vector<float> noteTimes,
                                   float soundDelay = 0.0f) {
    auto r = std::make_shared<TileData>();
    r->duration = duration;
    r->soundDelay = soundDelay;
    for (float t : noteTimes) {
        NoteData n;
        n.timeAppear = t;
        n.nodeID = 60;
        n.volume = 1.0f;
        r->notes.push_back(n);
    }
    return r;
}

// A song lasts until its last row has passed, or until a later note of it is due.
// The quick reader answers plain files itself and leaves the rest to the document reader: either
// way a text gives the same song, or the same reason it is none.
TEST(SongMapping, TheQuickReaderAndTheDocumentAgree) {
    // One row with all its plain members set. The adjacent raw literals join into a single string
    // without spaces or line breaks between the parts, so the whitespace variant further down is a
    // separate case.
    const char* row = R"({"notes":[{"timeAppear":0.5,"nodeID":60,"duration":0.25,)"
                      R"("durationInTick":100,"tickAppear":3,"volume":0.8}],"type":7,"subType":9,)"
                      R"("soundDelay":0.125,"startTime":1.5,"startTimeInTicks":480.5,)"
                      R"("durationInTicks":478,"duration":0.5,"score":2,"lastile":true})";
    const std::string plain = std::string(R"({"songDataModel":{},"titledata":[)") + row + "," +
                              row + R"(],"BPM":120.5,"tickPerQuarterNote":480,"denominator":4})";
    // Mixes plain texts with ones that strain a hand-written reader: leading whitespace, nulls,
    // negative zero, a repeated member, numbers beyond 32 bits, escapes, raw UTF-8, an invalid
    // byte, a byte order mark, a leading zero, a trailing comma and cut-off input. The list does
    // not say which ones load. It only demands that both readers decide alike, so a new case needs
    // no expected result.
    const std::vector<std::string> texts = {
        plain,
        " \t\r\n" + plain + "\n",
        R"({"titledata":[]})",
        R"({"titledata":[{"notes":[]}],"BPM":null,"denominator":4.0})",
        R"({"titledata":[{"notes":[{"nodeID":-0,"volume":-0.0,"timeAppear":1e-3}]}]})",
        R"({"titledata":[{"notes":[],"extra":{"a":[1,2,{"b":null}],"c":"text","d":true}}]})",
        R"({"titledata":[{"notes":[],"type":1,"type":2}]})",
        R"({"titledata":[{"notes":[],"score":99.7}]})",
        R"({"titledata":[{"notes":[],"score":2147483648}]})",
        R"({"titledata":[{"notes":[],"score":-2147483648}]})",
        R"({"titledata":[{"notes":[],"score":123456789012345678901234}]})",
        R"({"titledata":[{"notes":[],"duration":86401}]})",
        R"({"titledata":[{"notes":[],"startTimeInTicks":1e39}]})",
        R"({"titledata":[{"notes":[],"lastile":1}]})",
        R"({"titledata":[{"notes":null}]})",
        R"({"titledata":[{}]})",
        R"({"titledata":null})",
        R"({"BPM":120})",
        R"({"titledata":[],"name":"caf\u00e9 \"noir\""})",
        "{\"titledata\":[],\"name\":\"caf\xc3\xa9\"}",
        "{\"titledata\":[],\"name\":\"\xff\"}",
        "\xef\xbb\xbf{\"titledata\":[]}",
        R"({"titledata":[{"notes":[],"score":01}]})",
        R"({"titledata":[{"notes":[],"score":1.}]})",
        R"({"titledata":[{"notes":[],}]})",
        R"({"titledata":[]} x)",
        R"({"titledata":[)",
        R"([])",
        "",
    };
    for (const std::string& text : texts) {
        std::string quickError, documentError;
        const auto quick = parseSong(text, &quickError);
        const auto document = parseSongDocument(text, &documentError);
        // Must stop the test on a mismatch, because the comparison below dereferences both songs
        // after looking at only one of them.
        ASSERT_EQ(quick != nullptr, document != nullptr) << text;
        // Checked for songs that load as well, so on success both readers must leave the same
        // reason text.
        EXPECT_EQ(quickError, documentError) << text;
        if (quick) {
            // songDifference returns a description of what differs, and an empty string means the
            // two songs are equal.
            EXPECT_EQ(song_test::songDifference(*quick, *document), "") << text;
        }
    }
}

// Song times are divided by the speed ratio to give real seconds. In "rows add up", 0.6 + 1.2 +
// 0.6 = 2.4 at ratio 1.2 gives 2.0. In "a note due after its row", the first row takes 0.6 / 1.2 =
// 0.5. The second would take only 0.25, but its last note is due 1.8 - 0.6 = 1.2 after its first,
// which is 1.0, so the total is 1.5.
TEST(SongLength, RowsPassAtTheSpeedRatioAndLateNotesCount) {
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<TileData>> rows;
        float ratio;
        double seconds;
    };
    // NaN and negative durations count as zero and null rows are skipped, so neither spoils the
    // sum: the two good rows of 0.6 still give 1.2 / 1.2 = 1.0. A ratio of zero yields a length of
    // 0 instead of a division by zero.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases{
        {"no rows", {}, 1.2f, 0.0},
        {"rows add up",
         {timedRow(0.6f, {0}), timedRow(1.2f, {0.6f}), timedRow(0.6f, {1.8f})},
         1.2f,
         2.0},
        {"at ratio 1", {timedRow(0.6f, {0}), timedRow(1.2f, {0.6f})}, 1.0f, 1.8},
        {"a note due after its row",
         {timedRow(0.6f, {0}), timedRow(0.3f, {0.6f, 1.8f})},
         1.2f,
         0.5 + 1.0},
        {"a sound delay", {timedRow(0.6f, {0}, 1.2f)}, 1.2f, 1.0},
        {"a silent row takes its time", {timedRow(0.6f, {0}), timedRow(0.6f, {})}, 1.2f, 1.0},
        {"bad durations take none",
         {timedRow(0.6f, {0}), timedRow(nan, {0.6f}), timedRow(-3.0f, {0.6f}),
          timedRow(0.6f, {0.6f})},
         1.2f,
         1.0},
        {"a missing row", {timedRow(0.6f, {0}), nullptr, timedRow(0.6f, {0.6f})}, 1.2f, 1.0},
        {"no ratio", {timedRow(0.6f, {0})}, 0.0f, 0.0},
    };
    for (const Case& c : cases) {
        // A fresh song per case. Its row list is assigned through the pointer, which relies on a
        // default-constructed song already owning a list.
        SongTileData song;
        *song.titledata = c.rows;
        // Needs a tolerance because values such as 0.6f and 1.2f are not exact, so the quotients
        // miss the decimal results slightly.
        EXPECT_NEAR(songLengthSeconds(song, c.ratio), c.seconds, 1e-6) << c.name;
    }
}

// Compares the dump of the reread song with the first dump, so writing and reading must settle at
// once: a second round trip may not alter a single character.
TEST(SongMapping, DumpIsCompactAsciiAndReadsBackTheSame) {
    auto song = parse(R"({"BPM":110.9385,"tickPerQuarterNote":480,"denominator":4,"titledata":[
        {"notes":[{"timeAppear":0.2704,"nodeID":72,"duration":0.2704,"durationInTick":240,
                   "tickAppear":240,"volume":0.9},{"timeAppear":0.2704,"nodeID":48,"volume":0.8}],
         "type":7,"subType":9,"soundDelay":0.05,"startTime":0.2704,"startTimeInTicks":240,
         "durationInTicks":480,"duration":0.5408,"score":2,"lastile":true},
        {"notes":[]}]})");
    ASSERT_NE(song, nullptr);
    const std::string text = dumpSong(*song);
    EXPECT_EQ(text.find_first_of(" \n\t"), std::string::npos);
    // The real is written as the short decimal that was read. A float widened to double and
    // printed in full would show a longer tail of digits here.
    EXPECT_NE(text.find("\"timeAppear\":0.2704"), std::string::npos) << text;
    // A null postra is left out altogether instead of being written as null.
    EXPECT_EQ(text.find("postra"), std::string::npos);
    auto again = parse(text);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(dumpSong(*again), text);
    EXPECT_EQ(again->titledata->at(0)->notes[1].nodeID, 48);
    EXPECT_EQ(again->titledata->at(0)->subType, TileType::Dual);
}

// Holds the shipped song to rules that plain parsing does not enforce: no silent rows, first notes
// strictly later from row to row, and keys within the piano. Changing the asset has to keep these
// true.
TEST(SongMapping, TwinkleIsAPlayableSong) {
    engine::Resources res(engine::Resources::findAssetsDir(nullptr));
    std::string error;
    auto song = SaveBinarySongDataSystem::LoadTileDataFromResource(res, "twinkle", &error);
    ASSERT_NE(song, nullptr) << error;
    const TileList& rows = *song->titledata;
    ASSERT_GE(rows.size(), 80u);
    ASSERT_LE(rows.size(), 250u);
    int longRows = 0;
    // Starts below zero so that a first row due at time 0 still counts as later than the one
    // before it.
    float lastTime = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TileData& row = *rows[i];
        ASSERT_FALSE(row.notes.empty()) << i;
        EXPECT_GT(row.notes[0].timeAppear, lastTime) << i;
        lastTime = row.notes[0].timeAppear;
        for (const NoteData& n : row.notes) {
            // 21 and 108 are the MIDI numbers of the lowest and highest keys of an 88-key piano.
            EXPECT_GE(n.nodeID, 21);
            EXPECT_LE(n.nodeID, 108);
        }
        if (row.type == TileType::LongNote) {
            ++longRows;
            EXPECT_GE(row.durationInTicks, 480) << i;
        }
        EXPECT_FALSE(row.lastile) << i;
    }
    EXPECT_GT(longRows, 0);
    // Dual rows come in consecutive pairs.
    for (std::size_t i = 0; i < rows.size();) {
        if (rows[i]->subType != TileType::Dual) {
            ++i;
            continue;
        }
        // Makes sure a partner row exists before it is read. A Dual row at the very end of the
        // song fails here.
        ASSERT_LT(i + 1, rows.size());
        EXPECT_EQ(rows[i + 1]->subType, TileType::Dual) << i;
        // The row after a pair may not be Dual, so a run has exactly two rows. Four in a row would
        // fail even though they could be read as two pairs.
        EXPECT_TRUE(i + 2 >= rows.size() || rows[i + 2]->subType != TileType::Dual) << i;
        // Steps over both rows of the pair, as landing on the second would make it look like the
        // start of a new one.
        i += 2;
    }
}

// Uses the overload that is handed no Resources and depends on the running engine, so the runner
// has to stay alive across both loads. An unknown name gives null.
TEST(SongMapping, LoadsThroughTheLiveEngine) {
    engine::HeadlessRunner live;  // finds the assets as the game does
    auto song = SaveBinarySongDataSystem::LoadTileDataFromResource("twinkle");
    ASSERT_NE(song, nullptr);
    EXPECT_FALSE(song->titledata->empty());
    EXPECT_EQ(SaveBinarySongDataSystem::LoadTileDataFromResource("missing"), nullptr);
}

// Provides an assets folder with one good song, one that is valid JSON but lacks notes, and one
// entry that is not text. The process id in its name keeps test processes that run at the same
// time apart.
class SongResources : public ::testing::Test {
  protected:
    void SetUp() override {
        assets = fs::temp_directory_path() / ("tolvek-songres-" + std::to_string(::getpid()));
        fs::create_directories(assets / "songs");
        // Each stream is a temporary that closes at the end of its statement, so the content is on
        // disk before a test reads it.
        std::ofstream(assets / "songs/short.json") << R"({"titledata":[{"notes":[]}]})";
        std::ofstream(assets / "songs/broken.json") << R"({"titledata":[{"type":1}]})";
        std::ofstream(assets / "songs/sound.wav") << "RIFF";
        // Lies outside songs/ and is a valid song, so the id "../secret" would load successfully
        // if the path were followed.
        std::ofstream(assets / "secret.json") << R"({"titledata":[]})";
    }
    void TearDown() override { fs::remove_all(assets); }
    fs::path assets;
};

TEST_F(SongResources, LoadsAndSaysWhyNot) {
    engine::Resources res(assets);
    std::string error;
    EXPECT_NE(SaveBinarySongDataSystem::LoadTileDataFromResource(res, "short", &error), nullptr);

    // Ids are checked before any file is looked up: separators of both kinds, ".." and the empty
    // id give "bad store id", while a well-formed id without a file gives "no resource".
    const std::pair<std::string, std::string> failing[] = {
        {"missing", "no resource"},
        {"", "bad store id"},  // no "Levels" key yet: "songs/" is no song
        {"sound", "not a text resource"},
        {"broken", "titledata[0].notes is missing"},
        {"../secret", "bad store id"},
        {"a/b", "bad store id"},
        {"..", "bad store id"},
        {"x\\y", "bad store id"},
    };
    for (const auto& [id, reason] : failing) {
        // Clears the reason of the previous id, which could otherwise satisfy the search below.
        error.clear();
        EXPECT_EQ(SaveBinarySongDataSystem::LoadTileDataFromResource(res, id, &error), nullptr)
            << id;
        EXPECT_NE(error.find(reason), std::string::npos) << id << " -> " << error;
    }
}

// The gameplay scene's loader on songs of a folder of its own, with log lines captured.
class SongLoaderLog : public SongResources {
  protected:
    // Runs a live engine whose store names the given song, lets MainMenuController load it, and
    // returns the lines logged meanwhile. The key is written before the component is added, so it
    // is in place whenever the loader looks. If asked for, the loaded song is handed out as a
    // shared pointer that outlives the runner.
    std::vector<std::string> loadLogged(const std::string& key,
                                        std::shared_ptr<SongTileData>* loaded = nullptr) {
        std::vector<std::string> logged;
        // The sink refers to the local vector, so it has to be taken down before this function
        // returns. The inner scope ends the runner first, which means lines logged during its
        // shutdown are captured too.
        engine::setLogSink(
            [&](engine::LogLevel, std::string_view line) { logged.emplace_back(line); });
        {
            engine::HeadlessOptions options;
            options.config.assetsDir = assets;
            engine::HeadlessRunner runner(std::move(options));
            writeText(runner.engine().store(), StoredKeys::Levels, key);
            auto& loader =
                runner.engine().createObject("Loader").addComponent<MainMenuController>();
            runner.seconds(2);
            if (loaded) *loaded = loader.loadedSong();
        }
        engine::setLogSink({});
        return logged;
    }
};

// The checker only reports and does not block: both rows are kept despite two problems. All
// findings share a single log line, and two seconds of running must not repeat it.
TEST_F(SongLoaderLog, ASongTheCheckerRejectsStillLoadsAndTheLogSaysWhatItFound) {
    // Maps onto the model, but its first row is silent and a note lies below the piano.
    std::ofstream(assets / "songs/faulty.json")
        << R"({"titledata":[{"notes":[],"type":1,"duration":0.27},
                            {"notes":[{"nodeID":10,"volume":1}],"type":1,"duration":0.27}]})";
    std::shared_ptr<SongTileData> song;
    const std::vector<std::string> logged = loadLogged("faulty", &song);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->titledata->size(), 2u);
    ASSERT_EQ(logged.size(), 1u) << "once, in one line";
    EXPECT_NE(logged[0].find("songs/faulty: the song checker found 2 problems"), std::string::npos)
        << logged[0];
    EXPECT_NE(logged[0].find("row 0: a silent first or last row"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("row 1: note 0 (10) is outside the piano's keys"), std::string::npos)
        << logged[0];
}

// Twelve rows each hold key 120, above the piano's top key of 108, which makes twelve problems.
// The log spells out the first eight, rows 0 to 7, and sums up the remaining 12 - 8 = 4 as "and 4
// more".
TEST_F(SongLoaderLog, ManyProblemsAreCountedAndTheFirstListed) {
    std::string rows;
    for (int i = 0; i < 12; ++i) {
        rows += std::string(i ? "," : "") +
                R"({"notes":[{"nodeID":120,"volume":1}],"type":1,"duration":0.27})";
    }
    // The + operators bind tighter than <<, so the text is joined first and then written as one
    // string.
    std::ofstream(assets / "songs/many.json") << R"({"titledata":[)" + rows + "]}";
    const std::vector<std::string> logged = loadLogged("many");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("found 12 problems: row 0: note 0 (120)"), std::string::npos)
        << logged[0];
    EXPECT_NE(logged[0].find("row 7: note 0 (120)"), std::string::npos) << logged[0];
    EXPECT_EQ(logged[0].find("row 8:"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("; and 4 more"), std::string::npos) << logged[0];
}

TEST_F(SongLoaderLog, ASongThatPassesTheCheckerLoadsWithoutAWord) {
    std::ofstream(assets / "songs/fine.json")
        << R"({"titledata":[{"notes":[{"nodeID":60,"volume":1,"durationInTick":239}],"type":1,
                             "duration":0.27,"durationInTicks":240}]})";
    std::shared_ptr<SongTileData> song;
    EXPECT_TRUE(loadLogged("fine", &song).empty());
    // Needed beside the empty log, which alone would not show that a song was loaded.
    EXPECT_NE(song, nullptr);
}

// The save file operations in a folder of their own, with log lines captured.
class SongFiles : public ::testing::Test {
  protected:
    // Remembers the current data folder, then points it at a path that does not exist yet. Saving
    // creates the folder itself, while tests that write files directly have to create it first.
    // Clearing the parent removes leftovers of an earlier run that had the same process id.
    void SetUp() override {
        previous = FileUtilities::GetWritableDataFolder();
        parent = fs::temp_directory_path() / ("tolvek-songfiles-" + std::to_string(::getpid()));
        folder = parent / "data";
        fs::remove_all(parent);
        FileUtilities::SetWritableDataFolder(folder.string());
        engine::setLogSink(
            [this](engine::LogLevel, std::string_view line) { logged.emplace_back(line); });
    }
    void TearDown() override {
        // The sink captures this fixture, so it must be replaced before the object is destroyed.
        engine::setLogSink({});
        FileUtilities::SetWritableDataFolder(previous);
        fs::remove_all(parent);
    }
    // Parses anew on every call, so a test may alter its song without affecting later samples.
    static SongTileData sample() {
        auto song = parseSong(R"({"BPM":120,"titledata":[{"notes":[{"nodeID":64,"volume":1}],
                                  "type":7,"durationInTicks":359}]})");
        return *song;
    }

    std::string previous;
    // One level above the data folder, so tests can see whether a name such as "../x" gets out of
    // it.
    fs::path parent;
    fs::path folder;
    std::vector<std::string> logged;
};

TEST_F(SongFiles, SavePathIsFolderSeparatorNameAndExtension) {
    EXPECT_EQ(SaveBinarySongDataSystem::GetSavePath("song1"), folder.string() + "/song1.bytes");
    // Trailing separators on the folder are dropped, so the joined path still has exactly one.
    FileUtilities::SetWritableDataFolder(folder.string() + "//");
    EXPECT_EQ(SaveBinarySongDataSystem::GetSavePath("song1"), folder.string() + "/song1.bytes");
    EXPECT_EQ(FileUtilities::GetWritablePath("a.txt"), folder.string() + "/a.txt");
}

// An empty folder setting makes every path empty and saving fail, instead of falling back to the
// working directory.
TEST_F(SongFiles, WithoutAFolderNothingIsWritten) {
    FileUtilities::SetWritableDataFolder("");
    EXPECT_EQ(FileUtilities::GetWritablePath("a.txt"), "");
    EXPECT_EQ(SaveBinarySongDataSystem::GetSavePath("s"), "");
    EXPECT_FALSE(SaveBinarySongDataSystem::SaveTileData(sample(), "s"));
    EXPECT_FALSE(SaveBinarySongDataSystem::IsTileDataExist("s"));
}

TEST_F(SongFiles, SaveLoadTestDelete) {
    EXPECT_FALSE(SaveBinarySongDataSystem::IsTileDataExist("s"));
    EXPECT_EQ(SaveBinarySongDataSystem::LoadTileData("s"), nullptr);
    EXPECT_TRUE(logged.empty());  // a missing file is not an error

    ASSERT_TRUE(SaveBinarySongDataSystem::SaveTileData(sample(), "s"));
    EXPECT_TRUE(SaveBinarySongDataSystem::IsTileDataExist("s"));
    auto loaded = SaveBinarySongDataSystem::LoadTileData("s");
    ASSERT_NE(loaded, nullptr);
    // Compares by dump, which covers the written members in one step without needing an equality
    // operator on the model.
    EXPECT_EQ(dumpSong(*loaded), dumpSong(sample()));
    EXPECT_EQ(loaded->titledata->at(0)->durationInTicks, 359);

    EXPECT_TRUE(SaveBinarySongDataSystem::DeleteTileData("s"));
    EXPECT_FALSE(SaveBinarySongDataSystem::IsTileDataExist("s"));
    EXPECT_TRUE(SaveBinarySongDataSystem::DeleteTileData("s"));           // already gone: no error
    // A default-constructed directory_iterator is the end iterator, so equality means the folder
    // is empty. That also rules out a temporary file left behind by saving.
    EXPECT_EQ(fs::directory_iterator(folder), fs::directory_iterator());  // nothing left over
}

// Every real member through the save file, at values where a decimal written for a float could
// read back as another one: 7.038531e-26 is the shortest decimal of the float 0x15ae43fd, but
// read through a double it lands on the midpoint to the next float up and rounds to that one.
TEST_F(SongFiles, EveryRealComesBackBitForBit) {
    // That float and its negative, 0.2704, -0, the smallest, largest and smallest normal floats.
    const uint32_t bits[] = {0x15ae43fdu, 0x95ae43fdu, 0x3e8a71dfu, 0x80000000u,
                             0x00000001u, 0x7f7fffffu, 0x00800000u};
    for (const uint32_t b : bits) {
        const float v = std::bit_cast<float>(b);
        SongTileData song = sample();
        song.BPM = v;
        TileData& row = *song.titledata->at(0);
        NoteData& note = row.notes.at(0);
        // Together with BPM above, these members have no day limit, so every pattern including the
        // largest float passes through them.
        note.volume = row.startTimeInTicks = v;
        // Times beyond a day are refused on loading, so the largest float goes only elsewhere.
        if (std::fabs(v) <= 86400.0f)
            row.soundDelay = row.startTime = row.duration = note.timeAppear = note.duration = v;
        ASSERT_TRUE(SaveBinarySongDataSystem::SaveTileData(song, "reals"));
        const auto loaded = SaveBinarySongDataSystem::LoadTileData("reals");
        ASSERT_NE(loaded, nullptr) << std::hex << b;
        // Prints the bit pattern in hex, since a decimal could hide which float failed.
        EXPECT_EQ(song_test::songDifference(song, *loaded), "") << std::hex << b;
    }
}

TEST_F(SongFiles, NonAsciiNamesAndTextSurvive) {
    const std::string name = "\xc4\x90\xc3\xa0n b\xe1\xba\xa7u";  // Vietnamese, with a space
    ASSERT_TRUE(SaveBinarySongDataSystem::SaveTileData(sample(), name));
    std::ifstream in(SaveBinarySongDataSystem::GetSavePath(name), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The cast matters where plain char is unsigned, as the comparison could then never fail. As
    // signed char, every byte from 0x80 up is negative.
    for (char c : bytes) EXPECT_GE(static_cast<signed char>(c), 0);  // pure ASCII
    ASSERT_NE(SaveBinarySongDataSystem::LoadTileData(name), nullptr);

    // A file written elsewhere may carry UTF-8 in members the game ignores.
    fs::create_directories(folder);
    std::ofstream(SaveBinarySongDataSystem::GetSavePath("utf8"))
        << "{\"title\":\"B\xc3\xa0i h\xc3\xa1t\",\"titledata\":[{\"notes\":[]}]}";
    EXPECT_NE(SaveBinarySongDataSystem::LoadTileData("utf8"), nullptr);
}

// The text is valid JSON but does not map onto the model. It yields null as an absent file does,
// but here exactly one line is logged with the reason.
TEST_F(SongFiles, CorruptFileLogsAndYieldsNone) {
    fs::create_directories(folder);
    std::ofstream(SaveBinarySongDataSystem::GetSavePath("bad"))
        << R"({"titledata":[{"notes":[{"nodeID":1.5}]}]})";
    EXPECT_EQ(SaveBinarySongDataSystem::LoadTileData("bad"), nullptr);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("nodeID must be an integer"), std::string::npos) << logged[0];
}

// All five operations refuse such names: an empty path, false or null. Deleting returns false
// here, unlike deleting a plain name that is already gone, which counts as success.
TEST_F(SongFiles, NamesThatAreNotPlainAreRefused) {
    // A file where "../x" would land if it were followed.
    fs::create_directories(folder);
    std::ofstream(parent / "x.bytes") << R"({"titledata":[]})";
    // The last name is built with an explicit length because a plain literal would end at the
    // embedded zero byte and become the acceptable name "x".
    const std::string bad[] = {
        "", ".", "..", "../x", "a/b", "a\\b", "/tmp/abs", "x/..", std::string("x\0y", 3)};
    for (const std::string& name : bad) {
        EXPECT_EQ(SaveBinarySongDataSystem::GetSavePath(name), "") << name;
        EXPECT_FALSE(SaveBinarySongDataSystem::SaveTileData(sample(), name)) << name;
        EXPECT_FALSE(SaveBinarySongDataSystem::IsTileDataExist(name)) << name;
        EXPECT_EQ(SaveBinarySongDataSystem::LoadTileData(name), nullptr) << name;
        EXPECT_FALSE(SaveBinarySongDataSystem::DeleteTileData(name)) << name;
    }
    // Still there, so neither saving nor deleting followed "../x", and the empty folder below
    // shows that no refused name was written under another one.
    EXPECT_TRUE(fs::exists(parent / "x.bytes"));
    EXPECT_EQ(fs::directory_iterator(folder), fs::directory_iterator());
}

// Two full chunks plus 7 bytes force a third, partial read, which must append just those 7 bytes.
// An empty stream gives an empty result.
TEST(SongReadFully, ReadsPastManyChunks) {
    std::string data(SaveBinarySongDataSystem::kReadChunkBytes * 2 + 7, '\0');
    // Fills the data with a sequence that repeats only after 251 bytes, 0, 31, 62 and so on, with
    // 279 wrapping to 28 at index 9. Bytes that are lost or shifted therefore show up, which a
    // constant fill would hide.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = char(i * 31 % 251);
    std::istringstream in(data);
    const std::vector<uint8_t> got = SaveBinarySongDataSystem::ReadFully(in);
    EXPECT_EQ(std::string(got.begin(), got.end()), data);
    std::istringstream empty;
    EXPECT_TRUE(SaveBinarySongDataSystem::ReadFully(empty).empty());
}

}  // namespace
