// Stars, crowns and the endless stages: the every-frame progress measure with its celebrations
// and speed flags, the stage announcements and starts, the final celebration and the scoring of a
// run, once.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/particle_system.h"
#include "engine/routine.h"
#include "engine/tween_animation.h"
#include "run_scene.h"

using namespace runtest;

namespace {

struct Stages : RunScene {
    engine::Image& bar() { return *hud->progressBar; }

    // A last tile `distance` board units above the camera, measured from there.
    GameObject& markLastTile(float distance) {
        GameObject& last = tile("LastTile", 0);
        last.getComponent<engine::BoxCollider2D>()->setEnabled(false);  // far from the end bar
        placeAboveCamera(last, distance);
        ctl->lstTile = last.ref();
        ctl->totalDist = distance;
        return last;
    }
    // In the camera's own plane, so that the distance is the height above it.
    void placeAboveCamera(GameObject& t, float distance) {
        const Vec3 camera = ctl->noteCamera->transform().position();
        t.transform().setPosition({camera.x, camera.y + distance, camera.z});
    }
    int shownChildren(GameObject* o) {
        int n = 0;
        for (GameObject* c : o->children()) n += c->activeSelf() ? 1 : 0;
        return n;
    }
    // Scores the run from a progress bar at `fill`, with no last tile measured.
    void scoreAt(float fill) {
        ctl->lstTile.reset();
        bar().setFillAmount(fill);
        deadLand->GameOver();
    }
};

// Stands in for the tapped last tile of the final stage: the celebration at once, then, two
// seconds of real time later, the run's end, the suggestions and the frozen board.
class FinalTapStandIn : public engine::Component {
  public:
    void begin() { startRoutine(run()); }

  private:
    engine::Routine run() {
        RunProgress* c = engine().findObjectOfType<RunProgress>();
        c->Hooray();
        co_await engine::WaitForSecondsRealtime{2};
        DeadLandTouchScript::instance->GameOver();
        c->gameoverpan->setActive(true);
        engine::Time::setTimeScale(0);
    }
};

}  // namespace

TEST_F(Stages, StarsAtTheThresholds) {
    struct Case {
        float fill;
        int stars;
    };
    int total = 0;
    for (Case c : {Case{0.0f, 0}, Case{0.29f, 0}, Case{0.30f, 1}, Case{0.749f, 1}, Case{0.75f, 2},
                   Case{0.979f, 2}, Case{0.98f, 3}, Case{1.0f, 3}}) {
        open();
        scoreAt(c.fill);
        total += c.stars;
        EXPECT_EQ(hud->lastRunStars, c.stars) << c.fill;
        EXPECT_EQ(shown(hud->Star1), c.stars >= 1) << c.fill;
        EXPECT_EQ(shown(hud->Star2), c.stars >= 2) << c.fill;
        EXPECT_EQ(shown(hud->Star3), c.stars >= 3) << c.fill;
        EXPECT_EQ(hud->lastRunCrowns, 0);
        EXPECT_EQ(hud->starfortest, 0);
        EXPECT_EQ(stored(StoredKeys::mananscorecounter), total) << c.fill;
        EXPECT_EQ(timeScale(), 0);
        EXPECT_TRUE(shown(hud->gameOver));
    }
    EXPECT_EQ(readInt(store(), StoredKeys::Stars, "twinkle"), 3);
}

TEST_F(Stages, TheSongsBestMarksAreOnlyRaisedButTheTotalsAlwaysGrow) {
    writeInt(store(), StoredKeys::Stars, "twinkle", 3);
    setStored(StoredKeys::mananscorecounter, 7);
    scoreAt(0.8f);
    EXPECT_EQ(readInt(store(), StoredKeys::Stars, "twinkle"), 3);
    EXPECT_EQ(stored(StoredKeys::mananscorecounter), 9);
}

