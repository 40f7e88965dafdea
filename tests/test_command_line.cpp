// The tolvek command's options: what it takes, what it refuses and why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

using app::CommandLine;
using app::parseCommandLine;

// Runs the parser on one argument list and returns its answer, which is empty when the command
// line is refused. The list is taken by value, so a test can write it in braces. The parser writes
// into a local text that is copied out only if the caller gave `error`; that copy replaces what
// the caller had there, on success too.
std::optional<CommandLine> parse(std::vector<std::string> args, std::string* error = nullptr) {
    std::string e;
    auto o = parseCommandLine(args, e);
    if (error) *error = e;
    return o;
}

// An empty command line is accepted. Plain fields then hold their defaults, while optional ones
// hold nothing, which is how a choice never made is told from one that happens to equal a default.
TEST(CommandLine, Defaults) {
    auto o = parse({});
    ASSERT_TRUE(o);
    EXPECT_FALSE(o->headless);
    EXPECT_DOUBLE_EQ(o->seconds, 2.0);
    EXPECT_DOUBLE_EQ(o->dt, 1.0 / 60.0);
    // Tests that no seed is present, not that it is zero: `--seed 0` is a value of its own, as a
    // later test checks.
    EXPECT_FALSE(o->seed);
    EXPECT_FALSE(o->ads);
    EXPECT_FALSE(o->dataDir);
    EXPECT_EQ(o->window.width, 540);
    EXPECT_EQ(o->window.height, 960);
    EXPECT_EQ(o->window.screenshotAfterFrames, 60);
    EXPECT_EQ(o->window.maxFrames, 0);
}

// Many values here sit on the edge of their range, so a limit moved inwards by one step fails: the
// smallest frame time 0.0001, the largest seed 2^64 - 1, the largest frame count 2^31 - 1, and 0
// for `--after`.
TEST(CommandLine, TakesWellFormedValues) {
    auto o = parse({"--headless",
                    "--song",
                    "twinkle",
                    "--seconds",
                    "86400",
                    "--dt",
                    "0.0001",
                    "--seed",
                    "18446744073709551615",
                    "--data-dir",
                    "d",
                    "--assets",
                    "a",
                    "--report",
                    "json",
                    "--size",
                    "400x300",
                    "--fullscreen",
                    "--screenshot",
                    "s.png",
                    "--after",
                    "0",
                    "--frames",
                    "2147483647",
                    "--ads",
                    "first=fill:0.8,latency:0.5;second=off"});
    // An assertion rather than an expectation, because the lines below read through `o` and must
    // not run when it is empty.
    ASSERT_TRUE(o);
    ASSERT_TRUE(o->ads);
    EXPECT_EQ(o->ads->first.fill, 0.8);
    EXPECT_FALSE(o->ads->second.on);
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(*o->song, "twinkle");
    EXPECT_DOUBLE_EQ(o->seconds, 86400);
    EXPECT_DOUBLE_EQ(o->dt, 0.0001);
    // A double has 53 bits of precision and would round this seed up to 2^64, so the check holds
    // only if the digits are read as an integer all the way.
    EXPECT_EQ(*o->seed, 18446744073709551615ull);
    EXPECT_EQ(*o->dataDir, "d");
    EXPECT_EQ(*o->assetsDir, "a");
    EXPECT_EQ(o->report, "json");
    EXPECT_EQ(o->window.width, 400);
    EXPECT_EQ(o->window.height, 300);
    EXPECT_TRUE(o->window.fullscreen);
    EXPECT_EQ(o->window.screenshotPath, "s.png");
    EXPECT_EQ(o->window.screenshotAfterFrames, 0);
    EXPECT_EQ(o->window.maxFrames, 2147483647);
    EXPECT_FALSE(o->scene);
    // Each of the four scenes is compared through the optional itself, so scene 0 has to arrive as
    // a value that is present and not as an unset one.
    for (int n = 0; n <= 3; ++n) EXPECT_EQ(parse({"--scene", std::to_string(n)})->scene, n);

    // The opposite ends of the ranges, 0 seconds, seed 0 and a frame time of 1, on a `--listen`
    // command line. That option refuses play options such as `--autoplay`, so it gets its own
    // parse.
    auto listen = parse({"--headless", "--listen", "twinkle", "--out", "t.wav", "--seconds", "0",
                         "--dt", "1", "--seed", "0"});
    ASSERT_TRUE(listen);
    EXPECT_EQ(*listen->listen, "twinkle");
    EXPECT_EQ(*listen->out, "t.wav");
    EXPECT_DOUBLE_EQ(listen->seconds, 0);
    EXPECT_DOUBLE_EQ(listen->dt, 1);
    EXPECT_EQ(*listen->seed, 0u);
}

