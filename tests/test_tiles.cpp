// Short and long tiles through the real gameplay scene: placement, what a press gives, the hold
// bar, what the end bar meets, and the last tile's dispatch with its timings.
#include <gtest/gtest.h>

#include "board_scene.h"
#include "common/BoardGeometry.h"
#include "engine/ui_events.h"
#include "field/TileButton.h"
#include "sound/MidiPlayer.h"

using namespace board_test;
using tv::TileType;

namespace {

using Rows = std::vector<std::shared_ptr<tv::TileData>>;

TEST_F(BoardScene, SetupPlacesAShortTileOnTheTileBeforeIt) {
    openRows({row()});
    struct Case {
        int height;
        float lastPos, lastHeight;
        float y;
    };
    // y = previous height x 0.5 + previous y + own height / 2 (whole units) + 10.
    for (const Case c :
         {Case{322, 1000, 322, 1332}, Case{322, 2000, 700, 2521}, Case{323, 1000, 322, 1332}}) {
        // In the first case 161 + 1000 + 161 + 10 = 1332. Height 323 gives the same, as its half
        // is cut to 161; the second case gives 350 + 2000 + 161 + 10 = 2521.
        tv::NoteSimple* tile = controller->PopSimple("t");
        ASSERT_NE(tile, nullptr);
        tile->Setup(row(), {}, 5, 2, c.height, c.lastPos, c.lastHeight);
        EXPECT_EQ(tile->transform().localPosition(), (engine::Vec3{90, c.y, 0})) << c.height;
        EXPECT_EQ(tile->height, c.height);
        EXPECT_EQ(tile->tileIndex, 5);
        // Setup adds the tile as the line root's last child, after the tiles placed before it.
        EXPECT_EQ(&controller->lineRoot->child(controller->lineRoot->childCount() - 1),
                  &tile->gameObject());
    }
    // Column 4: placed under the line root, but where it stood while parked.
    tv::NoteSimple* parked = controller->PopSimple("t");
    // Taken before Setup, since the change of parent must keep the world position while the local
    // one may change.
    const engine::Vec3 world = parked->transform().position();
    parked->Setup(row(), {}, 0, 4, 322, 1000, 322);
    EXPECT_EQ(parked->transform().parent(), &controller->lineRoot->transform());
    EXPECT_NEAR(parked->transform().position().y, world.y, 1e-3);
    // A row of another type is placed but keeps its height; a bonus tile keeps its row.
    tv::NoteSimple* other = controller->PopSimple("t");
    other->Setup(row(TileType::Bonus), {}, 0, 1, 322, 0, 0);
    EXPECT_EQ(other->height, 0);
    EXPECT_TRUE(other->IsClickable());
    other->isBonus = true;
    other->Setup(row(), {}, 9, 1, 322, 0, 0);
    EXPECT_EQ(other->tileIndex, 0);
    EXPECT_EQ(other->data->type, TileType::Bonus);
}

// A long tile's length is its duration times 1190.74, capped at 700, and `height` is that cut to
// whole units: 0.25 gives 297.685 and so 297, while 0.8 would give 952.6 and gets 700. A duration
// of 0 gives an empty tile.
TEST_F(BoardScene, LongTileLengthFollowsItsRowUpTo700) {
    struct Case {
        float duration;
        int height;
    };
    // Twinkle's first row: 644 units in the tile's own single precision (643.99999 in double).
    const Case cases[] = {{0.25f, 297},   {0.5f, 595}, {0.54084015f, 644},
                          {0.5879f, 700}, {0.8f, 700}, {0, 0}};
    Rows rows;
    for (const Case& c : cases) rows.push_back(longRow(c.duration));
    openRows(rows);
    const auto placed = tiles();
    ASSERT_EQ(placed.size(), std::size(cases));
    for (std::size_t i = 0; i < placed.size(); ++i) {
        auto* multi = dynamic_cast<tv::NoteMulti*>(placed[i]);
        ASSERT_NE(multi, nullptr);
        EXPECT_EQ(multi->height, cases[i].height) << cases[i].duration;
        // The rectangles keep the fraction that `height` drops, so they are compared with the
        // uncut length. The blocker covers half of it.
        const float length = std::min(cases[i].duration * 1190.74f, 700.0f);
        EXPECT_NEAR(multi->transform().rectSize().y, length, 1e-3);
        EXPECT_NEAR(multi->sliderRect->transform().rectSize().y, length, 1e-3);
        EXPECT_NEAR(multi->blocker->transform().rectSize().y, length / 2, 1e-3);
    }
}

// How much of a tile is left on the board (screen pixels above the bottom edge, over its height).
float shareLeft(const BoardRun& run, const tv::NoteSimple& tile) {
    // With the top at 100 and the bottom at -300 the result is 100 / 400 = 0.25. It is above 1
    // while the whole tile is over the edge, and negative once the top has gone below it.
    const float h = tile.transform().rectSize().y;
    const float top = run.runner.screenPointOf(tile.gameObject(), {0, h / 2, 0}).y;
    const float bottom = run.runner.screenPointOf(tile.gameObject(), {0, -h / 2, 0}).y;
    return top / (top - bottom);
}

struct PlayedBoard : BoardScene {
    int wrongTaps = 0;

