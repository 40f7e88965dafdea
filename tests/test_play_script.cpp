// Play scripts: what a line says, what the parser refuses and why, and what the runner's hand does
// with each action on a board of the tests' own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_board.h"
#include "fakes/ad_networks_inprocess.h"
#include "harness/headless_runner.h"
#include "harness/play_driver.h"
#include "harness/play_script.h"

namespace {

using Kind = engine::ScriptAction::Kind;

// Reads a script of one line and hands back its single action. If the line is refused or does not
// give exactly one action, a default action comes back, so the caller's comparisons fail instead
// of reading past the end.
engine::ScriptAction only(const std::string& line) {
    std::string error;
    auto script = engine::parsePlayScript(line, &error);
    EXPECT_TRUE(script) << line << ": " << error;
    if (!script || script->actions.size() != 1) return {};
    return script->actions[0];
}

TEST(PlayScript, ReadsEveryAction) {
    // The fields that an action does not use are listed with their defaults, 0 or an empty text,
    // and compared as well, so a value parsed into the wrong field is noticed.
    struct Case {
        const char* line;
        Kind kind;
        double at;
        int finger;
        float x, y;
        int pass, index;
        // A click splits its words into name and argument, while a snapshot takes all the rest of
        // the line as its name: "after the revive" stays one label.
        const char* name;
        const char* argument;
    } cases[] = {
        {"0 press 0 540 1200", Kind::Press, 0, 0, 540, 1200, 0, 0, "", ""},
        {"1.25 move 3 -5.5 7", Kind::Move, 1.25, 3, -5.5f, 7, 0, 0, "", ""},
        {"2 release 63 1 2", Kind::Release, 2, 63, 1, 2, 0, 0, "", ""},
        {"2 release 4", Kind::ReleaseFinger, 2, 4, 0, 0, 0, 0, "", ""},
        {"0.5 tap 1 start", Kind::TapStart, 0.5, 1, 0, 0, 0, 0, "", ""},
        {"3 tap 2 tile 0 17", Kind::TapTile, 3, 2, 0, 0, 0, 17, "", ""},
        {"3 hold 2 tile 3 0", Kind::HoldTile, 3, 2, 0, 0, 3, 0, "", ""},
        {"4 click revivebygems", Kind::Click, 4, 0, 0, 0, 0, 0, "revivebygems", ""},
        {"4 click gameplaytoplay twinkle", Kind::Click, 4, 0, 0, 0, 0, 0, "gameplaytoplay",
         "twinkle"},
        {"5 miss 1 7", Kind::Miss, 5, 0, 0, 0, 1, 7, "", ""},
        {"9 snapshot after the revive", Kind::Snapshot, 9, 0, 0, 0, 0, 0, "after the revive", ""},
        {"  7\tclick Retry   # comments end a line", Kind::Click, 7, 0, 0, 0, 0, 0, "Retry", ""},
        {"1e1 autoplay on", Kind::Autoplay, 10, 0, 0, 0, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const engine::ScriptAction a = only(c.line);
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_DOUBLE_EQ(a.at, c.at);
        EXPECT_EQ(a.finger, c.finger);
        EXPECT_FLOAT_EQ(a.point.x, c.x);
        EXPECT_FLOAT_EQ(a.point.y, c.y);
        EXPECT_EQ(a.pass, c.pass);
        EXPECT_EQ(a.index, c.index);
        EXPECT_EQ(a.name, c.name);
        EXPECT_EQ(a.argument, c.argument);
        EXPECT_EQ(a.line, 1);
    }
    // Clock seconds are an offset and may be negative, which moves the clock back.
    EXPECT_DOUBLE_EQ(only("3 clock -600.5").seconds, -600.5);
    EXPECT_EQ(only("3 clock 36000").kind, Kind::Clock);
    EXPECT_FALSE(only("0 autoplay off").on);
    EXPECT_TRUE(only("0 autoplay on").on);
    const engine::ScriptAction ads = only("2 ads second fail-load");
    EXPECT_EQ(ads.kind, Kind::Ads);
    // Networks are numbered from 1, so "first" is 1 and "second" is 2.
    EXPECT_EQ(ads.network, 2);
    EXPECT_EQ(ads.name, "fail-load");
    EXPECT_EQ(only("2 ads first off").network, 1);
    EXPECT_EQ(only("2 net off").kind, Kind::Net);
    EXPECT_FALSE(only("2 net off").on);
    EXPECT_TRUE(only("2 net on").on);
    // Focus is written as 0 or 1 where net and autoplay take on or off, yet all of them end up in
    // the same field.
    EXPECT_EQ(only("2 focus 0").kind, Kind::Focus);
    EXPECT_FALSE(only("2 focus 0").on);
    EXPECT_TRUE(only("2 focus 1").on);
    EXPECT_EQ(only("2 dt 0.05").kind, Kind::FrameTime);
    EXPECT_DOUBLE_EQ(only("2 dt 0.05").seconds, 0.05);
    const engine::ScriptAction wheel = only("3 wheel -2.5 540 1000");
    EXPECT_EQ(wheel.kind, Kind::Wheel);
    EXPECT_FLOAT_EQ(wheel.notches, -2.5f);
    EXPECT_FLOAT_EQ(wheel.point.y, 1000);
    // These six words fill the key field with a NavKey. Other key names go into the name field, as
    // the next test shows.
    for (const auto& [word, key] :
         {std::pair{"up", engine::NavKey::Up}, std::pair{"down", engine::NavKey::Down},
          std::pair{"pageup", engine::NavKey::PageUp},
          std::pair{"pagedown", engine::NavKey::PageDown}, std::pair{"home", engine::NavKey::Home},
          std::pair{"end", engine::NavKey::End}}) {
        const engine::ScriptAction a = only(std::string("4 key ") + word);
        EXPECT_EQ(a.kind, Kind::Key) << word;
        EXPECT_EQ(a.key, key) << word;
    }
    // A drag has two points: the first pair of numbers is where the finger goes down, the second
    // where it ends, and the last number is how long the way takes.
    const engine::ScriptAction drag = only("5 drag 4 540 1500 530 700 0.3");
    EXPECT_EQ(drag.kind, Kind::Drag);
    EXPECT_EQ(drag.finger, 4);
    EXPECT_FLOAT_EQ(drag.point.y, 1500);
    EXPECT_FLOAT_EQ(drag.to.x, 530);
    EXPECT_FLOAT_EQ(drag.to.y, 700);
    EXPECT_DOUBLE_EQ(drag.seconds, 0.3);
    // Besides missing and surplus words, these try the limits: 101 notches, a drag of 0 or of 11
    // seconds, and finger 64, one above the highest allowed.
    for (const char* refused : {"3 wheel", "3 wheel 2", "3 wheel 101 1 1", "3 wheel x 1 1",
                                "5 drag 4 1 2 3 4", "5 drag 4 1 2 3 4 0", "5 drag 4 1 2 3 4 11",
                                "5 drag 64 1 2 3 4 1", "4 key", "4 key down now"}) {
        std::string error;
        EXPECT_FALSE(engine::parsePlayScript(refused, &error)) << refused;
        EXPECT_NE(error.find("line 1"), std::string::npos) << refused << ": " << error;
    }
}

// back and pause are the platform's named keys; any other name is that key typed.
TEST(PlayScript, KeyNamesThePlatformsKeyOrAKeyTyped) {
    struct Case {
        const char* line;
        const char* name;
    } cases[] = {{"1 key back", "back"}, {"1 key pause", "pause"}, {"1 key J", "key:J"}};
    for (const Case& c : cases) {
        EXPECT_EQ(only(c.line).kind, Kind::Key) << c.line;
        // The "key:" prefix keeps a typed key apart from the platform's named ones, so J is stored
        // as "key:J" while back stays plain.
        EXPECT_EQ(only(c.line).name, c.name) << c.line;
    }
    std::string error;
    EXPECT_FALSE(engine::parsePlayScript("1 key", &error));
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    EXPECT_FALSE(engine::parsePlayScript("1 key back now", &error));
}

// A written action reads back as the same action, its time to the last digit: the monkey's
// scripts replay their runs frame for frame.
TEST(PlayScript, AWrittenActionReadsBackTheSame) {
    // 1.0000000000000002 is the next double above 1. Written with fewer than 17 significant
    // digits, it would read back as 1 and the action could move to another frame.
    for (const char* line : {"0.1 press 0 540.25 1200",
                             "1.0000000000000002 move 3 -5.5 7",
                             "2 release 4",
                             "2 release 63 1 2",
                             "0.5 tap 1 start",
                             "3 tap 2 tile 0 17",
                             "3 hold 2 tile 3 0",
                             "4 click gameplaytoplay twinkle",
                             "4 click Retry",
                             "5 miss 1 7",
                             "6 autoplay on",
                             "7 set Gems 40",
                             "7 set Levels \"a \\\"b\\\"\"",
                             "8 snapshot after the revive",
                             "9 clock -600.5",
                             "10 ads second fail-load",
                             "10 ads first off",
                             "11 net off",
                             "12 focus 0",
                             "12.016666666666667 dt 0.0083333333333333332",
                             "13 wheel -1.5 540 1000",
                             "13 key pagedown",
                             "14 drag 4 540 1500.5 540 700 0.25",
                             "13 key back",
                             "13 key J"}) {
        SCOPED_TRACE(line);
        const engine::ScriptAction a = only(line);
        // The way is text, action, text, action. The two actions are compared and not the two
        // texts, so the writer is free to format a line differently as long as it means the same.
        const engine::ScriptAction b = only(engine::formatScriptAction(a));
        EXPECT_EQ(a.kind, b.kind);
        // EXPECT_EQ is needed here: EXPECT_DOUBLE_EQ accepts values up to four steps apart and
        // would let a lost last digit pass.
        EXPECT_EQ(a.at, b.at);
        EXPECT_EQ(a.finger, b.finger);
        EXPECT_EQ(a.point.x, b.point.x);
        EXPECT_EQ(a.point.y, b.point.y);
        EXPECT_EQ(a.pass, b.pass);
        EXPECT_EQ(a.index, b.index);
        EXPECT_EQ(a.on, b.on);
        EXPECT_EQ(a.network, b.network);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.argument, b.argument);
        EXPECT_EQ(a.value, b.value);
        EXPECT_EQ(a.seconds, b.seconds);
        EXPECT_EQ(a.notches, b.notches);
        EXPECT_EQ(a.key, b.key);
        EXPECT_EQ(a.to.x, b.to.x);
        EXPECT_EQ(a.to.y, b.to.y);
    }
}

TEST(PlayScript, SetStoresWholeNumbersAsIntegersAndTheRestAsTexts) {
    // An unquoted value becomes an integer if it fits 32 bits. 2147483648 is one above the
    // largest, 2147483647, and stays a text, and quotes make even 12 a text. Unquoted texts may
    // hold spaces, as the date with its time does.
    struct Case {
        const char* line;
        engine::StoredValue value;
    } cases[] = {
        {"0 set Gems 40", int32_t{40}},
        {"0 set Gems -2147483648", int32_t{INT32_MIN}},
        {"0 set Big 2147483648", std::string("2147483648")},  // out of range: a text
        {"0 set Levels twinkle", std::string("twinkle")},
        {"0 set timeSet 2024-01-02 10:00:00", std::string("2024-01-02 10:00:00")},
        {"0 set Quoted \"12\"", std::string("12")},
        {"0 set Hash \"a # b \\\" c\"  # a comment", std::string("a # b \" c")},
        {"0 set Empty \"\"", std::string()},
    };
    for (const Case& c : cases) {
        const engine::ScriptAction a = only(c.line);
        EXPECT_EQ(a.kind, Kind::Set) << c.line;
        // The comparison covers the kind of value as well as its content, so the integer 12 would
        // not pass for the text "12".
        EXPECT_EQ(a.value, c.value) << c.line;
    }
}

TEST(PlayScript, KeepsTimeOrderAndSkipsCommentsAndBlankLines) {
    // The actions are out of order on purpose: the one for second 1 follows one for second 2, and
    // has to come first in the parsed script.
    auto script = engine::parsePlayScript(
        "# a whole-line comment\n\n2 snapshot b\r\n1 snapshot a\n2 snapshot c # c\n"
        "3 click a#b\n");
    ASSERT_TRUE(script);
    ASSERT_EQ(script->actions.size(), 4u);
    EXPECT_EQ(script->actions[0].name, "a");
    // This line ended in \r\n, and the name is "b" alone, so the \r is not taken into the label.
    EXPECT_EQ(script->actions[1].name, "b");  // equal times keep the script's order
    EXPECT_EQ(script->actions[2].name, "c");
    EXPECT_EQ(script->actions[3].name, "a#b");  // a '#' inside a word is no comment
    // The number is the line's place in the text, with the comment and the blank line counted, not
    // the action's place in the sorted list.
    EXPECT_EQ(script->actions[0].line, 4);
}

TEST(PlayScript, RefusesAMalformedLineWithItsNumber) {
    // Many rows sit just past a limit: finger 64 of 0 to 63, pass 4 of 0 to 3, a frame time of 0.5
    // where 0.25 is the most, and a clock jump of 1e10 seconds, some 317 years where 100 are
    // allowed.
    struct Case {
        const char* text;
        const char* error;  // a part of the message
    } cases[] = {
        {"0 press 0 1 2\nx press 0 1 2", "line 2: starts with \"x\", not a time in seconds"},
        {"-1 press 0 1 2", "line 1: starts with \"-1\""},
        {"inf press 0 1 2", "line 1: starts with \"inf\""},
        {"nan snapshot a", "line 1: starts with \"nan\""},
        {"1", "line 1: has a time and no action"},
        {"1 jump 0", "line 1: has no action \"jump\""},
        {"1 focus 2", "focus takes 0 or 1, not \"2\""},
        {"1 dt 0.5", "dt takes a frame time from 0.001 to 0.25 seconds, not \"0.5\""},
        {"1 dt 0", "dt takes a frame time"},
        {"1 press 64 1 2", "line 1: press takes a finger from 0 to 63, not \"64\""},
        {"1 press -1 1 2", "press takes a finger"},
        {"1 press 0 1", "press needs a pixel y"},
        {"1 press 0 1 2 3", "press has more than it takes: \"3\""},
        {"1 move 0 x 2", "move takes a pixel x, not \"x\""},
        {"1 press 0 1e300 2", "press takes a pixel x"},
        {"1 release", "release needs a finger"},
        {"1 release 0 5", "release needs a pixel y"},
        {"1 tap 0", "tap needs start or tile"},
        {"1 tap 0 begin", "tap takes start or tile, not \"begin\""},
        {"1 hold 0 start", "hold takes tile, not \"start\""},
        {"1 tap 0 tile 4 0", "tap takes a pass from 0 to 3, not \"4\""},
        {"1 tap 0 tile 0 -1", "tap takes a tile index from 0 up"},
        {"1 tap 0 tile 0", "tap needs a tile index"},
        {"1 tap 0 start now", "tap has more than it takes"},
        {"1 click", "click needs a name"},
        {"1 click a b c", "click has more than it takes: \"c\""},
        {"1 miss 0", "miss needs a tile index"},
        {"1 autoplay yes", "autoplay takes on or off, not \"yes\""},
        {"1 autoplay on off", "autoplay has more than it takes"},
        {"1 set Gems", "set needs a value"},
        {"1 set", "set needs a key"},
        {"1 set A \"open", "set has a quoted value without its closing quote"},
        {"1 set A \"x\" y", "set has more after its quoted value"},
        {"1 snapshot", "snapshot needs a label"},
        {"1 clock", "clock needs seconds"},
        {"1 clock soon", "clock takes seconds"},
        {"1 clock 1e10", "at most 100 years"},
        {"1 clock 5 6", "clock has more than it takes"},
        {"1 ads", "ads needs a network (first or second)"},
        {"1 ads third ready", "ads takes first or second, not \"third\""},
        {"1 ads first", "ads needs a state"},
        {"1 ads first none", "ads takes ready, fail-load, no-fill, fail-open, off or on"},
        {"1 ads first soon", "not \"soon\""},
        {"1 ads first ready now", "ads has more than it takes"},
        {"1 net", "net takes on or off"},
        {"1 net down", "net takes on or off, not \"down\""},
        {"1 net on off", "net has more than it takes"},
        {"1 press \x1b[2J 1 2", "not \"\\x1b[2J\""},  // outside text is escaped
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::parsePlayScript(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
        // The message may quote the script's text, so it must hold no control character. The
        // escape byte 0x1b has to appear as the four characters \x1b. Where char is signed, bytes
        // from 0x80 up are negative, and ch >= 0 leaves them out of the check.
        for (char ch : error) EXPECT_FALSE(ch >= 0 && ch < 0x20) << error;
    }
    std::string error;
    EXPECT_FALSE(engine::loadPlayScript("/no/such/script.txt", &error));
    EXPECT_NE(error.find("no script file"), std::string::npos) << error;
}

// ---- the hand ----

struct Hand : ::testing::Test {
    engine::HeadlessRunner runner;
    // Borrowed from the engine and null until play() has built the board.
    fake::Board* board = nullptr;
    // The board appends to this as its controls are clicked: the operation or object name,
    // followed by a space and the argument if there is one.
    std::vector<std::string> clicks;
    // Made by play(), since it needs the parsed script. It is declared after runner and so
    // destroyed before it, because it works on the runner's engine.
    std::unique_ptr<engine::PlayDriver> driver;

    // Gets everything ready without running a frame. The opening settings are applied before the
    // board is built, so that the board already finds what the lines of second 0 have set. A test
    // calls this first, as until() needs the driver.
    void play(const std::string& script) {
        std::string error;
        auto parsed = engine::parsePlayScript(script, &error);
        ASSERT_TRUE(parsed) << error;
        driver = std::make_unique<engine::PlayDriver>(runner.engine(), std::move(*parsed));
        driver->applyOpeningSettings();
        // Three tiles, reached by the scripts as indices 0 to 2 of pass 0. The scripts hold the
        // one at index 1 and tap the others.
        board = &fake::buildBoard(runner.engine(), {{0, 0}, {0, 1, true}, {0, 2}}, &clicks);
    }
    // The time counts from the start of the run, not from the last call, so until(1.3) after
    // until(1.0) runs 0.3 seconds more.
    void until(double s) {
        // Elapsed time is a sum of frame steps and may end a hair below s. The 1e-9 keeps such a
        // rounding error from adding one more frame.
        while (runner.elapsed() + 1e-9 < s) {
            driver->beforeFrame(runner.elapsed());
            runner.frame();
        }
    }
};

TEST_F(Hand, SetLinesOfSecondZeroAreStoredBeforeTheSceneOpens) {
    play("0 set Gems 40\n0 set Levels moonlight\n1 set Later 5\n");
    auto& store = runner.engine().store();
    // No frame has run yet, so the values checked next were stored by play() itself.
    EXPECT_EQ(runner.engine().frameCount(), 0);
    EXPECT_EQ(store.getInt("Gems"), 40);
    EXPECT_EQ(store.getString("Levels"), "moonlight");
    EXPECT_FALSE(store.hasKey("Later"));
    store.setInt("Gems", 7);  // the scene spends some: second 0 is not written again
    // 0.99 and 1.01 lie on either side of second 1, which pins the moment at which "Later" is
    // stored to within a few frames.
    until(0.99);
    EXPECT_FALSE(store.hasKey("Later"));
    until(1.01);
    EXPECT_EQ(store.getInt("Later"), 5);
    EXPECT_EQ(store.getInt("Gems"), 7);
}

TEST_F(Hand, TapsTheStartAndTilesByTheirPassAndIndexAndHoldsUntilReleased) {
    play(
        "0.1 tap 0 start\n"
        "0.1 tap 1 tile 0 0\n"  // not on the board yet: nothing is pressed
        "1.2 tap 1 tile 0 0\n"
        "1.5 hold 2 tile 0 1\n"
        "1.9 release 2\n"
        "2.2 tap 3 tile 0 1\n");  // pressed already: the press does nothing
    until(1.0);
    EXPECT_EQ(board->startPresses, 1);
    // The tap at 0.1 named this tile before it was on the board. It was dropped and not kept for
    // later, so the tile is still free for the tap at 1.2.
    EXPECT_FALSE(board->board[0].info.pressed);
    until(1.3);
    EXPECT_TRUE(board->board[0].info.pressed);
    until(1.6);
    ASSERT_TRUE(board->board[1].info.pressed);
    // Taken shortly after the press at 1.5. The next reading, at 1.85, comes before the release at
    // 1.9, so the bar has to have grown in between.
    const float barAfterPress = board->board[1].bar;
    until(1.85);
    EXPECT_GT(board->board[1].bar, barAfterPress);  // finger 2 is still down
    until(2.5);
    // The tap at 2.2 reaches a tile that is already pressed. The board counts that on its own and
    // not among the wrong taps, which stay at 0.
    EXPECT_EQ(board->pressesOnPressed, 1);
    EXPECT_EQ(board->wrongTaps, 0);
    // The taps have no release line of their own: the hand lifts those fingers itself, and just
    // the held finger 2 needed one.
    EXPECT_EQ(runner.engine().input().touchCount(), 0);  // every finger lifted
}

TEST_F(Hand, PointsAreReadFromTheTopLeft) {
    // The Retry button's centre is at (840, 160) from the top left of the 1080 x 1920 screen.
    play(
        "0 press 0 840 160\n"
        "0.1 release 0 840 160\n"
        "0.2 press 1 840 1760\n"  // the same point from the bottom: the empty board
        "0.3 release 1\n");
    until(0.5);
    EXPECT_EQ(clicks, std::vector<std::string>{"Retry"});
    // 1760 is 1920 - 160, the button's height measured from the other edge. That press finds no
    // control and no tile and so counts as a wrong tap.
    EXPECT_EQ(board->wrongTaps, 1);
}

TEST_F(Hand, ClicksTheControlBoundToAnOperationWithItsArgumentElseTheNamedObject) {
    play(
        "0 click Retry\n"
        "0.1 click gameplaytoplay moonlight\n"
        "0.2 click gameplaytoplay twinkle\n"
        "0.3 click gameplaytoplay\n"       // any control bound to it: the topmost
        "0.4 click gameplaytoplay jazz\n"  // none bound with that argument, no object of the name
        "0.5 click StartTile\n");          // no control binds it: the object of that name
    until(1);
    // Six clicks leave four entries. The third "gameplaytoplay" has no argument and reaches the
    // topmost control, the one for moonlight. "jazz" finds nothing and leaves no trace, and
    // StartTile is counted by the board instead.
    EXPECT_EQ(clicks,
              (std::vector<std::string>{"Retry", "gameplaytoplay moonlight",
                                        "gameplaytoplay twinkle", "gameplaytoplay moonlight"}));
    EXPECT_EQ(board->startPresses, 1);
    // A click that finds no target does not press some other point in its place, otherwise "jazz"
    // would have counted here.
    EXPECT_EQ(board->wrongTaps, 0);
}

TEST_F(Hand, ClockLinesMoveTheWallClockEitherWayAsItRunsOnWithTheFrames) {
    using namespace std::chrono;
    // Taken before play(), so the differences below hold both the jumps and the time that the
    // frames add.
    const auto start = runner.engine().platform().clock().now();
    play("1 clock 600\n2 clock -3600\n");
    auto since = [&] {
        return duration<double>(runner.engine().platform().clock().now() - start).count();
    };
    until(1.5);
    // until() stops at the first frame that reaches its time and may be up to one frame late,
    // about 0.017 seconds at 60 frames a second. The tolerance of 0.02 covers that.
    EXPECT_NEAR(since(), 600 + 1.5, 0.02);
    until(2.5);
    // The jumps add up and the frames go on counting: 600 - 3600 + 2.5 is -2997.5, a moment before
    // the start.
    EXPECT_NEAR(since(), 600 - 3600 + 2.5, 0.02);
    EXPECT_EQ(driver->clockJumps(), 2);
}

TEST_F(Hand, AdsAndNetLinesSetTheAdvertNetworksAndTheInternetSecondZeroBeforeTheSceneOpens) {
    play("0 ads first fail-load\n0 net off\n1 ads second off\n1 ads second ready\n2 net on\n");
    engine::ads::FakeAdNetworks& ads = *engine::ads::fakeAdNetworks(runner.engine().platform());
    const auto& app = runner.platform().recordingApp();
    // Checked before a frame has run: play() has applied both lines of second 0, and they count as
    // two changes.
    EXPECT_EQ(ads.forced(1), engine::ads::ForcedOutcome::FailLoad);
    EXPECT_FALSE(app.internetReachable());
    EXPECT_EQ(driver->networkChanges(), 2);
    until(1.01);
    EXPECT_FALSE(ads.settings().second.on);
    EXPECT_TRUE(ads.settings().first.on);
    // "off" and "ready" for the same second both hold. Whether a network is on and which outcome
    // is forced are kept apart, so forcing an outcome does not switch the network back on.
    EXPECT_EQ(ads.forced(2), engine::ads::ForcedOutcome::Ready);
    EXPECT_FALSE(app.internetReachable());
    until(2.01);
    EXPECT_TRUE(app.internetReachable());
    // Two changes at second 0, two at second 1 and one at second 2 make five. Applying the opening
    // lines again in the first frame would give seven.
    EXPECT_EQ(driver->networkChanges(), 5);  // second 0 is not applied again
}

TEST_F(Hand, SnapshotsKeepTheReportOfTheirMomentUnderTheirLabel) {
    play("0.1 tap 0 start\n1.3 tap 1 tile 0 0\n0.5 snapshot before\n2 snapshot after it\n");
    // Set after play(), which makes the driver. The source returns the driver's own list of
    // snapshots too, as a full report would, to show what becomes of that part.
    driver->setSnapshotSource([this] {
        return nlohmann::json{{"score", runner.engine().store().getInt("Score")},
                              {"snapshots", driver->snapshots()}};
    });
    until(2.5);
    const nlohmann::json& shots = driver->snapshots();
    ASSERT_EQ(shots.size(), 2u);
    // The label has been added and the "snapshots" part left out, so a snapshot does not carry the
    // earlier ones inside it. The score is still 0 because only the start has been tapped by 0.5.
    EXPECT_EQ(shots[0], (nlohmann::json{{"label", "before"}, {"score", 0}}));
    // The tile tapped at 1.3 has scored by second 2. The first snapshot keeps its 0, so each holds
    // the values of its own moment.
    EXPECT_EQ(shots[1], (nlohmann::json{{"label", "after it"}, {"score", 1}}));
}

}  // namespace
