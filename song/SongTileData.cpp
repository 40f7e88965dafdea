/*
 * Turns song text into the song model and back, and works out how long a song plays. Loading has
 * two readers for one format: parseSong tries FastSongReader and, when that gives up,
 * parseSongDocument builds a JSON document and maps it with the read functions, which throw with
 * the faulty member's path. A new member or a changed limit must go into both readers, or the
 * answer would depend on which one ran. Saving goes from dumpSong through the to_json functions,
 * with floats passed through shortest so that they read back unchanged.
 */
#include "song/SongTileData.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/text_numbers.h"

namespace {

using nlohmann::json;

// Builds the path named in messages: "titledata[3]" and "notes" give "titledata[3].notes", while
// an empty where gives the bare name.
std::string memberPath(const std::string& where, const char* name) {
    return where.empty() ? std::string(name) : where + "." + name;
}

const char* describe(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::object:
            return "an object";
        case json::value_t::array:
            return "an array";
        case json::value_t::string:
            return "a string";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "an integer";
        case json::value_t::number_float:
            return "a real number";
        default:
            return "an unknown value";
    }
}

// Throws nlohmann's own exception type, so parseSongDocument handles it like the library's errors.
// A message reads "titledata[2].notes[0].nodeID must be an integer, not a string".
[[noreturn]] void wrongType(const json& j, const std::string& where, const char* expected) {
    throw json::type_error::create(302, where + " must be " + expected + ", not " + describe(j),
                                   &j);
}

void requireObject(const json& j, const std::string& where) {
    if (!j.is_object()) wrongType(j, where.empty() ? "the song" : where, "an object");
}

// A member that is absent or null leaves its field at the default.
const json* member(const json& obj, const char* name) {
    auto it = obj.find(name);
    if (it == obj.end() || it->is_null()) return nullptr;
    return &*it;
}

[[noreturn]] void doesNotFit(const json& j, const std::string& path) {
    throw json::out_of_range::create(406, path + " does not fit 32 bits", &j);
}

// nlohmann would truncate 99.7 into an int without a word: a real number is taken only when its
// value is whole (480.0, as other tools write it), and nothing that does not fit 32 bits is.
void readInt(const json& obj, const char* name, int32_t& out, const std::string& where) {
    const json* v = member(obj, name);
    if (!v) return;
    const std::string path = memberPath(where, name);
    // Unsigned comes first because is_number_integer is true for unsigned values too. Taken as
    // int64_t, 18446744073709551615 would turn into -1 and pass the range check.
    if (v->is_number_unsigned()) {
        if (v->get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max()))
            doesNotFit(*v, path);
        out = int32_t(v->get<uint64_t>());
    } else if (v->is_number_integer()) {
        const int64_t i = v->get<int64_t>();
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
            doesNotFit(*v, path);
        out = int32_t(i);
    } else if (v->is_number_float()) {
        const double d = v->get<double>();
        if (!std::isfinite(d) || d != std::trunc(d)) wrongType(*v, path, "an integer");
        // The range check must come before the cast, which is undefined for a value an int32_t
        // cannot hold. Both bounds are exact as doubles.
        if (d < double(std::numeric_limits<int32_t>::min()) ||
            d > double(std::numeric_limits<int32_t>::max()))
            doesNotFit(*v, path);
        out = int32_t(d);
    } else {
        wrongType(*v, path, "an integer");
    }
}

void readReal(const json& obj, const char* name, float& out, const std::string& where) {
    const json* v = member(obj, name);
    if (!v) return;
    const std::string path = memberPath(where, name);
    if (!v->is_number()) wrongType(*v, path, "a number");
    const double d = v->get<double>();
    // Refused before the cast, which is undefined beyond the float range; the negated form also
    // stops a NaN.
    if (!(std::fabs(d) <= double(FLT_MAX)))
        throw json::out_of_range::create(406, path + " is out of range", v);
    out = float(d);
}

