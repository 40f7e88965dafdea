/*
 * Turns the notes of a parsed MIDI file into rows of tiles. `importMidiSong` drops percussion,
 * rescales ticks and moves keys into the piano's range, then `markSkyline` flags the melody notes.
 * Melody onsets open the rows, `markDualPairs` flags quick pairs among them, and the remaining
 * notes join the row they start in. Melody list and rows refer to notes by index, so the note
 * vector must keep its order once they are built. Tile times come from the row grid, not the
 * file's tempo, which serves only the length shown in the summary.
 */
#include "song/MidiImport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <queue>
#include <set>
#include <utility>

namespace com::velut::tolvek {

namespace {

// Counted from 0 like `MidiNote::channel`. `options.channel` counts from 1, so comparisons with it
// add or subtract one.
constexpr int kPercussionChannel = 9;  // channel 10 as musicians count
constexpr double kSecondsPerTick = kSongSecondsPerRow / kSongTicksPerRow;
// Generation scores a long row by its ticks over this, so a two-row tile is worth 2.
constexpr int kScoreTicksPerRow = 239;

// Working copy of a `MidiNote`, with the key already transposed and moved into the piano's range.
// The import options decide `candidate`; `markSkyline` sets `melody` on some of the candidates.
struct Note {
    int key = 0;
    int velocity = 0;
    int64_t start = 0;  // rescaled ticks from the start of the file
    int64_t end = 0;
    int track = 0;
    int channel = 0;
    bool candidate = false;  // may carry the melody
    bool melody = false;
};

struct Row {
    int64_t start = 0;
    // Distance to the next row's start, so rows follow each other without gaps. The last row runs
    // to the end of its longest melody note, and at least one grid row.
    int64_t span = 0;
    std::size_t firstMelody = 0;  // index into the melody list
    // Inclusive: the row covers melody entries `firstMelody` to `lastMelody`.
    std::size_t lastMelody = 0;
    bool isLong = false;
    bool dual = false;
    std::vector<std::size_t> notes;  // indices into the note list
};

// Adding half the divisor first rounds to the nearest tick instead of down. With 1000 ticks per
// quarter, tick 8 gives (3840 + 500) / 1000 = 4, where plain division would give 3.
// `ticksPerQuarter` must be positive, which `importMidiSong` checks before calling.
int64_t rescale(int64_t tick, int ticksPerQuarter) {
    return (tick * kImportTickPerQuarterNote + ticksPerQuarter / 2) / ticksPerQuarter;
}

// Moves an outlying key by the fewest whole octaves that reach the range, so its note name stays
// the same. A key 13 semitones too low gives (13 + 11) / 12 = 2 octaves up and lands 11 above the
// lowest key. `shifted` counts moved notes, not octaves.
int intoPianoRange(int key, int& shifted) {
    if (key < kPianoLowestKey) {
        ++shifted;
        return key + 12 * ((kPianoLowestKey - key + 11) / 12);
    }
    if (key > kPianoHighestKey) {
        ++shifted;
        return key - 12 * ((key - kPianoHighestKey + 11) / 12);
    }
    return key;
}

// The limit of six characters keeps `std::stol` in `resolveTrack` from throwing on a number too
// big for a long.
bool allDigits(const std::string& s) {
    return !s.empty() && s.size() <= 6 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Numbers the tracks from 1, the same numbers `resolveTrack` accepts, so the player can pick one
// straight from the error message.
std::string trackList(const MidiFile& file) {
    std::string s;
    for (std::size_t i = 0; i < file.tracks.size(); ++i) {
        if (!s.empty()) s += ", ";
        s += std::to_string(i + 1) + " \"" + file.tracks[i].name + "\" (" +
             std::to_string(file.tracks[i].noteCount) + " notes)";
    }
    return s;
}

bool fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// Which track the options name, or -1 when they name none; false when they name one that is
// not there.
bool resolveTrack(const MidiFile& file, const std::string& wanted, int& track, std::string* error) {
    track = -1;
    if (wanted.empty()) return true;
    // Names are tried before numbers: a track called "2" wins over the second track. Among equal
    // names the first wins.
    for (std::size_t i = 0; i < file.tracks.size(); ++i) {
        if (file.tracks[i].name == wanted) {
            track = int(i);
            return true;
        }
    }
    if (allDigits(wanted)) {
        const long n = std::stol(wanted);
        // "3" selects index 2. "0" and numbers past the last track fall through to the error.
        if (n >= 1 && std::size_t(n) <= file.tracks.size()) {
            track = int(n - 1);
            return true;
        }
        return fail(error, "there is no track " + wanted + ": the file has " +
                               std::to_string(file.tracks.size()) + " tracks (" + trackList(file) +
                               ")");
    }
    return fail(error, "no track is named \"" + wanted + "\"; the tracks are " + trackList(file));
}

// The highest sounding note at each onset: an onset carries the melody when no note above it is
// still held.
void markSkyline(std::vector<Note>& notes) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (notes[i].candidate) order.push_back(i);
    }
    // Within one start tick the highest key comes first, so the entry at `i` is the top of its
    // onset whenever the loop below begins a new one.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (notes[a].start != notes[b].start) return notes[a].start < notes[b].start;
        return notes[a].key > notes[b].key;
    });
    using Ending = std::pair<int64_t, int>;  // end tick, key
    // `std::greater` puts the earliest end on top, so released notes can be popped in order as the
    // onsets advance.
    std::priority_queue<Ending, std::vector<Ending>, std::greater<Ending>> ending;
    std::multiset<int> held;
    std::size_t i = 0;
    while (i < order.size()) {
        const int64_t t = notes[order[i]].start;
        // A note ending up to the slack after this onset already counts as released; otherwise a
        // slight overlap between two notes would hide a lower melody note.
        while (!ending.empty() && ending.top().first <= t + kSongTickSlack) {
            // Erasing by iterator removes one entry. Erasing by value would also drop other notes
            // still held on the same key.
            held.erase(held.find(ending.top().second));
            ending.pop();
        }
        Note& top = notes[order[i]];
        // Equality is allowed, so repeating the highest held key still carries the melody. With 64
        // held, a new 64 or 67 qualifies and a new 62 does not. At most one note per start tick is
        // flagged.
        if (held.empty() || *held.rbegin() <= top.key) top.melody = true;
        // The lower candidates of the chord are held too, since they may outlast the top note and
        // hide a later, lower onset.
        for (; i < order.size() && notes[order[i]].start == t; ++i) {
            ending.emplace(notes[order[i]].end, notes[order[i]].key);
            held.insert(notes[order[i]].key);
        }
    }
}

