/*
 * Reads play scripts, text with one timed action per line, into a list of ScriptAction sorted by
 * time, and writes a single action back as such a line. loadPlayScript fetches the file's text and
 * hands it to parsePlayScript, which cuts it into lines, drops comments and blank lines, and gives
 * each remaining line to a fresh LineParser. The first bad line ends the parse with no script at
 * all, and its message gains the action's name, the line number and the file's name as it passes
 * up through the callers. formatScriptAction goes the other way and has to stay in step with
 * LineParser::parse, so a new action needs a branch in both. Both directions take the list keys'
 * words from one table at the end.
 */
#include "harness/play_script.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/platform_events.h"
#include "engine/text_numbers.h"
#include "fakes/ad_networks_inprocess.h"

namespace engine {

namespace {

// Newline is left out because parsePlayScript has already split on it. Carriage return counts as a
// blank, so lines ending in CR LF parse like those ending in LF.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Returns a view into the same characters, so the text behind it must outlive the result. A text
// of nothing but blanks comes back empty.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The line without its comment: a '#' at the start or after a blank, outside double quotes.
std::string_view withoutComment(std::string_view line) {
    // Tracks quotes over the whole line, so in `0 set k "a # b" # note` the first '#' stays in the
    // value and the second starts the comment.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Skips the character after a backslash so that an escaped quote doesn't end the
            // quoted part. This matches how LineParser::value reads escapes.
            if (c == '\\' && i + 1 < line.size())
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            // A '#' inside a word, as in `a#b`, has no blank before it and stays part of the line.
            quoted = true;
        } else if (c == '#' && (i == 0 || isSpace(line[i - 1]))) {
            return line.substr(0, i);
        }
    }
    return line;
}

// Splits off the first word; `rest` keeps what follows it, blanks trimmed.
std::string_view nextWord(std::string_view& rest) {
    // Given "1.5 press 0", this returns "1.5" and leaves "press 0" in `rest`. When nothing is left
    // the word is empty, which callers use to detect a missing argument.
    rest = trim(rest);
    std::size_t end = 0;
    while (end < rest.size() && !isSpace(rest[end])) ++end;
    const std::string_view word = rest.substr(0, end);
    // Trimming the remainder here lets callers test `rest_.empty()` to learn whether the line has
    // ended, without trailing blanks getting in the way.
    rest = trim(rest.substr(end));
    return word;
}

