/*
 * Parses a Standard MIDI File held in memory into tracks, notes, tempos and one time signature,
 * and converts ticks to seconds. Parser::run checks the header, then walks the chunks and hands
 * each track chunk to readTrack, which gathers its events into the shared file_. The first
 * structural error ends the parse with a message and a byte offset, while oddities that can be
 * skipped become warnings. Tempos and notes are sorted only after the last track, and secondsAt
 * relies on that order.
 */
#include "song/MidiFile.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace com::velut::tolvek {

namespace {

// Far beyond any song, small enough that tick arithmetic never overflows.
constexpr int64_t kMaxTick = int64_t(1) << 40;

std::string hexByte(uint8_t b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", unsigned(b));
    return buf;
}

// Bytes outside printable ASCII become '?', so a damaged id cannot put control characters into a
// warning.
std::string printableChunkId(const uint8_t* p) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        const char c = char(p[i]);
        s += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return s;
}

// Each byte is widened before its shift: a plain uint8_t would promote to a signed int, which a
// shift by 24 can overflow.
uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint16_t be16(const uint8_t* p) {
    return uint16_t((p[0] << 8) | p[1]);
}

struct OpenNote {
    int64_t start;
    int velocity;
};

// Open notes of one channel and key, matched first in, first out.
struct OpenQueue {
    std::vector<OpenNote> items;
    // Index of the oldest note still open; moving it on saves erasing from the front of the
    // vector.
    std::size_t head = 0;
    bool empty() const { return head == items.size(); }
};

class Parser {
  public:
    Parser(std::span<const uint8_t> bytes, MidiReadError* error) : bytes_(bytes), error_(error) {}

    std::optional<MidiFile> run();

  private:
    // Returns false so that a reader can fail and return in one statement; error_ may be null, and
    // the message is then dropped.
    bool fail(std::string message, std::size_t offset) {
        if (error_) *error_ = MidiReadError{std::move(message), offset};
        return false;
    }
    bool readHeader(int& trackCount);
    bool readTrack(int index, std::size_t begin, std::size_t end);
    // A variable-length quantity of at most four bytes within [pos, end).
    bool readVlq(std::size_t& pos, std::size_t end, uint32_t& value, const char* what);

    std::span<const uint8_t> bytes_;
    MidiReadError* error_;
    MidiFile file_;
    // Spans all tracks: the first usable time signature read in file order stands for the whole
    // file.
    bool sawTimeSignature_ = false;
    // Reused by every track: a file may declare thousands of tracks.
    std::vector<OpenQueue> open_ = std::vector<OpenQueue>(16 * 128);
    // Slots that received a note while empty in the current track, so its end need not scan all
    // 2048 queues. A slot may be listed twice, which is harmless: the second visit finds it empty.
    std::vector<std::size_t> touched_;
};

// Each byte gives its low seven bits, and a set high bit means more follow: 0x81 0x48 is 1 * 128 +
// 72 = 200. Four bytes give at most 28 bits, so value cannot overflow. A failure reports where the
// quantity began.
bool Parser::readVlq(std::size_t& pos, std::size_t end, uint32_t& value, const char* what) {
    const std::size_t start = pos;
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (pos >= end) return fail(std::string("track ends inside ") + what, start);
        const uint8_t b = bytes_[pos++];
        value = (value << 7) | (b & 0x7Fu);
        if ((b & 0x80u) == 0) return true;
    }
    return fail(std::string(what) + " is longer than four bytes", start);
}

