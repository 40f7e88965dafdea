// The real gameplay scene played through its play targets: the autoplayer and scripted presses
// find the start tile, the tiles and the empty board where the board shows them.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "board_scene.h"
#include "engine/play_targets.h"
#include "engine/render.h"
#include "engine/time.h"
#include "fail/PannelsManager.h"
#include "harness/play_driver.h"
#include "scenes/HeadlessReport.h"

namespace {

namespace tv = com::velut::tolvek;
using board_test::row;
using Rows = std::vector<std::shared_ptr<tv::TileData>>;

struct HandRun {
    engine::HeadlessRunner runner{board_test::seeded()};
    std::unique_ptr<engine::PlayDriver> driver;
    std::unique_ptr<engine::PlayDriver> clicker;  // one-off clicks, timed from when they were asked
    double clickOrigin = 0;
    tv::TolvekGameUIController* controller = nullptr;
    tv::RunProgress* progress = nullptr;  // the run's progress, beside the controller

    engine::Engine& eng() { return runner.engine(); }

    // Opens the scene on the song with the autoplayer on and the script's lines; with `rows`, the
    // song's rows are replaced by them before the board is laid out.
    void open(const std::string& song, const std::string& script = {},
              std::optional<Rows> rows = std::nullopt) {
        std::string error;
        std::optional<engine::PlayScript> parsed = engine::parsePlayScript(script, &error);
        ASSERT_TRUE(parsed) << error;
        driver = std::make_unique<engine::PlayDriver>(eng(), std::move(*parsed), true);
        tv::scenes::registerScenes(eng());
        tv::writeText(eng().store(), tv::StoredKeys::Levels, song);
        driver->applyOpeningSettings();
        eng().loadSceneNow(tv::scenes::kGameplayScene);
        auto* logic = eng().findObjectOfType<tv::TolvekGamePlay>();
        ASSERT_NE(logic, nullptr);
        if (rows) {
            ASSERT_TRUE(runner.runUntil([&] { return logic->listTilesData != nullptr; }, 120));
            logic->listTilesData = std::make_shared<tv::TileList>(*rows);
        }
        controller = tv::TolvekGameUIController::Instance();
        ASSERT_NE(controller, nullptr);
        progress = eng().findObjectOfType<tv::RunProgress>();
        ASSERT_NE(progress, nullptr);
    }
    void frame() {
        driver->beforeFrame(runner.elapsed());
        if (clicker) clicker->beforeFrame(runner.elapsed() - clickOrigin);
        runner.frame();
    }
    template <class F>
    bool runUntil(F&& condition, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (condition()) return true;
            frame();
        }
        return condition();
    }
    void seconds(double s) {
        const double end = runner.elapsed() + s;
        while (runner.elapsed() + 1e-9 < end) frame();
    }
    // The script's `click NAME`, now.
    void click(const std::string& name) {
        std::optional<engine::PlayScript> parsed = engine::parsePlayScript("0 click " + name);
        ASSERT_TRUE(parsed);
        clicker = std::make_unique<engine::PlayDriver>(eng(), std::move(*parsed), false);
        clickOrigin = runner.elapsed();
        frame();
        frame();
    }
    nlohmann::json report() { return tv::scenes::gameplayReport(eng()); }
    bool panel(const char* name) { return report()["panels"][name].get<bool>(); }
    const engine::PlayTargets& targets() {
        const engine::PlayTargets* t = eng().playTargets();
        EXPECT_NE(t, nullptr);
        return *t;
    }
    bool running() {
        return controller->gameStarted && !targets().startPoint() && engine::Time::timeScale() > 0;
    }
    int stored(const tv::IntKey& key) { return tv::readInt(eng().store(), key); }
};

struct HandsOnBoard : ::testing::Test, HandRun {};

Rows shortRows(int n) {
    Rows rows;
    for (int i = 0; i < n; ++i) rows.push_back(row());
    return rows;
}

