// The autoplayer, a perfect player, on a board of the tests' own that implements the play targets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_board.h"
#include "harness/headless_runner.h"
#include "harness/play_driver.h"

namespace {

using fake::TileSpec;

struct AutoRun {
    engine::HeadlessRunner runner;
    fake::Board* board = nullptr;
    std::unique_ptr<engine::PlayDriver> driver;

    explicit AutoRun(const std::vector<TileSpec>& specs, const std::string& script = {},
                     bool autoplay = true) {
        std::string error;
        auto parsed = engine::parsePlayScript(script, &error);
        EXPECT_TRUE(parsed) << error;
        board = &fake::buildBoard(runner.engine(), specs);
        driver = std::make_unique<engine::PlayDriver>(
            runner.engine(), parsed.value_or(engine::PlayScript{}), autoplay);
    }
    void seconds(double s) {
        while (runner.elapsed() + 1e-9 < s) {
            driver->beforeFrame(runner.elapsed());
            runner.frame();
        }
    }
    int pressed() const {
        int n = 0;
        for (const auto& t : board->board) n += t.info.pressed;
        return n;
    }
};

// Short and long tiles in every order that matters for the primary pointer: a long tile right
// after a short one, a short one right after a long one, two tiles in one row, a long and a short
// tile in one row whose centres come down a frame apart (the short tile's finger, pressed first,
// is the primary pointer: lifting it would end the long tile's bar), and an endless stage.
const std::vector<TileSpec> kSong = {
    {0, 0},
    {0, 1},
    {0, 2, true},
    {0, 3},
    {0, 0, true},
    {0, 1},
    {0, 3, false, true},
    {0, 2},
    {0, 1, true, true, 340},
    {0, 2, true},
    {0, 0, false, true},
    {0, 1},
    {1, 2},
    {1, 3, true},
    {1, 0},
    {1, 1},
};

TEST(Autoplayer, PlaysEveryTileOfEveryPassAndFillsEveryBar) {
    AutoRun run(kSong);
    run.seconds(8);
    const fake::Board& b = *run.board;
    EXPECT_EQ(b.startPresses, 1);
    EXPECT_EQ(run.pressed(), static_cast<int>(kSong.size()));
    EXPECT_EQ(b.wrongTaps, 0);
    EXPECT_EQ(b.missed, 0);
    EXPECT_EQ(b.pressesOnPressed, 0);
    for (const auto& t : b.board) {
        if (t.info.longTile) {
            EXPECT_FLOAT_EQ(t.bar, 1.0f) << "long tile " << t.info.pass << "/" << t.info.index;
        }
    }
    // A new finger for the start tile and for each tile, every one of them lifted again.
    EXPECT_EQ(run.driver->autoplayer().pressesMade(), static_cast<int>(kSong.size()) + 1);
    EXPECT_EQ(run.driver->autoplayer().fingersDown(), 0);
}

TEST(Autoplayer, PressesEachTileAsItsCentreReachesAThirdOfTheBoard) {
    AutoRun run({{0, 2}});
    const auto& tile = run.board->board[0];
    float centreAtPress = -1;
    for (int i = 0; i < 600 && centreAtPress < 0; ++i) {
        const float centre = run.board->tiles()[0].screen.y;
        run.driver->beforeFrame(run.runner.elapsed());
        run.runner.frame();
        if (tile.info.pressed) centreAtPress = centre;
    }
    // Pressed in the frame after its centre first lay at or below 640 px (a third of 1920).
    EXPECT_LE(centreAtPress, 640.0f);
    EXPECT_GT(centreAtPress, 640.0f - 20.0f);  // one frame of travel
}

TEST(Autoplayer, LeavesMissedTilesAloneAndStopsWhenTurnedOff) {
    AutoRun missing(kSong, "0 miss 0 2\n0 miss 1 1\n");
    missing.seconds(8);
    EXPECT_EQ(missing.board->missed, 2);
    EXPECT_FALSE(missing.board->board[2].info.pressed);
    EXPECT_EQ(missing.pressed(), static_cast<int>(kSong.size()) - 2);
    EXPECT_EQ(missing.board->wrongTaps, 0);

    // Off from the start: the script taps the start tile; the autoplayer joins at second 2.
    AutoRun late(kSong, "0.5 tap 0 start\n2 autoplay on\n", false);
    late.seconds(1.9);
    EXPECT_EQ(late.board->startPresses, 1);
    EXPECT_EQ(late.pressed(), 0);
    late.seconds(8);
    EXPECT_GT(late.pressed(), 0);
    EXPECT_EQ(late.board->wrongTaps, 0);
    EXPECT_EQ(late.pressed() + late.board->missed, static_cast<int>(kSong.size()));
}

TEST(Autoplayer, PressesTheStartAtAnyTimeScaleAndNoTileWhileTheGameIsFrozen) {
    AutoRun run(kSong);
    engine::Engine& e = run.runner.engine();
    e.time().timeScale = 0;  // entered from a frozen scene
    run.seconds(0.1);
    EXPECT_EQ(run.board->startPresses, 1);
    e.time().timeScale = 1;
    run.driver->autoplayer().setEnabled(false);
    run.seconds(1.3);  // the first tile now lies below the line, unpressed
    ASSERT_LT(run.board->tiles()[0].screen.y, 640.0f);
    ASSERT_TRUE(run.board->tiles()[0].pressable);
    e.time().timeScale = 0;
    run.driver->autoplayer().setEnabled(true);
    run.seconds(2.3);
    EXPECT_EQ(run.pressed(), 0);
    e.time().timeScale = 1;
    run.seconds(2.4);
    EXPECT_TRUE(run.board->board[0].info.pressed);
    EXPECT_EQ(run.board->wrongTaps, 0);
}

TEST(Autoplayer, PressesAgainWhenSomethingTookThePressAway) {
    AutoRun run({{0, 1}, {0, 2}});
    run.seconds(0.2);
    ASSERT_EQ(run.board->startPresses, 1);
    // A cover over the lower half of the board, without a handler: it takes presses away.
    engine::GameObject& cover =
        fake::rectObject(run.runner.engine(), "Cover", run.runner.engine().findObject("Canvas"),
                         {1080, 960}, {0, -480});
    cover.addComponent<engine::Image>();
    run.seconds(1.5);
    EXPECT_EQ(run.pressed(), 0);
    EXPECT_GT(run.driver->autoplayer().pressesMade(), 3);  // it kept trying
    cover.setActive(false);
    run.seconds(2.5);
    EXPECT_EQ(run.pressed(), 2);
    EXPECT_EQ(run.board->wrongTaps, 0);
    EXPECT_EQ(run.board->missed, 0);
}

TEST(Autoplayer, LetsGoOfWhatItHoldsWhenTheBoardGoesAway) {
    AutoRun run({{0, 1, true}});
    ASSERT_TRUE(run.runner.runUntil(
        [&] {
            run.driver->beforeFrame(run.runner.elapsed());
            return run.board->board[0].info.pressed;
        },
        600));
    EXPECT_EQ(run.driver->autoplayer().fingersDown(), 1);  // holding the long tile
    run.runner.engine().setPlayTargets({});                // the scene is left
    run.driver->beforeFrame(run.runner.elapsed());
    run.runner.frame();
    EXPECT_EQ(run.driver->autoplayer().fingersDown(), 0);
    const auto& events = run.runner.engine().input().frameEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, engine::InputEvent::Kind::Up);
    EXPECT_GE(events[0].fingerId, engine::Autoplayer::kFirstFinger);
}

}  // namespace
