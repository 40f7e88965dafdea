/*
 * Writes a run as lines of text, reads such text back and plays it on a headless runner. The
 * header comes in a fixed order (magic, seed, screen, store, scene), and the body is a series of
 * frames. Lines for changes, such as screen, focus or clock, stand before the frame they belong
 * to; events and keys stand after it. The parser mirrors this with a frame being filled and a
 * pointer to the last finished one. For a replay, prepareReplay goes before the scene opens and
 * replayFrame then runs once for each frame, in order.
 */
#include "harness/play_recording.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <variant>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/text_numbers.h"
#include "harness/headless_runner.h"

namespace engine {

namespace {

// Has to stay a single word without blanks, because the parser expects exactly two words on the
// first line.
constexpr const char* kMagic = "tolvek-recording";

// The words must match those in kindOf, or a recording written here cannot be read back. The "?"
// after the switch is for a value outside the enum, and the parser refuses it.
const char* kindWord(InputEvent::Kind k) {
    switch (k) {
        case InputEvent::Kind::Down:
            return "down";
        case InputEvent::Kind::Move:
            return "move";
        case InputEvent::Kind::Up:
            return "up";
        case InputEvent::Kind::Cancel:
            return "cancel";
    }
    return "?";
}

std::optional<InputEvent::Kind> kindOf(std::string_view w) {
    if (w == "down") return InputEvent::Kind::Down;
    if (w == "move") return InputEvent::Kind::Move;
    if (w == "up") return InputEvent::Kind::Up;
    if (w == "cancel") return InputEvent::Kind::Cancel;
    return std::nullopt;
}

// The words are views into the line, so they last only as long as the text behind them. Runs of
// blanks give no empty words, and only the space separates: a tab stays part of its word.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

template <class T>
std::optional<T> number(std::string_view text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole word must be the number: "12x" stops from_chars at the x and is refused, as are an
    // empty word and a value too large for T.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // from_chars also reads "inf" and "nan", which would get past the range checks or spoil times
    // and positions.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

// Starts the file with the state a replay needs before its first frame. The order of the lines up
// to the scene is the one the parser insists on. The rest is body: the start line must come before
// any frame, and the changes after it are held for the first frame.
bool PlayRecorder::open(const std::filesystem::path& file, std::uint64_t seed, Engine& engine,
                        int scene, std::string* error) {
    // Kept for the message close gives if the file could not be fully written.
    file_ = file;
    out_.open(file, std::ios::binary | std::ios::trunc);
    if (!out_) {
        if (error) *error = "cannot write the recording \"" + escapeControls(file.string()) + "\"";
        return false;
    }
    out_ << kMagic << ' ' << kRecordingVersion << '\n'
         << "seed " << seed << '\n'
         << "screen " << engine.screenWidth() << ' ' << engine.screenHeight() << '\n';
    for (const auto& [key, value] : engine.store().entries()) {
        // Each entry is a JSON pair of key and value, and the JSON type of the value tells the
        // parser whether it was a text or an integer. Bytes that are not valid UTF-8 are replaced,
        // where dump would otherwise throw.
        nlohmann::json entry = nlohmann::json::array();
        entry.push_back(key);
        std::visit([&](const auto& v) { entry.push_back(v); }, value);
        // Keys and texts are escaped by JSON, so a line break in a text stays on its line.
        out_ << "store " << entry.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace)
             << '\n';
    }
    out_ << "scene " << scene << '\n';
    const WallClock& wall = engine.platform().clock();
    // Read once, so that the time and the UTC offset on the start line belong to the same moment.
    const WallClock::TimePoint now = wall.now();
    out_ << "start " << exactText(std::chrono::duration<double>(now.time_since_epoch()).count())
         << ' ' << wall.utcOffsetAt(now).count() << '\n';
    clock(wall);
    // Written before any frame, so these lines end up in the first recorded frame, from which
    // prepareReplay takes them.
    adNetworks(engine);
    // False if a write has failed so far. Output still in the buffer can fail later, which close
    // reports.
    return static_cast<bool>(out_);
}

void PlayRecorder::adNetworks(Engine& engine) {
    // Only the fake networks have settings and forced outcomes to write down; with others, just
    // the state of the internet is recorded.
    if (const ads::FakeAdNetworks* networks = ads::fakeAdNetworks(engine.platform())) {
        adSettings(networks->settings());
        for (int n : {1, 2}) adForced(n, networks->forced(n));
    }
    internet(engine.platform().app().internetReachable());
}

void PlayRecorder::adSettings(const ads::AdsSettings& settings) {
    // The parser takes exactly one word after "ads", so the formatted settings must hold no blank.
    // Like the other writers here, this does nothing while no file is open.
    if (out_.is_open()) out_ << "ads " << ads::formatAdsSettings(settings) << '\n';
}

void PlayRecorder::adForced(int network, ads::ForcedOutcome outcome) {
    if (out_.is_open())
        out_ << "force " << (network == 1 ? "first " : "second ") << ads::forcedOutcomeName(outcome)
             << '\n';
}

void PlayRecorder::internet(bool reachable) {
    if (out_.is_open()) out_ << "net " << (reachable ? 1 : 0) << '\n';
}

void PlayRecorder::clock(const WallClock& clock) {
    const double utc = std::chrono::duration<double>(clock.now().time_since_epoch()).count();
    if (out_.is_open()) out_ << "clock " << exactText(utc) << '\n';
}

namespace {
// The way back from the seconds since the epoch that the start and clock lines hold. Fractions
// finer than the clock's tick are cut off.
WallClock::TimePoint utcTime(double seconds) {
    return WallClock::TimePoint(std::chrono::duration_cast<WallClock::TimePoint::duration>(
        std::chrono::duration<double>(seconds)));
}
}  // namespace

// Takes effect with the next frame line written, as do the other change lines, so it has to be
// called before frame() for the frame it belongs to.
void PlayRecorder::screen(int width, int height) {
    if (out_.is_open()) out_ << "screen " << width << ' ' << height << '\n';
}

void PlayRecorder::focus(bool focused) {
    if (out_.is_open()) out_ << "focus " << (focused ? 1 : 0) << '\n';
}

void PlayRecorder::snapshot(const std::string& label) {
    // Labels come from one script line each, so they hold no line break.
    if (out_.is_open()) out_ << "snapshot " << label << '\n';
}

void PlayRecorder::frame(double dt, const std::vector<InputEvent>& events,
                         const std::vector<std::string>& keys) {
    if (!out_.is_open()) return;
    // The frame line goes first, because the parser adds events and keys to the frame it read last
    // and refuses them before the first one.
    out_ << "frame " << exactText(dt) << '\n';
    for (const InputEvent& e : events)
        out_ << kindWord(e.kind) << ' ' << e.fingerId << ' ' << exactText(e.position.x) << ' '
             << exactText(e.position.y) << ' ' << exactText(e.timestamp) << '\n';
    // A key's name may hold blanks ("key:Left Shift"), which a recording's words may not.
    for (std::string key : keys) {
        // Changes the loop's own copy. "key:Left Shift" is written as "key:Left_Shift", and the
        // parser turns the underscore back into a blank.
        std::replace(key.begin(), key.end(), ' ', '_');
        // A line break in a name would cut the line in two, and the second half would be read as a
        // line of its own.
        std::erase_if(key, [](char c) { return c == '\n' || c == '\r'; });
        out_ << "key " << key << '\n';
    }
}

bool PlayRecorder::close(std::string* error) {
    // Nothing open means nothing to lose, so closing twice or without opening counts as success.
    if (!out_.is_open()) return true;
    out_.flush();
    out_.close();
    // Checked after flush and close, because a full disk may show only when the buffered text is
    // really written.
    const bool ok = !out_.fail();
    if (!ok && error)
        *error = "the recording \"" + escapeControls(file_.string()) + "\" was not fully written";
    return ok;
}

// Reads the text line by line; the first line that does not fit ends the whole parse, so a caller
// never gets half a recording. Blank header fields have no defaults: each part has to be there
// before the next is accepted.
std::optional<PlayRecording> parsePlayRecording(std::string_view text, std::string* error) {
    PlayRecording rec;
    int lineNumber = 0;
    // Returns an empty result, so that a branch can report and leave in one statement.
    auto fail = [&](const std::string& why) -> std::optional<PlayRecording> {
        if (error) *error = "line " + std::to_string(lineNumber) + ": " + why;
        return std::nullopt;
    };
    // The part the next line must belong to. Each header part moves on to the following one, Store
    // stays until the scene line, and Body lasts to the end.
    enum class Part { Magic, Seed, Screen, Store, Body } part = Part::Magic;
    RecordedFrame next;  // changes waiting for their frame
    RecordedFrame* current = nullptr;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // A last line without a line break is still read: the rest becomes empty and the loop ends
        // after it.
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++lineNumber;
        // Accepts files whose lines end in CR LF, which would otherwise leave the CR on the last
        // word.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        const std::vector<std::string_view> w = words(line);
        const std::string_view head = w.front();
        switch (part) {
            case Part::Magic:
                if (w.size() != 2 || head != kMagic)
                    return fail("not a recording (it starts with \"" + std::string(kMagic) +
                                " 1\")");
                // A version that is not a number gives an empty optional, which differs from the
                // expected version, so it is refused with the same message.
                if (number<int>(w[1]) != kRecordingVersion)
                    return fail("a recording of version " + escapeControls(w[1]) +
                                "; this game reads version " + std::to_string(kRecordingVersion));
                part = Part::Seed;
                continue;
            case Part::Seed: {
                // The count is tested first because w[1] may not exist; the same pattern guards
                // the word lookups below.
                const auto seed =
                    w.size() == 2 && head == "seed" ? number<std::uint64_t>(w[1]) : std::nullopt;
                if (!seed) return fail("needs \"seed N\"");
                rec.seed = *seed;
                part = Part::Screen;
                continue;
            }
            case Part::Screen: {
                const auto width =
                    w.size() == 3 && head == "screen" ? number<int>(w[1]) : std::nullopt;
                const auto height = w.size() == 3 ? number<int>(w[2]) : std::nullopt;
                if (!width || !height || *width < 1 || *height < 1)
                    return fail("needs \"screen WIDTH HEIGHT\"");
                rec.screenWidth = *width;
                rec.screenHeight = *height;
                part = Part::Store;
                continue;
            }
            case Part::Store:
                if (head == "store") {
                    // Parses the line itself and not its words, as a key or text may hold blanks.
                    // Skipping 5 characters drops "store", and JSON ignores the blank after it.
                    // Broken JSON gives a value that is no array, which the next check refuses.
                    const auto entry =
                        nlohmann::json::parse(line.substr(5), nullptr, /*allow_exceptions=*/false);
                    if (!entry.is_array() || entry.size() != 2 || !entry[0].is_string())
                        return fail("needs \"store [KEY, VALUE]\"");
                    const auto& v = entry[1];
                    // The type decides how the value is stored. Integers are checked against the
                    // 32-bit range before the cast, so 3000000000 is refused and not wrapped;
                    // fractions, booleans and null are refused too.
                    if (v.is_string()) {
                        rec.store.emplace_back(entry[0].get<std::string>(), v.get<std::string>());
                    } else if (v.is_number_integer() && v.get<std::int64_t>() >= INT32_MIN &&
                               v.get<std::int64_t>() <= INT32_MAX) {
                        rec.store.emplace_back(entry[0].get<std::string>(),
                                               static_cast<int32_t>(v.get<std::int64_t>()));
                    } else {
                        return fail("stores a value that is neither a text nor a 32-bit integer");
                    }
                    continue;
                }
                // There may be no store lines at all; the scene line is what closes the header.
                if (head != "scene" || w.size() != 2 || !number<int>(w[1]))
                    return fail("needs \"store [KEY, VALUE]\" or \"scene N\"");
                rec.scene = *number<int>(w[1]);
                part = Part::Body;
                continue;
            case Part::Body:
                break;
        }
        if (head == "frame") {
            const auto dt = w.size() == 2 ? number<double>(w[1]) : std::nullopt;
            // A length of zero is a valid frame; a negative one would run time backwards.
            if (!dt || *dt < 0) return fail("needs \"frame SECONDS\"");
            next.dt = *dt;
            // The frame takes along every change gathered since the frame before, and next starts
            // afresh so that none of them is applied twice.
            rec.frames.push_back(std::move(next));
            next = RecordedFrame{};
            // Set again after each push_back, because a growing vector moves its frames and the
            // old pointer would dangle.
            current = &rec.frames.back();
        } else if (head == "screen") {
            const auto width = w.size() == 3 ? number<int>(w[1]) : std::nullopt;
            const auto height = w.size() == 3 ? number<int>(w[2]) : std::nullopt;
            if (!width || !height || *width < 1 || *height < 1)
                return fail("needs \"screen WIDTH HEIGHT\"");
            next.screen = std::pair{*width, *height};
        } else if (head == "snapshot") {
            // Takes all after the first blank, so a label keeps its own blanks: in "snapshot after
            // boss" the blank is at 8 and the label starts at 9. With no blank, npos + 1 wraps to
            // 0 and the label is the whole line, which the word count below then refuses.
            const std::string_view label = line.substr(std::min(line.size(), line.find(' ') + 1));
            if (w.size() < 2) return fail("needs \"snapshot LABEL\"");
            next.snapshots.emplace_back(label);
        } else if (head == "clock") {
            const auto utc = w.size() == 2 ? number<double>(w[1]) : std::nullopt;
            if (!utc) return fail("needs \"clock UTC_SECONDS\"");
            // Held as an optional, so a frame without a clock line leaves the clock alone. Two
            // such lines before one frame leave the later value.
            next.clock = *utc;
        } else if (head == "start") {
            // A day either way is more than any zone's offset from UTC.
            const auto utc = w.size() == 3 ? number<double>(w[1]) : std::nullopt;
            const auto offset = w.size() == 3 ? number<int>(w[2]) : std::nullopt;
            if (!utc || !offset || *offset < -86400 || *offset > 86400)
                return fail("needs \"start UTC_SECONDS OFFSET_SECONDS\"");
            // Refuses a second start line as well as a late one, since the clock is set from it
            // before the scene is built.
            if (current || rec.start) return fail("has \"start\" after the scene's first frame");
            rec.start = RecordedStart{*utc, *offset};
        } else if (head == "ads") {
            std::string why;
            auto settings = w.size() == 2 ? ads::parseAdsSettings(w[1], &why) : std::nullopt;
            if (!settings) return fail("needs \"ads SETTINGS\"" + (why.empty() ? "" : ": " + why));
            next.adSettings = *settings;
        } else if (head == "force") {
            const auto outcome = w.size() == 3 ? ads::parseForcedOutcome(w[2]) : std::nullopt;
            if (!outcome || (w[1] != "first" && w[1] != "second"))
                return fail("needs \"force first|second OUTCOME\"");
            // Kept as a list, since both networks may be forced before one frame; a replay applies
            // the entries in file order.
            next.adForced.emplace_back(w[1] == "first" ? 1 : 2, *outcome);
        } else if (head == "net") {
            if (w.size() != 2 || (w[1] != "0" && w[1] != "1")) return fail("needs \"net 0|1\"");
            next.internet = w[1] == "1";
        } else if (head == "focus") {
            if (w.size() != 2 || (w[1] != "0" && w[1] != "1")) return fail("needs \"focus 0|1\"");
            next.focus = w[1] == "1";
        } else if (head == "key") {
            if (!current) return fail("a key before the first frame");
            if (w.size() != 2) return fail("needs \"key NAME\"");
            std::string key(w[1]);
            // Undoes the underscores the recorder put in for blanks.
            std::replace(key.begin(), key.end(), '_', ' ');
            current->keys.push_back(std::move(key));
        } else if (const auto kind = kindOf(head)) {
            // An event belongs to the frame line above it, so there has to be one.
            if (!current) return fail("an event before the first frame");
            const auto finger = w.size() == 5 ? number<int>(w[1]) : std::nullopt;
            const auto x = w.size() == 5 ? number<float>(w[2]) : std::nullopt;
            const auto y = w.size() == 5 ? number<float>(w[3]) : std::nullopt;
            const auto t = w.size() == 5 ? number<double>(w[4]) : std::nullopt;
            if (!finger || !x || !y || !t)
                return fail("needs \"" + std::string(head) + " FINGER X Y TIME\"");
            current->events.push_back({*kind, *finger, {*x, *y}, *t});
        } else {
            return fail("has \"" + escapeControls(head) + "\", which a recording does not");
        }
    }
    // The text ran out inside the header, which includes an empty text. No one line is at fault,
    // so the message gives no number. A recording with a scene but no frames is accepted.
    if (part != Part::Body) {
        if (error) *error = "the recording ends before its \"scene N\" line";
        return std::nullopt;
    }
    return rec;
}

std::optional<PlayRecording> loadPlayRecording(const std::filesystem::path& file,
                                               std::string* error) {
    std::error_code ec;
    std::ifstream in(file, std::ios::binary);
    // A directory can be opened as a stream on some systems and fails only when read, so the kind
    // of file is checked too. The error code keeps that check from throwing.
    if (!std::filesystem::is_regular_file(file, ec) || !in) {
        if (error) *error = "cannot read the recording \"" + escapeControls(file.string()) + "\"";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string why;
    // The temporary string lives until the call is over, and the recording holds its own strings,
    // so no view into the text outlives it.
    auto rec = parsePlayRecording(text.str(), &why);
    if (!rec && error) *error = "\"" + escapeControls(file.string()) + "\" " + why;
    return rec;
}

namespace {
// Applies only what the frame recorded: an empty optional or list leaves the present state as it
// is. Each value is set outright and not added to, so applying the first frame twice, here before
// the scene and again in replayFrame, ends in the same state.
void applyNetworks(HeadlessRunner& runner, const RecordedFrame& frame) {
    if (ads::FakeAdNetworks* networks = ads::fakeAdNetworks(runner.engine().platform())) {
        if (frame.adSettings) networks->setSettings(*frame.adSettings);
        for (const auto& [network, outcome] : frame.adForced) networks->force(network, outcome);
    }
    if (frame.internet) runner.platform().setInternetReachable(*frame.internet);
}
}  // namespace

// Puts the screen, store, clock and networks in place before the caller opens the scene. The seed
// and the scene number are not used here; they stay with the caller.
void prepareReplay(HeadlessRunner& runner, const PlayRecording& recording) {
    runner.setScreenSize(recording.screenWidth, recording.screenHeight);
    for (const auto& [key, value] : recording.store) runner.engine().store().set(key, value);
    // The scene reads the day as it is built (the day counter), so the clock is the recorded
    // run's before it opens.
    if (recording.start) {
        runner.platform().fakeClock().current = utcTime(recording.start->utc);
        // The offset is set along with the time because the local day depends on both: 23:30 UTC
        // with an offset of 3600 is already 00:30 of the next day.
        runner.platform().fakeClock().offset = std::chrono::seconds(recording.start->utcOffset);
    }
    // What was written as the scene opened, before its first frame: the scene may read it as it
    // is built. (The first frame sets it again, to the same.)
    if (!recording.frames.empty()) applyNetworks(runner, recording.frames.front());
}

// Changes come first and input second, so the frame sees both when it runs at the end. The
// snapshots listed in the frame are not taken here; that is left to the caller.
void replayFrame(HeadlessRunner& runner, const RecordedFrame& frame) {
    Engine& engine = runner.engine();
    if (frame.screen) runner.setScreenSize(frame.screen->first, frame.screen->second);
    if (frame.focus) engine.setFocus(*frame.focus);
    if (frame.clock) runner.platform().fakeClock().current = utcTime(*frame.clock);
    applyNetworks(runner, frame);
    // The events keep the timestamps they were recorded with, so timing measured from them does
    // not depend on how fast the replay runs.
    for (const InputEvent& e : frame.events) engine.input().queue(e);
    for (const std::string& key : frame.keys) engine.input().queueKey(key);
    // Uses the recorded length of the frame, so game time advances by the same amounts as in the
    // recorded run.
    runner.frame(frame.dt);
}

}  // namespace engine
