// The MIDI importer: reading Standard MIDI Files, laying them out as rows, and the command's
// promises on bad input (exit 2, an offset in the message, no output file).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/resources.h"
#include "song/MidiFile.h"
#include "song/MidiImport.h"
#include "song/SaveBinarySongDataSystem.h"
#include "song/SongChecker.h"
#include "song/SongTileData.h"
#include "sound/SongListener.h"
#include "tools/import/ImportCommand.h"

using namespace com::velut::tolvek;
namespace fs = std::filesystem;

namespace {

// A tiny Standard MIDI File writer for building test input byte by byte.
using Bytes = std::vector<uint8_t>;

// Writes a MIDI variable-length number: seven bits a byte, highest group first, with the top bit
// set on each byte but the last. The loop peels groups off from the low end and the second loop
// writes them backwards. For 480 the groups are 0x60 and 0x03, so the bytes are 0x83 0x60. Five
// groups hold a full 32-bit value.
void putVlq(Bytes& out, uint32_t v) {
    uint8_t groups[5];
    int n = 0;
    // The body runs before the test, so 0 still writes one zero byte; a delta time may never be
    // left out.
    do {
        groups[n++] = uint8_t(v & 0x7F);
        v >>= 7;
    } while (v != 0);
    while (n > 0) {
        --n;
        out.push_back(uint8_t(groups[n] | (n > 0 ? 0x80 : 0)));
    }
}

// High byte first, as all fixed-size numbers in a MIDI file are.
void put32(Bytes& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

// The tick is absolute, counted from the start of the song. trackChunk turns it into the distance
// from the event before.
struct Event {
    uint32_t tick;
    Bytes message;  // status byte first
};

// One note with an absolute start. The unit depends on the caller: eighths in kMelody and kBass
// until inEighths scales them, ticks by the time noteEvents reads them.
struct Note {
    int key;
    uint32_t start;
    uint32_t length;
    int velocity = 90;
};

// The two ways a file may end a note: a note-off message, or a note-on with velocity 0. The second
// keeps the status byte the same, which lets running status leave out more bytes.
enum class OffStyle { NoteOff, VelocityZero };

// Events of one track, in time order, as track chunk bytes. With running status a channel
// message that repeats the previous status byte leaves it out.
Bytes trackChunk(std::vector<Event> events, bool runningStatus, bool endOfTrack = true) {
    // Callers may append events in any order, since the sort puts them in time order here. It has
    // to be stable: events at one tick keep the order they were given in, so a track name stays
    // ahead of the first note and a note's end ahead of the next start.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.tick < b.tick; });
    Bytes body;
    uint32_t now = 0;
    uint8_t running = 0;
    for (const Event& e : events) {
        // Each event carries the ticks since the one before it. The sort above keeps this unsigned
        // difference from wrapping.
        putVlq(body, e.tick - now);
        now = e.tick;
        const uint8_t status = e.message[0];
        // Status bytes from 0xF0 up are system and meta events. They take no part in running
        // status and end it, so the channel message after one writes its status again.
        const bool channelMessage = status < 0xF0;
        const bool skipStatus = runningStatus && channelMessage && status == running;
        body.insert(body.end(), e.message.begin() + (skipStatus ? 1 : 0), e.message.end());
        running = channelMessage ? status : 0;
    }
    if (endOfTrack) body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
    Bytes chunk{'M', 'T', 'r', 'k'};
    // The length counts the body alone, without the eight bytes of name and length in front of it.
    put32(chunk, uint32_t(body.size()));
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

// Turns notes into an on and an off message each, in time order. The channel counts from 0 as in
// the status byte, so 9 here is the channel musicians call 10.
std::vector<Event> noteEvents(const std::vector<Note>& notes, int channel, OffStyle off) {
    std::vector<Event> events;
    for (const Note& n : notes) {
        const uint8_t on = uint8_t(0x90 | channel);
        // Offs first at a shared tick, so a repeated key is closed before it sounds again.
        events.push_back(
            Event{n.start + n.length, off == OffStyle::NoteOff
                                          ? Bytes{uint8_t(0x80 | channel), uint8_t(n.key), 64}
                                          : Bytes{on, uint8_t(n.key), 0}});
        events.push_back(Event{n.start, Bytes{on, uint8_t(n.key), uint8_t(n.velocity)}});
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (a.tick != b.tick) return a.tick < b.tick;
        return a.message[2] == 0 || (a.message[0] & 0xF0) == 0x80;
    });
    return events;
}

// The tempo is three bytes of microseconds per quarter, high byte first. 500000 is 07 A1 20 and
// means 120 beats a minute, as 60,000,000 / 500,000 = 120.
Event tempoEvent(uint32_t tick, uint32_t microsPerQuarter) {
    return Event{tick, Bytes{0xFF, 0x51, 0x03, uint8_t(microsPerQuarter >> 16),
                             uint8_t(microsPerQuarter >> 8), uint8_t(microsPerQuarter)}};
}

// A track name is put at tick 0. Callers insert it at the front of the track's events, so it comes
// before the notes that start there too.
Event nameEvent(const std::string& name) {
    Bytes m{0xFF, 0x03};
    putVlq(m, uint32_t(name.size()));
    m.insert(m.end(), name.begin(), name.end());
    return Event{0, m};
}

// A 14-byte header followed by the track chunks, so the first chunk starts at byte 14 and the tick
// rate stands at bytes 12 and 13. malformedFiles counts on these places. Format and track count
// are written in their low bytes only, which limits a test file to 255 tracks.
Bytes smf(int format, int ticksPerQuarter, const std::vector<Bytes>& tracks) {
    Bytes out{'M',
              'T',
              'h',
              'd',
              0,
              0,
              0,
              6,
              0,
              uint8_t(format),
              0,
              uint8_t(tracks.size()),
              uint8_t(ticksPerQuarter >> 8),
              uint8_t(ticksPerQuarter)};
    for (const Bytes& t : tracks) out.insert(out.end(), t.begin(), t.end());
    return out;
}

// Notes given in eighths, scaled to the file's tick rate.
std::vector<Note> inEighths(const std::vector<Note>& eighths, int ticksPerQuarter) {
    std::vector<Note> out;
    // Whole-number division, so the tick rate has to be even or every note would drift. 96 gives
    // 48 ticks an eighth, 480 gives 240 and 1024 gives 512.
    const int eighth = ticksPerQuarter / 2;
    for (Note n : eighths) {
        n.start *= uint32_t(eighth);
        n.length *= uint32_t(eighth);
        out.push_back(n);
    }
    return out;
}

// C D eighths, E quarter, F half: with a left hand on C3 and G2.
const std::vector<Note> kMelody{{60, 0, 1, 100}, {62, 1, 1, 80}, {64, 2, 2, 90}, {65, 4, 4, 110}};
// The bass notes start together with the first and the last melody note. C3 sounds on under the
// second and third, where no bass note begins.
const std::vector<Note> kBass{{48, 0, 4, 70}, {43, 4, 4, 60}};

// The reference song as a format 1 file: a tempo track, then the right hand on channel 0 and the
// left on channel 1. Only the two hands use the running status and note-off style asked for; extra
// events, such as later tempo changes, go into the tempo track.
Bytes twoTrackFile(int tpq, bool running, OffStyle off, std::vector<Event> extra = {}) {
    std::vector<Event> tempoTrack{tempoEvent(0, 500000)};
    tempoTrack.insert(tempoTrack.end(), extra.begin(), extra.end());
    std::vector<Event> rh = noteEvents(inEighths(kMelody, tpq), 0, off);
    rh.insert(rh.begin(), nameEvent("Right"));
    std::vector<Event> lh = noteEvents(inEighths(kBass, tpq), 1, off);
    lh.insert(lh.begin(), nameEvent("Left"));
    return smf(1, tpq,
               {trackChunk(tempoTrack, false), trackChunk(rh, running), trackChunk(lh, running)});
}

// A failed read is recorded with its offset and message, and an empty file is returned, so the
// calling test goes on instead of reading an empty optional.
MidiFile readOk(const Bytes& bytes) {
    MidiReadError error;
    std::optional<MidiFile> file = readMidiFile(bytes, &error);
    EXPECT_TRUE(file.has_value()) << "at byte " << error.offset << ": " << error.message;
    return file.value_or(MidiFile{});
}

// Reads and imports in one step. As in readOk, a failure is recorded and the caller still gets a
// result with a song object in it.
MidiImportResult importOk(const Bytes& bytes, const MidiImportOptions& options = {}) {
    std::string error;
    std::optional<MidiImportResult> result = importMidiSong(readOk(bytes), options, &error);
    EXPECT_TRUE(result.has_value()) << error;
    if (!result) return MidiImportResult{std::make_shared<SongTileData>(), {}};
    return *result;
}

// The keys in the order the row holds them. The first is the melody note that leads the row, so
// comparisons check the order as well as the contents.
std::vector<int> keysOf(const TileData& row) {
    std::vector<int> keys;
    for (const NoteData& n : row.notes) keys.push_back(n.nodeID);
    return keys;
}

// A folder for one test, removed when the object goes out of scope. The process id and the test's
// name keep tests that run side by side apart. It can only be built while a test is running,
// because the name is taken from the current test.
class TempDir {
  public:
    TempDir() {
        path_ = fs::temp_directory_path() /
                ("tolvek-import-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are used again, so a folder left by a run that was killed could still be
        // here. Tests that count or list the folder's entries need it empty.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        // The form with an error code does not throw on a file system error, which a destructor
        // must not let out.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path write(const std::string& name, const Bytes& bytes) const {
        const fs::path p = path_ / name;
        // The stream is a temporary and closes at the end of this statement, so the bytes are
        // written out before the path is handed to the command.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }

  private:
    fs::path path_;
};

struct CommandRun {
    int code;
    std::string out;
    std::string err;
};

// Calls the command in this process with its arguments alone, no program name in front, and keeps
// what it writes to its two streams for the test to search.
CommandRun run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = runImportCommand(args, out, err);
    return CommandRun{code, out.str(), err.str()};
}

}  // namespace

TEST(MidiImport, LaysOutEighthsAsShortRowsAndHeldNotesAsLongRows) {
    const MidiImportResult r = importOk(twoTrackFile(480, false, OffStyle::NoteOff));
    const SongTileData& song = *r.song;
    ASSERT_EQ(song.titledata->size(), 4u);
    EXPECT_EQ(song.tickPerQuarterNote, 480);
    EXPECT_EQ(song.denominator, 4);
    // A row is an eighth, so a quarter lasts two rows. The song's BPM comes from the row length
    // and not from the 120 BPM in the file.
    EXPECT_NEAR(song.BPM, 60.0 / (2 * kSongSecondsPerRow), 1e-3);

    const std::vector<TileType> types{TileType::Normal, TileType::Normal, TileType::LongNote,
                                      TileType::LongNote};
    const std::vector<int> ticks{240, 240, 480, 960};
    // The rows follow one another without a gap: each start is the sum of the durations before it,
    // so in rows the four start at 0, 1, 2 and 4.
    float start = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const TileData& row = *(*song.titledata)[i];
        EXPECT_EQ(row.type, types[i]) << "row " << i;
        EXPECT_EQ(row.durationInTicks, ticks[i]) << "row " << i;
        // 240 ticks are one row, so the half note of 960 ticks lasts four rows.
        EXPECT_NEAR(row.duration, ticks[i] / 240.0 * kSongSecondsPerRow, 1e-5);
        EXPECT_NEAR(row.startTime, start, 1e-5);
        EXPECT_EQ(row.notes.front().timeAppear, row.startTime) << "the melody note leads its row";
        start += row.duration;
    }
    // A long tile of two rows is drawn exactly two short tiles tall.
    EXPECT_NEAR((*song.titledata)[2]->duration * 1190.74, 2 * 322.0, 0.01);
    EXPECT_EQ((*song.titledata)[2]->score, 2);

    // Both hands: the bass notes sound with the melody notes that start with them.
    EXPECT_EQ(keysOf(*(*song.titledata)[0]), (std::vector<int>{60, 48}));
    EXPECT_EQ(keysOf(*(*song.titledata)[1]), (std::vector<int>{62}));
    EXPECT_EQ(keysOf(*(*song.titledata)[3]), (std::vector<int>{65, 43}));
    const NoteData& bass = (*song.titledata)[0]->notes[1];
    // The bass note keeps its own length of four eighths, 4 * 240 = 960 ticks, although the row it
    // starts in is only 240 ticks long.
    EXPECT_EQ(bass.durationInTick, 960);
    EXPECT_NEAR(bass.volume, 70 / 127.0, 1e-6);
    EXPECT_NEAR((*song.titledata)[3]->notes[0].volume, 110 / 127.0, 1e-6);

    // The two eighths between the song's start and a long note are a quick figure.
    EXPECT_EQ((*song.titledata)[0]->subType, TileType::Dual);
    EXPECT_EQ((*song.titledata)[1]->subType, TileType::Dual);
    EXPECT_EQ((*song.titledata)[2]->subType, TileType::Normal);

    // Four melody notes make the four rows; the two bass notes join rows that are there already
    // and add only to the note count.
    EXPECT_EQ(r.summary.rows, 4);
    EXPECT_EQ(r.summary.longRows, 2);
    EXPECT_EQ(r.summary.notes, 6);
    EXPECT_EQ(r.summary.lowestKey, 43);
    EXPECT_EQ(r.summary.highestKey, 65);
    EXPECT_TRUE(checkSong(song).empty());
}

// Running status, velocity-0 note-offs, format 0 and other tick rates are encodings of the same
// music: every one of them must give the same song, byte for byte.
TEST(MidiImport, EncodingsOfTheSameMusicGiveTheSameSong) {
    // The text of the whole song is compared, so ticks have to come out at 480 per quarter
    // whatever the file's own rate is, and neither the file's format nor its track names may show
    // in the result.
    const std::string reference =
        dumpSong(*importOk(twoTrackFile(480, false, OffStyle::NoteOff)).song);
    struct Case {
        const char* name;
        Bytes file;
    };
    std::vector<Event> format0 = noteEvents(inEighths(kMelody, 96), 0, OffStyle::VelocityZero);
    std::vector<Event> bass = noteEvents(inEighths(kBass, 96), 1, OffStyle::VelocityZero);
    // Both hands share one track here and are told apart by channel. The bass is appended after
    // the whole melody, and trackChunk sorts the two together by tick.
    format0.insert(format0.end(), bass.begin(), bass.end());
    // This tempo, 100 BPM, differs from the 120 BPM of the other files. The song must come out the
    // same, because the rows do not follow the tempo.
    format0.push_back(tempoEvent(0, 600000));
    const std::vector<Case> cases{
        {"running status", twoTrackFile(480, true, OffStyle::NoteOff)},
        {"velocity 0 offs", twoTrackFile(480, false, OffStyle::VelocityZero)},
        {"running status with velocity 0 offs", twoTrackFile(480, true, OffStyle::VelocityZero)},
        {"96 ticks per quarter", twoTrackFile(96, true, OffStyle::VelocityZero)},
        {"1024 ticks per quarter", twoTrackFile(1024, false, OffStyle::NoteOff)},
        {"format 0, 96 ticks, running status", smf(0, 96, {trackChunk(format0, true)})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dumpSong(*importOk(c.file).song), reference) << c.name;
    }
}

TEST(MidiImport, RunningStatusIsReadAsTheRepeatedStatus) {
    // One note-on status, then two more notes in running status, each ended by velocity 0.
    Bytes body{0x00, 0x90, 60, 90, 0x60, 60, 0, 0x00, 62,   91,   0x60, 62,
               0,    0x00, 64, 92, 0x60, 64, 0, 0x00, 0xFF, 0x2F, 0x00};
    // The chunk is put together without trackChunk, so the reader gets exactly the bytes above and
    // the test does not lean on the writer's own handling of running status.
    Bytes chunk{'M', 'T', 'r', 'k'};
    put32(chunk, uint32_t(body.size()));
    chunk.insert(chunk.end(), body.begin(), body.end());
    const MidiFile f = readOk(smf(0, 192, {chunk}));
    ASSERT_EQ(f.notes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f.notes[std::size_t(i)].key, 60 + 2 * i);
        EXPECT_EQ(f.notes[std::size_t(i)].velocity, 90 + i);
        // Each note ends 0x60 = 96 ticks after it starts and the next follows with a delta of 0,
        // so the notes cover 0-96, 96-192 and 192-288.
        EXPECT_EQ(f.notes[std::size_t(i)].startTick, 96 * i);
        EXPECT_EQ(f.notes[std::size_t(i)].endTick, 96 * (i + 1));
    }
    EXPECT_TRUE(f.warnings.empty());
}

