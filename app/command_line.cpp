/*
 * Turns the program's arguments into a CommandLine in two passes. Parser::parse() walks them from
 * left to right, filling in fields and checking the form and range of values as it goes;
 * combined() then looks at the finished result for options that contradict or need one another.
 * The first failure ends the work: its message goes into the caller's error string and an empty
 * optional is passed back up. Song, file and folder names are kept as text, without a look at
 * whether they exist.
 */
#include "app/command_line.h"

#include <charconv>
#include <climits>

#include "engine/log.h"
#include "engine/text_numbers.h"

namespace app {

// A raw string, so its line breaks and spacing are printed as they stand here. The ranges and
// defaults are typed out by hand and nothing ties them to the constants the parser checks against,
// so a changed limit or a new option needs its line here as well.
const char* const kUsage = R"(usage: tolvek [options]

Plays Tolvek in a window. Options:
  --help                 show this help and exit
  --version              print the version and exit
  --verbose              log everything, the advert networks' and the devices' chatter too
  --quiet                log errors only (warnings and errors are logged by default)
  --data-dir DIR         keep the player's progress in DIR (default $XDG_DATA_HOME/tolvek, else
                         ~/.local/share/tolvek)
  --assets DIR           read the game's assets from DIR (default: $TOLVEK_ASSETS, else "assets"
                         beside the program, else ../share/tolvek from it, as installed)
  --scene N              open scene N: 0 the start-up screen (the window's default), 1 the menu
                         and song list, 2 the board (with the song of --song, else the last one
                         chosen; the default of --headless), 3 the advert screen
  --song KEY             start straight into the song KEY (e.g. twinkle): the board, unless
                         --scene says otherwise
  --seed N               seed every random generator of the run (0 to 18446744073709551615;
                         default: the clock), so that a run repeats; it seeds the advert
                         networks too (headless, they have a fixed seed without it)
  --ads SETTINGS         the two in-process advert networks, e.g.
                         "first=fill:0.8,latency:0.5;second=off": per network (first, second)
                         off, or KEY:VALUE items with fill, fail-load and fail-open chances
                         (0 to 1) and latency (real seconds, 0 to 60); rewarded=S and
                         interstitial=S set how long an advert runs (0.5 to 60 s). Defaults:
                         both on, always fill, 0.5 s latency, never fail; 5 s and 3 s
  --size WxH             window size in pixels, 100 to 10000 a side (default 540x960); the
                         picture keeps its 9:16 shape, with bars beside or above it
  --fullscreen           fill the screen
  --screenshot FILE.png  save a picture of the window after --after frames (F12 saves one too;
                         without --screenshot, F12 saves numbered pictures in
                         $XDG_PICTURES_DIR/Tolvek, else ~/Pictures/Tolvek).
                         Without a display, or with --script, --autoplay or --replay, the
                         picture is drawn offscreen instead (the headless engine at the fixed
                         --dt, the window's scene and --size), and the run ends with it;
                         with --headless, the picture of that run's frame --after
  --after N              frames before the screenshot (default 60)
  --frames N             close the window after N frames

Listening, for song authors (plays the song as a player tapping every tile on time would):
  --listen KEY|FILE      play the song KEY (one of the player's own too), or a song file
                         (FILE.json, or FILE.mid imported as the library imports it), on the
                         sound device; without one it says so and stops
  --out FILE.wav         render it to a WAV file instead (with --headless, --out is required)

Headless (no window, no sound device; a fixed frame time):
  --headless             run the engine without a window (its screen 1080x1920, or --size)
  --seconds S            run S seconds of frames, 0 to 8640000 (100 days; default 2)
  --dt SECONDS           frame time, 0.0001 to 1 (default 0.016667)
  --report json          print one JSON object with the open scene's state and the store
                         (the progress store is in memory unless --data-dir is given)
  --report-tiles         add every tile on the board to the report ("tiles")
  --autoplay             a perfect player: presses the start tile, then each tile as its centre
                         reaches a third of the way up the board, holding long tiles until their
                         bar is full, through the song and the endless stages
  --script FILE          play the actions of FILE, one a line: SECONDS ACTION ARGS, seconds since
                         the scene opened, # for comments; pixels from the top left:
                           press F X Y | move F X Y | release F X Y | release F
                           tap F start | tap F tile PASS N | hold F tile PASS N
                           click NAME [ARG] | miss PASS N | autoplay on|off
                           set KEY VALUE | snapshot LABEL | clock SECONDS
                           ads first|second ready|fail-load|no-fill|fail-open|off|on
                           net off|on
                         (F a finger 0-63; PASS 0 the song, 1-3 the endless stages; N a tile's
                         generation index; clock moves the wall clock by SECONDS, a minus for
                         back; ads forces that advert network's next load or show, or switches
                         it off or on; net switches the internet). A malformed line is refused
                         before anything runs.
  --replay FILE          replay a recording frame for frame (its own song, seed, store, screen
                         and time steps; --seconds cuts it short)
  --check-rules          check the game's rules after every frame and store write (lives 0-10,
                         gems not below 0, stars and crowns 0-3 and never falling, a run scored
                         once, each reward paid once); the first broken rule ends the run, exit 1
  --monkey N             N random steps from the start-up screen (or --scene): presses, moves,
                         releases and holds of up to five fingers anywhere and on shown controls,
                         the board's keys, wall-clock jumps, focus lost, advert outcomes, the
                         internet, frame times from 1/120 to 1/20 s, stretches of autoplay; the
                         rules of --check-rules are checked throughout. The first broken rule
                         stops it and prints the seed, the step and a script that replays the run
                         to there (give --seed to repeat a run)
  --monkey-script FILE   write that script to FILE instead of printing it
  --frame-limit-ms MS    with --monkey or --check-rules, a frame of simulation over MS ms of
                         processor time breaks the rules (default 50 in an optimised build,
                         none under sanitizers; 0: none)
  --realtime             each frame takes its frame time in wall time, so the run lasts as long
                         as a player's would (the run itself is the same)
  --realtime-from S      the same from S seconds of the run on; the frames before run at full
                         speed
  --store-journal FILE   append a line to FILE before (W KEY VALUE, as JSON) and after (D) every
                         write to the store, as each scene opens (S N) and as the board starts
                         (P play), the revive offer or the results come up (P revive, P results),
                         a claimed gift's coins fly (P gift) or a rewarded advert's close control
                         comes up (P advert); written unbuffered, so a killed run leaves every line

Recording (window or headless):
  --record FILE          write the seed, every frame's time step and every finger event to FILE,
                         with the advert networks' settings and the script's ads and net lines
                         (docs/recording.md), for --headless --replay FILE

The window plays with the mouse (finger 0), touches, and the keys D F J K (the four columns from
the left, held for long tiles), Space (the start tile) and Escape (leave, progress kept).

Ctrl-C, SIGTERM, SIGHUP (the terminal closed) and SIGXFSZ (a file reached the size limit of
ulimit -f) end any run cleanly (progress kept, a line saying why); the command then exits with
128 + the signal's number. A command line it does not take exits with 2; a song, data folder or
assets folder that cannot be used exits with 1.

Environment: TOLVEK_ASSETS names the assets folder when --assets is not given.
)";

#ifndef TOLVEK_VERSION
#error "the build gives TOLVEK_VERSION, CMake's project version"
#endif
// The macro has to expand to a quoted string, since it initialises a char pointer directly.
const char* const kVersion = TOLVEK_VERSION;

// Reads a whole number made of digits alone, from 0 to maximum, both ends included. Signs, blanks,
// fractions and trailing text give none, while leading zeros are allowed: "007" is 7.
std::optional<std::uint64_t> parseWholeNumber(std::string_view text, std::uint64_t maximum) {
    // The empty test has to come first, because front() on an empty view is undefined.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Three ways to fail: the digits overflow 64 bits (18446744073709551616 is one too many),
    // something is left after them ("12x" stops at the x, before the end), or the number is above
    // the caller's maximum.
    if (ec != std::errc() || end != text.data() + text.size() || value > maximum)
        return std::nullopt;
    return value;
}

// Hands the text to the engine's own number reader, so both accept the same spellings. No range is
// applied here; Parser::real() does that.
std::optional<double> parseFiniteReal(std::string_view text) {
    return engine::parseFiniteReal(text);
}

namespace {

// Puts what the user typed into a form fit for an error message. The quotes keep an empty argument
// visible: --seed followed by an empty text ends its message with not "".
std::string quotedText(std::string_view text) {
    std::string out(1, '"');
    out += engine::escapeControls(text);
    out += '"';
    return out;
}

// Serves a single parse. The helpers share one convention: a filled optional is the value, an
// empty one means error_ already holds the message, so a caller has nothing to add and just
// returns nullopt.
class Parser {
  public:
    Parser(const std::vector<std::string>& args, std::string& error) : args_(args), error_(error) {}

    std::optional<CommandLine> parse();

  private:
    // The value after the current option; none (and the error) when there is none.
    std::optional<std::string> value(const char* what) {
        // The last argument has nothing after it, so an option standing there without its value is
        // caught before the index runs past the end.
        if (i_ + 1 >= args_.size()) {
            error_ = option() + " needs " + what;
            return std::nullopt;
        }
        // Moves i_ onto the value, and the loop's own ++i_ then steps past it: for "--scene 2" i_
        // goes from 0 to 1 here and to 2 in the loop. The argument is taken as it stands, even if
        // it begins with dashes, so in "--song --headless" the song key is "--headless".
        return args_[++i_];
    }
    // For names of songs, files and folders. A missing value and an empty one get different
    // messages; the missing one has been reported by value() and is passed on as it is.
    std::optional<std::string> nonEmpty(const char* what) {
        auto v = value(what);
        if (v && v->empty()) {
            error_ = option() + " needs " + what + ", not an empty text";
            return std::nullopt;
        }
        return v;
    }
    // The range in the message is built from maximum itself, so the two cannot differ: "--scene 4"
    // gives --scene takes a scene from 0 to 3, not "4". On a bad number n is empty, and returning
    // it is what signals the failure.
    std::optional<std::uint64_t> whole(const char* what, std::uint64_t maximum) {
        auto v = value(what);
        if (!v) return std::nullopt;
        auto n = parseWholeNumber(*v, maximum);
        if (!n)
            error_ = option() + " takes " + what + " from 0 to " + std::to_string(maximum) +
                     ", not " + quotedText(*v);
        return n;
    }
    // Both limits are allowed values. The range parameter is wording for the message and is not
    // compared with minimum and maximum; std::to_string would print 0.0001 as 0.000100.
    std::optional<double> real(const char* what, double minimum, double maximum,
                               const char* range) {
        auto v = value(what);
        if (!v) return std::nullopt;
        auto x = parseFiniteReal(*v);
        // The order matters, as x may be dereferenced only once it is known to be filled. A NaN
        // would slip through both comparisons, since they are false for it, so this relies on
        // parseFiniteReal() giving none for one.
        if (!x || *x < minimum || *x > maximum) {
            error_ = option() + " takes " + what + " from " + range + ", not " + quotedText(*v);
            return std::nullopt;
        }
        return x;
    }
    // Uses optionAt_ rather than i_, because by the time a bad value is reported value() has moved
    // i_ onto it. With "--scene 9" i_ is 1 and optionAt_ still 0, so the message names --scene and
    // not 9.
    std::string option() const { return engine::escapeControls(args_[optionAt_]); }
    bool combined(const CommandLine& o);

    // Both are references to the caller's objects, which must outlive the parser.
    const std::vector<std::string>& args_;
    std::string& error_;
    // i_ is the argument being read, optionAt_ the option it belongs to; they differ once a value
    // has been taken.
    std::size_t i_ = 0, optionAt_ = 0;
};

// Options may come in any order, and one given twice keeps its last value, because a later
// assignment overwrites the earlier. Any failure drops the partly filled CommandLine, so the
// caller gets a complete one or none.
std::optional<CommandLine> Parser::parse() {
    CommandLine o;
    for (i_ = 0; i_ < args_.size(); ++i_) {
        optionAt_ = i_;
        const std::string& a = args_[i_];
        // Sets a flag and reads on, so a mistake later on the line is still reported in place of
        // the help. The same goes for --version.
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--song") {
            // Assigns and tests in one step: the field is an optional, and an empty result means
            // nonEmpty() has written the error. The other text options below work the same way.
            if (!(o.song = nonEmpty("a song key"))) return std::nullopt;
        } else if (a == "--scene") {
            const auto n = whole("a scene", 3);
            if (!n) return std::nullopt;
            // The cast cannot lose anything, as whole() has held the number to 3 at most.
            o.scene = static_cast<int>(*n);
        } else if (a == "--seconds") {
            auto s = real("a number of seconds", 0, kMaxRunSeconds, "0 to 8640000 (100 days)");
            if (!s) return std::nullopt;
            o.seconds = *s;
            // Set even when the value equals the default, so a reader of the result can tell a
            // choice from a default. dtGiven does the same for --dt, and combined() depends on it.
            o.secondsGiven = true;
        } else if (a == "--dt") {
            auto s = real("a frame time in seconds", kMinFrameTime, kMaxFrameTime, "0.0001 to 1");
            if (!s) return std::nullopt;
            o.dt = *s;
            o.dtGiven = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--check-rules") {
            o.checkRules = true;
        } else if (a == "--monkey") {
            const auto n = whole("a number of steps", kMaxMonkeySteps);
            if (!n) return std::nullopt;
            o.monkey = static_cast<std::int64_t>(*n);
        } else if (a == "--monkey-script") {
            if (!(o.monkeyScript = nonEmpty("a file to write the script to"))) return std::nullopt;
        } else if (a == "--frame-limit-ms") {
            auto s = real("milliseconds", 0, 60000, "0 to 60000");
            if (!s) return std::nullopt;
            o.frameLimitMs = *s;
        } else if (a == "--report-tiles") {
            o.reportTiles = true;
        } else if (a == "--script") {
            if (!(o.script = nonEmpty("a script file"))) return std::nullopt;
        } else if (a == "--replay") {
            if (!(o.replay = nonEmpty("a recording file"))) return std::nullopt;
        } else if (a == "--record") {
            if (!(o.record = nonEmpty("a file to record to"))) return std::nullopt;
        } else if (a == "--store-journal") {
            if (!(o.storeJournal = nonEmpty("a journal file"))) return std::nullopt;
        } else if (a == "--realtime") {
            // Shares its field with --realtime-from, as a start at second 0. If both are given,
            // the later one on the line wins.
            o.realtimeFrom = 0.0;
        } else if (a == "--realtime-from") {
            auto s = real("a number of seconds", 0, kMaxRunSeconds, "0 to 86400 (a day)");
            if (!s) return std::nullopt;
            o.realtimeFrom = *s;
        } else if (a == "--seed") {
            // The maximum is the largest 64-bit value, so the range test refuses nothing here and
            // overflow is caught in parseWholeNumber(). The field stays empty without the option,
            // which keeps --seed 0 distinct from no seed at all.
            if (!(o.seed = whole("a whole number", UINT64_MAX))) return std::nullopt;
        } else if (a == "--ads") {
            // Uses value() and not nonEmpty(), so an empty text also reaches parseAdsSettings()
            // and is judged there.
            auto v = value("advert settings like first=fill:0.8,latency:0.5;second=off");
            if (!v) return std::nullopt;
            std::string reason;
            // The settings have their own grammar, so the explanation comes from their parser
            // through reason; only the option's name is put in front of it.
            if (!(o.ads = engine::ads::parseAdsSettings(*v, &reason))) {
                error_ = option() + ": " + reason;
                return std::nullopt;
            }
        } else if (a == "--data-dir") {
            if (!(o.dataDir = nonEmpty("a folder"))) return std::nullopt;
        } else if (a == "--assets") {
            if (!(o.assetsDir = nonEmpty("a folder"))) return std::nullopt;
        } else if (a == "--listen") {
            if (!(o.listen = nonEmpty("a song key"))) return std::nullopt;
        } else if (a == "--out") {
            if (!(o.out = nonEmpty("a WAV file name"))) return std::nullopt;
        } else if (a == "--size") {
            auto v = value("a size like 540x960");
            if (!v) return std::nullopt;
            // Splits at the first x: "540x960" has it at 3, giving "540" and "960". In "1x2x3" the
            // second part is "2x3", which is no whole number, and in "540x" it is empty, so both
            // are refused.
            const std::size_t x = v->find('x');
            std::optional<std::uint64_t> w, h;
            // Without this test a lone "540" would pass as 540x540: npos as a length takes the
            // whole text, and npos + 1 wraps round to 0, so the second part would be the whole
            // text again.
            if (x != std::string::npos) {
                w = parseWholeNumber(std::string_view(*v).substr(0, x), kMaxWindowSide);
                h = parseWholeNumber(std::string_view(*v).substr(x + 1), kMaxWindowSide);
            }
            // parseWholeNumber() has applied the upper limit already, so what is left to check
            // here is a missing part and the lower limit.
            if (!w || !h || *w < kMinWindowSide || *h < kMinWindowSide) {
                error_ =
                    "--size takes a size like 540x960, 100 to 10000 a side, not " + quotedText(*v);
                return std::nullopt;
            }
            // Width and height are stored together after both have passed, so a half-read size is
            // not left behind.
            o.window.width = static_cast<int>(*w);
            o.window.height = static_cast<int>(*h);
            o.sizeGiven = true;
        } else if (a == "--fullscreen") {
            o.window.fullscreen = true;
        } else if (a == "--screenshot") {
            auto v = nonEmpty("a file name");
            if (!v) return std::nullopt;
            o.window.screenshotPath = *v;
        } else if (a == "--after" || a == "--frames") {
            // INT_MAX as the maximum keeps the cast to int below from overflowing. The two options
            // differ just in the field that receives the number, which the conditional picks.
            auto n = whole("a number of frames", INT_MAX);
            if (!n) return std::nullopt;
            (a == "--after" ? o.window.screenshotAfterFrames : o.window.maxFrames) =
                static_cast<int>(*n);
        } else if (a == "--report") {
            auto v = value("a format");
            if (!v) return std::nullopt;
            // The format is checked here, so a report field set from the command line can hold no
            // text but "json".
            if (*v != "json") {
                error_ = "--report knows only json, not " + quotedText(*v);
                return std::nullopt;
            }
            o.report = *v;
        } else {
            // Everything unmatched ends here, not just misspelt options: a bare file name does
            // too, and so does "--scene=2", because options are compared as whole arguments and
            // take their value from the next one.
            error_ = "unknown option " + quotedText(a);
            return std::nullopt;
        }
    }
    // Has to wait until the loop is done: a check made halfway would refuse "--autoplay
    // --headless", as --headless would not have been read yet.
    if (!combined(o)) return std::nullopt;
    return o;
}

// Options that only mean something together, or that contradict each other.
bool Parser::combined(const CommandLine& o) {
    // The checks run in order and the first that fails gives the message, so a line with several
    // conflicts reports one at a time.
    if (o.verbose && o.quiet) {
        error_ = "--verbose and --quiet contradict each other: give one";
        return false;
    }
    // True when something other than a person at the window does the playing. The checks for
    // --listen, for headless runs and for --monkey share it, so a new option of this kind belongs
    // here.
    const bool play = o.autoplay || o.script || o.replay;
    // Holds with --headless as well, since listening has no board to press tiles on or report.
    // --listen is also left out of the next check, because any of these options beside it has been
    // refused by now.
    if (o.listen && (play || o.record || o.reportTiles)) {
        error_ =
            "--listen plays a song by itself: it takes no --autoplay, --script, --replay, "
            "--record or --report-tiles";
        return false;
    }
    // A screenshot may be played to its moment: it is then drawn offscreen from the headless run.
    if (!o.headless && !o.listen && o.window.screenshotPath.empty() && (play || o.reportTiles)) {
        // Names one option even if several are at fault, in this order: "--autoplay --script f"
        // alone complains of --autoplay. The last branch is right by elimination, as the condition
        // needs one of the four to be set.
        error_ = std::string(o.autoplay ? "--autoplay"
                             : o.script ? "--script"
                             : o.replay ? "--replay"
                                        : "--report-tiles") +
                 " needs --headless (or --screenshot)";
        return false;
    }
    // --listen is refused here even beside --headless, where it renders to a file and runs no
    // scenes for a journal or real-time pacing to follow. A --screenshot does not stand in for
    // --headless as it does in the check above.
    if ((o.storeJournal || o.realtimeFrom) && (!o.headless || o.listen)) {
        error_ = std::string(o.storeJournal ? "--store-journal" : "--realtime") +
                 " belongs to a headless run: give --headless (and no --listen)";
        return false;
    }
    // The tiles are an addition to the JSON object, so without --report json there would be
    // nothing to add them to.
    if (o.reportTiles && o.report != "json") {
        error_ = "--report-tiles adds to the report: give --report json too";
        return false;
    }
    // Tests whether the options were given, not their values: --seed 0 is refused, and so is a
    // --dt equal to the default, which is why dtGiven is used. --seconds is absent from the list
    // because it may cut a replay short.
    if (o.replay && (o.autoplay || o.script || o.song || o.seed || o.dtGiven)) {
        error_ =
            "--replay plays the recording's own song, seed, presses and time steps: leave out "
            "--song, --seed, --dt, --autoplay and --script";
        return false;
    }
    // Through play this covers --autoplay, --script and --replay. The random steps are the sole
    // source of presses, and mixing in another would give two players on one board.
    if (o.monkey && (!o.headless || play || o.record || o.listen)) {
        error_ =
            "--monkey plays by itself, headless: give --headless, and leave out --autoplay, "
            "--script, --replay, --record and --listen";
        return false;
    }
    // Two rules with one exit. The message can be chosen by monkeyScript alone, because either
    // half of the condition requires --monkey to be absent: if a script file was named, that rule
    // is the broken one. --frame-limit-ms is also at home with --check-rules, since both kinds of
    // run check the rules.
    if ((o.monkeyScript && !o.monkey) || (o.frameLimitMs && !o.monkey && !o.checkRules)) {
        error_ = o.monkeyScript ? "--monkey-script goes with --monkey"
                                : "--frame-limit-ms goes with --monkey or --check-rules";
        return false;
    }
    // Stricter than the test for scripted play: a --screenshot without --headless does not satisfy
    // it.
    if (o.checkRules && !o.headless) {
        error_ = "--check-rules needs --headless";
        return false;
    }
    // Kept apart from the other --replay conflicts so that the message can speak of advert
    // settings. A recording carries its own, and a second set could make the replayed run take
    // another course.
    if (o.replay && o.ads) {
        error_ = "--replay plays the recording's own advert settings: leave out --ads";
        return false;
    }
    return true;
}

}  // namespace

// The arguments must come without the program's name, because the first one is read as an option
// like the rest and a program path would be refused as unknown. error is written when parsing
// fails and left untouched otherwise, so go by the returned optional and not by whether error is
// empty.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args,
                                            std::string& error) {
    return Parser(args, error).parse();
}

}  // namespace app