bool Parser::readHeader(int& trackCount) {
    const std::size_t size = bytes_.size();
    if (size < 4 || be32(bytes_.data()) != 0x4D546864u) {  // "MThd"
        return fail("not a Standard MIDI File: it does not start with an MThd header", 0);
    }
    if (size < 8) return fail("the file ends inside the MThd header", size);
    const uint32_t length = be32(bytes_.data() + 4);
    if (length < 6)
        return fail("the MThd header length is " + std::to_string(length) + ", not 6", 4);
    // The size is at least 8 here, so the subtraction cannot wrap. With the length at least 6,
    // passing this check also proves that the 14 bytes read below exist.
    if (length > size - 8) {
        return fail(
            "the MThd header length " + std::to_string(length) + " runs past the end of the file",
            4);
    }
    const int format = be16(bytes_.data() + 8);
    trackCount = be16(bytes_.data() + 10);
    const uint16_t division = be16(bytes_.data() + 12);
    if (format == 2) {
        return fail("format 2 (independent sequences) is not supported: save as format 0 or 1", 8);
    }
    if (format > 2) return fail("unknown MIDI file format " + std::to_string(format), 8);
    if (trackCount == 0) return fail("the file declares no tracks", 10);
    if (format == 0 && trackCount != 1) {
        return fail(
            "a format 0 file must hold one track, this one declares " + std::to_string(trackCount),
            10);
    }
    if (division & 0x8000u) {
        return fail(
            "SMPTE time division is not supported: save the file with ticks per quarter note", 12);
    }
    if (division == 0) return fail("the time division is 0 ticks per quarter note", 12);
    file_.format = format;
    file_.ticksPerQuarter = division;
    return true;
}