TEST(MidiImport, TempoChangesMapTicksToSecondsButNotTheRowGrid) {
    // 120 BPM, then 60 BPM from the third beat.
    const Bytes file = twoTrackFile(480, false, OffStyle::NoteOff, {tempoEvent(960, 1000000)});
    const MidiFile f = readOk(file);
    ASSERT_EQ(f.tempos.size(), 2u);
    EXPECT_DOUBLE_EQ(f.secondsAt(480), 0.5);
    EXPECT_DOUBLE_EQ(f.secondsAt(960), 1.0);
    // The first 960 ticks are two quarters of 0.5 s, the next 960 two quarters of 1 s: 1 + 2 = 3
    // s. Using one tempo for the whole way would give 2 s or 4 s.
    EXPECT_DOUBLE_EQ(f.secondsAt(1920), 3.0);

    const MidiImportResult slowed = importOk(file);
    EXPECT_EQ(dumpSong(*slowed.song),
              dumpSong(*importOk(twoTrackFile(480, false, OffStyle::NoteOff)).song))
        << "the board scrolls at one speed, so rows keep the notated rhythm";
    EXPECT_NEAR(slowed.summary.fileSeconds, 3.0, 1e-9);  // the last half note lasts 2 s
    // The playing time comes from the rows: the song is eight eighths long, so eight rows, sped up
    // by the game's speed ratio. The file's tempo has no part in it.
    EXPECT_NEAR(slowed.summary.playSeconds, 8 * kSongSecondsPerRow / kSongSpeedRatio, 1e-6);
}