// Seconds: a time beyond a day is no song's (3e38 s would make a length of 1e39 s).
void readTime(const json& obj, const char* name, float& out, const std::string& where) {
    const json* v = member(obj, name);
    if (!v) return;
    const std::string path = memberPath(where, name);
    if (!v->is_number()) wrongType(*v, path, "a number");
    const double d = v->get<double>();
    if (!(std::fabs(d) <= com::velut::tolvek::kSongTimeLimitSeconds)) {
        char text[32];
        // %g keeps a huge value short: 3e38 prints as 3e+38, not as 39 digits.
        std::snprintf(text, sizeof text, "%g", d);
        throw json::out_of_range::create(
            406, path + " is out of range: " + text + " s lies beyond a day (86400 s)", v);
    }
    out = float(d);
}

void readBool(const json& obj, const char* name, bool& out, const std::string& where) {
    const json* v = member(obj, name);
    if (!v) return;
    if (!v->is_boolean()) wrongType(*v, memberPath(where, name), "true or false");
    out = v->get<bool>();
}

void readTileType(const json& obj, const char* name, com::velut::tolvek::TileType& out,
                  const std::string& where) {
    // Starts from the present value, so an absent member leaves the type as it was. Any 32-bit
    // integer is accepted here; checkSong reports a type that is neither Normal nor LongNote.
    int32_t v = static_cast<int32_t>(out);
    readInt(obj, name, v, where);
    out = static_cast<com::velut::tolvek::TileType>(v);
}

const json& requireArray(const json& obj, const char* name, const std::string& where) {
    const std::string path = memberPath(where, name);
    const json* v = member(obj, name);
    // Unlike the other members, an array has no default: absent and null are both refused as
    // missing.
    if (!v) throw json::out_of_range::create(403, path + " is missing", &obj);
    if (!v->is_array()) wrongType(*v, path, "an array");
    return *v;
}

void readNote(const json& j, NoteData& n, const std::string& where) {
    requireObject(j, where);
    readTime(j, "timeAppear", n.timeAppear, where);
    readInt(j, "nodeID", n.nodeID, where);
    readTime(j, "duration", n.duration, where);
    readInt(j, "durationInTick", n.durationInTick, where);
    readInt(j, "tickAppear", n.tickAppear, where);
    // Only the float range is checked here; whether the volume lies within (0, 1] is for
    // checkSong.
    readReal(j, "volume", n.volume, where);
}

void readRow(const json& j, com::velut::tolvek::TileData& row, const std::string& where) {
    requireObject(j, where);
    const json& notes = requireArray(j, "notes", where);
    const std::string notesPath = memberPath(where, "notes");
    // Read aside and moved in whole, so the row's former notes are replaced, not added to, and
    // stay in place if a note throws.
    std::vector<NoteData> read;
    read.reserve(notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        NoteData n;
        readNote(notes[i], n, notesPath + "[" + std::to_string(i) + "]");
        read.push_back(n);
    }
    row.notes = std::move(read);
    readTileType(j, "type", row.type, where);
    readTileType(j, "subType", row.subType, where);
    readTime(j, "soundDelay", row.soundDelay, where);
    readTime(j, "startTime", row.startTime, where);
    // In ticks, not seconds, so the limit of a day does not apply.
    readReal(j, "startTimeInTicks", row.startTimeInTicks, where);
    readInt(j, "durationInTicks", row.durationInTicks, where);
    readTime(j, "duration", row.duration, where);
    readInt(j, "score", row.score, where);
    readBool(j, "lastile", row.lastile, where);
    // "postra" names a scene transform: a file cannot fill it.
}

void readSong(const json& j, com::velut::tolvek::SongTileData& song) {
    const std::string where;
    requireObject(j, where);
    const json& rows = requireArray(j, "titledata", where);
    // The list is handed to the song last: if a row or a later member throws, song.titledata is
    // still the old one, though BPM and the numbers after it may already be changed.
    auto list = std::make_shared<com::velut::tolvek::TileList>();
    list->reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto row = std::make_shared<com::velut::tolvek::TileData>();
        readRow(rows[i], *row, "titledata[" + std::to_string(i) + "]");
        list->push_back(std::move(row));
    }
    readReal(j, "BPM", song.BPM, where);
    readInt(j, "tickPerQuarterNote", song.tickPerQuarterNote, where);
    readInt(j, "denominator", song.denominator, where);
    // "songDataModel" is never filled from a file.
    song.titledata = std::move(list);
}