// Checks which options may stand together. Each group below is a combination the parser must
// accept; the table of refusals further down holds its near neighbours, such as `--autoplay` alone
// or `--replay` with `--dt`.
TEST(CommandLine, TakesTheHeadlessRunnersPlayOptions) {
    auto o = parse({"--headless", "--song", "twinkle", "--autoplay", "--script", "s.txt",
                    "--record", "r.rec", "--report", "json", "--report-tiles"});
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->autoplay);
    EXPECT_EQ(*o->script, "s.txt");
    EXPECT_EQ(*o->record, "r.rec");
    EXPECT_TRUE(o->reportTiles);
    EXPECT_FALSE(o->replay);
    // `seconds` has a default of 2, so its value can't show whether the option was typed. The
    // separate flag does.
    EXPECT_FALSE(o->secondsGiven);

    auto replay = parse({"--headless", "--replay", "r.rec", "--seconds", "3", "--report", "json",
                         "--record", "again.rec", "--data-dir", "d"});
    ASSERT_TRUE(replay);
    EXPECT_EQ(*replay->replay, "r.rec");
    EXPECT_TRUE(replay->secondsGiven);
    // A replay may be given `--seconds` but not `--dt`, so this flag has to stay false on an
    // accepted replay even though `dt` holds its default.
    EXPECT_FALSE(replay->dtGiven);

    auto paced = parse({"--headless", "--store-journal", "j.txt", "--realtime"});
    ASSERT_TRUE(paced);
    EXPECT_EQ(*paced->storeJournal, "j.txt");
    // Plain `--realtime` is stored as `--realtime-from` with 0, so one optional covers both
    // options: unset means neither was given.
    EXPECT_EQ(paced->realtimeFrom, 0.0);
    EXPECT_EQ(parse({"--headless", "--realtime-from", "38.5"})->realtimeFrom, 38.5);
    EXPECT_FALSE(o->realtimeFrom);
    EXPECT_FALSE(o->storeJournal);

    auto window = parse({"--record", "w.rec", "--song", "twinkle"});  // a window run records too
    ASSERT_TRUE(window);
    EXPECT_EQ(*window->record, "w.rec");
    EXPECT_FALSE(window->headless);
    EXPECT_FALSE(window->sizeGiven);

    // A screenshot is played to its moment by the headless runner's own options.
    auto picture = parse({"--screenshot", "s.png", "--script", "s.txt", "--autoplay", "--after",
                          "90", "--size", "270x480", "--report", "json", "--report-tiles"});
    // `--script`, `--autoplay` and `--report-tiles` are refused with "needs --headless" when
    // alone. Here `--screenshot` stands in for it, and `headless` must still stay false.
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture->script, "s.txt");
    EXPECT_TRUE(picture->autoplay);
    EXPECT_TRUE(picture->sizeGiven);
    EXPECT_FALSE(picture->headless);
    EXPECT_TRUE(parse({"--screenshot", "s.png", "--replay", "r.rec"}));

    auto monkey = parse({"--headless", "--monkey", "20000", "--seed", "3", "--scene", "1",
                         "--monkey-script", "m.txt", "--frame-limit-ms", "0"});
    ASSERT_TRUE(monkey);
    EXPECT_EQ(*monkey->monkey, 20000);
    EXPECT_EQ(*monkey->monkeyScript, "m.txt");
    // A limit of 0 is accepted and kept as a present value, distinct from no limit given.
    EXPECT_EQ(*monkey->frameLimitMs, 0);
    auto rules = parse({"--headless", "--script", "s.txt", "--check-rules"});
    ASSERT_TRUE(rules);
    EXPECT_TRUE(rules->checkRules);
}