// The length the importer reports is the one the listener plays, for the same song.
TEST(MidiImport, ThePlayLengthIsTheListeningLength) {
    const MidiImportResult r = importOk(twoTrackFile(480, false, OffStyle::NoteOff));
    SongListener listener;
    listener.song = r.song;
    EXPECT_EQ(SongListener::kSpeedRatio, kSongSpeedRatio);
    EXPECT_DOUBLE_EQ(r.summary.playSeconds, listener.lengthSeconds());
    EXPECT_DOUBLE_EQ(r.summary.playSeconds, songLengthSeconds(*r.song, kSongSpeedRatio));
    char length[32];
    // Formatted the same way as the importer's description, with one decimal, so that the text can
    // be found in it.
    std::snprintf(length, sizeof length, "length %.1f s in play", listener.lengthSeconds());
    EXPECT_NE(describeImport(r.summary).find(length), std::string::npos)
        << describeImport(r.summary);
}

// The loader refuses song times beyond a day, so the importer never lays out such a song.
TEST(MidiImport, ASongLongerThanADayIsRefused) {
    // The second note starts just under 0x0FFFFFFF, the largest number four variable-length bytes
    // can hold, so the file itself is well formed and reads without error. At 240 ticks a row that
    // is over 1.1 million rows of about 0.27 s, some 3.5 days.
    const std::vector<Note> far{{60, 0, 240}, {62, 0x0FFFFFF0, 240}};
    std::string error;
    EXPECT_FALSE(importMidiSong(
        readOk(smf(0, 480, {trackChunk(noteEvents(far, 0, OffStyle::NoteOff), false)})), {},
        &error));
    EXPECT_NE(error.find("more than a day"), std::string::npos) << error;
}