TEST_F(Stages, TheGiftThresholdIsComparedInDoublePrecision) {
    const float nearest = 0.52f;  // 0.51999998...
    ASSERT_LT(static_cast<double>(nearest), 0.52);
    struct Case {
        float fill;
        int gift;
    };
    for (Case c : {Case{0.51f, 0}, Case{nearest, 0}, Case{std::nextafter(nearest, 1.0f), 1},
                   Case{0.9f, 1}}) {
        setStored(StoredKeys::GiftHamper, 0);
        open();
        scoreAt(c.fill);
        EXPECT_EQ(stored(StoredKeys::GiftHamper), c.gift) << c.fill;
    }
}

TEST_F(Stages, CrownsByTheStageTheRunEndsIn) {
    struct Case {
        RunStage stage;
        int crowns;
    };
    int total = 0;
    for (Case c : {Case{RunStage::Endless1, 0}, Case{RunStage::Endless2, 1},
                   Case{RunStage::Endless3, 2}, Case{RunStage::Ended, 3}}) {
        open();
        hud->setSongCompleted(true);
        hud->setStage(c.stage);
        scoreAt(1.0f);  // the song's bar keeps the fill it had when the song ended
        total += c.crowns;
        EXPECT_EQ(hud->lastRunStars, 3);
        EXPECT_EQ(hud->lastRunCrowns, c.crowns) << c.crowns;
        EXPECT_EQ(shown(hud->hatsParentGo), c.crowns > 0);
        EXPECT_EQ(shown(hud->starsParentGo), c.crowns == 0);
        EXPECT_EQ(shown(hud->hat1), c.crowns >= 1);
        EXPECT_EQ(shown(hud->hat2), c.crowns >= 2);
        EXPECT_EQ(shown(hud->hat3), c.crowns >= 3);
        EXPECT_EQ(stored(StoredKeys::hatCounter), total);
        EXPECT_EQ(readInt(store(), StoredKeys::Hats, "twinkle"),
                  std::max(total > 0 ? 1 : 0, c.crowns));
        // The results' layout for a run that reached the endless stages.
        GameObject& results = *hud->gameOver;
        EXPECT_TRUE(results.child(2).child(1).activeSelf());
        EXPECT_FALSE(results.child(2).child(0).activeSelf());
        EXPECT_TRUE(results.child(6).activeSelf());
        EXPECT_TRUE(results.child(7).getComponent<engine::TweenAnimation>()->isPlaying());
        EXPECT_FALSE(results.child(8).activeSelf());
    }
}

TEST_F(Stages, ASongRunShowsTheStarLayoutOfTheResults) {
    scoreAt(0.5f);
    GameObject& results = *hud->gameOver;
    EXPECT_TRUE(results.child(2).child(0).activeSelf());
    EXPECT_FALSE(results.child(2).child(1).activeSelf());
    EXPECT_FALSE(results.child(6).activeSelf());
    EXPECT_FALSE(results.child(7).activeSelf());
    EXPECT_TRUE(results.child(8).activeSelf());
    EXPECT_TRUE(results.child(9).activeSelf());
    EXPECT_FALSE(shown(hud->hats1));
    EXPECT_FALSE(shown(hud->particlesystem));
    EXPECT_EQ(hud->Score->text, "0");
}

TEST_F(Stages, TheMeasureFillsTheBarAndRaisesTheSpeedFlagsAFrameLater) {
    GameObject& last = markLastTile(1000);
    runner.frame();
    EXPECT_FLOAT_EQ(bar().fillAmount(), 0);

    placeAboveCamera(last, 700);
    runner.frame();
    EXPECT_NEAR(bar().fillAmount(), 0.3f, 1e-6);
    EXPECT_TRUE(hud->firsteffect);  // celebrations look at the bar as the last frame left it
    runner.frame();
    EXPECT_FALSE(hud->firsteffect);
    EXPECT_TRUE(ctl->starforspped1);
    EXPECT_FALSE(ctl->starforspeed2);

    placeAboveCamera(last, 250);
    runner.frames(2);
    EXPECT_FALSE(hud->secondeffect);
    EXPECT_FALSE(ctl->starforspped1);
    EXPECT_TRUE(ctl->starforspeed2);

    placeAboveCamera(last, -10);  // past the camera
    runner.frame();
    EXPECT_FLOAT_EQ(bar().fillAmount(), 1);
    EXPECT_NE(hud->stage(), RunStage::Ended);
}