bool isEighthRow(const Row& r) {
    return !r.isLong && std::llabs(r.span - kSongTicksPerRow) <= kSongTickSlack;
}

// Takes rescaled ticks counted from the start of the file, not from the first note. A tick just
// short of a beat counts as well: 957 leaves 477, which is 3 before the next beat and passes if
// the slack is at least 3.
bool onBeat(int64_t tick) {
    const int64_t inBeat = tick % kImportTickPerQuarterNote;
    return inBeat <= kSongTickSlack || inBeat >= kImportTickPerQuarterNote - kSongTickSlack;
}

// A quick two-note figure: exactly two eighth rows from a beat, set off by longer rows (or the
// song's edge) on both sides. A run of eighths is a run, not a figure, and gets no pairs.
void markDualPairs(std::vector<Row>& rows) {
    for (std::size_t k = 0; k + 1 < rows.size(); ++k) {
        if (!isEighthRow(rows[k]) || !isEighthRow(rows[k + 1]) || !onBeat(rows[k].start)) continue;
        // These two tests reject runs. With three eighths in a row, the first fails because
        // another follows its partner, and the second fails because one precedes it.
        if (k > 0 && isEighthRow(rows[k - 1])) continue;
        if (k + 2 < rows.size() && isEighthRow(rows[k + 2])) continue;
        rows[k].dual = rows[k + 1].dual = true;
        ++k;
    }
}