TEST(MidiImport, NotesQuickerThanAnEighthFoldIntoTheirRowAsTimedInnerNotes) {
    // Eighth, two sixteenths, eighth, then a quarter, at 480 ticks per quarter.
    const std::vector<Note> melody{
        {60, 0, 240}, {62, 240, 120}, {64, 360, 120}, {65, 480, 240}, {67, 720, 480}};
    const MidiImportResult r =
        importOk(smf(0, 480, {trackChunk(noteEvents(melody, 0, OffStyle::NoteOff), false)}));
    const TileList& rows = *r.song->titledata;
    // Five notes give four rows: the second sixteenth starts inside the row of the first and opens
    // none of its own.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(keysOf(*rows[1]), (std::vector<int>{62, 64}));
    EXPECT_EQ(rows[1]->durationInTicks, 240);
    // The inner note starts 120 ticks into a row of 240, so it sounds half a row after the one
    // that leads.
    EXPECT_NEAR(rows[1]->notes[1].timeAppear - rows[1]->notes[0].timeAppear, kSongSecondsPerRow / 2,
                1e-6);
    EXPECT_EQ(rows[3]->type, TileType::LongNote);
    EXPECT_TRUE(checkSong(*r.song).empty());
}

TEST(MidiImport, PicksTheMelodyFromTheOptionsOrTheHighestSoundingNote) {
    // Track 2 sings C5 D5 as two quarters; track 3 holds E5 above it for a while.
    const std::vector<Note> tune{{72, 0, 480}, {74, 480, 480}, {76, 960, 960}};
    const std::vector<Note> descant{{79, 0, 1440}, {77, 1440, 480}};
    // Called on the spot, so file holds the finished bytes. The tempo track counts as track 1,
    // which makes Tune track 2 and Descant track 3.
    auto file = [&] {
        std::vector<Event> a = noteEvents(tune, 0, OffStyle::NoteOff);
        a.insert(a.begin(), nameEvent("Tune"));
        std::vector<Event> b = noteEvents(descant, 3, OffStyle::NoteOff);
        b.insert(b.begin(), nameEvent("Descant"));
        return smf(1, 480,
                   {trackChunk({tempoEvent(0, 500000)}, false), trackChunk(a, false),
                    trackChunk(b, false)});
    }();
    struct Case {
        MidiImportOptions options;
        std::vector<int> leads;  // first note of each row
    };
    // Built by a function: g++ 12 at -O2 warns falsely on braced strings in this table.
    auto options = [](const char* track, int channel, int transpose) {
        MidiImportOptions o;
        o.track = track;
        o.channel = channel;
        o.transpose = transpose;
        return o;
    };
    // In the last case the descant is moved down an octave: 79 - 12 = 67 and 77 - 12 = 65.
    const std::vector<Case> cases{
        {options("", 0, 0), {79, 77}},  // the descant is on top; the tune moves under its held note
        {options("Tune", 0, 0), {72, 74, 76}}, {options("2", 0, 0), {72, 74, 76}},
        {options("", 1, 0), {72, 74, 76}},     {options("", 4, -12), {67, 65}},
    };
    for (const Case& c : cases) {
        const MidiImportResult r = importOk(file, c.options);
        std::vector<int> leads;
        for (const auto& row : *r.song->titledata) leads.push_back(row->notes.front().nodeID);
        EXPECT_EQ(leads, c.leads) << "track \"" << c.options.track << "\" channel "
                                  << c.options.channel;
    }
    std::string error;
    MidiImportOptions missing;
    // A name that no track has gets an error listing the tracks there are. A number, tried further
    // down, is taken as a track's place and gets the count of tracks instead.
    missing.track = "Alto";
    EXPECT_FALSE(importMidiSong(readOk(file), missing, &error));
    EXPECT_NE(error.find("no track is named \"Alto\""), std::string::npos) << error;
    EXPECT_NE(error.find("2 \"Tune\""), std::string::npos) << "lists the tracks there are";
    missing.track = "9";
    EXPECT_FALSE(importMidiSong(readOk(file), missing, &error));
    EXPECT_NE(error.find("the file has 3 tracks"), std::string::npos) << error;
}

