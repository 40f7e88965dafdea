// A board whose song is long: what a frame visits does not grow with the song. The tiles' colliders
// come on as they near the view, the rows beyond the first slice are placed over the frames after,
// and the hands find the tiles over the board without walking the song.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "board_scene.h"
#include "engine/physics2d.h"
#include "engine/play_targets.h"
#include "fail/Detection.h"
#include "harness/play_driver.h"

using namespace board_test;

namespace {

using Rows = std::vector<std::shared_ptr<tv::TileData>>;

// Short rows with a long one every fifth.
Rows mixedRows(int n) {
    Rows rows;
    for (int i = 0; i < n; ++i) rows.push_back(i % 5 == 4 ? longRow(0.5f) : row());
    return rows;
}

bool collidersOn(const tv::NoteSimple& tile) {
    return tile.tileBx->enabled() && tile.ownBx->enabled();
}

// The colliders the trigger physics holds do not grow with the song, and a tile far above gets
// its colliders back by the time it comes down to the board.
TEST_F(BoardScene, OnlyTilesNearTheViewHaveColliders) {
    std::vector<int> counts;
    for (const int n : {200, 1500}) {
        BoardRun run;
        run.openRows(mixedRows(n));
        const auto placed = run.tiles();
        ASSERT_EQ(placed.size(), static_cast<std::size_t>(n));
        counts.push_back(run.eng().physics().colliderCount());
        EXPECT_TRUE(collidersOn(*placed.front())) << n;
        EXPECT_FALSE(collidersOn(*placed.back())) << n;
    }
    EXPECT_EQ(counts[0], counts[1]);
    EXPECT_LT(counts[0], 100);

    // Tile 60 comes down with its colliders on; the end bar is told to let every tile pass.
    openRows(mixedRows(200));
    tv::NoteSimple& far = *tiles()[60];
    ASSERT_FALSE(collidersOn(far));
    tv::Detection::dontCheckFail = true;
    startGame();
    ASSERT_TRUE(runUntilCentreBelow(far, 1.0f, 3000));
    EXPECT_TRUE(collidersOn(far));
    tv::Detection::dontCheckFail = false;
}

// A pressed tile has no collider, and one pressed while its colliders wait never gets them.
TEST_F(BoardScene, APressedTileStaysWithoutColliders) {
    openRows(mixedRows(200));
    for (tv::NoteSimple* tile : {tiles()[0], tiles()[150]}) {
        tile->DeActCollider();
        controller->KeepCollidersNearView();
        EXPECT_FALSE(tile->tileBx->enabled());
        EXPECT_FALSE(tile->ownBx->enabled());
    }
    tv::NoteSimple& far = *tiles()[150];
    tv::Detection::dontCheckFail = true;
    startGame();
    ASSERT_TRUE(runUntilCentreBelow(far, 1.0f, 3000));
    EXPECT_FALSE(collidersOn(far));
    tv::Detection::dontCheckFail = false;
}

// Rows beyond the first slice are placed in the frames after, in order, and the last of them is
// marked as the set's last tile once it is placed.
TEST_F(BoardScene, ALongSongIsPlacedASliceAFrame) {
    const int n = tv::TolvekGamePlay::kRowsPerFrame * 2 + 10;
    const Rows rows = mixedRows(n);
    openRows(rows);
    EXPECT_EQ(controller->GetCountNoteActive(), tv::TolvekGamePlay::kRowsPerFrame);
    EXPECT_FALSE(rows.back()->lastile);
    runner.frame();
    EXPECT_EQ(controller->GetCountNoteActive(), tv::TolvekGamePlay::kRowsPerFrame * 2);
    runner.frame();
    const auto placed = tiles();
    ASSERT_EQ(placed.size(), static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < placed.size(); ++i) {
        ASSERT_EQ(placed[i]->tileIndex, static_cast<int>(i));
        if (i > 0) {
            ASSERT_GT(placed[i]->transform().localPosition().y,
                      placed[i - 1]->transform().localPosition().y);
        }
    }
    EXPECT_TRUE(rows.back()->lastile);
    EXPECT_EQ(placed.back()->gameObject().tag(), "LastTile");
    EXPECT_EQ(controller->lstTile.get(), &placed.back()->gameObject());
}

// What the hands see every frame: every pressable tile, and every tile whose centre is over the
// board, as the whole list has them.
TEST(LongBoardHands, TheReachableTilesAreAllThatCanBePressed) {
    engine::HeadlessRunner runner(seeded());
    engine::Engine& e = runner.engine();
    tv::scenes::registerScenes(e);
    tv::writeText(e.store(), tv::StoredKeys::Levels, "twinkle");
    engine::PlayDriver driver(e, {}, true);
    e.loadSceneNow(tv::scenes::kGameplayScene);
    auto* logic = e.findObjectOfType<tv::TolvekGamePlay>();
    ASSERT_NE(logic, nullptr);
    ASSERT_TRUE(runner.runUntil([&] { return logic->listTilesData != nullptr; }, 120));
    logic->listTilesData = std::make_shared<tv::TileList>(mixedRows(600));
    auto key = [](const engine::PlayTile& t) { return std::pair{t.pass, t.index}; };
    int checked = 0;
    for (int frame = 0; frame < 1500; ++frame) {
        driver.beforeFrame(runner.elapsed());
        runner.frame();
        if (frame % 25) continue;
        const engine::PlayTargets* targets = e.playTargets();
        ASSERT_NE(targets, nullptr);
        const std::vector<engine::PlayTile> all = targets->tiles();
        const std::optional<engine::Rect> board = targets->boardRect();
        std::set<std::pair<int, int>> reachable;
        for (const engine::PlayTile& t : targets->reachableTiles()) reachable.insert(key(t));
        EXPECT_EQ(targets->hasTiles(), !all.empty()) << frame;
        for (const engine::PlayTile& t : all) {
            const bool over = board && board->contains(t.screen);
            if (t.pressable || over) {
                EXPECT_TRUE(reachable.count(key(t))) << frame << ": tile " << t.index;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 100);
    // The autoplayer played it all so far without a miss.
    EXPECT_FALSE(tv::Detection::dontCheckFail);
    EXPECT_GT(driver.autoplayer().pressesMade(), 50);
}

}  // namespace