// The shortest decimal that reads back as the same float, so files stay readable (0.2704 rather
// than 0.27040000557899475) and a save/load round trip is exact. Loading reads a double and keeps
// it only within the float range: where the decimal does not survive that (FLT_MAX's is above
// it; a few lie on the midpoint between two floats), the exact value is written instead.
double shortest(float v) {
    // For FLT_MAX the shortest text, 3.4028235e+38, reads as a double above FLT_MAX, which the
    // loader would refuse, so 3.4028234663852886e+38 is written. For 0.2704 the float comes back
    // equal and the short form stays.
    const double d = std::strtod(engine::shortestText(v).c_str(), nullptr);
    return std::fabs(d) <= double(FLT_MAX) && float(d) == v ? d : double(v);
}

// nlohmann starts its messages with a tag such as "[json.exception.type_error.302] ". The search
// stops at the first "] ", so brackets later on, as in "titledata[3] must be", are kept.
std::string withoutPrefix(const char* what) {
    std::string_view s(what);
    if (s.rfind("[json.exception.", 0) == 0) {
        auto close = s.find("] ");
        if (close != std::string_view::npos) s.remove_prefix(close + 2);
    }
    return std::string(s);
}

// The song reader for well-formed files: one pass over the text straight into the model, with no
// document in between (a 20,000-row song reads in a fraction of the document's time). It answers
// only for text it is sure of: a plain song file, ASCII, every known member once and of its type.
// Anything else (an escape, a byte outside ASCII, a wrong type, bad JSON) gives up, and the
// document reader then gives the answer, with its messages.
class FastSongReader {
  public:
    // Keeps pointers into the text and copies nothing, so the text must outlive the reader.
    explicit FastSongReader(std::string_view text)
        : p_(text.data()), end_(text.data() + text.size()) {}

    // A false return may leave BPM and the other numbers partly filled, so the caller must drop
    // the song, as parseSong does. The rows are attached only once the whole text has been
    // accepted.
    bool read(com::velut::tolvek::SongTileData& song) {
        auto list = std::make_shared<com::velut::tolvek::TileList>();
        bool sawRows = false;
        // One bit for each known key of this object; unknown keys have none and may repeat.
        unsigned seen = 0;
        const bool ok = object([&](std::string_view key) {
            if (key == "titledata") {
                if (!once(seen, 1)) return false;
                // Accepted here but without setting sawRows, so read fails at the end and the
                // document reader reports titledata as missing.
                if (literal("null")) return true;
                sawRows = true;
                return array([&] {
                    auto row = std::make_shared<com::velut::tolvek::TileData>();
                    if (!readRow(*row)) return false;
                    list->push_back(std::move(row));
                    return true;
                });
            }
            if (key == "BPM") return once(seen, 2) && real(song.BPM, kNoLimit);
            if (key == "tickPerQuarterNote")
                return once(seen, 4) && integer(song.tickPerQuarterNote);
            if (key == "denominator") return once(seen, 8) && integer(song.denominator);
            return skipValue(0);
        });
        if (!ok || !sawRows) return false;
        space();
        // Text after the closing brace is not JSON, even when a full song came before it.
        if (p_ != end_) return false;
        song.titledata = std::move(list);
        return true;
    }

  private:
    static constexpr double kNoLimit = -1;
    // Bounds the recursion of skipValue, so deeply nested unknown members cannot exhaust the
    // stack; beyond it the reader gives up.
    static constexpr int kMaxDepth = 64;
    const char* p_;
    const char* end_;

    static bool once(unsigned& seen, unsigned bit) {
        if (seen & bit) return false;  // the document keeps the last of twins: leave it to it
        seen |= bit;
        return true;
    }