TEST(MidiImport, NotesOutsideThePianoMoveByOctavesAndDrumsStayOut) {
    // Key 12 lies below the piano's lowest key, 21, and moves up one octave to 24. Key 120 lies
    // above its highest, 108, and moves down one to 108.
    const std::vector<Note> low{{12, 0, 480}, {120, 480, 480}};
    std::vector<Event> events = noteEvents(low, 0, OffStyle::NoteOff);
    const std::vector<Event> drums =
        noteEvents({{36, 0, 240}, {38, 240, 240}}, 9, OffStyle::NoteOff);
    // The drum keys 36 and 38 are within the piano's range, so only their channel, 9 counted from
    // 0, can keep them out. If they were let in they would appear in the rows checked below.
    events.insert(events.end(), drums.begin(), drums.end());
    const MidiImportResult r = importOk(smf(0, 480, {trackChunk(events, false)}));
    ASSERT_EQ(r.song->titledata->size(), 2u);
    EXPECT_EQ(keysOf(*(*r.song->titledata)[0]), (std::vector<int>{24}));
    EXPECT_EQ(keysOf(*(*r.song->titledata)[1]), (std::vector<int>{108}));
    EXPECT_EQ(r.summary.octaveShiftedNotes, 2);
}

// A damaged file with the byte offset the reader must report and words its message must contain.
struct Malformed {
    const char* name;
    Bytes bytes;
    std::size_t offset;
    const char* words;
};