bool Parser::readTrack(int index, std::size_t begin, std::size_t end) {
    MidiTrack track;
    std::vector<MidiNote> notes;
    int64_t tick = 0;
    // 0 stands for no running status, which no real status byte can equal since those have the
    // high bit set.
    uint8_t running = 0;
    bool ended = false;
    bool named = false;
    std::size_t pos = begin;
    const std::string where = "track " + std::to_string(index + 1);

    // A note-off without an open note is ignored. The slot number gives back channel and key: slot
    // 316 is channel 2, key 60. A drained queue is reset so that its storage is used again.
    auto closeNote = [&](std::size_t slot, int64_t at) {
        OpenQueue& q = open_[slot];
        if (q.empty()) return;
        const OpenNote n = q.items[q.head++];
        if (q.empty()) {
            q.items.clear();
            q.head = 0;
        }
        notes.push_back(MidiNote{index, int(slot / 128), int(slot % 128), n.velocity, n.start, at});
    };

    while (pos < end && !ended) {
        uint32_t delta = 0;
        if (!readVlq(pos, end, delta, "a delta time")) return false;
        tick += delta;
        // Checked after every delta: tick was at most 2^40 before and a delta stays below 2^28, so
        // the sum cannot overflow first.
        if (tick > kMaxTick) return fail(where + " is longer than any song can be", pos);
        if (pos >= end) return fail(where + " ends after a delta time, without an event", pos);
        const std::size_t eventOffset = pos;
        uint8_t status = bytes_[pos];
        // Without the high bit this byte is already the first data byte of a repeated status, so
        // pos stays on it for the data loop to read.
        if (status & 0x80u) {
            ++pos;
        } else if (running != 0) {
            status = running;
        } else {
            return fail(where + ": data byte " + hexByte(status) + " without a running status",
                        eventOffset);
        }

        if (status < 0xF0) {
            running = status;
            const int kind = status >> 4;
            const int channel = status & 0x0F;
            // Program change and channel pressure carry one data byte, the other channel events
            // two.
            const int dataBytes = (kind == 0xC || kind == 0xD) ? 1 : 2;
            std::array<uint8_t, 2> data{0, 0};
            for (int i = 0; i < dataBytes; ++i) {
                if (pos >= end) return fail(where + " ends inside a channel event", eventOffset);
                data[std::size_t(i)] = bytes_[pos];
                if (data[std::size_t(i)] & 0x80u) {
                    return fail(where + ": channel event data byte " +
                                    hexByte(data[std::size_t(i)]) + " has its high bit set",
                                pos);
                }
                ++pos;
            }
            const int key = data[0];
            const int velocity = data[1];
            const std::size_t slot = std::size_t(channel * 128 + key);
            // A note-on with velocity 0 is a note-off by the MIDI convention, so it falls through
            // to the closing branch.
            if (kind == 0x9 && velocity > 0) {
                if (open_[slot].empty()) touched_.push_back(slot);
                open_[slot].items.push_back(OpenNote{tick, velocity});
            } else if (kind == 0x8 || kind == 0x9) {
                closeNote(slot, tick);
            }
            continue;
        }

        // Meta events and system exclusive messages cancel running status.
        running = 0;
        if (status == 0xFF) {
            if (pos >= end) return fail(where + " ends inside a meta event", eventOffset);
            const uint8_t type = bytes_[pos++];
            const std::size_t lengthOffset = pos;
            uint32_t length = 0;
            if (!readVlq(pos, end, length, "a meta event length")) return false;
            // readVlq leaves pos at or before end, so end - pos cannot wrap; comparing lengths
            // avoids adding an unchecked one to pos.
            if (length > end - pos) {
                return fail(where + ": meta event length " + std::to_string(length) +
                                " runs past the end of the track (" + std::to_string(end - pos) +
                                " bytes left)",
                            lengthOffset);
            }
            const uint8_t* data = bytes_.data() + pos;
            switch (type) {
                case 0x2F:
                    ended = true;
                    break;
                case 0x03:
                    // The first name event wins, even an empty one.
                    if (!named) {
                        track.name.assign(reinterpret_cast<const char*>(data), length);
                        named = true;
                    }
                    break;
                case 0x51:
                    if (length != 3) {
                        file_.warnings.push_back(where + ": a tempo event of " +
                                                 std::to_string(length) + " bytes was ignored");
                    } else {
                        // Three big-endian bytes of microseconds per quarter note: 07 A1 20 is
                        // 500000, which is 120 quarters a minute. The largest value, 0xFFFFFF,
                        // fits int32_t.
                        const int32_t micros =
                            int32_t((uint32_t(data[0]) << 16) | (uint32_t(data[1]) << 8) | data[2]);
                        if (micros == 0) {
                            file_.warnings.push_back(where + ": a tempo of 0 was ignored");
                        } else {
                            file_.tempos.push_back(MidiTempo{tick, micros});
                        }
                    }
                    break;
                case 0x58:
                    if (length >= 2 && !sawTimeSignature_) {
                        // The denominator is stored as a power of two: 6 and 3 mean 6/8. The limit
                        // of 6 allows up to 64ths. A refused signature leaves the flag unset, so a
                        // later one can still count.
                        if (data[1] <= 6 && data[0] > 0) {
                            file_.timeSignatureNumerator = data[0];
                            file_.timeSignatureDenominator = 1 << data[1];
                            sawTimeSignature_ = true;
                        } else {
                            file_.warnings.push_back(where + ": an odd time signature was ignored");
                        }
                    }
                    break;
                default:
                    break;
            }
            // Moves past the whole payload, whether or not the event was used, so unknown types
            // and extra bytes do not upset the next delta time.
            pos += length;
        } else if (status == 0xF0 || status == 0xF7) {
            const std::size_t lengthOffset = pos;
            uint32_t length = 0;
            if (!readVlq(pos, end, length, "a system exclusive length")) return false;
            if (length > end - pos) {
                return fail(where + ": system exclusive length " + std::to_string(length) +
                                " runs past the end of the track (" + std::to_string(end - pos) +
                                " bytes left)",
                            lengthOffset);
            }
            pos += length;
        } else {
            // Reached by 0xF1 to 0xF6 and 0xF8 to 0xFE.
            return fail(
                where + ": status byte " + hexByte(status) + " does not belong in a MIDI file",
                eventOffset);
        }
    }
    if (!ended) file_.warnings.push_back(where + " has no End of Track event");

    track.endTick = tick;
    // Notes never released end with the track. This also empties the queues, which the next track
    // shares and would otherwise close as its own.
    for (std::size_t slot : touched_) {
        while (!open_[slot].empty()) closeNote(slot, tick);
    }
    touched_.clear();
    track.noteCount = int(notes.size());
    file_.tracks.push_back(std::move(track));
    file_.notes.insert(file_.notes.end(), notes.begin(), notes.end());
    return true;
}