    // Rows of our own with the piano loaded, sound and vibration on, play started.
    void play(Rows rows, bool sound = true, bool vibration = true) {
        // The settings are stored before the rows open, so the board starts with them in place.
        tv::writeInt(eng().store(), tv::StoredKeys::Sound, sound ? 1 : 0);
        tv::writeInt(eng().store(), tv::StoredKeys::Vibration, vibration ? 1 : 0);
        openRows(std::move(rows));
        // Play waits for the piano, as a press before it is ready could not be counted on to
        // sound.
        ASSERT_TRUE(
            runner.runUntil([] { return tv::MidiPlayer::Instance()->IsInitialized(); }, 600));
        // The background gets the presses that no tile takes, so this counts wrong taps.
        object("BoardBackground").getComponent<engine::EventTrigger>()->addPress([this] {
            ++wrongTaps;
        });
        startGame();
    }
    const std::vector<engine::RecordedVibration>& vibrations() {
        return runner.platform().recordingVibrator().vibrations;
    }
};

TEST_F(PlayedBoard, ShortTapScoresSoundsFlashesAndVibrates) {
    play({row(), row(), row()});
    tv::NoteSimple& tile = *tiles()[0];
    ASSERT_TRUE(runUntilCentreBelow(tile, 0.5f));
    // Counted just before the press, so that sounds made earlier do not enter the comparison.
    const std::size_t sounds = runner.playedSounds().size();
    runner.press(0, centreOf(tile.gameObject()));
    runner.frame();
    EXPECT_EQ(score(), 1);
    EXPECT_EQ(logic->numTileConsumed, 1);
    EXPECT_TRUE(tile.GetFinish());
    EXPECT_FALSE(tile.IsClickable());
    EXPECT_FALSE(tile.Tilebg->activeSelf());
    EXPECT_TRUE(tile.effectimg->activeSelf());
    EXPECT_EQ(runner.playedSounds().size(), sounds + 1);
    EXPECT_EQ(runner.playedSounds().back().clip, "60");
    ASSERT_EQ(vibrations().size(), 1u);
    EXPECT_EQ(vibrations()[0], (engine::RecordedVibration{50, false}));
    runner.release(0, {0, 0});
    // The two waits bracket the flash: it is still showing after 0.25 s and gone 0.1 s later, with
    // its colour left black.
    runner.seconds(0.25);
    EXPECT_TRUE(tile.effectimg->activeSelf());
    runner.seconds(0.1);
    EXPECT_FALSE(tile.effectimg->activeSelf());
    EXPECT_EQ(tile.effectimg->getComponent<engine::Image>()->color, engine::Color::black());
    EXPECT_EQ(wrongTaps, 0);
}

TEST_F(PlayedBoard, WithSoundAndVibrationOffATapStillScores) {
    play({row(), row()}, false, false);
    tv::NoteSimple& tile = *tiles()[0];
    ASSERT_TRUE(runUntilCentreBelow(tile, 0.5f));
    const std::size_t sounds = runner.playedSounds().size();
    tapAt(0, centreOf(tile.gameObject()));
    EXPECT_EQ(score(), 1);
    EXPECT_EQ(runner.playedSounds().size(), sounds);
    EXPECT_TRUE(vibrations().empty());
}

TEST_F(PlayedBoard, APressOnAPressedTileReachesNothing) {
    play({row(), longRow(0.5f), row(), row()});
    for (tv::NoteSimple* tile : {tiles()[0], tiles()[1]}) {
        ASSERT_TRUE(runUntilCentreBelow(*tile, 0.5f));
        const int before = score();
        tapAt(0, centreOf(tile->gameObject()));
        // A long tile pays its 3 points at the press, a short one pays 1.
        const int worth = tile->isLongNote ? 3 : 1;
        EXPECT_EQ(score(), before + worth);
        const int consumed = logic->numTileConsumed;
        // A played tile still catches the ray, itself or through a child or grandchild, but no
        // press handler is found from there. The second press is therefore swallowed: it neither
        // scores nor falls through to the board as a wrong tap.
        engine::GameObject* hit = eng().events().raycast(centreOf(tile->gameObject()));
        ASSERT_NE(hit, nullptr);
        EXPECT_TRUE(hit == &tile->gameObject() || hit->parent() == &tile->gameObject() ||
                    hit->parent()->parent() == &tile->gameObject());
        EXPECT_EQ(engine::EventSystem::findHandler(hit, engine::kPointerDown), nullptr);
        tapAt(1, centreOf(tile->gameObject()));
        EXPECT_EQ(score(), before + worth);
        EXPECT_EQ(logic->numTileConsumed, consumed);
        // The list runs over both passes of the loop: 1 after the short tile, 2 after the long
        // one, with nothing added by the repeated presses.
        EXPECT_EQ(vibrations().size(), static_cast<std::size_t>(tile->isLongNote ? 2 : 1));
    }
    EXPECT_EQ(wrongTaps, 0);
    // Beside a tile lies the board: that press is the wrong tap.
    const tv::NoteSimple& next = *tiles()[2];
    ASSERT_TRUE(runUntilCentreBelow(next, 0.8f));
    // The column two further on, wrapping at 4, is free at this height. For column 1 that is 3,
    // whose centre is 3.5 x 270 = 945 pixels.
    const float otherColumn = static_cast<float>((next.indexColumn + 2) % 4) + 0.5f;
    runner.press(2, {otherColumn * 270, centreOf(next.gameObject()).y});
    runner.frame();
    EXPECT_EQ(wrongTaps, 1);
}

TEST_F(PlayedBoard, TwoFingersPressTwoTilesInOneFrame) {
    play({row(), row(), row()});
    // Waiting for the second tile, which comes in above the first, leaves both on the board. Both
    // presses are queued before the one frame that must handle them.
    ASSERT_TRUE(runUntilCentreBelow(*tiles()[1], 0.9f));
    runner.press(0, centreOf(tiles()[0]->gameObject()));
    runner.press(1, centreOf(tiles()[1]->gameObject()));
    runner.frame();
    EXPECT_EQ(score(), 2);
    EXPECT_TRUE(tiles()[0]->GetFinish());
    EXPECT_TRUE(tiles()[1]->GetFinish());
}

// Frames, counted from the press, that a held bar takes to fill.
int framesToFill(BoardRun& run) {
    auto* multi = dynamic_cast<tv::NoteMulti*>(run.tiles()[0]);
    auto* bar = multi->gameObject().getComponent<tv::TileButton>();
    EXPECT_TRUE(run.runUntilCentreBelow(*multi, 0.6f));
    run.runner.press(0, run.centreOf(multi->gameObject()));
    int frames = 0;
    // The limit of 100 frames ends the loop if the bar never finishes.
    while (!bar->finishClick && frames < 100) {
        run.runner.frame();
        ++frames;
    }
    EXPECT_EQ(run.score(), 3);
    EXPECT_TRUE(bar->clicked);
    // A bar that ended short of full gives a negative count, which cannot match an expected one.
    return bar->tileSlider->value() == 1 ? frames : -frames;
}

TEST(HoldBar, FillsPerFrameUntilFull) {
    struct Case {
        double frameTime;
        int frames;
    };
    // Doubling the frame time does not halve the count, because a frame adds its own time plus
    // camSpeed / 50, a part that does not depend on the frame's length.
    for (const Case c : {Case{1.0 / 60, 21}, Case{1.0 / 30, 16}}) {
        // The frame time is fixed when the run is built, so each case needs a run of its own.
        BoardRun run(seeded(7, c.frameTime));
        run.openRows({longRow(0.8f), row()});
        run.startGame();
        EXPECT_EQ(framesToFill(run), c.frames) << c.frameTime;
    }
}

TEST(HoldBar, ReleaseStopsTheBarWhereItIs) {
    BoardRun run;
    run.openRows({longRow(0.8f), row()});
    run.startGame();
    tv::NoteSimple& tile = *run.tiles()[0];
    auto* bar = tile.gameObject().getComponent<tv::TileButton>();
    ASSERT_TRUE(run.runUntilCentreBelow(tile, 0.6f));
    run.runner.press(0, run.centreOf(tile.gameObject()));
    run.runner.frames(3);
    EXPECT_EQ(run.score(), 3);  // all of it at the press
    run.runner.release(0, {0, 0});
    run.runner.frame();
    EXPECT_TRUE(bar->finishClick);
    const float kept = bar->tileSlider->value();
    // Three held frames, each adding its time plus the fixed part, and nothing from the frame
    // after the release.
    EXPECT_NEAR(kept, 3 * (1.0f / 60 + tv::MovePanel::camSpeed / 50), 1e-4);
    run.runner.press(1, {10, 10});  // held again later: a finished bar never fills again
    run.runner.frames(10);
    EXPECT_EQ(bar->tileSlider->value(), kept);
    EXPECT_EQ(bar->fillIamge->color.a, 1);
    EXPECT_EQ(run.score(), 3);
}

TEST(EndBar, AnUnplayedTileFailsOnceLessThanAQuarterIsLeft) {
    for (const auto& first : {row(), longRow(0.5f)}) {
        BoardRun run;
        // The second row keeps the first tile from being the last one, which would meet the bar
        // under the tag "LastTile".
        run.openRows({first, row()});
        EndBarProbe& probe = run.probeEndBar();
        run.startGame();
        const tv::NoteSimple& tile = *run.tiles()[0];
        std::vector<float> shares;  // after each frame
        ASSERT_TRUE(run.runner.runUntil(
            [&] {
                // The frame in which the probe first reports is not recorded, so `shares.back()`
                // belongs to the frame before it. Reading two entries further back is why at least
                // three are required.
                if (!probe.tags.empty()) return true;
                shares.push_back(shareLeft(run, tile));
                return false;
            },
            600));
        // The fixed step of this frame saw the tile as the last frame left it: under a quarter
        // left, and at least a quarter at the step before (two frames at most at 60 a second).
        ASSERT_GE(shares.size(), 3u);
        EXPECT_LT(shares.back(), 0.25f) << tile.isLongNote;
        EXPECT_GE(shares[shares.size() - 3], 0.25f) << tile.isLongNote;
        EXPECT_EQ(probe.tags[0], "Tile");
    }
}

TEST_F(PlayedBoard, ATileCanBePressedWhileAQuarterOfItIsLeft) {
    play({row(), longRow(0.5f), row(), row()});
    for (std::size_t i : {0u, 1u}) {
        const tv::NoteSimple& tile = *tiles()[i];
        // For the long tile of about 595 units a frame's share is 25 / 595 = 0.042, so the wait
        // ends once less than 0.292 is left. One frame scrolls less than that share, which leaves
        // at least the quarter checked next.
        const float h = tile.transform().rectSize().y;
        // The last frame before one more frame's scrolling (about 24 units) leaves less.
        const float frameShare = 25 / h;
        ASSERT_TRUE(
            runner.runUntil([&] { return shareLeft(*this, tile) - frameShare < 0.25f; }, 600));
        ASSERT_GE(shareLeft(*this, tile), 0.25f);
        const int before = score();
        // With a quarter left, the visible part runs from 0.25 to 0.5 of the height above the
        // centre, so a press at 0.4 lands on it.
        tapAt(0, runner.screenPointOf(tile.gameObject(), {0, h * 0.4f, 0}));
        EXPECT_EQ(score(), before + (tile.isLongNote ? 3 : 1)) << i;
    }
    EXPECT_EQ(wrongTaps, 0);
}

TEST_F(PlayedBoard, PlayedTilesPassTheEndBarUnseen) {
    play({row(), longRow(0.5f), row()});
    EndBarProbe& probe = probeEndBar();
    for (std::size_t i : {0u, 1u}) {
        ASSERT_TRUE(runUntilCentreBelow(*tiles()[i], 0.4f));
        tapAt(0, centreOf(tiles()[i]->gameObject()));
    }
    // A share below -0.1 puts the top of the long tile a tenth of its height under the edge, so by
    // then both played tiles have gone past the bar.
    ASSERT_TRUE(runner.runUntil([&] { return shareLeft(*this, *tiles()[1]) < -0.1f; }, 600));
    EXPECT_TRUE(probe.tags.empty());
    EXPECT_EQ(score(), 4);
}

// The single row makes its tile both the first and the last, and the tag for the last must be the
// one reported first.
TEST_F(BoardScene, AMissedLastTileMeetsTheEndBarAsTheLastTileFirst) {
    openRows({row()});
    EndBarProbe& probe = probeEndBar();
    startGame();
    ASSERT_TRUE(runner.runUntil([&] { return !probe.tags.empty(); }, 600));
    EXPECT_EQ(probe.tags[0], "LastTile");
}

struct LastTile : BoardScene {
    engine::GameObject* results = nullptr;