std::vector<Malformed> malformedFiles() {
    const Bytes good = twoTrackFile(480, true, OffStyle::VelocityZero);
    Bytes badHeader = good;
    // The damage is at byte 1, but the error is expected at 0, where the four-letter name begins,
    // since it is judged as a whole.
    badHeader[1] = 'X';
    // Cut in the middle of the second track: its chunk says more bytes than are left.
    const std::size_t firstLength = std::size_t(good[18]) << 24 | std::size_t(good[19]) << 16 |
                                    std::size_t(good[20]) << 8 | good[21];
    // The second chunk begins after the 14 header bytes, the first chunk's own 8 and its body. Its
    // length field is 4 bytes further on, and that is the offset expected for the cut file.
    const std::size_t secondTrack = 14 + 8 + firstLength;
    // Leaves the second chunk its 8-byte head and 12 bytes of body, so the first track is whole
    // and the fault can only be found in the second.
    Bytes truncated(good.begin(), good.begin() + std::ptrdiff_t(secondTrack + 20));
    // A track name meta event whose length runs past its track.
    Bytes body{0x00, 0xFF, 0x03, 0x40, 'R', 'H', 0x00, 0xFF, 0x2F, 0x00};
    Bytes chunk{'M', 'T', 'r', 'k'};
    put32(chunk, uint32_t(body.size()));
    chunk.insert(chunk.end(), body.begin(), body.end());
    // The chunk's own length is right. The delta, 0xFF and the type take three bytes, so the
    // length byte stands at 14 + 8 + 3 = 25; it claims 0x40 = 64 bytes where 6 are left.
    Bytes pastEnd = smf(0, 480, {chunk});
    // A set top bit in the division means time-code frames in place of ticks per quarter. The rest
    // of the file stays good, so the reader has to refuse it for this byte alone.
    Bytes smpte = good;
    smpte[12] = 0xE7;  // -25 frames per second
    Bytes noStatus = smf(0, 480, {Bytes{'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 60, 90, 0x00}});
    return {
        {"bad header", badHeader, 0, "MThd"},
        {"truncated track", truncated, secondTrack + 4, "runs past the end of the file"},
        {"a length past the end", pastEnd, 14 + 8 + 3, "meta event length 64 runs past the end"},
        {"SMPTE division", smpte, 12, "SMPTE"},
        {"running status with no status", noStatus, 14 + 8 + 1, "without a running status"},
    };
}

TEST(MidiImport, MalformedFilesNameTheProblemAndItsOffset) {
    for (const Malformed& m : malformedFiles()) {
        MidiReadError error;
        EXPECT_FALSE(readMidiFile(m.bytes, &error)) << m.name;
        EXPECT_EQ(error.offset, m.offset) << m.name << ": " << error.message;
        EXPECT_NE(error.message.find(m.words), std::string::npos)
            << m.name << ": " << error.message;
    }
}

TEST(MidiImport, TheCommandExitsTwoAndWritesNothingOnMalformedInput) {
    TempDir dir;
    for (const Malformed& m : malformedFiles()) {
        const fs::path input = dir.write("in.mid", m.bytes);
        const fs::path output = dir.path() / "out.json";
        const CommandRun r = run({input.string(), output.string()});
        EXPECT_EQ(r.code, kImportBadInput) << m.name;
        EXPECT_NE(r.err.find("at byte " + std::to_string(m.offset)), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(output)) << m.name;
        // The input is the one entry allowed in the folder. A half-written temporary file beside
        // the output would make it two.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
            << m.name << ": no temporary file is left behind";
    }
    // A file that does not exist counts as bad input. A transposition that is no number, or a
    // missing output path, is a mistake in the command line and has its own exit code.
    const CommandRun missing =
        run({(dir.path() / "none.mid").string(), (dir.path() / "o.json").string()});
    EXPECT_EQ(missing.code, kImportBadInput);
    EXPECT_EQ(run({"--transpose", "x", "a.mid", "b.json"}).code, kImportUsage);
    EXPECT_EQ(run({"only-one.mid"}).code, kImportUsage);
}

// The output is never the input, under any spelling or link, nor a device, pipe, folder or link
// that the rename into place would replace with a regular file: refused, and nothing written.
TEST(MidiImport, TheCommandRefusesAnOutputThatIsTheInputOrNoRegularFile) {
    TempDir dir;
    const Bytes midi = twoTrackFile(480, false, OffStyle::NoteOff);
    const fs::path input = dir.write("in.mid", midi);
    const fs::path other = dir.write("other.json", Bytes{'{', '}'});
    // A hard link is a second name for the same file and resolving paths does not reveal it. Only
    // comparing the files themselves shows that writing here would hit the input.
    fs::create_hard_link(input, dir.path() / "hard.mid");
    fs::create_symlink(input, dir.path() / "soft.mid");
    fs::create_symlink(other, dir.path() / "link.json");
    fs::create_directory(dir.path() / "folder");
    // Opening a pipe for writing waits until someone reads from it, and nobody does here, so a
    // command that opened its output before looking at its type would hang.
    ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0644), 0);
    const fs::path relative = fs::relative(input, fs::current_path());
    struct Case {
        fs::path output;
        const char* words;
    };
    // The order of the checks shows in the words: soft.mid is a link, yet it is reported as the
    // input because it leads there. link.json leads to an ordinary file and is refused for being a
    // link.
    const std::vector<Case> cases{
        {input, "is the input file"},
        {dir.path() / "." / "in.mid", "is the input file"},
        {relative, "is the input file"},
        {dir.path() / "hard.mid", "is the input file"},
        {dir.path() / "soft.mid", "is the input file"},
        {dir.path() / "pipe", "is not a regular file"},
        {dir.path() / "folder", "is not a regular file"},
        {dir.path() / "link.json", "is not a regular file"},
    };
    // Names with their types, in a set because a folder is listed in no fixed order. The type is
    // that of the entry itself, not of what it links to, so a link or pipe replaced by a regular
    // file of the same name shows as a change.
    auto listing = [&] {
        std::set<std::pair<std::string, fs::file_type>> entries;
        for (const auto& e : fs::directory_iterator(dir.path()))
            entries.emplace(e.path().filename().string(), e.symlink_status().type());
        return entries;
    };
    const auto before = listing();
    for (const Case& c : cases) {
        const CommandRun r = run({input.string(), c.output.string()});
        EXPECT_EQ(r.code, kImportUsage) << c.output;
        EXPECT_NE(r.err.find(c.words), std::string::npos) << c.output << ": " << r.err;
        EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_EQ(listing(), before) << c.output << ": something was written or replaced";
        // The listing would not notice an input overwritten in place, so its bytes are read again
        // after every case.
        std::ifstream in(input, std::ios::binary);
        EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), midi) << c.output;
    }
    // A regular file that is not the input is replaced, and a new name is written.
    EXPECT_EQ(run({input.string(), other.string()}).code, kImportOk);
    std::ifstream replaced(other);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(replaced), {}),
              dumpSong(*importOk(midi).song));
    // The folder new does not exist yet; the command has to make it.
    EXPECT_EQ(run({input.string(), (dir.path() / "new" / "song.json").string()}).code, kImportOk);
}