    void space() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }
    // Moves past white space even on failure, but past nothing else, so the caller can try another
    // character next.
    bool consume(char c) {
        space();
        if (p_ == end_ || *p_ != c) return false;
        ++p_;
        return true;
    }
    // Does not look at what follows the word: "nullx" matches here, and the x then fails where a
    // comma or closing bracket is due.
    bool literal(std::string_view word) {
        space();
        if (static_cast<std::size_t>(end_ - p_) < word.size() ||
            std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        return true;
    }
    // A string of plain ASCII without escapes.
    bool string(std::string_view& out) {
        // The view points into the text. A control character, an escape or a byte outside ASCII
        // ends the fast reading even in a member that is only skipped.
        if (!consume('"')) return false;
        const char* start = p_;
        while (p_ != end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                out = std::string_view(start, static_cast<std::size_t>(p_ - start));
                ++p_;
                return true;
            }
            if (c < 0x20 || c >= 0x80 || c == '\\') return false;
            ++p_;
        }
        return false;
    }
    template <class Member>
    bool object(Member&& member) {
        if (!consume('{')) return false;
        if (consume('}')) return true;
        // The callback must consume exactly the member's value. After a comma a key is required,
        // so a trailing comma, as in {"a":1,}, fails at string.
        do {
            std::string_view key;
            if (!string(key) || !consume(':') || !member(key)) return false;
        } while (consume(','));
        return consume('}');
    }
    template <class Element>
    bool array(Element&& element) {
        if (!consume('[')) return false;
        if (consume(']')) return true;
        // After a comma an element must follow; [1,] fails because no value starts with a closing
        // bracket.
        do {
            if (!element()) return false;
        } while (consume(','));
        return consume(']');
    }

    // A JSON number: whole (no fraction or exponent, at most 18 digits) or real.
    struct Number {
        bool whole = false;
        int64_t integer = 0;
        double real = 0;
    };
    bool number(Number& n) {
        space();
        const char* start = p_;
        if (p_ != end_ && *p_ == '-') ++p_;
        if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
        // A leading 0 stands alone, as JSON asks: in 012 the number ends after the 0, and the 1
        // then fails where a separator is due.
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        }
        bool whole = true;
        if (p_ != end_ && *p_ == '.') {
            whole = false;
            ++p_;
            if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            whole = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        }
        if (whole) {
            const char* digits = *start == '-' ? start + 1 : start;
            // 18 digits stay below 10^18, within int64_t, so the sum below cannot overflow; a
            // longer whole number is left to the document reader.
            if (p_ - digits > 18) return false;
            int64_t v = 0;
            for (const char* d = digits; d != p_; ++d) v = v * 10 + (*d - '0');
            n.whole = true;
            n.integer = *start == '-' ? -v : v;
            return true;
        }
        // Correctly rounded, as the document's strtod is.
        const std::optional<double> real =
            engine::parseFiniteReal(std::string_view(start, static_cast<std::size_t>(p_ - start)));
        if (!real) return false;
        n.real = *real;
        return true;
    }
    // Consumes the null when there is one. integer, real and boolean then leave their field as it
    // was, as the document's read functions do, while readRow refuses null notes.
    bool isNull() {
        space();
        if (p_ != end_ && *p_ == 'n') return literal("null");
        return false;
    }
    bool integer(int32_t& out) {
        if (isNull()) return true;
        Number n;
        if (!number(n)) return false;
        if (n.whole) {
            if (n.integer < std::numeric_limits<int32_t>::min() ||
                n.integer > std::numeric_limits<int32_t>::max())
                return false;
            out = int32_t(n.integer);
            return true;
        }
        // The same rule as readInt: 480.0 and 4.8e2 give 480, while 99.7 makes the reader give up.
        const double d = n.real;
        if (!std::isfinite(d) || d != std::trunc(d) ||
            d < double(std::numeric_limits<int32_t>::min()) ||
            d > double(std::numeric_limits<int32_t>::max()))
            return false;
        out = int32_t(d);
        return true;
    }
    // A real within FLT_MAX; a time (limit above 0) also within the limit.
    bool real(float& out, double limit) {
        if (isNull()) return true;
        Number n;
        if (!number(n)) return false;
        const double d = n.whole ? double(n.integer) : n.real;
        if (!(std::fabs(d) <= double(FLT_MAX))) return false;
        if (limit > 0 && !(std::fabs(d) <= limit)) return false;
        out = float(d);
        return true;
    }
    bool time(float& out) { return real(out, com::velut::tolvek::kSongTimeLimitSeconds); }
    bool boolean(bool& out) {
        if (isNull()) return true;
        if (literal("true")) {
            out = true;
            return true;
        }
        if (literal("false")) {
            out = false;
            return true;
        }
        return false;
    }
    bool tileType(com::velut::tolvek::TileType& out) {
        int32_t v = static_cast<int32_t>(out);
        if (!integer(v)) return false;
        out = static_cast<com::velut::tolvek::TileType>(v);
        return true;
    }

    // Unknown members are checked as they are skipped, since broken JSON inside one must still
    // make the whole text fail. A nested object or array goes one level deeper.
    bool skipValue(int depth) {
        if (depth > kMaxDepth) return false;
        space();
        if (p_ == end_) return false;
        switch (*p_) {
            case '{':
                return object([&](std::string_view) { return skipValue(depth + 1); });
            case '[':
                return array([&] { return skipValue(depth + 1); });
            case '"': {
                std::string_view s;
                return string(s);
            }
            case 't':
                return literal("true");
            case 'f':
                return literal("false");
            case 'n':
                return literal("null");
            default: {
                Number n;
                return number(n);
            }
        }
    }

    bool readNote(NoteData& n) {
        unsigned seen = 0;
        return object([&](std::string_view key) {
            if (key == "timeAppear") return once(seen, 1) && time(n.timeAppear);
            if (key == "nodeID") return once(seen, 2) && integer(n.nodeID);
            if (key == "duration") return once(seen, 4) && time(n.duration);
            if (key == "durationInTick") return once(seen, 8) && integer(n.durationInTick);
            if (key == "tickAppear") return once(seen, 16) && integer(n.tickAppear);
            if (key == "volume") return once(seen, 32) && real(n.volume, kNoLimit);
            return skipValue(1);
        });
    }
    bool readRow(com::velut::tolvek::TileData& row) {
        unsigned seen = 0;
        bool sawNotes = false;
        const bool ok = object([&](std::string_view key) {
            if (key == "notes") {
                // Null notes count as missing, as in requireArray; a row without the key at all is
                // refused through sawNotes.
                if (!once(seen, 1) || isNull()) return false;
                sawNotes = true;
                return array([&] {
                    NoteData n;
                    if (!readNote(n)) return false;
                    row.notes.push_back(n);
                    return true;
                });
            }
            if (key == "type") return once(seen, 2) && tileType(row.type);
            if (key == "subType") return once(seen, 4) && tileType(row.subType);
            if (key == "soundDelay") return once(seen, 8) && time(row.soundDelay);
            if (key == "startTime") return once(seen, 16) && time(row.startTime);
            if (key == "startTimeInTicks")
                return once(seen, 32) && real(row.startTimeInTicks, kNoLimit);
            if (key == "durationInTicks") return once(seen, 64) && integer(row.durationInTicks);
            if (key == "duration") return once(seen, 128) && time(row.duration);
            if (key == "score") return once(seen, 256) && integer(row.score);
            if (key == "lastile") return once(seen, 512) && boolean(row.lastile);
            // "postra" names a scene transform: a file cannot fill it.
            return skipValue(1);
        });
        return ok && sawNotes;
    }
};

}  // namespace