// Each row is a whole command line that must be refused, with a part of its message. Several rows
// fail for one reason only: 0x1p-4 is 0.0625, inside the `--dt` range, so its notation alone is
// refused; 4294967836 is 2^32 + 540, which would pass as a width of 540 if it were cut to 32 bits.
TEST(CommandLine, RefusesWhatItDoesNotTakeAndSaysWhy) {
    struct Case {
        std::vector<std::string> args;
        // Matched anywhere in the message. A long text pins the wording and the range; a short one
        // such as "--seed takes" pins only which option was refused, and that it was for its
        // value.
        std::string error;  // a part of the message
    } cases[] = {
        // Headless runs are bounded.
        {{"--seconds", "inf"}, "--seconds takes a number of seconds from 0 to 8640000"},
        {{"--seconds", "nan"}, "--seconds takes"},
        {{"--seconds", "1e9"}, "not \"1e9\""},
        {{"--seconds", "8640000.001"}, "--seconds takes"},
        {{"--seconds", "1e400"}, "--seconds takes"},
        {{"--seconds", "-1"}, "--seconds takes"},
        {{"--seconds", "2s"}, "--seconds takes"},
        {{"--seconds", " 2"}, "--seconds takes"},
        {{"--seconds", ""}, "--seconds takes"},
        {{"--dt", "1e-9"}, "--dt takes a frame time in seconds from 0.0001 to 1"},
        {{"--scene", "4"}, "--scene takes a scene from 0 to 3"},
        {{"--scene", "-1"}, "--scene takes a scene"},
        {{"--scene"}, "--scene needs a scene"},
        {{"--dt", "0"}, "--dt takes"},
        {{"--dt", "0.00009"}, "--dt takes"},
        {{"--dt", "-inf"}, "--dt takes"},
        {{"--dt", "1.5"}, "--dt takes"},
        {{"--dt", "0x1p-4"}, "--dt takes"},
        // Integers are whole numbers in range, never converted from reals.
        {{"--seed", "1e30"}, "--seed takes a whole number from 0 to 18446744073709551615"},
        {{"--seed", "18446744073709551616"}, "--seed takes"},
        {{"--seed", "-1"}, "--seed takes"},
        {{"--seed", "+1"}, "--seed takes"},
        {{"--seed", "1.5"}, "--seed takes"},
        {{"--seed", "7 "}, "--seed takes"},
        {{"--frames", "1e10"}, "--frames takes a number of frames from 0 to 2147483647"},
        {{"--frames", "2147483648"}, "--frames takes"},
        {{"--after", "-3"}, "--after takes"},
        {{"--after", "12abc"}, "--after takes"},
        {{"--size", "99x960"}, "--size takes a size like 540x960, 100 to 10000 a side"},
        {{"--size", "540x10001"}, "--size takes"},
        {{"--size", "4294967836x960"}, "--size takes"},
        {{"--size", "540x960x2"}, "--size takes"},
        {{"--size", "540"}, "--size takes"},
        {{"--size", "-540x960"}, "--size takes"},
        // Empty names are no folder or file.
        {{"--data-dir", ""}, "--data-dir needs a folder, not an empty text"},
        {{"--assets", ""}, "--assets needs a folder"},
        {{"--out", ""}, "--out needs a WAV file name"},
        {{"--screenshot", ""}, "--screenshot needs a file name"},
        {{"--song", ""}, "--song needs a song key"},
        {{"--listen", ""}, "--listen needs a song key"},
        {{"--headless", "--script", ""}, "--script needs a script file, not an empty text"},
        {{"--headless", "--replay", ""}, "--replay needs a recording file"},
        {{"--record", ""}, "--record needs a file to record to"},
        {{"--headless", "--store-journal", ""}, "--store-journal needs a journal file"},
        {{"--headless", "--realtime-from", "-1"}, "--realtime-from takes a number of seconds"},
        // Options that need others, or contradict them.
        {{"--autoplay"}, "--autoplay needs --headless"},
        {{"--script", "s"}, "--script needs --headless"},
        {{"--replay", "r"}, "--replay needs --headless"},
        {{"--report-tiles"}, "--report-tiles needs --headless"},
        {{"--realtime"}, "--realtime belongs to a headless run"},
        {{"--realtime-from", "3"}, "--realtime belongs to a headless run"},
        {{"--store-journal", "j"}, "--store-journal belongs to a headless run"},
        {{"--headless", "--listen", "twinkle", "--out", "t.wav", "--realtime"},
         "--realtime belongs to a headless run"},
        {{"--headless", "--report-tiles"}, "--report-tiles adds to the report: give --report json"},
        {{"--headless", "--replay", "r", "--autoplay"}, "--replay plays the recording's own"},
        {{"--headless", "--replay", "r", "--script", "s"}, "--replay plays"},
        {{"--headless", "--replay", "r", "--song", "twinkle"}, "--replay plays"},
        {{"--headless", "--replay", "r", "--seed", "1"}, "--replay plays"},
        {{"--headless", "--replay", "r", "--dt", "0.01"}, "--replay plays"},
        {{"--headless", "--replay", "r", "--ads", "second=off"},
         "--replay plays the recording's own advert settings"},
        {{"--monkey", "10"}, "--monkey plays by itself, headless"},
        {{"--headless", "--monkey", "10", "--autoplay"}, "--monkey plays by itself"},
        {{"--headless", "--monkey", "10", "--script", "s"}, "--monkey plays by itself"},
        {{"--headless", "--monkey", "-1"}, "--monkey takes a number of steps"},
        {{"--headless", "--monkey", "1000000001"}, "--monkey takes"},
        {{"--headless", "--monkey-script", "m"}, "--monkey-script goes with --monkey"},
        {{"--headless", "--frame-limit-ms", "50"}, "--frame-limit-ms goes with --monkey or"},
        {{"--check-rules"}, "--check-rules needs --headless"},
        {{"--verbose", "--quiet"}, "--verbose and --quiet contradict each other"},
        // The advert settings say what they do not take.
        {{"--ads", "first=fill:2"}, "--ads: first fill takes 0 to 1, not \"2\""},
        {{"--ads", "third=off"}, "--ads: the advert settings know first, second"},
        {{"--ads"}, "--ads needs advert settings"},
        {{"--listen", "twinkle", "--record", "r"}, "--listen plays a song by itself"},
        {{"--headless", "--listen", "twinkle", "--out", "t.wav", "--autoplay"}, "--listen plays"},
        // Missing values and unknown words.
        {{"--seed"}, "--seed needs a whole number"},
        {{"--data-dir"}, "--data-dir needs a folder"},
        {{"--report", "xml"}, "--report knows only json"},
        {{"--sed", "3"}, "unknown option \"--sed\""},
        // Outside text in the message is escaped.
        {{"--seed", "\x1b[2J"}, "not \"\\x1b[2J\""},
        {{"\x1b]0;x\x07"}, "unknown option \"\\x1b]0;x\\x07\""},
    };
    for (const Case& c : cases) {
        std::string error;
        // The expected text serves as the label on failure, since a row has no name of its own.
        EXPECT_FALSE(parse(c.args, &error)) << c.error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // No control character may reach the message, a line break included, so it stays on one
        // line and can't steer a terminal: the byte 0x1b must appear as the four characters \x1b.
        // Where `char` is signed, bytes from 0x80 up are negative, and `ch >= 0` keeps them from
        // counting as control characters.
        for (char ch : error) EXPECT_FALSE(ch >= 0 && ch < 0x20) << error;
    }
}