// Random bytes, every truncation and single-byte damage of a good file: the reader and the
// importer return or refuse, never crash (run under the sanitizers too).
TEST(MidiImport, NeverCrashesOnDamagedInput) {
    const Bytes good = twoTrackFile(96, true, OffStyle::VelocityZero, {tempoEvent(96, 400000)});
    // A fixed seed gives the same inputs on every run, so a failure can be repeated.
    std::mt19937 rng(20240611);
    std::vector<Bytes> inputs;
    // Every proper prefix, from the empty file to the one that lacks only its last byte.
    for (std::size_t n = 0; n < good.size(); ++n)
        inputs.emplace_back(good.begin(), good.begin() + std::ptrdiff_t(n));
    for (int i = 0; i < 600; ++i) {
        Bytes damaged = good;
        // One to four bytes are overwritten. Two hits may fall on the same byte or write the value
        // already there, so some of these files can still be good.
        const int hits = 1 + int(rng() % 4);
        for (int h = 0; h < hits; ++h) damaged[rng() % damaged.size()] = uint8_t(rng());
        inputs.push_back(std::move(damaged));
    }
    for (int i = 0; i < 300; ++i) {
        // The header is well formed, so the reader gets past it to the noise behind: format 0 or
        // 1, one to three tracks, and a division whose high byte stays below 8 and so never means
        // time code. A division of 0 can come up.
        Bytes noise = {'M',
                       'T',
                       'h',
                       'd',
                       0,
                       0,
                       0,
                       6,
                       0,
                       uint8_t(rng() % 2),
                       0,
                       uint8_t(1 + rng() % 3),
                       uint8_t(rng() % 8),
                       uint8_t(rng())};
        const std::size_t length = rng() % 200;
        for (std::size_t b = 0; b < length; ++b) noise.push_back(uint8_t(rng()));
        // Every other noise file gets a proper chunk name at byte 14, to lead the reader into the
        // length and the events. More than 22 bytes means that the 8-byte chunk head is complete
        // and at least one byte follows.
        if (i % 2 == 0 && noise.size() > 22) {
            const Bytes header{'M', 'T', 'r', 'k'};
            std::copy(header.begin(), header.end(), noise.begin() + 14);
        }
        inputs.push_back(std::move(noise));
    }
    int read = 0;
    for (const Bytes& input : inputs) {
        MidiReadError error;
        std::optional<MidiFile> f = readMidiFile(input, &error);
        if (!f) {
            EXPECT_FALSE(error.message.empty());
            // An offset may point just past the last byte but no further. Files shorter than the
            // 14-byte header may be given an offset up to 14.
            EXPECT_LE(error.offset, std::max<std::size_t>(input.size(), 14));
            continue;
        }
        ++read;
        std::string problem;
        std::optional<MidiImportResult> r = importMidiSong(*f, {}, &problem);
        // A file that reads well may still be refused by the importer. If it does give a song,
        // that song has at least one row.
        if (r) {
            EXPECT_FALSE(r->song->titledata->empty());
        }
    }
    // If every input were refused by the reader, the importer would never have run and the test
    // would prove nothing about it.
    EXPECT_GT(read, 0);
}

