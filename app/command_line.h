#pragma once
// The tolvek command's options. Parsing is strict, so a typo never runs something else than was
// asked: integers are whole decimal texts within their range, reals are finite, a headless run is
// bounded (at most 100 days of frames, frames of at least 0.1 ms), and a value that names a folder
// or a file is never empty.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/window.h"
#include "fakes/ad_networks_inprocess.h"

namespace app {

struct CommandLine {
    bool help = false;
    bool version = false;
    bool verbose = false;  // the log's chatter too
    bool quiet = false;    // errors only
    bool headless = false;
    std::optional<std::string> song;
    std::optional<int> scene;  // 0-3; none: the start-up screen, or the board with --song
    double seconds = 2.0;
    double dt = 1.0 / 60.0;
    std::optional<std::uint64_t> seed;
    std::optional<engine::ads::AdsSettings> ads;  // the in-process advert networks' settings
    std::optional<std::string> dataDir;
    std::optional<std::string> assetsDir;
    std::string report;
    std::optional<std::string> listen;
    std::optional<std::string> out;
    bool autoplay = false;
    std::optional<std::string> script;  // a play script (harness/play_script.h)
    std::optional<std::string> replay;  // a recording to replay
    std::optional<std::string> record;  // where to record the run
    bool reportTiles = false;
    std::optional<std::int64_t> monkey;       // random steps to take (app/monkey_command.h)
    std::optional<std::string> monkeyScript;  // where the monkey writes the script of a break
    std::optional<double> frameLimitMs;       // the longest frame of simulation allowed; 0: any
    bool checkRules = false;                  // check the game's rules as a headless run plays
    std::optional<std::string> storeJournal;  // where to journal the store's writes and phases
    std::optional<double> realtimeFrom;       // headless frames paced in wall time from then on
    bool secondsGiven = false, dtGiven = false;
    bool sizeGiven = false;  // headless, --size sets the engine's screen (else 1080 x 1920)
    desktop::WindowOptions window = [] {
        desktop::WindowOptions w;
        w.screenshotAfterFrames = 60;
        return w;
    }();
};

// 100 days of frames: a long monkey run plays for days, and its replay as long.
inline constexpr double kMaxRunSeconds = 100.0 * 24 * 60 * 60;
// A picture standing in for the window runs at most a day of frames to reach its moment.
inline constexpr double kPictureRunSeconds = 24 * 60 * 60;
inline constexpr double kMinFrameTime = 0.0001;
inline constexpr double kMaxFrameTime = 1.0;
inline constexpr int kMinWindowSide = 100, kMaxWindowSide = 10000;
inline constexpr std::int64_t kMaxMonkeySteps = 1'000'000'000;

// Exit code of a command line the command does not take.
inline constexpr int kUsageExitCode = 2;

extern const char* const kUsage;

// The game's version (CMake's project version), as --version prints it.
extern const char* const kVersion;

// Parses the arguments after the program name. None when an option or its value is not taken;
// `error` then names it (outside text escaped, so it prints safely).
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args,
                                            std::string& error);

// A whole decimal number from 0 to maximum: digits only, the whole text.
std::optional<std::uint64_t> parseWholeNumber(std::string_view text, std::uint64_t maximum);
// A finite real in decimal notation, the whole text (no "inf", "nan", spaces or hex).
std::optional<double> parseFiniteReal(std::string_view text);

}  // namespace app
