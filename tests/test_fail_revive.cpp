// Fail detection, the revive offer and the resume: a missed tile, a wrong tap and a missed last
// tile; paying with gems or an advert, too few gems, declining, the countdown and its grace period,
// skipping it; the board's background cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/tween_animation.h"
#include "run_scene.h"

using namespace runtest;

namespace {

struct FailRevive : RunScene {
    int vibrations() {
        return static_cast<int>(runner.platform().recordingVibrator().vibrations.size());
    }
    GameObject& digit(int i) { return *panels->countingText[i]; }
    bool tweenPlaying(GameObject& o) {
        auto* t = o.getComponent<engine::TweenAnimation>();
        return t && t->isPlaying();
    }
    // Misses a tile and waits for the offer.
    void failOnce() {
        missTile(tile("Tile", 300));
        ASSERT_TRUE(shown(panels->revivepan));
    }
    double now() { return e().time().time; }
    // Runs frames until `seconds` of game time have passed since `from`.
    void until(double from, double seconds) {
        while (now() - from < seconds - 1e-9) runner.frame();
    }
};

}  // namespace

TEST_F(FailRevive, AMissedTileFreezesTheGameAndOpensTheOffer) {
    GameObject& t = tile("Tile", 300);
    missTile(t);
    EXPECT_TRUE(shown(panels->revivepan));
    EXPECT_EQ(timeScale(), 0);
    EXPECT_TRUE(Detection::dontCheckFail);
    EXPECT_TRUE(deadLand->active);
    EXPECT_FALSE(endBarOn());
    EXPECT_FALSE(t.getComponent<engine::BoxCollider2D>()->enabled());
    EXPECT_TRUE(shown(panels->defender));
    EXPECT_EQ(advertCalls(), std::vector<std::string>{"ShowFirstBanner"});
    ASSERT_EQ(vibrations(), 1);
    EXPECT_TRUE(runner.platform().recordingVibrator().vibrations[0].defaultPattern);

    // The offer's three animations run while the game is frozen.
    GameObject& offer = *panels->revivepan;
    std::vector<GameObject*> animated = {&offer.child(0).child(1), &offer.child(1),
                                         &offer.child(2)};
    for (GameObject* o : animated) EXPECT_TRUE(tweenPlaying(*o)) << o->name();
    runner.seconds(0.2);
    for (GameObject* o : animated)
        EXPECT_GT(o->getComponent<engine::TweenAnimation>()->tween().elapsed(), 0.15) << o->name();
    EXPECT_EQ(offer.child(0).child(3).getComponent<engine::Text>()->text, "You have 50 gems");
    EXPECT_EQ(report()["panels"]["reviveOffer"], true);
}

TEST_F(FailRevive, WhileTheOfferIsOpenAnotherFailOnlyVibrates) {
    failOnce();
    deadLand->revive();
    EXPECT_EQ(vibrations(), 2);
    EXPECT_EQ(advertCalls().size(), 1u);
    setStored(StoredKeys::Vibration, 0);
    deadLand->revive();
    EXPECT_EQ(vibrations(), 2);
    EXPECT_TRUE(shown(panels->revivepan));
}

TEST_F(FailRevive, APressOnTheEmptyBoardIsAWrongTap) {
    setStored(StoredKeys::Vibration, 0);
    runner.pressAt(0, *object("BoardBackground"), {300, 0, 0});
    runner.frame();
    EXPECT_TRUE(shown(panels->revivepan));
    EXPECT_EQ(timeScale(), 0);
    EXPECT_TRUE(Detection::dontCheckFail);
    EXPECT_EQ(vibrations(), 0);
}

// Once a set's last tile is played (the next stage's announcement, the final celebration) no set is
// on the board: a tile reaching the end bar and a press on the empty board interrupt nothing.
TEST_F(FailRevive, WithNoSetOnTheBoardNothingIsMissed) {
    setStored(StoredKeys::Vibration, 0);
    for (RunStage stage : {RunStage::Song, RunStage::Endless3}) {
        SCOPED_TRACE(static_cast<int>(stage));
        open();
        RunEvents& run = *deadLand->events;
        run.lastTilePlayed.emit({stage, false});
        EXPECT_FALSE(run.inPlay());
        missTile(tile("Tile", 300));
        runner.pressAt(0, *object("BoardBackground"), {300, 0, 0});
        runner.frame();
        EXPECT_FALSE(shown(panels->revivepan));
        EXPECT_FALSE(deadLand->active);
        EXPECT_EQ(timeScale(), 1);
        EXPECT_EQ(stored(StoredKeys::Gems), 50);
    }
}