TEST_F(HandsOnBoard, TheTargetsAreTheBoardsTiles) {
    open("twinkle");
    ASSERT_TRUE(runUntil([&] { return controller->gameStarted; }, 120));
    const engine::PlayTargets& t = targets();
    ASSERT_TRUE(t.boardRect());
    const engine::Rect board = *t.boardRect();
    EXPECT_EQ(board.width(), static_cast<float>(eng().screenWidth()));
    ASSERT_TRUE(t.startPoint());
    EXPECT_LT(t.startPoint()->y, board.yMin + board.height() / 4);  // the lowest quarter

    const std::vector<engine::PlayTile> tiles = t.tiles();
    EXPECT_EQ(tiles.size(), controller->listNoteActive.size());
    for (const engine::PlayTile& tile : tiles) {
        EXPECT_EQ(tile.pass, 0);
        // Each in its own column of the board's four, and none yet on the board at the start.
        EXPECT_NEAR(tile.screen.x, board.xMin + board.width() * (tile.column + 0.5f) / 4, 1);
        EXPECT_FALSE(tile.pressable) << tile.index;
        EXPECT_FALSE(t.tilePoint(tile.pass, tile.index));
        EXPECT_EQ(tile.longTile, tile.type == "LongNote");
    }
    // With no tile to press, a column press goes to the empty board in that column.
    for (int c = 0; c < 4; ++c) {
        std::optional<engine::Vec2> p = t.columnPoint(c);
        ASSERT_TRUE(p) << c;
        EXPECT_TRUE(board.contains(*p));
        // The column's centre, within a pixel: on a board 1080 wide starting at 0, column 2 gives
        // 1080 * 2.5 / 4 = 675.
        EXPECT_NEAR(p->x, board.xMin + board.width() * (c + 0.5f) / 4, 1);
    }
    EXPECT_FALSE(t.columnPoint(4));
}

// What a key of a column presses: the lowest pressable tile of the column not yet pressed.
TEST_F(HandsOnBoard, AColumnPressGoesToItsLowestUnpressedTile) {
    // The script line turns off the autoplayer that open turned on, so the presses below are the
    // only ones.
    open("twinkle", "0 autoplay off\n", shortRows(8));
    ASSERT_TRUE(runUntil([&] { return targets().startPoint().has_value(); }, 240));
    const engine::Vec2 start = *targets().startPoint();
    runner.press(1, start);
    frame();
    runner.release(1, start);
    frame();
    EXPECT_FALSE(targets().startPoint());
    const auto lowestPressable = [&]() -> std::optional<engine::PlayTile> {
        std::optional<engine::PlayTile> low;
        for (const engine::PlayTile& t : targets().tiles())
            if (t.pressable && !t.pressed && (!low || t.screen.y < low->screen.y)) low = t;
        return low;
    };
    ASSERT_TRUE(runUntil([&] { return lowestPressable().has_value(); }, 240));
    const engine::PlayTile tile = *lowestPressable();
    ASSERT_EQ(tile.index, 0);
    const std::optional<engine::Vec2> p = targets().columnPoint(tile.column);
    ASSERT_TRUE(p);
    // No frame runs between the two reads, so the board has not moved and the positions agree
    // exactly.
    EXPECT_EQ(p->x, tile.screen.x);
    EXPECT_EQ(p->y, tile.screen.y);
    EXPECT_EQ(targets().tilePoint(0, 0)->y, tile.screen.y);
    runner.press(2, *p);
    frame();
    runner.release(2, *p);
    frame();
    for (const engine::PlayTile& t : targets().tiles())
        if (t.index == 0) {
            EXPECT_TRUE(t.pressed);
        }
    EXPECT_EQ(report()["score"], 1);
    EXPECT_FALSE(panel("reviveOffer"));
}

// A whole song (one of the shortest) played once and its three endless stages, by the autoplayer
// alone; then the results' decline pays the 25 gems of a completed song.
TEST_F(HandsOnBoard, TheAutoplayerCompletesAWholeSongAndItsThreeStages) {
    tv::writeInt(eng().store(), tv::StoredKeys::Gems, 5);
    open("spirit2");
    ASSERT_TRUE(runUntil([&] { return controller->gameStarted; }, 120));
    int shortRows = 0;
    int longRows = 0;
    for (const engine::PlayTile& tile : targets().tiles()) (tile.longTile ? longRows : shortRows)++;
    ASSERT_GT(longRows, 0);

    const auto resultsShown = [&] {
        const engine::GameObject* r = progress->gameOver.get();
        return r && r->activeInHierarchy();
    };
    ASSERT_TRUE(runUntil(resultsShown, 400 * 60));
    seconds(1);
    const nlohmann::json r = report();
    EXPECT_EQ(r["score"], 4 * (shortRows + 3 * longRows));
    EXPECT_EQ(r["highScore"], r["score"]);
    EXPECT_EQ(r["runsScored"], 1);
    EXPECT_EQ(r["lastRun"]["stars"], 3);
    EXPECT_EQ(r["lastRun"]["crowns"], 3);
    EXPECT_EQ(r["stage"], 3);
    EXPECT_FALSE(r["panels"]["reviveOffer"]);
    EXPECT_EQ(stored(tv::StoredKeys::HighScore), r["score"].get<int>());
    EXPECT_EQ(tv::readInt(eng().store(), tv::StoredKeys::Stars, "spirit2"), 3);
    EXPECT_EQ(tv::readInt(eng().store(), tv::StoredKeys::Hats, "spirit2"), 3);
    EXPECT_EQ(stored(tv::StoredKeys::mananscorecounter), 3);
    EXPECT_EQ(stored(tv::StoredKeys::hatCounter), 3);
    EXPECT_EQ(r["resultsTexts"]["gems"], "25");

    click("CollectButton");
    EXPECT_EQ(stored(tv::StoredKeys::Gems), 30);
}