// The two log levels are separate flags, both false by default. No row sets both, because the
// parser refuses that pair.
TEST(CommandLine, TakesTheVersionAndTheLogsLevel) {
    struct Case {
        std::vector<std::string> args;
        bool version, verbose, quiet;
    } cases[] = {
        {{"--version"}, true, false, false},
        {{"--verbose", "--headless"}, false, true, false},
        {{"--quiet"}, false, false, true},
        {{}, false, false, false},
    };
    for (const Case& c : cases) {
        auto o = parse(c.args);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->version, c.version);
        EXPECT_EQ(o->verbose, c.verbose);
        EXPECT_EQ(o->quiet, c.quiet);
    }
}

// Calls the two number parsers directly, so the form of a number is tested apart from the range
// and wording of an option.
TEST(CommandLine, NumberParsers) {
    struct Whole {
        const char* text;
        std::uint64_t maximum;
        // Empty means refused, whether for form or for size: "11" is over its maximum of 10, while
        // "1e3" would be 1000, well under 5000, and fails for its form.
        std::optional<std::uint64_t> value;
    } wholes[] = {
        {"0", 10, 0},
        {"10", 10, 10},
        {"11", 10, std::nullopt},
        {"007", 10, 7},
        {"", 10, {}},
        {"1e3", 5000, {}},
        {"1.0", 10, {}},
        {"-0", 10, {}},
        {" 1", 10, {}},
        {"99999999999999999999", UINT64_MAX, {}},
    };
    // Two empty optionals compare equal, so one check covers both outcomes. "007" gives 7, as
    // leading zeros are allowed. The twenty nines exceed 2^64 - 1, so overflow must be noticed
    // while reading; a comparison with the maximum afterwards would see a wrapped number.
    for (const Whole& w : wholes)
        EXPECT_EQ(app::parseWholeNumber(w.text, w.maximum), w.value) << w.text;

    struct Real {
        const char* text;
        std::optional<double> value;
    } reals[] = {
        {"2", 2.0},  {"0.5", 0.5},  {"1e-3", 1e-3}, {"-1.25", -1.25}, {"inf", {}},  {"-inf", {}},
        {"nan", {}}, {"1e999", {}}, {"", {}},       {"1,5", {}},      {"0x10", {}}, {"1 ", {}},
    };
    // The comparison is exact, so a text must give the same double as the literal beside it.
    // Exponents are taken, as in "1e-3", but "1e999" is refused because it overflows to infinity,
    // and "1 " and "1,5" because the whole text has to be the number.
    for (const Real& r : reals) EXPECT_EQ(app::parseFiniteReal(r.text), r.value) << r.text;
}

}  // namespace