// A missed last tile ends the run with its results, even with gems for a revive; a part of it
// tagged as a plain tile that enters first opens no offer.
TEST_F(FailRevive, AMissedLastTileEndsTheRunAtOnce) {
    for (bool partEntersFirst : {false, true}) {
        for (bool completed : {false, true}) {
            open();
            const auto advertsBefore = advertCalls().size();
            hud->setSongCompleted(completed);
            GameObject& last = e().createObject("LastTileObject", tiles);
            last.setTag("LastTile");
            last.transform().setLocalPosition({-270, kEndBarY + 300, 0});
            if (partEntersFirst) tile("Tile", 0, &last).transform().setLocalPosition({});
            last.addComponent<engine::BoxCollider2D>(engine::Vec2{180, 80}).isTrigger = true;
            last.addComponent<StandInTile>();
            missTile(last);
            const std::string what = std::string(partEntersFirst ? "part first" : "alone") +
                                     (completed ? ", completed" : "");
            EXPECT_FALSE(shown(panels->revivepan)) << what;
            EXPECT_FALSE(Detection::dontCheckFail) << what;
            EXPECT_TRUE(shown(hud->gameOver)) << what;
            EXPECT_EQ(hud->runsScored, 1) << what;
            EXPECT_EQ(timeScale(), 0) << what;
            EXPECT_FALSE(endBarOn()) << what;
            EXPECT_FALSE(last.getComponent<engine::BoxCollider2D>()->enabled()) << what;
            EXPECT_EQ(deadLand->DiamondsText->text, completed ? "25" : "0") << what;
            EXPECT_EQ(shown(deadLand->Compan), completed) << what;
            EXPECT_EQ(advertCalls().size(), advertsBefore) << what;
            EXPECT_EQ(stored(StoredKeys::Gems), 50) << what;
        }
    }
}