    void prepare(Rows rows) {
        openRows(std::move(rows));
        results = &eng().createObject("Results");
        // The panel starts hidden, so finding it active later shows that the run has ended.
        results->setActive(false);
        progress->gameoverpan = results->ref();
    }
};

TEST_F(LastTile, DispatchFollowsTheEndlessStage) {
    struct Case {
        tv::RunStage stage;
        bool announced;
    };
    prepare({row()});
    tv::NoteSimple& last = *tiles()[0];
    for (const Case c : {Case{tv::RunStage::Song, true}, Case{tv::RunStage::Endless1, true},
                         Case{tv::RunStage::Endless2, true}, Case{tv::RunStage::Endless3, false},
                         Case{tv::RunStage::Ended, false}}) {
        progress->setStage(c.stage);
        // The flag stays set once a press has announced a stage, so it is cleared before each
        // case.
        progress->thirdeffect = false;
        last.PressForPc();
        EXPECT_EQ(progress->thirdeffect, c.announced) << static_cast<int>(c.stage);
        // The same tile is pressed again for the next stage, so routines started by this press
        // must not run on into that case.
        last.stopAllRoutines();
    }
}

TEST_F(LastTile, FinalStageEndsTheRunInRealTime) {
    struct Case {
        bool longTile;
        double seconds;
    };
    for (const Case c : {Case{false, 2}, Case{true, 4}}) {
        // Ending the run leaves the time scale at 0, so each case plays on a fresh board.
        BoardRun run;
        run.openRows({c.longTile ? longRow(0.5f) : row()});
        engine::GameObject& pan = run.eng().createObject("Results");
        pan.setActive(false);
        run.progress->gameoverpan = pan.ref();
        run.progress->setStage(tv::RunStage::Endless3);
        run.startGame();
        tv::NoteSimple& last = *run.tiles()[0];
        ASSERT_TRUE(run.runUntilCentreBelow(last, 0.5f));
        run.runner.press(0, run.centreOf(last.gameObject()));
        run.runner.frame();
        EXPECT_FALSE(run.progress->thirdeffect);
        run.eng().time().timeScale = 0;  // frozen meanwhile: the wait is in real time
        // The checks stand 0.05 s before and after the expected moment: 2 s for a short tile, 4 s
        // for a long one.
        run.runner.seconds(c.seconds - 0.05);
        EXPECT_FALSE(pan.activeSelf()) << c.longTile;
        // Set back to 1 so that the 0 found at the end must come from the end of the run and not
        // from the freeze above.
        run.eng().time().timeScale = 1;
        run.runner.seconds(0.1);
        EXPECT_TRUE(pan.activeSelf()) << c.longTile;
        EXPECT_EQ(run.eng().time().timeScale, 0);
    }
}

}  // namespace