// Stands in the global namespace with NoteData, because nlohmann finds to_json and from_json
// through the namespace of the type.
void to_json(nlohmann::json& j, const NoteData& n) {
    j = nlohmann::json{{"timeAppear", shortest(n.timeAppear)}, {"nodeID", n.nodeID},
                       {"duration", shortest(n.duration)},     {"durationInTick", n.durationInTick},
                       {"tickAppear", n.tickAppear},           {"volume", shortest(n.volume)}};
}

void from_json(const nlohmann::json& j, NoteData& n) {
    readNote(j, n, "note");
}

namespace com::velut::tolvek {

void to_json(nlohmann::json& j, const TileData& row) {
    j = nlohmann::json{{"notes", row.notes},
                       {"type", static_cast<int32_t>(row.type)},
                       {"subType", static_cast<int32_t>(row.subType)},
                       {"soundDelay", shortest(row.soundDelay)},
                       {"startTime", shortest(row.startTime)},
                       {"startTimeInTicks", shortest(row.startTimeInTicks)},
                       {"durationInTicks", row.durationInTicks},
                       {"duration", shortest(row.duration)},
                       {"score", row.score},
                       {"lastile", row.lastile}};
}

void from_json(const nlohmann::json& j, TileData& row) {
    readRow(j, row, "row");
}

// Written as an empty object whatever the model holds; neither reader fills the song's model from
// it.
void to_json(nlohmann::json& j, const SongDataModel&) {
    j = nlohmann::json::object();
}

void to_json(nlohmann::json& j, const SongTileData& song) {
    nlohmann::json rows = nlohmann::json::array();
    // A song without titledata is written with an empty array, since a missing one would be
    // refused on loading. Null rows are dropped, so the rows below them move up and their indexes
    // change.
    if (song.titledata) {
        for (const auto& row : *song.titledata) {
            if (row) rows.push_back(*row);
        }
    }
    j = nlohmann::json{{"songDataModel", song.songDataModel},
                       {"titledata", std::move(rows)},
                       {"BPM", shortest(song.BPM)},
                       {"tickPerQuarterNote", song.tickPerQuarterNote},
                       {"denominator", song.denominator}};
}

void from_json(const nlohmann::json& j, SongTileData& song) {
    readSong(j, song);
}

std::shared_ptr<SongTileData> parseSong(std::string_view text, std::string* error) {
    try {
        auto song = std::make_shared<SongTileData>();
        // The song is made inside the try, so a half-filled one is dropped when the reader gives
        // up or throws. *error is not touched on success.
        if (FastSongReader(text).read(*song)) return song;
    } catch (const std::exception&) {
        // Out of memory: the document reader says so in its own words.
    }
    return parseSongDocument(text, error);
}

std::shared_ptr<SongTileData> parseSongDocument(std::string_view text, std::string* error) {
    nlohmann::json j;
    try {
        // Parsing and mapping have separate handlers so that the message tells broken JSON from
        // JSON that is not a song.
        j = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = "song text is not JSON: " + withoutPrefix(e.what());
        return nullptr;
    }
    try {
        auto song = std::make_shared<SongTileData>();
        readSong(j, *song);
        return song;
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = "song does not map onto the song model: " + withoutPrefix(e.what());
    } catch (const std::exception& e) {
        if (error) *error = std::string("song could not be read: ") + e.what();
    }
    return nullptr;
}

double songLengthSeconds(const SongTileData& song, float speedRatio) {
    // The negated comparison turns away NaN as well as zero and negative ratios; isfinite turns
    // away infinity.
    if (!(speedRatio > 0.0f) || !std::isfinite(speedRatio) || !song.titledata) return 0.0;
    // tap is when the present row is tapped, end the latest moment so far. At ratio 1.2, let two
    // rows last 0.6 s each, the second with a note 1.8 s after its first and no sound delay. The
    // first row moves tap to 0.5; the late note is due at 0.5 + 1.5 = 2.0; tap then becomes 1.0,
    // and the length is 2.0. Row start times play no part, and a note counts up to its onset, not
    // its end.
    double tap = 0.0;
    double end = 0.0;
    for (const auto& row : *song.titledata) {
        if (!row) continue;
        // Each note is due its distance from the row's first note, plus the sound delay, after
        // the tap: the piano note player's own rule.
        if (!row->notes.empty()) {
            const float first = row->notes.front().timeAppear;
            for (const NoteData& n : row->notes) {
                const double due = double(n.timeAppear - first + row->soundDelay) / speedRatio;
                if (std::isfinite(due)) end = std::max(end, tap + due);
            }
        }
        // Added after the row's notes are placed, as they are due from this row's tap, not the
        // next one's. A zero, negative or non-finite duration adds nothing.
        if (std::isfinite(row->duration) && row->duration > 0.0f) tap += row->duration / speedRatio;
        end = std::max(end, tap);
    }
    return end;
}

std::string dumpSong(const SongTileData& song) {
    const nlohmann::json j = song;
    // One line, ASCII only. No member's value is written as a string, so there are no escapes and
    // FastSongReader can take the result back.
    return j.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

}  // namespace com::velut::tolvek