// Under the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
int roundHalfEven(double v) {
    return int(std::nearbyint(v));
}

}  // namespace

std::optional<MidiImportResult> importMidiSong(const MidiFile& file,
                                               const MidiImportOptions& options,
                                               std::string* error) {
    if (file.ticksPerQuarter <= 0) {
        fail(error, "the file has no time division");
        return std::nullopt;
    }
    int melodyTrack = -1;
    if (!resolveTrack(file, options.track, melodyTrack, error)) return std::nullopt;
    if (options.channel != 0 && (options.channel < 1 || options.channel > 16)) {
        fail(error, "channel " + std::to_string(options.channel) + " is not 1 to 16");
        return std::nullopt;
    }
    if (std::abs(options.transpose) > 48) {
        fail(error, "a transposition of " + std::to_string(options.transpose) +
                        " semitones is more than four octaves");
        return std::nullopt;
    }
    if (options.channel == kPercussionChannel + 1) {
        fail(error, "channel 10 is percussion and cannot carry the melody");
        return std::nullopt;
    }

    MidiImportResult result;
    MidiImportSummary& summary = result.summary;
    summary.warnings = file.warnings;

    std::vector<Note> notes;
    notes.reserve(file.notes.size());
    // Kept in the file's own ticks, because `secondsAt` reads the file's tempo map and not the
    // rescaled grid.
    int64_t fileFirst = std::numeric_limits<int64_t>::max();
    int64_t fileLast = 0;
    bool anyCandidate = false;
    for (const MidiNote& n : file.notes) {
        if (n.channel == kPercussionChannel) continue;
        Note note;
        note.key = intoPianoRange(n.key + options.transpose, summary.octaveShiftedNotes);
        note.velocity = std::clamp(n.velocity, 1, 127);
        note.start = rescale(n.startTick, file.ticksPerQuarter);
        // Keeps a note that would end before it starts from getting a negative length.
        note.end = std::max(note.start, rescale(n.endTick, file.ticksPerQuarter));
        note.track = n.track;
        note.channel = n.channel;
        // Track and channel must both match when both are given; with neither, each note kept here
        // is a candidate. Option channel 3 matches `n.channel` 2.
        note.candidate = (melodyTrack < 0 || n.track == melodyTrack) &&
                         (options.channel == 0 || n.channel == options.channel - 1);
        anyCandidate = anyCandidate || note.candidate;
        fileFirst = std::min(fileFirst, n.startTick);
        fileLast = std::max(fileLast, n.endTick);
        notes.push_back(note);
    }
    if (notes.empty()) {
        fail(error, "the file has no notes to lay out");
        return std::nullopt;
    }
    // Some option was given if this is reached, as without one the first note would be a
    // candidate, so `which` is not left empty.
    if (!anyCandidate) {
        std::string which = melodyTrack >= 0 ? "track " + std::to_string(melodyTrack + 1) : "";
        if (options.channel != 0) {
            which += (which.empty() ? "" : " on ") + std::string("channel ") +
                     std::to_string(options.channel);
        }
        fail(error, "the melody (" + which + ") has no notes");
        return std::nullopt;
    }
    if (melodyTrack >= 0) {
        summary.melody = "track " + std::to_string(melodyTrack + 1);
        if (!file.tracks[std::size_t(melodyTrack)].name.empty()) {
            summary.melody += " \"" + file.tracks[std::size_t(melodyTrack)].name + "\"";
        }
        if (options.channel != 0) summary.melody += ", channel " + std::to_string(options.channel);
    } else if (options.channel != 0) {
        summary.melody = "channel " + std::to_string(options.channel);
    } else {
        summary.melody = "the highest note of each onset";
    }

    markSkyline(notes);
    std::vector<std::size_t> melody;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (notes[i].melody) melody.push_back(i);
    }
    std::stable_sort(melody.begin(), melody.end(),
                     [&](std::size_t a, std::size_t b) { return notes[a].start < notes[b].start; });

    // A melody note is held until it ends or the next melody note begins.
    auto holdEnd = [&](std::size_t j) {
        // A melody note from 0 to 480 followed by another at 240 counts as held to 240 only.
        const Note& m = notes[melody[j]];
        return j + 1 < melody.size() ? std::min(m.end, notes[melody[j + 1]].start) : m.end;
    };

    // Onsets closer than an eighth to their row's start fold into that row.
    std::vector<Row> rows;
    for (std::size_t j = 0; j < melody.size(); ++j) {
        const int64_t s = notes[melody[j]].start;
        // Measured from the row's first onset, not from the previous onset, so a fast run cannot
        // fold into one endless row. With 240-tick rows, onsets at 0, 120, 240 and 360 make rows
        // at 0 and 240.
        if (rows.empty() || s - rows.back().start >= kSongTicksPerRow - kSongTickSlack) {
            Row r;
            r.start = s;
            r.firstMelody = j;
            rows.push_back(r);
        }
        rows.back().lastMelody = j;
    }
    for (std::size_t k = 0; k < rows.size(); ++k) {
        Row& r = rows[k];
        if (k + 1 < rows.size()) {
            r.span = rows[k + 1].start - r.start;
        } else {
            int64_t end = r.start;
            for (std::size_t j = r.firstMelody; j <= r.lastMelody; ++j) {
                end = std::max(end, notes[melody[j]].end);
            }
            r.span = std::max<int64_t>(kSongTicksPerRow, end - r.start);
        }
        // Long when the row's last melody note is held into the second row, or its first one
        // sounds on through two rows.
        const int64_t twoRows = 2 * kSongTicksPerRow - kSongTickSlack;
        const int64_t heldTo = holdEnd(r.lastMelody);
        // Cut at the row's end, so a first note ringing on into later rows is not credited beyond
        // its own row.
        const int64_t firstTo = std::min(notes[melody[r.firstMelody]].end, r.start + r.span);
        // A note from 0 to 480 with the next at 480 makes a long row. A note from 0 to 240
        // followed by a rest until 960 does not, although its row spans 960 ticks. The second test
        // catches a first note held from 0 to 480 under a folded one that ends at 180.
        r.isLong = (heldTo - r.start >= twoRows && heldTo - notes[melody[r.lastMelody]].start >=
                                                       kSongTicksPerRow - kSongTickSlack) ||
                   firstTo - r.start >= twoRows;
    }
    // Needs `span` and `isLong` of the neighbouring rows on both sides, so it runs after the loop
    // has finished.
    markDualPairs(rows);

    // Every note of both hands goes to the row it starts in; anything before the first melody
    // note goes to the first row.
    std::vector<std::size_t> byStart(notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) byStart[i] = i;
    std::stable_sort(byStart.begin(), byStart.end(),
                     [&](std::size_t a, std::size_t b) { return notes[a].start < notes[b].start; });
    // `byStart` is in ascending order, so `k` only moves forward and one pass places all notes.
    std::size_t k = 0;
    // `rows` cannot be empty here: the first candidate onset finds nothing held and is flagged as
    // melody. The origin moves back to any accompaniment that starts earlier, and the first row
    // then begins after time 0.
    int64_t origin = rows.front().start;
    for (std::size_t i : byStart) {
        while (k + 1 < rows.size() && notes[i].start >= rows[k + 1].start) ++k;
        rows[k].notes.push_back(i);
        origin = std::min(origin, notes[i].start);
    }
    // Accompaniment may ring on past the last row, so the length check looks at the note ends as
    // well.
    int64_t songEnd = rows.back().start + rows.back().span;
    for (const Note& n : notes) songEnd = std::max(songEnd, n.end);
    // The loader refuses song times beyond a day.
    if (double(songEnd - origin) * kSecondsPerTick > kSongTimeLimitSeconds) {
        fail(error, "the song is too long to lay out: it would last more than a day");
        return std::nullopt;
    }

    auto song = std::make_shared<SongTileData>();
    // A quarter note takes two rows. If a row lasted 0.25 s, this would give 60 / 0.5 = 120.
    song->BPM = float(60.0 / (2.0 * kSongSecondsPerRow));
    song->tickPerQuarterNote = kImportTickPerQuarterNote;
    song->denominator = file.timeSignatureDenominator;
    // Started at the opposite ends of the range, so the first note replaces both.
    summary.lowestKey = kPianoHighestKey;
    summary.highestKey = kPianoLowestKey;
    for (Row& r : rows) {
        // At the same start the melody note leads its chord, and the others follow from high to
        // low.
        std::stable_sort(r.notes.begin(), r.notes.end(), [&](std::size_t a, std::size_t b) {
            if (notes[a].start != notes[b].start) return notes[a].start < notes[b].start;
            if (notes[a].melody != notes[b].melody) return notes[a].melody;
            return notes[a].key > notes[b].key;
        });
        auto row = std::make_shared<TileData>();
        row->type = r.isLong ? TileType::LongNote : TileType::Normal;
        row->subType = r.dual ? TileType::Dual : TileType::Normal;
        row->startTimeInTicks = float(r.start - origin);
        row->startTime = float(double(r.start - origin) * kSecondsPerTick);
        row->durationInTicks = int32_t(r.span);
        row->duration = float(double(r.span) * kSecondsPerTick);
        // A span of 600 ticks gives 600 / 239 = 2.51 and scores 3; a short row scores 1 whatever
        // its span.
        row->score = r.isLong ? roundHalfEven(double(r.span) / kScoreTicksPerRow) : 1;
        for (std::size_t i : r.notes) {
            const Note& n = notes[i];
            NoteData d;
            d.nodeID = n.key;
            // Counted from the start of the song, not of the row.
            d.tickAppear = int32_t(n.start - origin);
            d.durationInTick = int32_t(n.end - n.start);
            d.timeAppear = float(double(n.start - origin) * kSecondsPerTick);
            d.duration = float(double(n.end - n.start) * kSecondsPerTick);
            // Velocity was clamped to 1..127, so the volume runs from 1/127 to 1.
            d.volume = float(n.velocity / 127.0);
            row->notes.push_back(d);
            summary.lowestKey = std::min(summary.lowestKey, n.key);
            summary.highestKey = std::max(summary.highestKey, n.key);
        }
        summary.rows += 1;
        summary.longRows += r.isLong ? 1 : 0;
        summary.dualRows += r.dual ? 1 : 0;
        summary.notes += int(r.notes.size());
        song->titledata->push_back(std::move(row));
    }
    // Measures the finished tiles, so it has to come after the last row is added.
    summary.playSeconds = songLengthSeconds(*song, kSongSpeedRatio);
    summary.fileSeconds = file.secondsAt(fileLast) - file.secondsAt(fileFirst);
    result.song = std::move(song);
    return result;
}

std::string describeImport(const MidiImportSummary& s) {
    // `snprintf` cuts the text at the buffer's size, so an extremely large length shortens the
    // line and does not overrun the array.
    char length[96];
    std::snprintf(length, sizeof length, "length %.1f s in play (%.1f s at the file's tempo)",
                  s.playSeconds, s.fileSeconds);
    std::string line = std::to_string(s.rows) + " rows (" + std::to_string(s.longRows) + " long, " +
                       std::to_string(s.dualRows) + " dual), " + std::to_string(s.notes) +
                       " notes, range " + midiNoteName(s.lowestKey) + "-" +
                       midiNoteName(s.highestKey) + " (" + std::to_string(s.lowestKey) + "-" +
                       std::to_string(s.highestKey) + "), " + length + "; melody from " + s.melody;
    if (s.octaveShiftedNotes > 0) {
        line += "; " + std::to_string(s.octaveShiftedNotes) +
                " notes moved by octaves into the piano's range";
    }
    return line;
}

}  // namespace com::velut::tolvek
