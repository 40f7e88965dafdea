#pragma once
// A play script for the headless runner: one action a line, `SECONDS ACTION ARGS`, the seconds
// counted from the moment the scene opened; `#` starts a comment. Points are screen pixels with
// the origin at the top left, as a person reads a screenshot.
//
//   0      set Gems 40               # stored before the scene opens (a later second: then)
//   0.9    tap 0 start               # press the start tile, release it a frame later
//   1.5    tap 1 tile 0 3            # the tile with generation index 3 of the song (pass 0)
//   2      hold 2 tile 0 4           # press it and keep it down ...
//   2.6    release 2                 # ... until here
//   3      press 3 540 1200          # a finger at a point; also move F X Y, release F X Y
//   4      click revivebygems        # the shown control bound to that operation
//   4      click gameplaytoplay twinkle
//   5      miss 1 7                  # the autoplayer leaves that tile alone
//   5      autoplay on
//   9      snapshot after-revive     # the report at that moment, under that label
//   10     clock 600                 # the wall clock jumps 10 minutes forward (-600: back)
//   11     ads second fail-load      # that advert network's next load fails (also ready,
//                                    # no-fill, fail-open; off and on switch the network)
//   11     net off                   # the platform reports no internet (net on: again)
//   12     focus 0                   # the game loses focus (focus 1: gains it again)
//   12     dt 0.05                   # frames from here on last 0.05 s (1/1000 to 1/4)
//   13     wheel -2 540 1000         # the mouse wheel turns 2 notches towards the player there
//   13     key pagedown              # a list key: up, down, pageup, pagedown, home, end
//   13     key back                  # the platform's named key (engine/input.h): back, pause;
//   13     key J                     # any other name: that key typed (a settings key change)
//   14     drag 4 540 1500 540 700 0.3   # a finger down there, moved steadily to the second
//                                        # point over 0.3 s, and lifted there
//   13     drop /tmp/My Tune.mid     # that file is dropped on the window (the rest of the line)
//
// The whole script is checked before anything runs; a line that is not one of these is refused
// with its number.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input.h"
#include "engine/math.h"
#include "engine/store.h"

namespace engine {

inline constexpr int kMaxScriptFinger = 63;  // script fingers are 0..63; the runner's own lie above
inline constexpr int kMaxPass = 3;           // 0 the song, 1 to 3 the endless stages
inline constexpr double kMaxClockJump =
    100.0 * 365 * 24 * 3600;  // a clock line moves 100 years at most

struct ScriptAction {
    enum class Kind {
        Press,          // press F X Y
        Move,           // move F X Y
        Release,        // release F X Y
        ReleaseFinger,  // release F (where the finger is)
        TapStart,       // tap F start
        TapTile,        // tap F tile PASS N
        HoldTile,       // hold F tile PASS N
        Click,          // click NAME [ARG]
        Miss,           // miss PASS N
        Autoplay,       // autoplay on|off
        Set,            // set KEY VALUE
        Snapshot,       // snapshot LABEL
        Clock,          // clock SECONDS (the wall clock moves by that much, either way)
        Ads,            // ads first|second ready|fail-load|no-fill|fail-open|off|on
        Net,            // net off|on
        Focus,          // focus 0|1
        FrameTime,      // dt SECONDS (the frame time from this frame on)
        Wheel,          // wheel NOTCHES X Y (positive turns away from the player: up)
        Key,            // key up|down|pageup|pagedown|home|end, back, pause, or a key typed by
                        // its name
        Drag,           // drag F X Y TOX TOY SECONDS
        Drop,           // drop PATH (a file dropped on the window)
    };
    Kind kind = Kind::Press;
    double at = 0;  // seconds since the scene opened
    int line = 0;   // in the script, from 1
    int finger = 0;
    Vec2 point;  // screen pixels, origin top left
    int pass = 0;
    int index = 0;
    bool on = false;   // autoplay, net, focus
    int network = 0;   // ads: 1 the first network, 2 the second
    std::string name;  // click: the operation or object; set: the key; snapshot: the label; ads:
                       // the state; drop: the file; key: the key's name (none: a list key)
    std::string argument;       // click: the operation's argument, empty when none
    StoredValue value;          // set: a whole number is stored as an integer, else as a text
    double seconds = 0;         // clock: how far the wall clock moves; dt: the frame time
    float notches = 0;          // wheel
    NavKey key = NavKey::Down;  // key
    Vec2 to;                    // drag: where the finger is lifted (`seconds`: how long it takes)
};

inline constexpr double kMinScriptFrameTime = 0.001;
inline constexpr double kMaxScriptFrameTime = 0.25;
inline constexpr double kMaxDragSeconds = 10;

struct PlayScript {
    std::vector<ScriptAction> actions;  // in time order; equal times keep the script's order
};

// The script, or none with *error naming the first line it refuses and why (outside text
// escaped). Never throws.
std::optional<PlayScript> parsePlayScript(std::string_view text, std::string* error = nullptr);
std::optional<PlayScript> loadPlayScript(const std::filesystem::path& file,
                                         std::string* error = nullptr);

// The action as a script line that parses back to the same action (its time written with every
// digit, so that a replay runs it before the same frame). Snapshot labels and click names are
// written as they stand; `set` texts are quoted.
std::string formatScriptAction(const ScriptAction& action);

// The script word of a list key ("pagedown"), and back (none for a word that names no key).
std::string_view navKeyWord(NavKey key);
std::optional<NavKey> navKeyOfWord(std::string_view word);

}  // namespace engine