std::optional<MidiFile> Parser::run() {
    if (bytes_.size() > kMaxMidiFileBytes) {
        fail("the file is larger than " + std::to_string(kMaxMidiFileBytes >> 20) + " MiB",
             kMaxMidiFileBytes);
        return std::nullopt;
    }
    int trackCount = 0;
    if (!readHeader(trackCount)) return std::nullopt;
    const std::size_t size = bytes_.size();
    // Uses the declared header length, not a fixed 6, so a longer header is skipped whole.
    std::size_t pos = 8 + std::size_t(be32(bytes_.data() + 4));
    int tracksRead = 0;
    // Every pass moves at least eight bytes on, so the loop ends with the file.
    while (tracksRead < trackCount) {
        if (pos >= size) {
            fail("the file ends after " + std::to_string(tracksRead) + " of " +
                     std::to_string(trackCount) + " tracks",
                 pos);
            return std::nullopt;
        }
        if (size - pos < 8) {
            fail("the file ends inside a chunk header", pos);
            return std::nullopt;
        }
        const uint8_t* chunk = bytes_.data() + pos;
        const uint32_t length = be32(chunk + 4);
        const bool isTrack = be32(chunk) == 0x4D54726Bu;  // "MTrk"
        // Compared with the bytes left, which the check above keeps from wrapping, so the end
        // passed to readTrack stays inside the file.
        if (length > size - pos - 8) {
            fail(std::string(isTrack ? "track " + std::to_string(tracksRead + 1) : "chunk") +
                     ": chunk length " + std::to_string(length) +
                     " runs past the end of the file (" + std::to_string(size - pos - 8) +
                     " bytes left)",
                 pos + 4);
            return std::nullopt;
        }
        if (isTrack) {
            if (!readTrack(tracksRead, pos + 8, pos + 8 + length)) return std::nullopt;
            ++tracksRead;
        } else {
            // An unknown chunk does not count towards the declared tracks; only its length is
            // used, to step over it.
            file_.warnings.push_back("skipped a chunk of unknown type '" + printableChunkId(chunk) +
                                     "'");
        }
        pos += 8 + std::size_t(length);
    }

    // Stable, so tempos on the same tick keep their file order and secondsAt lets the last of them
    // govern.
    std::stable_sort(file_.tempos.begin(), file_.tempos.end(),
                     [](const MidiTempo& a, const MidiTempo& b) { return a.tick < b.tick; });
    // Until a tempo is set, MIDI runs at 500000 microseconds per quarter. The entry covers the
    // stretch before a first tempo at, say, tick 480, and leaves tempos never empty in a parsed
    // file.
    if (file_.tempos.empty() || file_.tempos.front().tick > 0) {
        file_.tempos.insert(file_.tempos.begin(), MidiTempo{0, 500000});
    }
    // readTrack adds notes in the order they end, track by track; this puts them in order of
    // start, with chords ordered by track and then key.
    std::stable_sort(file_.notes.begin(), file_.notes.end(),
                     [](const MidiNote& a, const MidiNote& b) {
                         if (a.startTick != b.startTick) return a.startTick < b.startTick;
                         if (a.track != b.track) return a.track < b.track;
                         return a.key < b.key;
                     });
    return std::move(file_);
}

}  // namespace

double MidiFile::secondsAt(int64_t tick) const {
    if (ticksPerQuarter <= 0) return 0.0;
    double seconds = 0.0;
    int64_t at = 0;
    int32_t micros = 500000;
    for (const MidiTempo& t : tempos) {
        if (t.tick >= tick) break;
        seconds += double(t.tick - at) * micros / (1e6 * ticksPerQuarter);
        at = t.tick;
        micros = t.microsPerQuarter;
    }
    return seconds + double(tick - at) * micros / (1e6 * ticksPerQuarter);
}

// Takes the latest end over tracks and notes; 0 when there are neither.
int64_t MidiFile::endTick() const {
    int64_t end = 0;
    for (const MidiTrack& t : tracks) end = std::max(end, t.endTick);
    for (const MidiNote& n : notes) end = std::max(end, n.endTick);
    return end;
}

// A Parser serves one read, since run moves its result out. The error is written only on failure,
// so a caller should test the returned optional.
std::optional<MidiFile> readMidiFile(std::span<const uint8_t> bytes, MidiReadError* error) {
    return Parser(bytes, error).run();
}

// Octaves are numbered so that key 60 is C4 (60 / 12 - 1); key 0 is C-1 and 127 is G9. A key
// outside that range gives "?".
std::string midiNoteName(int key) {
    static constexpr std::array<const char*, 12> kNames{"C",  "C#", "D",  "D#", "E",  "F",
                                                        "F#", "G",  "G#", "A",  "A#", "B"};
    if (key < 0 || key > 127) return "?";
    return std::string(kNames[std::size_t(key % 12)]) + std::to_string(key / 12 - 1);
}

}  // namespace com::velut::tolvek