// Accepts only an optional minus and digits that fill the whole text, within the given bounds,
// both included. Callers rely on those bounds when they narrow the result to int.
std::optional<long long> wholeNumber(std::string_view text, long long minimum, long long maximum) {
    if (text.empty()) return std::nullopt;
    if (text.front() == '-' ? text.size() < 2 || text[1] < '0' || text[1] > '9'
                            : text.front() < '0' || text.front() > '9')
        return std::nullopt;
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports a number too big for long long through `ec`, and stops early at a stray
    // character. So "12abc" reads 12 but leaves `end` short of the text's end and is refused.
    if (ec != std::errc() || end != text.data() + text.size() || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

// Used for showing input in error messages. The quoted form that a script can read back is made by
// quotedText instead.
std::string inQuotes(std::string_view text) {
    std::string out(1, '"');
    out += escapeControls(text);
    out += '"';
    return out;
}

// Parses one line, consuming `rest_` from the left as each argument is read, so an instance serves
// for a single parse. The argument readers return false after storing a message through fail(),
// which lets them be chained with && so that the first failure stops the chain and its message is
// the one kept. `rest_` only views the script's text; whatever the action keeps is copied into its
// own strings.
class LineParser {
  public:
    LineParser(std::string_view rest, int line) : rest_(rest), line_(line) {}

    std::optional<ScriptAction> parse(std::string& error);

  private:
    // Returns false in every case so that a check can be written as `condition || fail(...)`. The
    // message leaves out the action's name, which parse() puts in front.
    bool fail(std::string message) {
        error_ = std::move(message);
        return false;
    }
    // For required arguments: an empty word is a failure naming `what` was expected. Optional
    // arguments call nextWord directly.
    bool word(std::string_view what, std::string_view& out) {
        out = nextWord(rest_);
        return !out.empty() || fail("needs " + std::string(what));
    }
    bool finger(int& out) {
        std::string_view w;
        if (!word("a finger", w)) return false;
        const auto n = wholeNumber(w, 0, kMaxScriptFinger);
        if (!n)
            return fail("takes a finger from 0 to " + std::to_string(kMaxScriptFinger) + ", not " +
                        inQuotes(w));
        out = static_cast<int>(*n);
        return true;
    }
    // Takes fractions and negative values, so a point may lie off the screen. The limit of ten
    // million either way is checked on the parsed number before it is narrowed to float.
    bool coordinate(const char* axis, float& out) {
        std::string_view w;
        if (!word(std::string("a pixel ") + axis, w)) return false;
        const auto x = parseFiniteReal(w);
        if (!x || std::abs(*x) > 1e7)
            return fail(std::string("takes a pixel ") + axis + ", not " + inQuotes(w));
        out = static_cast<float>(*x);
        return true;
    }
    bool point(Vec2& out) { return coordinate("x", out.x) && coordinate("y", out.y); }
    bool passAndIndex(int& pass, int& index) {
        std::string_view w;
        if (!word("a pass", w)) return false;
        const auto p = wholeNumber(w, 0, kMaxPass);
        if (!p) return fail("takes a pass from 0 to 3, not " + inQuotes(w));
        if (!word("a tile index", w)) return false;
        const auto n = wholeNumber(w, 0, INT_MAX);
        if (!n) return fail("takes a tile index from 0 up, not " + inQuotes(w));
        pass = static_cast<int>(*p);
        index = static_cast<int>(*n);
        return true;
    }
    bool literal(std::string_view expected) {
        std::string_view w = nextWord(rest_);
        return w == expected ||
               fail("needs " + std::string(expected) + (w.empty() ? "" : ", not " + inQuotes(w)));
    }
    // Each action with a fixed number of arguments finishes with this, so surplus words are an
    // error and are not silently ignored.
    bool end() { return rest_.empty() || fail("has more than it takes: " + inQuotes(rest_)); }
    bool value(StoredValue& out);

    std::string_view rest_;
    int line_;
    std::string error_;
};

// A text in double quotes (\" and \\ inside), a whole number of 32 bits, else the text as it
// stands.
bool LineParser::value(StoredValue& out) {
    const std::string_view v = trim(rest_);
    // The value takes all that is left of the line, blanks inside it included, so `set` needs no
    // end() check afterwards.
    rest_ = {};
    if (v.empty()) return fail("needs a value");
    // Quotes force a text: `"12"` is stored as a string while a bare 12 becomes an integer.
    if (v.front() == '"') {
        std::string text;
        for (std::size_t i = 1; i < v.size(); ++i) {
            if (v[i] == '\\' && i + 1 < v.size()) {
                // A backslash gives the next character as it is, whatever it is, so `\n` yields
                // the letter n and not a line break.
                text += v[++i];
            } else if (v[i] == '"') {
                if (i + 1 != v.size()) return fail("has more after its quoted value");
                out = std::move(text);
                return true;
            } else {
                text += v[i];
            }
        }
        return fail("has a quoted value without its closing quote");
    }
    // A number outside 32 bits isn't an error. For example 3000000000 fails this test and falls
    // through to be stored as text, as does 1.5.
    if (const auto n = wholeNumber(v, INT32_MIN, INT32_MAX)) {
        out = static_cast<int32_t>(*n);
        return true;
    }
    out = std::string(v);
    return true;
}

// Reads the time, then the action word, then the arguments that action takes. For `1.5 press 0 540
// 960` it gives at = 1.5, kind Press, finger 0 and point (540, 960). Fields of `a` may be filled
// in even when a check has failed, which does no harm because `a` is returned only if `ok` holds
// at the end.
std::optional<ScriptAction> LineParser::parse(std::string& error) {
    using Kind = ScriptAction::Kind;
    ScriptAction a;
    a.line = line_;
    const std::string_view seconds = nextWord(rest_);
    const auto at = parseFiniteReal(seconds);
    if (!at || *at < 0) {
        error = "starts with " + inQuotes(seconds) + ", not a time in seconds from 0 up";
        return std::nullopt;
    }
    a.at = *at;
    const std::string_view action = nextWord(rest_);
    bool ok = false;
    // False when there is no recognised action word, so that the message isn't prefixed with one.
    bool known = true;
    if (action.empty()) {
        known = false;
        ok = fail("has a time and no action");
    } else if (action == "press" || action == "move") {
        a.kind = action == "press" ? Kind::Press : Kind::Move;
        ok = finger(a.finger) && point(a.point) && end();
    } else if (action == "release") {
        ok = finger(a.finger);
        // The point is optional and decides the kind: `2 release 0` gives ReleaseFinger, while `2
        // release 0 540 960` gives Release with that point.
        if (ok && rest_.empty()) {
            a.kind = Kind::ReleaseFinger;
        } else if (ok) {
            a.kind = Kind::Release;
            ok = point(a.point) && end();
        }
    } else if (action == "tap" || action == "hold") {
        ok = finger(a.finger);
        std::string_view what;
        // Guarded by `ok` so that a bad finger's message isn't replaced by a complaint about the
        // next word.
        if (ok) ok = word("start or tile", what);
        // Only `tap` accepts `start`; `hold start` drops to the last branch, whose message offers
        // `tile` alone.
        if (ok && what == "start" && action == "tap") {
            a.kind = Kind::TapStart;
            ok = end();
        } else if (ok && what == "tile") {
            a.kind = action == "tap" ? Kind::TapTile : Kind::HoldTile;
            ok = passAndIndex(a.pass, a.index) && end();
        } else if (ok) {
            ok = fail("takes " + std::string(action == "tap" ? "start or tile" : "tile") +
                      ", not " + inQuotes(what));
        }
    } else if (action == "click") {
        a.kind = Kind::Click;
        std::string_view name;
        ok = word("a name", name);
        if (ok) {
            a.name = std::string(name);
            // The argument may be missing and is then empty. It is a single word, so end() refuses
            // a third one.
            a.argument = std::string(nextWord(rest_));
            ok = end();
        }
    } else if (action == "miss") {
        a.kind = Kind::Miss;
        ok = passAndIndex(a.pass, a.index) && end();
    } else if (action == "autoplay") {
        a.kind = Kind::Autoplay;
        const std::string_view w = nextWord(rest_);
        ok = (w == "on" || w == "off") ? end() : fail("takes on or off, not " + inQuotes(w));
        a.on = w == "on";
    } else if (action == "set") {
        a.kind = Kind::Set;
        std::string_view key;
        ok = word("a key", key) && value(a.value);
        a.name = std::string(key);
    } else if (action == "snapshot") {
        a.kind = Kind::Snapshot;
        // The label is the rest of the line, so it may contain blanks. A '#' after a blank has
        // already been cut off as a comment unless it was in quotes.
        a.name = std::string(trim(rest_));
        ok = !a.name.empty() || fail("needs a label");
    } else if (action == "clock") {
        a.kind = Kind::Clock;
        std::string_view w;
        ok = word("seconds", w);
        if (ok) {
            const auto s = parseFiniteReal(w);
            ok = (s && std::abs(*s) <= kMaxClockJump) ||
                 fail("takes seconds (forward, or back with a minus), at most 100 years, not " +
                      inQuotes(w));
            if (ok) a.seconds = *s;
            ok = ok && end();
        }
    } else if (action == "ads") {
        a.kind = Kind::Ads;
        std::string_view network, state;
        ok = word("a network (first or second)", network);
        if (ok && network != "first" && network != "second")
            ok = fail("takes first or second, not " + inQuotes(network));
        if (ok) ok = word("a state", state);
        // "none" is refused by name, apart from the parseForcedOutcome check, and "on" and "off"
        // are let through before that function is asked.
        if (ok && state != "off" && state != "on" &&
            (!ads::parseForcedOutcome(state) || state == "none"))
            ok = fail("takes ready, fail-load, no-fill, fail-open, off or on, not " +
                      inQuotes(state));
        // Anything but "first" maps to 2, which is sound because other words have already made
        // `ok` false.
        a.network = network == "first" ? 1 : 2;
        a.name = std::string(state);
        ok = ok && end();
    } else if (action == "net") {
        a.kind = Kind::Net;
        const std::string_view w = nextWord(rest_);
        ok = (w == "on" || w == "off") ? end() : fail("takes on or off, not " + inQuotes(w));
        a.on = w == "on";
    } else if (action == "focus") {
        a.kind = Kind::Focus;
        const std::string_view w = nextWord(rest_);
        ok = (w == "0" || w == "1") ? end() : fail("takes 0 or 1, not " + inQuotes(w));
        a.on = w == "1";
    } else if (action == "dt") {
        a.kind = Kind::FrameTime;
        std::string_view w;
        ok = word("seconds", w);
        if (ok) {
            const auto s = parseFiniteReal(w);
            // Both ends of the range are accepted. A step outside it is refused, not clamped.
            ok = (s && *s >= kMinScriptFrameTime && *s <= kMaxScriptFrameTime) ||
                 fail("takes a frame time from 0.001 to 0.25 seconds, not " + inQuotes(w));
            if (ok) a.seconds = *s;
            ok = ok && end();
        }
    } else if (action == "wheel") {
        a.kind = Kind::Wheel;
        std::string_view w;
        ok = word("notches", w);
        if (ok) {
            const auto n = parseFiniteReal(w);
            ok = (n && std::abs(*n) <= 100) ||
                 fail("takes notches from -100 to 100, not " + inQuotes(w));
            if (ok) a.notches = static_cast<float>(*n);
            ok = ok && point(a.point) && end();
        }
    } else if (action == "drag") {
        a.kind = Kind::Drag;
        std::string_view w;
        // Reads start point, end point and duration in that order: `3 drag 0 100 200 100 800 0.5`
        // goes from (100, 200) to (100, 800) in half a second. The duration must be above zero.
        ok = finger(a.finger) && point(a.point) && point(a.to) && word("seconds", w);
        if (ok) {
            const auto d = parseFiniteReal(w);
            ok = (d && *d > 0 && *d <= kMaxDragSeconds) ||
                 fail("takes seconds above 0 and at most 10, not " + inQuotes(w));
            if (ok) a.seconds = *d;
            ok = ok && end();
        }
    } else if (action == "key") {
        a.kind = Kind::Key;
        std::string_view w;
        ok = word(
                 "a key (up, down, pageup, pagedown, home, end, back, pause, or a key's name "
                 "such as D)",
                 w) &&
             end();
        // The list keys move the song list; back and pause are the platform's named keys; any
        // other name is a key typed.
        if (const std::optional<NavKey> key = navKeyOfWord(w))
            a.key = *key;
        else
            a.name = w == kBackKey || w == kPauseKey
                         ? std::string(w)
                         : std::string(kTypedKeyPrefix) + std::string(w);
    } else if (action == "drop") {
        a.kind = Kind::Drop;
        a.name = std::string(trim(rest_));
        ok = !a.name.empty() || fail("needs a file");
        if (ok && a.name.size() > PlatformEvents::kMaxPathBytes)
            ok = fail("takes a file name of at most 4096 bytes");
    } else {
        known = false;
        ok = fail("has no action " + inQuotes(action) +
                  " (press, move, release, tap, hold, click, miss, autoplay, set, snapshot, "
                  "clock, ads, net, focus, dt, wheel, key, drag, drop)");
    }
    if (!ok) {
        // Gives messages such as "press needs a finger".
        error = known ? std::string(action) + " " + error_ : error_;
        return std::nullopt;
    }
    return a;
}

}  // namespace

// Returns the actions in time order, or nothing and a message for the first bad line. Text with no
// actions in it gives an empty script, not a failure. `error` may be null.
std::optional<PlayScript> parsePlayScript(std::string_view text, std::string* error) {
    PlayScript script;
    int number = 0;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // A last line without a newline is still parsed: `nl` is npos, substr takes everything,
        // and the remaining text becomes empty, which ends the loop.
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        // Counted before blank lines are skipped, so the numbers in messages match those of the
        // file.
        ++number;
        line = trim(withoutComment(line));
        if (line.empty()) continue;
        std::string why;
        auto action = LineParser(line, number).parse(why);
        if (!action) {
            if (error) *error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        }
        script.actions.push_back(std::move(*action));
    }
    // Lines may be written in any order. The sort has to be stable so that actions with the same
    // time keep their order in the text: times 2, 1, 2 become 1, 2, 2 with the two at 2 still in
    // file order.
    std::stable_sort(script.actions.begin(), script.actions.end(),
                     [](const ScriptAction& a, const ScriptAction& b) { return a.at < b.at; });
    return script;
}