TEST_F(HandsOnBoard, AWrongTapOnTheEmptyBoardOpensTheOffer) {
    open("twinkle", "", shortRows(8));
    ASSERT_TRUE(runUntil([&] { return running(); }, 240));
    seconds(0.2);
    // Before the first row comes down every column is empty board.
    ASSERT_TRUE(targets().tiles().size() > 0);
    // If a tile in column 1 could be pressed, columnPoint would give that tile and the press would
    // be a right one, so this must hold before the tap.
    for (const engine::PlayTile& tile : targets().tiles()) ASSERT_FALSE(tile.pressable);
    const std::optional<engine::Vec2> empty = targets().columnPoint(1);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(panel("reviveOffer"));
    runner.press(7, *empty);
    frame();
    runner.release(7, *empty);
    frame();
    EXPECT_TRUE(panel("reviveOffer"));
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_EQ(report()["runsScored"], 0);
}

// Between the sets (a stage's announcement) and during the final celebration no set is on the
// board: a press on the empty board there is no wrong tap. No offer opens, no gem is spent, and the
// run goes through its stages to its results.
TEST_F(HandsOnBoard, APressOnTheBoardWithNoSetOnItIsNoWrongTap) {
    tv::writeInt(eng().store(), tv::StoredKeys::Gems, 50);
    open("twinkle", "", shortRows(4));
    int setsPlayed = 0;
    controller->events->lastTilePlayed.subscribe(*controller,
                                                 [&](const tv::LastTilePlayed&) { ++setsPlayed; });
    const auto tapEmptyBoard = [&](const std::string& when) {
        const std::optional<engine::Vec2> p = targets().columnPoint(1);
        ASSERT_TRUE(p) << when;
        runner.press(7, *p);
        frame();
        runner.release(7, *p);
        frame();
        EXPECT_FALSE(panel("reviveOffer")) << when;
        EXPECT_EQ(stored(tv::StoredKeys::Gems), 50) << when;
        EXPECT_GT(engine::Time::timeScale(), 0) << when;
    };
    for (int set = 1; set <= 4; ++set) {
        ASSERT_TRUE(runUntil([&] { return setsPlayed == set; }, 60 * 40)) << set;
        seconds(0.5);
        tapEmptyBoard("set " + std::to_string(set) + ", just played");
        seconds(1);
        // Four seconds into an announcement its text is up; the celebration ends at two.
        if (set < 4) {
            seconds(2);
            tapEmptyBoard("set " + std::to_string(set) + ", announced");
        }
    }
    const auto resultsShown = [&] {
        const engine::GameObject* r = progress->gameOver.get();
        return r && r->activeInHierarchy();
    };
    ASSERT_TRUE(runUntil(resultsShown, 60 * 5));
    const nlohmann::json r = report();
    EXPECT_FALSE(r["panels"]["reviveOffer"]);
    EXPECT_EQ(r["runsScored"], 1);
    EXPECT_EQ(r["lastRun"]["crowns"], 3);
    EXPECT_EQ(stored(tv::StoredKeys::Gems), 50);
}

TEST_F(HandsOnBoard, AMissedTileOpensTheOffer) {
    // From time 0 the autoplayer leaves out the tile of pass 0 with index 3, so it presses 0, 1
    // and 2 and lets the fourth row go by.
    open("twinkle", "0 miss 0 3\n", shortRows(8));
    ASSERT_TRUE(runUntil([&] { return panel("reviveOffer"); }, 60 * 20));
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_EQ(report()["runsScored"], 0);
    for (const engine::PlayTile& tile : targets().tiles())
        if (tile.pass == 0 && tile.index < 3) {
            EXPECT_TRUE(tile.pressed) << tile.index;
        }
}

