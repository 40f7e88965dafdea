// The run's score: the store is the live score, every scoring press punches it and every fifth
// plays a celebration; the best score; the keyed tallies of Counter.
#include <gtest/gtest.h>

#include "engine/tween_animation.h"
#include "run_scene.h"

using namespace runtest;

namespace {

// Goes by each group's own active flag and passes over an empty slot.
int celebrationsShown(RunProgress& c) {
    int n = 0;
    for (const auto& group : c.animsArray)
        if (group && group->activeSelf()) ++n;
    return n;
}

// Clears what an earlier press left showing, so that the next count holds only newer celebrations.
// Unlike the count above it needs every slot filled.
void hideCelebrations(RunProgress& c) {
    for (const auto& group : c.animsArray) group->setActive(false);
}

}  // namespace

TEST(Counter, TalliesAndRecords) {
    // Counter's tallies are static and outlast a test, so the case empties them before it reads
    // any.
    Counter::Clear();
    EXPECT_EQ(Counter::GetQuantity(Counter::KeyStar), 0);
    // Count adds to the tally and returns the new total: 0 + 2 = 2, then 2 + 3 = 5.
    EXPECT_EQ(Counter::Count(Counter::KeyStar, 2), 2);
    EXPECT_EQ(Counter::Count(Counter::KeyStar, 3), 5);
    EXPECT_EQ(Counter::GetQuantity("Star"), 5);
    Counter::Remove("Heart");  // absent: nothing changes
    EXPECT_EQ(Counter::GetQuantity("Star"), 5);
    Counter::Remove("Star");
    EXPECT_EQ(Counter::GetQuantity("Star"), 0);

    // A second note under the same key replaces the first: "12" holds 3, not 1 + 3 = 4.
    Counter::AddNote("12", 1);
    Counter::AddNote("12", 3);
    ASSERT_TRUE(Counter::note.has_value());
    EXPECT_EQ(Counter::note->at("12"), 3);
    EXPECT_EQ(Counter::bad, 2);

    Counter::Count(Counter::KeyCrown, 1);
    Counter::Clear();
    EXPECT_EQ(Counter::GetQuantity(Counter::KeyCrown), 0);
    // After Clear the notes are still there to be read, as an empty map and not as a missing
    // value.
    EXPECT_TRUE(Counter::note->empty());
    EXPECT_EQ(Counter::bad, 0);
}

TEST_F(RunScene, ScoreTextReadsTheStoreEveryFrame) {
    EXPECT_EQ(stored(StoredKeys::Score), 0);
    engine::Text* score = hud->scoretext->getComponent<engine::Text>();
    EXPECT_EQ(score->text, "0");
    setStored(StoredKeys::Score, 13);
    runner.frame();
    EXPECT_EQ(score->text, "13");
    // A score below zero is shown as it is stored, not held at 0.
    setStored(StoredKeys::Score, -4);
    runner.frame();
    EXPECT_EQ(score->text, "-4");
}

TEST_F(RunScene, EveryFifthScoringPressPlaysOneCelebration) {
    auto* punch = hud->scoretext->getComponent<engine::TweenAnimation>();
    ASSERT_NE(punch, nullptr);
    ASSERT_EQ(hud->animsArray.size(), 4u);
    EXPECT_EQ(celebrationsShown(*hud), 0);
    // animScore counts the presses since the last celebration: 1 to 4 here, and the fifth press
    // puts it back to 0.
    for (int press = 1; press <= 4; ++press) {
        hud->Scorepuncher();
        EXPECT_TRUE(punch->isPlaying()) << press;
        EXPECT_EQ(celebrationsShown(*hud), 0) << press;
        EXPECT_EQ(hud->animScore, press);
    }
    hud->Scorepuncher();
    EXPECT_EQ(celebrationsShown(*hud), 1);
    EXPECT_EQ(hud->animScore, 0);

    // The fifth press's celebration is still active. Without hiding it, presses 6 to 9 would count
    // 1, and the tenth could not be told from the fifth.
    hideCelebrations(*hud);
    for (int press = 6; press <= 9; ++press) hud->Scorepuncher();
    EXPECT_EQ(celebrationsShown(*hud), 0);
    hud->Scorepuncher();  // the tenth
    EXPECT_EQ(celebrationsShown(*hud), 1);
}

TEST_F(RunScene, ACelebrationShowsEveryChildAndStartsItsAnimation) {
    hud->PlaySpritesAnim();
    // The test does not assume which group was picked, so it looks for the active one.
    GameObject* group = nullptr;
    for (const auto& g : hud->animsArray)
        if (g->activeSelf()) group = g.get();
    ASSERT_NE(group, nullptr);
    for (GameObject* child : group->children()) {
        EXPECT_TRUE(child->activeSelf());
        if (auto* t = child->getComponent<engine::TweenAnimation>()) {
            EXPECT_TRUE(t->isPlaying());
        }
    }
}

TEST_F(RunScene, BestScoreIsOnlyRaised) {
    struct Case {
        int best, score, bestAfter;
    };
    // A higher score replaces the best (10 to 13), an equal one leaves it at 13, and a lower one
    // leaves 20 standing.
    for (Case c : {Case{10, 13, 13}, Case{13, 13, 13}, Case{20, 13, 20}}) {
        setStored(StoredKeys::HighScore, c.best);
        setStored(StoredKeys::Score, c.score);
        // One scene ends its run three times here, so the marks of the run before are put back
        // first.
        deadLand->runOver = false;
        hud->runsScored = 0;
        deadLand->GameOver();
        EXPECT_EQ(stored(StoredKeys::HighScore), c.bestAfter) << c.best << " " << c.score;
        EXPECT_EQ(deadLand->HighScoreText->text, std::to_string(c.bestAfter));
        EXPECT_EQ(deadLand->ScoreText->text, std::to_string(c.score));
    }
}