std::optional<PlayScript> loadPlayScript(const std::filesystem::path& file, std::string* error) {
    // Any readable file is a script, a pipe included (--script <(...)): only a folder or nothing
    // at all is refused.
    std::error_code ec;
    // The error_code overload keeps a failed lookup from throwing; the status it returns then
    // doesn't count as existing, and the file is refused below.
    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) {
        if (error) *error = "no script file " + inQuotes(file.string());
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // Tests the file stream and not `text`, because inserting an empty buffer sets the fail bit on
    // `text`. An empty file therefore loads as an empty script.
    if (!in || in.bad()) {
        if (error) *error = "cannot read the script " + inQuotes(file.string());
        return std::nullopt;
    }
    std::string why;
    auto script = parsePlayScript(text.str(), &why);
    if (!script && error) *error = inQuotes(file.string()) + " " + why;
    return script;
}

namespace {

// Undoes the escapes that LineParser::value reads, putting a backslash before each quote and
// backslash.
std::string quotedText(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

}  // namespace

// Writes the action in the form LineParser::parse reads, without a newline. `a.line` isn't
// written, and names are put in as they stand.
std::string formatScriptAction(const ScriptAction& a) {
    using Kind = ScriptAction::Kind;
    std::string line = exactText(a.at) + " ";
    const std::string finger = std::to_string(a.finger);
    const std::string point = exactText(a.point.x) + " " + exactText(a.point.y);
    const std::string tile = std::to_string(a.pass) + " " + std::to_string(a.index);
    switch (a.kind) {
        case Kind::Press:
            return line + "press " + finger + " " + point;
        case Kind::Move:
            return line + "move " + finger + " " + point;
        case Kind::Release:
            return line + "release " + finger + " " + point;
        case Kind::ReleaseFinger:
            return line + "release " + finger;
        case Kind::TapStart:
            return line + "tap " + finger + " start";
        case Kind::TapTile:
            return line + "tap " + finger + " tile " + tile;
        case Kind::HoldTile:
            return line + "hold " + finger + " tile " + tile;
        case Kind::Click:
            return line + "click " + a.name + (a.argument.empty() ? "" : " " + a.argument);
        case Kind::Miss:
            return line + "miss " + tile;
        case Kind::Autoplay:
            return line + "autoplay " + (a.on ? "on" : "off");
        case Kind::Set:
            if (const auto* i = std::get_if<int32_t>(&a.value))
                return line + "set " + a.name + " " + std::to_string(*i);
            // Text is quoted every time, so a stored "12" reads back as text and not as an
            // integer, and blanks or a '#' in it survive.
            return line + "set " + a.name + " " + quotedText(std::get<std::string>(a.value));
        case Kind::Snapshot:
            return line + "snapshot " + a.name;
        case Kind::Clock:
            return line + "clock " + exactText(a.seconds);
        case Kind::Ads:
            return line + "ads " + (a.network == 1 ? "first " : "second ") + a.name;
        case Kind::Net:
            return line + "net " + (a.on ? "on" : "off");
        case Kind::Focus:
            return line + "focus " + (a.on ? "1" : "0");
        case Kind::FrameTime:
            return line + "dt " + exactText(a.seconds);
        case Kind::Wheel:
            return line + "wheel " + exactText(a.notches) + " " + point;
        case Kind::Key:
            if (a.name.empty()) return line + "key " + std::string(navKeyWord(a.key));
            // Strips the prefix that parsing added to a typed key, so `key D` comes out as `key
            // D`.
            return line + "key " +
                   (a.name.starts_with(kTypedKeyPrefix) ? a.name.substr(kTypedKeyPrefix.size())
                                                        : a.name);
        case Kind::Drag:
            return line + "drag " + finger + " " + point + " " + exactText(a.to.x) + " " +
                   exactText(a.to.y) + " " + exactText(a.seconds);
        case Kind::Drop:
            return line + "drop " + a.name;
    }
    return line;
}

namespace {

// The one list of words for both directions. A key added here is at once parsed and written, and
// its word stops being available as a typed key.
constexpr std::array<std::pair<NavKey, std::string_view>, 6> kNavKeyWords = {{
    {NavKey::Up, "up"},
    {NavKey::Down, "down"},
    {NavKey::PageUp, "pageup"},
    {NavKey::PageDown, "pagedown"},
    {NavKey::Home, "home"},
    {NavKey::End, "end"},
}};

}  // namespace

std::string_view navKeyWord(NavKey key) {
    for (const auto& [k, w] : kNavKeyWords)
        if (k == key) return w;
    // Reached for a key that has no entry in the table.
    return "down";
}

// Finding nothing isn't an error: the `key` action then treats the word as a platform key or a
// typed one.
std::optional<NavKey> navKeyOfWord(std::string_view word) {
    for (const auto& [k, w] : kNavKeyWords)
        if (w == word) return k;
    return std::nullopt;
}

}  // namespace engine