TEST_F(HandsOnBoard, AMissedLastTileEndsTheRunAtOnce) {
    // Six rows have the indices 0 to 5, so the missed tile is the last one. With tiles still to
    // come, as in the test above, a miss opens the offer instead.
    open("twinkle", "0 miss 0 5\n", shortRows(6));
    bool offered = false;
    ASSERT_TRUE(runUntil(
        [&] {
            // Remembered over all frames, since an offer that opened and closed again before the
            // run was scored would not show at the end.
            offered = offered || panel("reviveOffer");
            return report()["runsScored"] == 1;
        },
        60 * 20));
    EXPECT_FALSE(offered);
    seconds(0.5);
    const nlohmann::json r = report();
    EXPECT_FALSE(r["panels"]["reviveOffer"]);
    EXPECT_TRUE(r["panels"]["results"]);
    EXPECT_EQ(r["stage"], 0);
}

TEST_F(HandsOnBoard, TenGemsReviveAndPlayResumesAfterThreeSeconds) {
    tv::writeInt(eng().store(), tv::StoredKeys::Gems, 10);
    open("twinkle", "0 miss 0 3\n", shortRows(8));
    ASSERT_TRUE(runUntil([&] { return panel("reviveOffer"); }, 60 * 20));
    // Taken before click, whose two frames are therefore part of the measured time: about 0.03 s,
    // inside the 0.1 s tolerance.
    const double paid = runner.elapsed();
    click("revivebygems");
    EXPECT_EQ(stored(tv::StoredKeys::Gems), 0);
    EXPECT_FALSE(panel("reviveOffer"));
    EXPECT_TRUE(panel("countdown"));
    // The countdown runs in game time while the board stands still.
    EXPECT_EQ(engine::Time::timeScale(), 1);
    // This gameStarted belongs to the board's movement and is separate from the controller's; its
    // turning true again marks the end of the countdown.
    tv::MovePanel& board = *controller->lineRoot->getComponent<tv::MovePanel>();
    EXPECT_FALSE(board.gameStarted);
    ASSERT_TRUE(runUntil([&] { return board.gameStarted; }, 60 * 5));
    EXPECT_NEAR(runner.elapsed() - paid, 3.0, 0.1);
    EXPECT_FALSE(panel("countdown"));
    EXPECT_EQ(report()["runsScored"], 0);
}

// The second after play resumes forgives misses; it does not stop play. A tile pressed on the
// screen in it takes the press and scores.
TEST_F(HandsOnBoard, TheSecondAfterAReviveForgivesMissesAndLetsTilesBePlayed) {
    tv::writeInt(eng().store(), tv::StoredKeys::Gems, 10);
    open("twinkle", "0 miss 0 3\n", shortRows(16));
    ASSERT_TRUE(runUntil([&] { return panel("reviveOffer"); }, 60 * 20));
    click("revivebygems");
    tv::MovePanel& board = *controller->lineRoot->getComponent<tv::MovePanel>();
    ASSERT_TRUE(runUntil([&] { return board.gameStarted; }, 60 * 5));
    driver->autoplayer().setEnabled(false);  // the presses are the test's own, on the screen
    const engine::GameObject* defender = tv::PannelsManager::instance->defender.get();
    ASSERT_TRUE(defender && defender->activeInHierarchy());
    const float middle = static_cast<float>(eng().screenHeight()) / 2;
    const auto lowestToPress = [&]() -> std::optional<engine::PlayTile> {
        std::optional<engine::PlayTile> low;
        for (const engine::PlayTile& t : targets().tiles())
            if (t.pressable && !t.pressed && t.screen.y > 0 && (!low || t.screen.y < low->screen.y))
                low = t;
        return low;
    };
    ASSERT_TRUE(runUntil(
        [&] {
            const std::optional<engine::PlayTile> t = lowestToPress();
            return t && t->screen.y < middle;
        },
        30));
    ASSERT_TRUE(defender->activeInHierarchy());
    const engine::PlayTile tile = *lowestToPress();
    const int before = report()["score"].get<int>();
    runner.press(3, tile.screen);
    frame();
    runner.release(3, tile.screen);
    frame();
    EXPECT_EQ(report()["score"].get<int>(), before + 1);
    bool pressed = false;
    for (const engine::PlayTile& t : targets().tiles())
        if (t.pass == tile.pass && t.index == tile.index) pressed = t.pressed;
    EXPECT_TRUE(pressed) << tile.index;
    EXPECT_FALSE(panel("reviveOffer"));
}

