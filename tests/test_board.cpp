// The board through the real gameplay scene: generation and placement of the song's rows, the
// start tile, scrolling and its speed steps, the endless stages' generation, and how the scene
// starts.
#include <gtest/gtest.h>

#include <cmath>

#include "board_scene.h"
#include "common/BoardGeometry.h"
#include "common/SceneIndex.h"
#include "engine/ui_events.h"
#include "fail/DeadLandTouchScript.h"
#include "fail/Detection.h"

using namespace board_test;
using tv::TileType;

namespace {

using Rows = std::vector<std::shared_ptr<tv::TileData>>;

// The columns come out in the order of the given list, so neighbours in the result are neighbours
// in the list.
std::vector<int> columnsOf(const std::vector<tv::NoteSimple*>& tiles) {
    std::vector<int> out;
    for (const auto* t : tiles) out.push_back(t->indexColumn);
    return out;
}

// Two Dual rows in a pair stand two columns apart, and the next pair starts one column on, counted
// round the four: 0, 2, then 3, then 3 + 2 = 5, which is column 1. In these cases
// lastDualTileIndex is the index of the row that completed the latest pair, so a third Dual row
// without a partner leaves it at 1, and a lone one leaves it at -1.
TEST(Generation, ColumnRulesForDualPairsAndOrdinaryRows) {
    struct Case {
        std::vector<TileType> subTypes;
        std::vector<int> columns;
        int lastDualTileIndex;
    };
    const Case cases[] = {
        {{TileType::Dual, TileType::Dual, TileType::Dual, TileType::Dual}, {0, 2, 3, 1}, 3},
        // A Dual row after an ordinary one, and an ordinary one after a Dual: +1, no draw.
        {{TileType::Normal, TileType::Dual, TileType::Normal}, {0, 1, 2}, -1},
        {{TileType::Dual, TileType::Dual, TileType::Dual}, {0, 2, 3}, 1},
    };
    for (const Case& c : cases) {
        // A new run for each case, so that the column and the pair index left by the case before
        // cannot leak into this one.
        BoardRun run;
        Rows rows;
        for (TileType s : c.subTypes) rows.push_back(row(TileType::Normal, s));
        run.openRows(rows);
        EXPECT_EQ(columnsOf(run.tiles()), c.columns);
        EXPECT_EQ(run.logic->lastDualTileIndex, c.lastDualTileIndex);
    }
}

TEST_F(BoardScene, OrdinaryRowsNeverRepeatAColumnAndUseThemAll) {
    // The 300 entries are copies of one pointer and so share a single row. That does no harm here,
    // since the columns are read from the tiles and not from the rows.
    openRows(Rows(300, row()));
    const std::vector<int> columns = columnsOf(tiles());
    ASSERT_EQ(columns.size(), 300u);
    int seen[4] = {};
    for (std::size_t i = 1; i < columns.size(); ++i) {
        EXPECT_NE(columns[i], columns[i - 1]) << i;
        // The step is counted round the board, and adding 4 keeps it from going negative: from
        // column 3 to column 0 it is (0 - 3 + 4) % 4 = 1.
        ++seen[(columns[i] - columns[i - 1] + 4) % 4];
    }
    // One, two and three columns on: 3/8, 3/8, 1/4 of the time.
    EXPECT_NEAR(seen[1] / 299.0, 0.375, 0.09);
    // 300 rows give 299 steps. The margins are a little over three standard deviations of a share
    // counted over that many independent draws, so a fair generator stays inside them with almost
    // any seed.
    EXPECT_NEAR(seen[2] / 299.0, 0.375, 0.09);
    EXPECT_NEAR(seen[3] / 299.0, 0.25, 0.08);
}

// A long row's score is its length in tiles, rounded with halves going to the even number, while
// its height uses the unrounded length: 5 ticks at 2 a tile are 2.5 tiles, so the score is 2 but
// the height is 2.5 * 480 = 1200. Other rows score 1 and are one row high whatever their ticks,
// and a long row of no ticks measures 0 in both.
TEST(RowMeasure, ScoreAndNominalHeight) {
    struct Case {
        TileType type;
        int ticks, ticksPerTile, rowHeight;
        int score, height;
    };
    for (const Case c : {Case{TileType::LongNote, 478, 239, 480, 2, 960},
                         Case{TileType::LongNote, 5, 2, 480, 2, 1200},  // 2.5 goes to 2
                         Case{TileType::LongNote, 7, 2, 480, 4, 1680},  // 3.5 goes to 4
                         Case{TileType::LongNote, 0, 239, 484, 0, 0},
                         Case{TileType::Normal, 478, 239, 480, 1, 480},
                         Case{TileType::Dual, 1000, 239, 484, 1, 484}}) {
        tv::TileData r;
        r.type = c.type;
        r.durationInTicks = c.ticks;
        const auto m = tv::TolvekGamePlay::MeasureRow(r, c.ticksPerTile, c.rowHeight);
        EXPECT_EQ(m.score, c.score) << c.ticks << "/" << c.ticksPerTile;
        EXPECT_EQ(m.height, c.height) << c.ticks << "/" << c.ticksPerTile;
    }
}

TEST_F(BoardScene, RowsStackUpwardsFromTheFirstRowBase) {
    Rows rows = {row(), row(), longRow(0.8f), row(), longRow(0.25f), row()};
    rows[1]->score = 7;  // a short row is worth 1 whatever the file says
    openRows(rows);
    const auto placed = tiles();
    ASSERT_EQ(placed.size(), 6u);
    // y = previous y + previous height / 2 + own height / 2 (whole units) + 10; the first row
    // stands on the base 900 with a reference height of 1500.
    // A long tile's own rectangle is as long as its row (297.685), its height that truncated.
    const float ys[] = {1821, 2153, 2674, 3195, 3514, 297.685f * 0.5f + 3514 + 161 + 10};
    const int heights[] = {322, 322, 700, 322, 297, 322};
    const int scores[] = {1, 1, 2, 1, 2, 1};
    // Traced for the first tile: 900 + 1500 / 2 + 322 / 2 + 10 = 1821. The fifth is 3195 + 161 +
    // 148 + 10 = 3514, as half of its 297 is cut to 148. The sixth adds half of the full 297.685
    // instead, which is why its expected value is not whole.
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const engine::Vec3 p = placed[i]->transform().localPosition();
        EXPECT_FLOAT_EQ(p.y, ys[i]) << i;
        EXPECT_FLOAT_EQ(p.x, tv::kColumnCentres[static_cast<std::size_t>(placed[i]->indexColumn)]);
        EXPECT_EQ(placed[i]->height, heights[i]) << i;
        EXPECT_EQ(rows[i]->score, scores[i]) << i;
        EXPECT_EQ(placed[i]->tileIndex, static_cast<int>(i));
        EXPECT_EQ(placed[i]->pass, 0);
        EXPECT_EQ(placed[i]->isLongNote, rows[i]->type == TileType::LongNote);
    }
    // The last row is marked, and its tile is the marker: tagged, red, at the line root's end.
    EXPECT_TRUE(rows.back()->lastile);
    engine::GameObject& last = placed.back()->gameObject();
    EXPECT_EQ(last.tag(), "LastTile");
    EXPECT_EQ(controller->lstTile.get(), &last);
    EXPECT_EQ(last.child(0).child(0).getComponent<engine::Image>()->color,
              (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(controller->lineRoot->children().back(), &last);
    EXPECT_EQ(tiles()[0]->gameObject().tag(), "Tile");
}

// With no rows there is no last one to mark, so opening the song must get through the marking step
// without a tile to work on.
TEST_F(BoardScene, EmptySongPlacesAndMarksNothing) {
    openRows({});
    EXPECT_TRUE(tiles().empty());
    EXPECT_EQ(controller->lstTile.get(), nullptr);
    EXPECT_EQ(eng().findWithTag("LastTile"), nullptr);
}

// The single row is first and last at once: it takes the opening column 0 and still gets the end
// marker.
TEST_F(BoardScene, OneRowSongIsColumnZeroAndMarkedLast) {
    const Rows rows = {row()};
    openRows(rows);
    ASSERT_EQ(tiles().size(), 1u);
    EXPECT_EQ(tiles()[0]->indexColumn, 0);
    EXPECT_TRUE(rows[0]->lastile);
    EXPECT_EQ(tiles()[0]->gameObject().tag(), "LastTile");
}

TEST_F(BoardScene, PrepareNewGameTwiceLaysTheSongOutTwiceFromIndexZero) {
    openRows({row(), row(), row()});
    // The second call adds to the board without clearing it: tiles 0 to 2 stay and 3 to 5 are new.
    // The counter starts again from zero, so it ends at 3 and not at 6.
    logic->PrepareNewGame();
    const auto placed = tiles();
    ASSERT_EQ(placed.size(), 6u);
    EXPECT_EQ(placed[3]->tileIndex, 0);
    EXPECT_EQ(placed[5]->tileIndex, 2);
    EXPECT_EQ(logic->numTileGenerated, 3);
}

// Eight seeds, each with an engine of its own, give eight independent draws. More than one
// distinct column among them shows that the place is drawn and not fixed.
TEST(StartTile, StandsInTheLowestQuarterInTheDrawnColumn) {
    std::set<int> columns;
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        engine::HeadlessRunner runner(seeded(seed));
        tv::scenes::registerScenes(runner.engine());
        // The song's name has to be in the store before the scene is loaded, since the scene is
        // given it in no other way here.
        tv::writeText(runner.engine().store(), tv::StoredKeys::Levels, "twinkle");
        runner.engine().loadSceneNow(tv::scenes::kGameplayScene);
        runner.seconds(1);
        const auto* c = tv::TolvekGameUIController::Instance();
        const float x = c->startObj->transform().localPosition().x;
        // The division drops any fraction, so multiplying back in the next check fails for a start
        // tile standing between two columns.
        const int column = static_cast<int>(x / tv::kStartTileStep);
        ASSERT_FLOAT_EQ(x, static_cast<float>(column) * tv::kStartTileStep);
        columns.insert(column);
        auto* face = runner.engine().findObject("StartFace")->getComponent<engine::Image>();
        // On the 1080 by 1920 screen this makes a cell 270 wide and 480 high; column 2, for
        // example, spans x from 540 to 810.
        const float quarter = 1920 / 4.0f, columnWidth = 1080 / 4.0f;
        for (engine::Vec2 corner : face->screenCorners()) {
            EXPECT_GE(corner.y, 0) << seed;
            EXPECT_LE(corner.y, quarter) << seed;
            EXPECT_GE(corner.x, column * columnWidth - 0.01f) << seed;
            EXPECT_LE(corner.x, (column + 1) * columnWidth + 0.01f) << seed;
        }
        EXPECT_EQ(runner.engine().findObject("StartLabel")->getComponent<engine::Text>()->text,
                  "START");
    }
    EXPECT_GT(columns.size(), 1u);
}

TEST_F(BoardScene, BoardStandsStillUntilStartThenScrollsAtItsSpeed) {
    // Long enough that the first star's speed step is still far off after the measured second.
    openRows(Rows(400, row()));
    tv::Detection::dontCheckFail = true;  // the unplayed tiles pass the end bar unheeded
    engine::Transform& line = controller->lineRoot->transform();
    panel().speedExtra = 3000;  // whatever the factor, nothing moves before the start
    runner.frames(30);
    EXPECT_EQ(line.localPosition().y, 0);
    panel().speedExtra = 2200;

    auto* dead = tv::DeadLandTouchScript::instance.get();
    // When no instance is registered, the test makes one and registers it itself, so that there is
    // something for the start to switch off.
    if (!dead) {
        dead = &eng().createObject("DeadLand").addComponent<tv::DeadLandTouchScript>();
        tv::DeadLandTouchScript::instance = dead->ref<tv::DeadLandTouchScript>();
    }
    dead->active = true;
    eng().time().timeScale = 0;  // the start sets the time scale to 1 even from 0
    engine::GameObject& guard = object("StartDefender");
    EXPECT_TRUE(guard.activeInHierarchy());
    // The finger is still down when the checks below run: the game starts on the press, not on the
    // release.
    runner.press(0, centreOf(startFace()));
    runner.frame();
    EXPECT_TRUE(panel().gameStarted);
    EXPECT_EQ(eng().time().timeScale, 1);
    EXPECT_FALSE(guard.activeInHierarchy());
    EXPECT_FALSE(dead->active);
    runner.release(0, {0, 0});
    runner.frames(80);  // the smoothed frame time, 0 while frozen, settles on the steady 1/60 s

    const float before = line.localPosition().y;
    runner.frame();
    // The line moves downwards, so the earlier position minus the later one is positive.
    const float perFrame = before - line.localPosition().y;
    EXPECT_NEAR(perFrame, tv::MovePanel::camSpeed * 2200 / 60, 1e-3);
    // In the line root's own units: 1190.74 x 1.2 a second, a long tile's length at the song's
    // speed.
    const float start = line.localPosition().y;
    runner.frames(60);
    // The position is in the parent's units; dividing by the line's own scale gives the distance
    // in the units in which the tiles are laid out. Sixty frames are one second, so about 1428.9
    // is expected.
    EXPECT_NEAR((start - line.localPosition().y) / line.localScale().y, 1190.74 * 1.2, 0.5);
}

TEST_F(BoardScene, FirstRowEntersFromTheTopWithinASecondOfTheStart) {
    openRows(Rows(20, row()));
    const tv::NoteSimple& first = *tiles()[0];
    // The edge is worked out afresh on each call because the tile moves with the line. It lies
    // half a tile below the centre, so it is the first part of the tile to cross the top of the
    // screen at 1920.
    auto bottomEdge = [&] {
        return runner.screenPointOf(first.gameObject(), {0, -tv::kShortTileHeight / 2, 0}).y;
    };
    EXPECT_GT(bottomEdge(), 1920);
    startGame();
    // The limit is in frames: 60 of them make the one second allowed.
    EXPECT_TRUE(runner.runUntil([&] { return bottomEdge() < 1920; }, 60));
}

// The second star's speed wins when both stars are held, and the first endless stage leaves the
// speed alone even with both.
TEST_F(BoardScene, SpeedStepsOutsideTheEndlessStages) {
    struct Case {
        bool star1, star2, endless1;
        float speed;
    };
    openRows(Rows(5, row()));
    for (const Case c : {Case{true, false, false, 2400}, Case{false, true, false, 2600},
                         Case{true, true, false, 2600}, Case{true, true, true, 2200}}) {
        // Put back for each case, or the speed reached by the case before would hide a step that
        // did not happen.
        panel().speedExtra = 2200;
        controller->starforspped1 = c.star1;
        controller->starforspeed2 = c.star2;
        progress->setStage(c.endless1 ? tv::RunStage::Endless1 : tv::RunStage::Song);
        runner.frame();
        EXPECT_EQ(panel().speedExtra, c.speed) << c.star1 << c.star2 << c.endless1;
    }
}

TEST_F(BoardScene, EndlessStagesClimbHalfAUnitAFrameToJustAboveTheirCaps) {
    openRows(Rows(5, row()));
    engine::GameObject& bars = eng().createObject("CrownBars");
    auto& bar = bars.addComponent<engine::Image>();
    bar.setFillAmount(0);
    // One bar stands in for all three crown bars, so a single fill amount governs the climb in
    // whichever stage is set. It starts empty because a full bar stops the climb.
    panel().hatsfiller1 = panel().hatsfiller2 = panel().hatsfiller3 = bar.ref<engine::Image>();
    panel().speedExtra = 2600;
    logic->endlessstartedbytolvek = true;
    progress->setStage(tv::RunStage::Endless1);
    // 600 frames at half a unit are 300, which takes 2600 exactly to 2900. The cap itself does not
    // yet stop the climb, so one more frame adds the last half unit, and then the speed holds.
    runner.frames(600);
    EXPECT_FLOAT_EQ(panel().speedExtra, 2900);
    runner.frame();
    EXPECT_FLOAT_EQ(panel().speedExtra, 2900.5f);
    runner.frames(10);
    EXPECT_FLOAT_EQ(panel().speedExtra, 2900.5f);

    progress->setStage(tv::RunStage::Endless2);
    // From 2900.5 to 3200.5 takes 600 frames; the other 100 show that the speed stays there.
    runner.frames(700);
    EXPECT_FLOAT_EQ(panel().speedExtra, 3200.5f);
    progress->setStage(tv::RunStage::Endless3);
    bar.setFillAmount(1);  // a full crown bar stops the climb
    // The third stage allows up to 3500.5, so at 3200.5 the full bar is the one thing holding the
    // speed back.
    runner.frames(10);
    EXPECT_FLOAT_EQ(panel().speedExtra, 3200.5f);
    bar.setFillAmount(0.5f);
    runner.frames(700);
    EXPECT_FLOAT_EQ(panel().speedExtra, 3500.5f);
}

TEST_F(BoardScene, FirstEndlessStageTakesThePanelBackOnce) {
    openRows(Rows(5, row()));
    startGame();
    runner.frames(30);
    engine::Transform& line = controller->lineRoot->transform();
    // The panel must already have moved, or its return to the origin could not be told from
    // standing still.
    ASSERT_LT(line.localPosition().y, 0);
    progress->setStage(tv::RunStage::Endless1);
    logic->endlessstartedbytolvek = true;
    runner.frame();
    EXPECT_LT(line.localPosition().y, 0);  // back at the origin, then one frame's movement
    EXPECT_GT(line.localPosition().y, -100);
    EXPECT_TRUE(panel().resetPanelPos);
    runner.frames(30);
    const float y = line.localPosition().y;
    progress->setStage(tv::RunStage::Endless2);
    runner.frame();
    // A second return would have put the line back near 0, above the place it had reached after 30
    // more frames.
    EXPECT_LT(line.localPosition().y, y);  // no second return
}

TEST_F(BoardScene, EndlessStageGeneratesTheSongThreeSecondsLater) {
    const Rows rows = {row(), row(), longRow(0.5f), row()};
    openRows(rows);
    const std::size_t songTiles = tiles().size();
    // The mark from the first pass is cleared, so finding it set again below proves that this call
    // made it.
    rows.back()->lastile = false;
    // The stage is set before PrepareNewGame because it decides the path: in the song stage the
    // tiles are placed within the call, in an endless stage they come after the delay.
    progress->setStage(tv::RunStage::Endless1);
    controller->panneldeactivation();
    logic->PrepareNewGame();
    // Nothing is placed now; the last row is marked at once.
    EXPECT_EQ(tiles().size(), songTiles);
    EXPECT_TRUE(rows.back()->lastile);
    EXPECT_EQ(logic->numTileGenerated, 0);

    eng().time().timeScale = 0;  // a frozen game does not count towards the delay
    runner.seconds(5);
    EXPECT_EQ(tiles().size(), songTiles);
    eng().time().timeScale = 1;
    // 2.9 seconds stop just short of the three-second delay and the 0.2 below go past it. Had the
    // five frozen seconds counted, the tiles would be here already.
    runner.seconds(2.9);
    EXPECT_EQ(tiles().size(), songTiles);
    EXPECT_FALSE(logic->endlessstartedbytolvek);
    runner.seconds(0.2);
    const auto placed = tiles();
    ASSERT_EQ(placed.size(), songTiles + rows.size());
    // The song's tiles are still in the list, so the first tile of the new pass comes right after
    // them.
    const tv::NoteSimple& first = *placed[songTiles];
    EXPECT_EQ(first.indexColumn, 0);
    EXPECT_EQ(first.tileIndex, 0);
    EXPECT_EQ(first.pass, 1);
    // The sum is 1921, against 1821 in the first pass: the endless base is 1000 where the song's
    // was 900.
    EXPECT_FLOAT_EQ(first.transform().localPosition().y, 1000 + 750 + 161 + 10);
    EXPECT_TRUE(logic->endlessstartedbytolvek);
    EXPECT_TRUE(controller->maintilespannel->activeSelf());
    EXPECT_EQ(controller->lstTile.get(), &placed.back()->gameObject());
    EXPECT_EQ(placed.back()->gameObject().tag(), "LastTile");
}

TEST_F(BoardScene, SceneEnteredFrozenRunsAndRetryStartsTheSongAgain) {
    openRows(Rows(5, row()));
    startGame();
    eng().time().timeScale = 0;  // as the results leave it
    controller->Retry();
    runner.frame();
    EXPECT_EQ(eng().time().timeScale, 1);
    // The retry replaces the scene, so the controller and logic held from before must be looked up
    // again before use.
    controller = tv::TolvekGameUIController::Instance();
    logic = eng().findObjectOfType<tv::TolvekGamePlay>();
    ASSERT_NE(logic, nullptr);
    EXPECT_FALSE(controller->gameStarted);
    // No press is sent: after a retry the game has to start by itself, within 120 frames.
    EXPECT_TRUE(runner.runUntil([&] { return controller->gameStarted; }, 120));
    EXPECT_FALSE(tiles().empty());
}

TEST_F(BoardScene, MissingSongShowsWhyAndTheWayBackWithNoBoard) {
    tv::scenes::registerScenes(eng());
    tv::writeText(eng().store(), tv::StoredKeys::Levels, "no-such-song");
    eng().loadSceneNow(tv::scenes::kGameplayScene);
    runner.seconds(2);
    for (const char* name : {"BoardBackground", "StartFace", "StartDefender", "LineRoot"})
        EXPECT_EQ(eng().findObject(name), nullptr) << name << " is shown";
    const auto* status = object("SongStatus").getComponent<engine::Text>();
    EXPECT_NE(status->text.find("cannot be played"), std::string::npos);
    engine::GameObject& back = object("BackToSongs");
    // A ray at the button's centre must hit the button itself, which shows that nothing lies over
    // it and takes the tap meant for it.
    EXPECT_EQ(eng().events().raycast(centreOf(back)), &back);
    tapAt(0, centreOf(back));
    EXPECT_EQ(eng().activeSceneIndex(), tv::scenes::kMenuScene);
}

}  // namespace