// A tap meant for the board that is handed over in the frame a missed tile opens the offer lands
// where the offer's controls now are: it presses none of them. A press of the player's own, after
// that frame, does.
TEST_F(FailRevive, ATapHandedOverAsTheOfferOpensPressesNoneOfItsControls) {
    struct Case {
        const char* control;
        int child;  // of the offer, found while it is hidden
        std::function<bool()> pressed;
    };
    const auto asked = [this](const char* call) {
        const auto& calls = advertCalls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    };
    const Case cases[] = {
        {"GemsButton", 1, [&] { return stored(StoredKeys::Gems) == 40; }},
        {"AdButton", 2, [&] { return asked("ShowRewardedVideoForRevive"); }},
        {"DeclineButton", 3, [&] { return stored(StoredKeys::Lifes) == 4; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        open();
        GameObject& t = tile("Tile", 300);
        runner.frames(2);  // the physics sees it where it stands
        // The miss and the tap in one frame: one with a fixed step, which sees the miss first.
        while (e().time().fixedAccumulator + runner.frameTime() < engine::TimeState::kFixedStep)
            runner.frame();
        t.transform().setLocalPosition({-270, kEndBarY - 200, 0});
        GameObject& control = panels->revivepan->child(c.child);
        ASSERT_EQ(control.name(), c.control);
        runner.pressAt(8, control);
        runner.frame();
        ASSERT_TRUE(shown(panels->revivepan));
        runner.releaseAt(8, control);
        runner.frames(2);
        EXPECT_TRUE(shown(panels->revivepan));
        EXPECT_FALSE(c.pressed());
        click(c.control);
        EXPECT_TRUE(c.pressed());
    }
}

TEST_F(FailRevive, NothingIsDetectedWhileChecksAreOff) {
    Detection::dontCheckFail = true;
    missTile(tile("Tile", 300));
    EXPECT_FALSE(shown(panels->revivepan));
    EXPECT_EQ(timeScale(), 1);
    EXPECT_TRUE(endBarOn());
}

// Paying 10 gems: the digits 3, 2, 1 a second apart while the board stands still, play again at
// 3 s, presses and misses counted again at 4 s, the end bar back at 4.5 s.
TEST_F(FailRevive, TenGemsPayForARevive) {
    setStored(StoredKeys::Gems, 10);
    failOnce();
    click("GemsButton");
    const double t0 = now();
    EXPECT_EQ(stored(StoredKeys::Gems), 0);
    EXPECT_FALSE(shown(panels->revivepan));
    EXPECT_TRUE(shown(panels->dgbg));
    EXPECT_EQ(timeScale(), 1);
    EXPECT_FALSE(MovePanel::instance->gameStarted);
    EXPECT_EQ(advertCalls(), (std::vector<std::string>{"ShowFirstBanner", "HideFirstBanner"}));
    EXPECT_TRUE(digit(2).activeSelf());
    EXPECT_FALSE(digit(1).activeSelf());
    EXPECT_EQ(digit(2).getComponent<engine::Text>()->text, "3");

    struct Seen {
        double two = -1, one = -1, play = -1, defender = -1, armed = -1, endBar = -1;
    } seen;
    until(t0, 0.5);
    const float halfway = digit(2).transform().localScale().x;
    EXPECT_GT(halfway, 1.2f);
    EXPECT_LT(halfway, 2.9f);
    while (now() - t0 < 5) {
        runner.frame();
        const double t = now() - t0;
        if (seen.two < 0 && digit(1).activeSelf()) seen.two = t;
        if (seen.one < 0 && digit(0).activeSelf()) seen.one = t;
        if (seen.play < 0 && !shown(panels->dgbg)) seen.play = t;
        if (seen.defender < 0 && !shown(panels->defender)) seen.defender = t;
        if (seen.armed < 0 && !Detection::dontCheckFail) seen.armed = t;
        if (seen.endBar < 0 && endBarOn()) seen.endBar = t;
        if (seen.play < 0) {
            EXPECT_FALSE(MovePanel::instance->gameStarted) << t;
        }
    }
    const double frame = runner.frameTime() + 1e-9;
    EXPECT_NEAR(seen.two, 1, frame);
    EXPECT_NEAR(seen.one, 2, frame);
    EXPECT_NEAR(seen.play, 3, frame);
    EXPECT_NEAR(seen.defender, 4, frame);
    EXPECT_NEAR(seen.armed, 4, frame);
    EXPECT_NEAR(seen.endBar, 4.5, frame);
    EXPECT_FALSE(deadLand->active);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(digit(i).activeSelf());
}

TEST_F(FailRevive, NineGemsShowTheNoticeAndKeepTheOfferOpen) {
    setStored(StoredKeys::Gems, 9);
    failOnce();
    click("GemsButton");
    EXPECT_TRUE(shown(panels->nogems));
    EXPECT_TRUE(tweenPlaying(*panels->nogems));
    EXPECT_TRUE(shown(panels->revivepan));
    EXPECT_FALSE(shown(panels->dgbg));
    EXPECT_EQ(timeScale(), 0);
    EXPECT_EQ(stored(StoredKeys::Gems), 9);
    EXPECT_EQ(report()["panels"]["noGems"], true);
}

TEST_F(FailRevive, AnAdvertRevivesForFree) {
    failOnce();
    click("AdButton");
    EXPECT_EQ(advertCalls().back(), "ShowRewardedVideoForRevive");
    EXPECT_EQ(AdsManager::Instance()->rewardNo, 5);
    EXPECT_TRUE(shown(panels->revivepan));  // until the advert service reports the reward
    EXPECT_EQ(timeScale(), 0);
    panels->ReviveAfterVideo();
    EXPECT_FALSE(shown(panels->revivepan));
    EXPECT_TRUE(shown(panels->dgbg));
    EXPECT_EQ(timeScale(), 1);
    EXPECT_EQ(stored(StoredKeys::Gems), 50);
    EXPECT_EQ(advertCalls().back(), "HideFirstBanner");
}

TEST_F(FailRevive, DecliningCostsALifeUnlessTheSongWasCompleted) {
    struct Case {
        int lives;
        bool completed;
        int livesAfter;
        bool replayInteractable;
    };
    for (Case c : {Case{3, false, 2, true}, Case{1, false, 0, false}, Case{0, false, 0, false},
                   Case{3, true, 3, true}}) {
        setStored(StoredKeys::Lifes, c.lives);
        open();
        hud->setSongCompleted(c.completed);
        failOnce();
        click("DeclineButton");
        const std::string what = std::to_string(c.lives) + (c.completed ? " completed" : "");
        EXPECT_EQ(stored(StoredKeys::Lifes), c.livesAfter) << what;
        auto* replay = panels->Replaybutton->getComponent<engine::Button>();
        EXPECT_EQ(replay->interactable, c.replayInteractable) << what;
        EXPECT_FALSE(shown(panels->revivepan)) << what;
        EXPECT_TRUE(shown(panels->gameOverPanel)) << what;
        EXPECT_TRUE(shown(hud->gameOver)) << what;
        EXPECT_EQ(hud->runsScored, 1) << what;
        EXPECT_EQ(timeScale(), 0) << what;
        const auto& calls = advertCalls();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[calls.size() - 2], "ShowPriorityInterstitial") << what;
        EXPECT_EQ(calls.back(), "ShowFirstBanner") << what;
        EXPECT_EQ(report()["panels"]["replayInteractable"], c.replayInteractable) << what;
    }
}

// Misses in the first 1.5 s after play restarts pass; one after that opens the offer again.
TEST_F(FailRevive, TheGracePeriodAfterTheCountdown) {
    failOnce();
    click("GemsButton");
    const double t0 = now();
    until(t0, 3.5);
    missTile(tile("Tile", 300));  // checks off, end bar off
    until(t0, 4.2);
    ASSERT_FALSE(Detection::dontCheckFail);
    missTile(tile("Tile", 300));  // checks on, end bar still off
    EXPECT_FALSE(shown(panels->revivepan));
    EXPECT_EQ(timeScale(), 1);
    until(t0, 4.6);
    ASSERT_TRUE(endBarOn());
    missTile(tile("Tile", 300));
    EXPECT_TRUE(shown(panels->revivepan));
    EXPECT_EQ(timeScale(), 0);

    // A revive after a revive costs again.
    click("GemsButton");
    EXPECT_EQ(stored(StoredKeys::Gems), 30);
}

TEST_F(FailRevive, SkippingTheCountdownRestartsPlayAtOnce) {
    failOnce();
    click("GemsButton");
    const double t0 = now();
    until(t0, 1);
    click("SkipButton");
    const double skipped = now();
    EXPECT_FALSE(shown(panels->dgbg));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(digit(i).activeSelf());
    double endBarAt = -1, backdropAt = -1, armedAt = -1;
    while (now() - skipped < 1.5) {
        runner.frame();
        const double t = now() - skipped;
        if (endBarAt < 0 && endBarOn()) endBarAt = t;
        if (backdropAt < 0 && !deadLand->active) backdropAt = t;
        if (armedAt < 0 && !Detection::dontCheckFail) armedAt = t;
    }
    const double frame = runner.frameTime() + 1e-9;
    EXPECT_NEAR(endBarAt, 0.1, frame);
    // The scrolling panel's StartGame clears it at once; bgroundvanish clears it again at 0.3 s.
    EXPECT_LE(backdropAt, frame);
    EXPECT_NEAR(armedAt, 1.0, frame);
    // The skipped countdown does not come back.
    until(skipped, 4);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(digit(i).activeSelf());
}

TEST_F(FailRevive, AResumeWithoutCountdownLeavesTheBoardToItsStartControl) {
    failOnce();
    panels->revivereward();
    EXPECT_TRUE(shown(panels->defender));
    EXPECT_FALSE(shown(panels->revivepan));
    EXPECT_FALSE(endBarOn());
    EXPECT_FALSE(MovePanel::instance->gameStarted);
    EXPECT_EQ(timeScale(), 1);
    EXPECT_EQ(advertCalls().back(), "HideFirstBanner");
    runner.seconds(1.1);
    EXPECT_FALSE(shown(panels->defender));
    EXPECT_TRUE(Detection::dontCheckFail);
}

TEST_F(FailRevive, PreparingAGameArmsTheEndBar) {
    failOnce();
    auto* detection = endBar->getComponent<Detection>();
    ASSERT_NE(detection, nullptr);
    GameObject* prompt = detection->startTouch.get();
    ASSERT_NE(prompt, nullptr);
    prompt->setActive(false);
    detection->Reset();
    EXPECT_TRUE(endBarOn());
    EXPECT_FALSE(shown(panels->defender));
    EXPECT_TRUE(prompt->activeSelf());
}

// The backgrounds change every 30 s of play with 1 s cross-fades; frozen time does not count.
TEST_F(FailRevive, TheBoardsBackgroundsCycle) {
    auto alpha = [&](int i) { return deadLand->bgs[i]->getComponent<engine::Image>()->color.a; };
    ASSERT_EQ(deadLand->bgs.size(), 3u);
    deadLand->ActiveAnim();
    EXPECT_TRUE(shown(hud->particlesystem));  // shown when play starts
    const double t0 = now();
    until(t0, 20);
    engine::Time::setTimeScale(0);
    runner.seconds(10);
    engine::Time::setTimeScale(1);
    until(t0, 29.9);
    EXPECT_EQ(alpha(0), 1);
    EXPECT_EQ(alpha(1), 0);
    until(t0, 30.5);
    EXPECT_GT(alpha(0), 0.2f);
    EXPECT_LT(alpha(0), 0.8f);
    until(t0, 31.1);
    EXPECT_EQ(alpha(0), 0);
    EXPECT_EQ(alpha(1), 1);
    until(t0, 61.1);
    EXPECT_EQ(alpha(1), 0);
    EXPECT_EQ(alpha(2), 1);
    until(t0, 91.1);
    EXPECT_EQ(alpha(2), 0);
    EXPECT_EQ(alpha(0), 1);
}
