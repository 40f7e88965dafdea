#pragma once
// The tolvek command's options. Parsing is strict, so a typo never runs something else than was
// asked: integers are whole decimal texts within their range, reals are finite, a headless run is
// bounded (at most a day of frames, frames of at least 0.1 ms), and a value that names a folder or
// a file is never empty.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/window.h"
#include "engine/ad_networks_inprocess.h"

namespace desktop {

struct CommandLine {
    bool help = false;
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
    std::optional<std::string> script;  // a play script (engine/play_script.h)
    std::optional<std::string> replay;  // a recording to replay
    std::optional<std::string> record;  // where to record the run
    bool reportTiles = false;
    std::optional<std::string> storeJournal;  // where to journal the store's writes and phases
    std::optional<double> realtimeFrom;       // headless frames paced in wall time from then on
    bool secondsGiven = false, dtGiven = false;
    bool sizeGiven = false;  // headless, --size sets the engine's screen (else 1080 x 1920)
    WindowOptions window = [] {
        WindowOptions w;
        w.screenshotAfterFrames = 60;
        return w;
    }();
};

inline constexpr double kMaxRunSeconds = 24 * 60 * 60;  // a day of frames
inline constexpr double kMinFrameTime = 0.0001;
inline constexpr double kMaxFrameTime = 1.0;
inline constexpr int kMinWindowSide = 100, kMaxWindowSide = 10000;

// Exit code of a command line the command does not take.
inline constexpr int kUsageExitCode = 2;

extern const char* const kUsage;

// Parses the arguments after the program name. None when an option or its value is not taken;
// `error` then names it (outside text escaped, so it prints safely).
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args,
                                            std::string& error);

// A whole decimal number from 0 to maximum: digits only, the whole text.
std::optional<std::uint64_t> parseWholeNumber(std::string_view text, std::uint64_t maximum);
// A finite real in decimal notation, the whole text (no "inf", "nan", spaces or hex).
std::optional<double> parseFiniteReal(std::string_view text);

}  // namespace desktop