// What interrupted the run is shown under the offer, from the frame it opens: the missed tile
// marked in red over the tile where it stands, or a red flash where the wrong tap landed; both are
// drawn over the board and under the offer's backdrop, which lets them through. Paying for the
// revive takes the mark away with the offer.
TEST_F(HandsOnBoard, TheMissIsShownUnderTheOffer) {
    struct Case {
        const char* what;
        const char* mark;
        bool wrongTap;
    };
    for (const Case c :
         {Case{"missed tile", "MissedTileMark", false}, Case{"wrong tap", "WrongTapMark", true}}) {
        SCOPED_TRACE(c.what);
        tv::writeInt(eng().store(), tv::StoredKeys::Gems, 10);
        open("twinkle", c.wrongTap ? "" : "0 miss 0 3\n", shortRows(8));
        engine::Rect cause;  // where the mark must stand, in screen pixels
        if (c.wrongTap) {
            ASSERT_TRUE(runUntil([&] { return running(); }, 240));
            seconds(0.2);
            const std::optional<engine::Vec2> p = targets().columnPoint(2);
            ASSERT_TRUE(p);
            cause = {p->x, p->y, p->x, p->y};
            runner.press(7, *p);
            frame();
            runner.release(7, *p);
        } else {
            ASSERT_TRUE(runUntil([&] { return panel("reviveOffer"); }, 60 * 20));
            for (const auto& t : controller->listNoteActive)
                if (t && t->tileIndex == 3 && t->pass == 0) {
                    const auto corners =
                        t->gameObject().getComponent<engine::Image>()->screenCorners();
                    cause = {corners[0].x, corners[0].y, corners[2].x, corners[2].y};
                }
            ASSERT_FALSE(cause.empty());
        }
        ASSERT_TRUE(panel("reviveOffer"));
        const engine::GameObject* markObject = eng().findObject(c.mark);
        ASSERT_NE(markObject, nullptr);
        const engine::Color markColor = markObject->getComponent<engine::Image>()->color;
        const engine::Color backdrop =
            tv::PannelsManager::instance->revivepan->getComponent<engine::Image>()->color;
        EXPECT_LT(backdrop.a, 1.0f);
        const auto same = [](engine::Color a, engine::Color b) {
            return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
        };
        const engine::DrawList list = engine::buildDrawList(eng());
        int markAt = -1, backdropAt = -1, boardAt = -1;
        for (int i = 0; i < static_cast<int>(list.items.size()); ++i) {
            const engine::DrawItem& item = list.items[i];
            if (item.kind != engine::DrawItem::Kind::Quad) continue;
            if (same(item.color, markColor) && markAt < 0) markAt = i;
            if (same(item.color, backdrop) && backdropAt < 0) backdropAt = i;
            if (boardAt < 0 && item.bounds().width() >= eng().screenWidth() - 1) boardAt = i;
        }
        ASSERT_GE(markAt, 0);
        EXPECT_GT(markAt, boardAt);
        EXPECT_LT(markAt, backdropAt);
        const engine::Rect shown = list.items[markAt].bounds();
        EXPECT_NEAR(shown.center().x, cause.center().x, 1);
        EXPECT_NEAR(shown.center().y, cause.center().y, 1);
        if (c.wrongTap) {
            EXPECT_GT(shown.width(), 60);  // as wide as a fingertip, at least
        } else {
            EXPECT_NEAR(shown.width(), cause.width(), 1);
            EXPECT_NEAR(shown.height(), cause.height(), 1);
            // Its column is lit from the bottom of the screen to the top, under the backdrop too.
            const engine::GameObject* column = eng().findObject("MissedColumnMark");
            ASSERT_TRUE(column && column->activeInHierarchy());
            const auto corners = column->getComponent<engine::Image>()->screenCorners();
            const engine::Rect lit{corners[0].x, corners[0].y, corners[2].x, corners[2].y};
            EXPECT_NEAR(lit.center().x, cause.center().x, 1);
            EXPECT_LE(lit.yMin, 0);
            EXPECT_GE(lit.yMax, eng().screenHeight());
            EXPECT_LT(column->parent()->transform().siblingIndex(),
                      tv::PannelsManager::instance->revivepan->transform().siblingIndex());
        }

        click("revivebygems");
        EXPECT_FALSE(markObject->activeInHierarchy());
    }
}

}  // namespace