TEST_F(Stages, ABarThatJumpsPastBothStarsCelebratesBothInOneFrame) {
    GameObject& last = markLastTile(1000);
    runner.frame();
    placeAboveCamera(last, 100);
    runner.frame();
    ASSERT_TRUE(hud->firsteffect);
    ASSERT_TRUE(hud->secondeffect);
    runner.frame();
    EXPECT_FALSE(hud->firsteffect);
    EXPECT_FALSE(hud->secondeffect);
    EXPECT_TRUE(ctl->starforspeed2);
}

TEST_F(Stages, EachStageIsMeasuredOnItsCrownBar) {
    GameObject& last = markLastTile(1000);
    bar().setFillAmount(1);
    hud->setStage(RunStage::Endless1);
    placeAboveCamera(last, 600);
    runner.frame();
    EXPECT_NEAR(hud->hatsfiller1->fillAmount(), 0.4f, 1e-6);
    EXPECT_FLOAT_EQ(bar().fillAmount(), 1);
    EXPECT_FALSE(shown(hud->barobject));  // the full song bar goes in stage 1

    hud->setStage(RunStage::Endless3);
    placeAboveCamera(last, 200);
    runner.frame();
    EXPECT_NEAR(hud->hatsfiller3->fillAmount(), 0.8f, 1e-6);
    EXPECT_NE(hud->stage(), RunStage::Ended);
    placeAboveCamera(last, -1);
    runner.frame();
    EXPECT_FLOAT_EQ(hud->hatsfiller3->fillAmount(), 1);
    EXPECT_EQ(hud->stage(), RunStage::Ended);

    e().destroy(last);  // the stage cleared its board: no bar changes
    runner.frame();
    EXPECT_FLOAT_EQ(hud->hatsfiller1->fillAmount(), 0.4f);
}

TEST_F(Stages, HeadUpTotalsFollowTheStore) {
    setStored(StoredKeys::Lifes, 4);
    setStored(StoredKeys::Gems, 123);
    setStored(StoredKeys::mananscorecounter, 17);
    setStored(StoredKeys::hatCounter, 2);
    runner.frame();
    EXPECT_EQ(hud->lives->text, "4");
    EXPECT_EQ(hud->totalDiamonds->text, "123");
    EXPECT_EQ(hud->totalStars->text, "17");
    EXPECT_EQ(hud->totalHats->text, "2");
}