// "Frère Jacques" (traditional) for two hands, written here from scratch, imported by the
// command as an author would, then loaded the way the game loads songs.
TEST(MidiImport, AnUnseenFolkTuneImportsIntoASongThatLoadsAndPassesTheCheck) {
    const int q = 384;  // an unusual tick rate on purpose
    const int e = q / 2;
    std::vector<Note> rh;
    uint32_t t = 0;
    // Appends notes given as key and length in eighths, moving the shared clock t on by the full
    // length of each. The notes themselves stop 4 ticks early, as in real playing: a quarter
    // sounds for 380 of its 384 ticks. The gaps must not turn into rows or shorten a long one.
    auto add = [&](std::vector<Note>& v, std::initializer_list<std::pair<int, int>> notes) {
        for (auto [key, eighths] : notes) {
            v.push_back(Note{key, t, uint32_t(eighths * e - 4), 96});
            t += uint32_t(eighths * e);
        }
    };
    for (int twice = 0; twice < 2; ++twice) add(rh, {{60, 2}, {62, 2}, {64, 2}, {60, 2}});
    for (int twice = 0; twice < 2; ++twice) add(rh, {{64, 2}, {65, 2}, {67, 4}});
    for (int twice = 0; twice < 2; ++twice)
        add(rh, {{67, 1}, {69, 1}, {67, 1}, {65, 1}, {64, 2}, {60, 2}});
    for (int twice = 0; twice < 2; ++twice) add(rh, {{60, 2}, {55, 2}, {60, 4}});
    // The melody is 64 eighths long, so end is 64 * 192 = 12288 ticks and the left hand below
    // plays eight bars of 1536.
    const uint32_t end = t;
    std::vector<Note> lh;
    for (uint32_t bar = 0; bar * 8 * e < end; ++bar) {
        lh.push_back(Note{48, bar * 8 * e, uint32_t(4 * e - 4), 70});
        lh.push_back(Note{43, bar * 8 * e + 4 * e, uint32_t(4 * e - 4), 64});
    }
    std::vector<Event> right = noteEvents(rh, 0, OffStyle::VelocityZero);
    right.insert(right.begin(), nameEvent("Melody"));
    // The hands use different encodings in one file: the melody ends its notes with velocity 0,
    // the left hand with note-offs, both under running status.
    const Bytes file = smf(1, q,
                           {trackChunk({tempoEvent(0, 545454)}, false), trackChunk(right, true),
                            trackChunk(noteEvents(lh, 1, OffStyle::NoteOff), true)});

    TempDir dir;
    const fs::path input = dir.write("jacques.mid", file);
    // Neither folder exists yet. The game's loader finds songs by name under songs in the assets
    // folder, so the output goes straight to where it is loaded from below.
    const fs::path output = dir.path() / "assets" / "songs" / "jacques.json";
    const CommandRun r = run({"--track", "Melody", input.string(), output.string()});
    ASSERT_EQ(r.code, kImportOk) << r.err;
    // Each melody note gives a row. The four phrases, each played twice, hold 4, 3, 2 and 3 notes
    // of a quarter or more: 2 * 12 = 24 long rows. The third also has four eighths, 2 * 4 = 8
    // short ones, which makes 32.
    EXPECT_NE(r.out.find("32 rows (24 long, 0 dual)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("range G2-A4"), std::string::npos) << r.out;

    engine::Resources resources(dir.path() / "assets");
    std::string error;
    auto song = SaveBinarySongDataSystem::LoadTileDataFromResource(resources, "jacques", &error);
    ASSERT_TRUE(song) << error;
    EXPECT_EQ(song->titledata->size(), 32u);
    // Adds one failure for each problem, so that all of them are shown and not only the first.
    for (const SongProblem& p : checkSong(*song)) ADD_FAILURE() << describeProblem(p);

    const CommandRun checked =
        run({"--assets", (dir.path() / "assets").string(), "--check", "jacques"});
    EXPECT_EQ(checked.code, kImportOk) << checked.err;
    EXPECT_NE(checked.out.find("jacques: ok, 32 rows (24 long)"), std::string::npos) << checked.out;
    const CommandRun all = run({"--assets", (dir.path() / "assets").string(), "--check-all"});
    EXPECT_EQ(all.code, kImportOk) << all.err;
    EXPECT_EQ(run({"--assets", (dir.path() / "assets").string(), "--check", "nosuch"}).code,
              kImportFailed);
}

// The piano sounds five notes at once: a file whose rows ask for more imports with a warning that
// says so (the song still plays, the notes beyond five cutting the earlier ones short), and the
// check of a song says it too. Chords of N keys on every eighth, up to an absurd 100,000 notes.
TEST(MidiImport, ADensityPastThePianosFiveVoicesIsWarnedOf) {
    struct Case {
        int chord, eighths;
        bool warned;
    };
    // Five and six notes stand on either side of the limit. The last case is 50 * 2000 = 100,000
    // notes.
    const Case cases[] = {{1, 16, false}, {5, 16, false}, {6, 16, true}, {50, 2000, true}};
    TempDir dir;
    for (const Case& c : cases) {
        std::vector<Note> notes;
        // Each chord ends on the very tick the next begins, so neighbours must not be counted
        // together, or five notes would pass for ten. The keys run from 40 to 89 at most, all on
        // the piano, so no note is moved by an octave.
        for (int e = 0; e < c.eighths; ++e)
            for (int k = 0; k < c.chord; ++k) notes.push_back({40 + k, uint32_t(e) * 240, 240, 90});
        const Bytes file =
            smf(0, 480, {trackChunk(noteEvents(notes, 0, OffStyle::NoteOff), false)});
        const fs::path input = dir.write("dense.mid", file);
        const fs::path output = dir.path() / "dense.json";
        const CommandRun r = run({input.string(), output.string()});
        const std::string what = std::to_string(c.chord) + " notes an eighth";
        // The warning goes to the error stream, but the import still succeeds.
        EXPECT_EQ(r.code, kImportOk) << what << ": " << r.err;
        EXPECT_EQ(r.err.find("notes sound at once") != std::string::npos, c.warned)
            << what << ": " << r.err;
        if (c.warned) {
            EXPECT_NE(r.err.find(std::to_string(c.chord) + " notes sound at once, more than the 5"),
                      std::string::npos)
                << r.err;
        }
        // The same judgement made from the finished song, without the command, has to agree with
        // what the command printed.
        const MidiImportResult imported = importOk(file);
        EXPECT_EQ(densityWarning(*imported.song).has_value(), c.warned) << what;
    }
}