// From the tap of a set's last tile: the board hides at once, the text shows at 2.5 s and goes at
// 6 s, and the stage starts at 6.5 s with the board back at its origin and cleared.
TEST_F(Stages, AnnouncementsAndStageStartsKeepTheirTimes) {
    for (int stage : {1, 2, 3}) {
        open();
        const RunStage endless[] = {RunStage::Song, RunStage::Endless1, RunStage::Endless2,
                                    RunStage::Endless3};
        hud->setStage(endless[stage - 1]);
        GameObject* text = (stage == 1   ? hud->unblieveabletext
                            : stage == 2 ? hud->unblieveabletext2
                                         : hud->unblieveabletext3)
                               .get();
        GameObject& root = *ctl->lineRoot;
        root.transform().setLocalPosition({0, -5000, 0});
        for (int i = 0; i < 3; ++i) uiObject(e(), "PlacedTile", &root, {180, 322});
        ASSERT_EQ(root.childCount(), 5);
        ctl->gameplay->numTileGenerated = 195;

        const double t0 = e().time().time;
        if (stage == 1) hud->texttoshoe();
        if (stage == 2) hud->texttoshowforhat2();
        if (stage == 3) hud->texttoshowforhat3();
        EXPECT_TRUE(hud->events->songCompleted());
        EXPECT_FALSE(shown(ctl->maintilespannel));
        double shownAt = -1, hiddenAt = -1, startedAt = -1;
        for (int frame = 0; frame < 8 * 60; ++frame) {
            runner.frame();
            const double t = e().time().time - t0;
            if (shownAt < 0 && text->activeSelf()) shownAt = t;
            if (shownAt >= 0 && hiddenAt < 0 && !text->activeSelf()) hiddenAt = t;
            if (startedAt < 0 && hud->stage() == endless[stage]) startedAt = t;
        }
        const double frame = runner.frameTime();
        EXPECT_NEAR(shownAt, 2.5, frame + 1e-9) << stage;
        EXPECT_NEAR(hiddenAt, 6.0, frame + 1e-9) << stage;
        EXPECT_NEAR(startedAt, 6.5, frame + 1e-9) << stage;
        EXPECT_TRUE(text->getComponent<engine::TweenAnimation>() != nullptr);
        EXPECT_EQ(hud->stage(), endless[stage]);
        EXPECT_EQ(root.transform().localPosition(), Vec3(0, 0, 0));
        ASSERT_EQ(root.childCount(), 2);  // the scene's own child and the start tile stay
        EXPECT_EQ(root.child(1).name(), "StartTile");
        EXPECT_FALSE(shown(hud->startbutton));
        EXPECT_FALSE(shown(hud->pg));
        EXPECT_TRUE(shown(hud->hats1) && shown(hud->hats2) && shown(hud->hats3));
        EXPECT_EQ(ctl->gameplay->numTileGenerated, 0);  // the song is generated again
    }
}

TEST_F(Stages, TheFinalCelebrationRunsInRealTime) {
    engine::Time::setTimeScale(0);
    hud->Hooray();
    ASSERT_TRUE(shown(hud->hooray));
    runner.seconds(0.5);
    for (GameObject* child : hud->hooray->children()) {
        EXPECT_TRUE(child->activeSelf());
        if (auto* t = child->getComponent<engine::TweenAnimation>()) {
            EXPECT_GT(t->tween().elapsed(), 0.1) << child->name();
        }
        if (auto* p = child->getComponent<engine::ParticleSystem>()) {
            EXPECT_GT(p->particleCount(), 0) << child->name();
        }
    }
}

// The tapped last tile of the final stage reaching the end bar while its celebration runs ends
// the run through the end bar; the celebration's own end then changes nothing.
TEST_F(Stages, ARunIsScoredOnceWhenTheFinalTileAlsoReachesTheEndBar) {
    hud->setSongCompleted(true);
    hud->setStage(RunStage::Ended);
    bar().setFillAmount(1);
    GameObject& last = tile("LastTile", 300);
    auto& celebration = e().createObject("Celebration").addComponent<FinalTapStandIn>();
    celebration.begin();
    EXPECT_TRUE(shown(hud->hooray));
    runner.seconds(0.5);
    missTile(last);
    EXPECT_EQ(hud->runsScored, 1);
    EXPECT_EQ(timeScale(), 0);
    EXPECT_FALSE(shown(panels->revivepan));
    runner.seconds(2);
    EXPECT_TRUE(shown(hud->gameoverpan));
    EXPECT_EQ(hud->runsScored, 1);
    EXPECT_EQ(stored(StoredKeys::mananscorecounter), 3);
    EXPECT_EQ(stored(StoredKeys::hatCounter), 3);
    EXPECT_EQ(report()["runsScored"], 1);
    EXPECT_EQ(report()["lastRun"]["crowns"], 3);
}

TEST_F(Stages, ScoringTwiceByNameStillScoresOnce) {
    bar().setFillAmount(0.8f);
    hud->GameComplete();
    hud->GameComplete();
    hud->staractiavtion();
    EXPECT_EQ(hud->runsScored, 1);
    EXPECT_EQ(stored(StoredKeys::mananscorecounter), 2);
}
