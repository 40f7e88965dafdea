// Tweens: values at their duration and midpoint, delays, loops, scaled against real time, pause,
// restart, kill and complete, and handles that read as none once their tween is gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/sprite_renderer.h"
#include "engine/tween.h"
#include "engine/ui.h"

using namespace engine;

namespace {

// A power of two, so frame times add up exactly.
constexpr double kDt = 1.0 / 16;

// The engine is declared first because the other two members are references obtained from it, and
// members are initialised in declaration order. Several tests rely on the coin starting at scale 1
// and never set it.
struct TweenTest : ::testing::Test {
    Engine e;
    GameObject& coin = e.createObject("Coin");
    TweenRunner& tweens = e.tweens();

    // Turns seconds into whole steps of 1/16 s. Adding 0.5 before the cast rounds to the nearest
    // step instead of truncating, so 0.25 gives 4 steps and 0.5625 gives 9. The times used here
    // are multiples of a step.
    void run(double seconds) {
        for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5); i < n; ++i) e.step(kDt);
    }
    float scaleX() const { return coin.transform().localScale().x; }
};

TEST(Ease, EndsAreExactAndMidpointsFollowTheCurve) {
    struct Case {
        Ease ease;
        float mid;
    };
    const Case cases[] = {
        {Ease::Linear, 0.5f},     {Ease::InQuad, 0.25f},       {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},  {Ease::InOutSine, 0.5f},     {Ease::OutSine, 0.70710677f},
        {Ease::OutCubic, 0.875f}, {Ease::OutBack, 1.0876975f}, {Ease::OutBounce, 0.765625f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_EQ(applyEase(c.ease, 0), 0);
        EXPECT_EQ(applyEase(c.ease, 1), 1);
        // The midpoint may lie outside 0 to 1: OutBack overshoots to about 1.088 halfway. The ends
        // are compared exactly, while the midpoint gets a tolerance.
        EXPECT_NEAR(applyEase(c.ease, 0.5f), c.mid, 1e-5);
    }
    for (Ease ease : {Ease::InSine, Ease::InCubic, Ease::InOutCubic, Ease::InBack, Ease::InOutBack,
                      Ease::OutElastic}) {
        EXPECT_EQ(applyEase(ease, 0), 0);
        EXPECT_EQ(applyEase(ease, 1), 1);
    }
}

TEST_F(TweenTest, ScaleIsAtItsEaseMidpointHalfwayAndAtItsEndValueAtItsDuration) {
    for (Ease ease : {Ease::Linear, Ease::OutQuad, Ease::InOutSine, Ease::OutBack}) {
        SCOPED_TRACE(static_cast<int>(ease));
        // The previous ease left the coin at 3, so without this reset the next pass would have
        // nothing to animate.
        coin.transform().setLocalScale({1, 1, 1});
        int completions = 0;
        Tween t =
            tweens.scale(coin, {3, 3, 1}, 0.5).setEase(ease).onComplete([&] { ++completions; });
        run(0.25);
        // The scale goes from 1 to 3, a span of 2. OutQuad at half time gives 1 + 2 * 0.75 = 2.5,
        // and OutBack is already past the end at about 3.18.
        EXPECT_NEAR(scaleX(), 1 + 2 * applyEase(ease, 0.5f), 1e-5);
        EXPECT_TRUE(t.isPlaying());
        run(0.25);
        EXPECT_EQ(coin.transform().localScale(), (Vec3{3, 3, 1}));
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(t) << "a finished tween is killed";
        // Time goes on after the end to show that the completion is not called a second time.
        run(0.25);
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(TweenTest, DelayHoldsTheStartValueThenTheTweenRunsItsFullDuration) {
    coin.transform().setLocalPosition({0, 0, 0});
    Tween t = tweens.localMove(coin, {8, 0, 0}, 0.5).setEase(Ease::Linear).setDelay(0.25);
    run(0.25);
    EXPECT_EQ(coin.transform().localPosition().x, 0);
    // A tween still waiting out its delay counts as playing.
    EXPECT_TRUE(t.isPlaying());
    // The delay is not taken out of the duration: 0.25 s after it ends the tween is halfway, at 4
    // of 8.
    run(0.25);
    EXPECT_FLOAT_EQ(coin.transform().localPosition().x, 4);
    run(0.25);
    EXPECT_FLOAT_EQ(coin.transform().localPosition().x, 8);
    EXPECT_FALSE(t);
}

TEST_F(TweenTest, StartValueIsTakenWhenTheTweenStartsUnlessGiven) {
    Tween t = tweens.scale(coin, 2.0f, 0.5).setEase(Ease::Linear).setDelay(0.125);
    coin.transform().setLocalScale(
        {0, 0, 0});  // changed after the tween was made, before it starts
    // Delay plus half the duration. Starting from the new scale 0, halfway to 2 is 1; had the
    // scale been read when the tween was made, the result would be 1.5.
    run(0.125 + 0.25);
    EXPECT_FLOAT_EQ(scaleX(), 1);

    // from() shows the start value at once.
    tweens.scale(coin, {3, 3, 0}, 1).from({1, 1, 0});
    // No step runs between from() and this check, so the value must be written by the call itself.
    EXPECT_EQ(coin.transform().localScale(), (Vec3{1, 1, 0}));
}

TEST_F(TweenTest, LoopsRestartFromTheStartOrComeBackWithYoyo) {
    struct Case {
        LoopType type;
        int loops;
        // Seconds run since the tween was made; completed counts the whole passes finished by
        // then.
        double at;
        float expected;
        int completed;
        bool alive;
    };
    // From 1 to 3 over 0.5 s, linear.
    const Case cases[] = {
        {LoopType::Restart, 3, 0.25, 2.0f, 0, true},
        {LoopType::Restart, 3, 0.5625, 1.25f, 1, true},  // the second pass starts again from 1
        {LoopType::Restart, 3, 1.25, 2.0f, 2, true},
        {LoopType::Restart, 3, 1.5, 3.0f, 3, false},
        {LoopType::Yoyo, 2, 0.75, 2.0f, 1, true},
        {LoopType::Yoyo, 2, 0.875, 1.5f, 1, true},
        {LoopType::Yoyo, 2, 1.0, 1.0f, 2, false},  // an even count ends at the start value
        {LoopType::Yoyo, 3, 1.5, 3.0f, 3, false},
        {LoopType::Restart, -1, 5.25, 2.0f, 10, true},  // for ever
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "loops " << c.loops << " at " << c.at);
        // A case may end with its tween still running, the endless one above all, and that tween
        // would go on driving the coin in the next case.
        tweens.killAll();
        coin.transform().setLocalScale({1, 1, 1});
        Tween t =
            tweens.scale(coin, {3, 3, 3}, 0.5).setEase(Ease::Linear).setLoops(c.loops, c.type);
        // Restart at 0.5625 s is 0.0625 s into the second pass, one eighth of it: 1 + 2 * 0.125 =
        // 1.25. Yoyo at 0.875 s is three quarters of the way back: 3 - 2 * 0.75 = 1.5.
        run(c.at);
        EXPECT_FLOAT_EQ(scaleX(), c.expected);
        EXPECT_EQ(static_cast<bool>(t), c.alive);
        // The loop count is checked just for live tweens, as the handle of a finished one reads as
        // none.
        if (c.alive) {
            EXPECT_EQ(t.completedLoops(), c.completed);
        }
    }
}

TEST_F(TweenTest, ScaledTweenStopsAtTimeScaleZeroWhileRealTimeOneGoesOn) {
    GameObject& decoration = e.createObject("Decoration");
    tweens.scale(coin, 2.0f, 0.5).setEase(Ease::Linear);
    tweens.scale(decoration, 2.0f, 0.5).setEase(Ease::Linear).setRealTime();
    run(0.125);
    e.time().timeScale = 0;
    // The coin stays at the quarter it reached before the stop, 1.25. The decoration has run 0.375
    // s of 0.5 s, which gives 1.75.
    run(0.25);
    EXPECT_FLOAT_EQ(scaleX(), 1.25f);
    EXPECT_FLOAT_EQ(decoration.transform().localScale().x, 1.75f);
    e.time().timeScale = 1;
    run(0.125);
    EXPECT_FLOAT_EQ(scaleX(), 1.5f);
}

TEST_F(TweenTest, PausePlayRestartKillAndComplete) {
    int completions = 0;
    Tween t =
        tweens.scale(coin, 3.0f, 0.5).setEase(Ease::Linear).onComplete([&] { ++completions; });
    run(0.25);
    t.pause();
    run(0.25);
    EXPECT_FLOAT_EQ(scaleX(), 2);
    EXPECT_FALSE(t.isPlaying());
    EXPECT_TRUE(t) << "a paused tween is alive";

    // Play goes on from where the pause held it: 0.25 + 0.125 s is three quarters of the way, 2.5.
    t.play();
    run(0.125);
    EXPECT_FLOAT_EQ(scaleX(), 2.5f);

    // The start value is the 1 taken at the first run, not the 2.5 the coin shows now.
    t.restart();
    EXPECT_FLOAT_EQ(scaleX(), 1) << "restart shows the start value at once";
    run(0.125);
    EXPECT_FLOAT_EQ(scaleX(), 1.5f);

    t.kill();
    EXPECT_FALSE(t);
    run(0.5);
    EXPECT_FLOAT_EQ(scaleX(), 1.5f) << "a killed tween stays where it was";
    EXPECT_EQ(completions, 0);

    Tween u = tweens.scale(coin, 4.0f, 0.5).onComplete([&] { ++completions; });
    run(0.125);
    // Complete jumps to the end value, calls the completion and kills the tween without another
    // step. The count of 1 comes from this tween, since the killed one added nothing.
    u.complete();
    EXPECT_FLOAT_EQ(scaleX(), 4);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(u);
}

TEST_F(TweenTest, KilledHandleReadsAsNoneAndIgnoresEveryCall) {
    Tween t = tweens.scale(coin, 3.0f, 0.5).setEase(Ease::Linear);
    // Both handles refer to one tween, so a kill through either is seen by the other.
    Tween copy = t;
    run(0.25);
    t.kill();
    EXPECT_FALSE(copy);
    EXPECT_FALSE(copy.isPlaying());
    copy.restart();
    copy.play();
    copy.complete();
    // The setters still return something to chain on when the tween is gone.
    copy.setLoops(-1).setDelay(1);
    run(0.5);
    EXPECT_FLOAT_EQ(scaleX(), 2);
    EXPECT_EQ(tweens.liveCount(), 0);
    EXPECT_FALSE(Tween{});
}

TEST_F(TweenTest, TweenOfADestroyedObjectIsKilledWithoutCompleting) {
    int completions = 0;
    Tween t = tweens.scale(coin, 3.0f, 0.5).onComplete([&] { ++completions; });
    GameObject& other = e.createObject("Other");
    Tween kept = tweens.scale(other, 3.0f, 0.5);
    run(0.125);
    e.destroy(coin);
    // The handle is checked after one more step, so the kill need not happen inside destroy()
    // itself.
    run(0.0625);
    EXPECT_FALSE(t);
    EXPECT_TRUE(kept);
    // Long enough for the kept tween to end by itself, so that a live count of 0 covers both.
    run(1);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(tweens.liveCount(), 0);
}

TEST_F(TweenTest, FadeDrivesTheAlphaOfAnImageOrASpriteAndDiesWithIt) {
    auto& image = coin.addComponent<Image>();
    image.color = {1, 0.5f, 0.25f, 1};
    GameObject& sprite = e.createObject("Sprite");
    auto& renderer = sprite.addComponent<SpriteRenderer>();
    renderer.color = {1, 1, 1, 0};

    // A fade can be given the component itself, or an object on which the runner finds what has a
    // colour.
    tweens.fade(image, 0, 0.5).setEase(Ease::Linear);
    tweens.fade(sprite, 1, 0.5).setEase(Ease::Linear);
    run(0.25);
    EXPECT_FLOAT_EQ(image.color.a, 0.5f);
    EXPECT_EQ(image.color.g, 0.5f) << "only the alpha changes";
    EXPECT_FLOAT_EQ(renderer.color.a, 0.5f);

    // This destroys the component alone. The coin lives on, so the fade has to follow its image
    // and not the object.
    e.destroy(image);
    run(0.25);
    EXPECT_EQ(tweens.tweensOf(coin).size(), 0u) << "the fade went with its image";
    EXPECT_FLOAT_EQ(renderer.color.a, 1);
}

TEST_F(TweenTest, FadeOfAnObjectWithoutColourIsNoneAndSaysSo) {
    std::vector<std::string> lines;
    setLogSink([&](LogLevel, std::string_view m) { lines.emplace_back(m); });
    Tween t = tweens.fade(coin, 0, 1);
    // The sink captures a local vector by reference and has to be removed before the test returns.
    setLogSink({});
    EXPECT_FALSE(t);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Coin"), std::string::npos);
}

TEST_F(TweenTest, PunchSwingsAroundTheRestScaleAndEndsOnIt) {
    coin.transform().setLocalScale({2, 2, 1});
    Tween t = tweens.punchScale(coin, {0.5f, 0.5f, 0}, 0.5, 4).setEase(Ease::Linear);
    // Starting values beyond the reach of the swing, so the first sample replaces both.
    float highest = 0, lowest = 10;
    for (int i = 0; i < 64; ++i) {
        // 64 steps of 1/128 s add up to exactly 0.5 s and sample the swing more finely than kDt
        // would.
        e.step(0.5 / 64);
        highest = std::max(highest, scaleX());
        lowest = std::min(lowest, scaleX());
    }
    EXPECT_GT(highest, 2.2f);
    EXPECT_LT(lowest, 1.9f);
    // The swing must pass the rest scale on both sides but never exceed it by more than the punch:
    // 2 + 0.5.
    EXPECT_LE(highest, 2.5f);
    EXPECT_EQ(coin.transform().localScale(), (Vec3{2, 2, 1}));
    EXPECT_FALSE(t);
}

TEST_F(TweenTest, OperationsByOwnerNameAndByIdReachOnlyTheirTweens) {
    GameObject& second = e.createObject("Coin");
    GameObject& other = e.createObject("Gem");
    tweens.scale(coin, 3.0f, 1).setEase(Ease::Linear);
    tweens.scale(second, 3.0f, 1).setEase(Ease::Linear);
    tweens.scale(other, 3.0f, 1).setEase(Ease::Linear).setId("gem");
    run(0.25);

    EXPECT_EQ(tweens.pauseByOwnerName("Coin"), 2);
    // The paused coins stay at 1.5 while the gem goes on to half of its second, 1 + 2 * 0.5 = 2.
    run(0.25);
    EXPECT_FLOAT_EQ(scaleX(), 1.5f);
    EXPECT_FLOAT_EQ(other.transform().localScale().x, 2);

    // Restart also ends the pause: a quarter second later the coin has moved from 1 to 1.5 again.
    EXPECT_EQ(tweens.restartByOwnerName("Coin"), 2);
    EXPECT_FLOAT_EQ(second.transform().localScale().x, 1);
    EXPECT_EQ(tweens.killById("gem"), 1);
    EXPECT_EQ(tweens.killByOwnerName("Nobody"), 0);
    run(0.25);
    EXPECT_FLOAT_EQ(scaleX(), 1.5f);
    EXPECT_FLOAT_EQ(other.transform().localScale().x, 2);

    // By owner, not by name: the second object called Coin keeps its tween, which is the one left
    // alive.
    EXPECT_EQ(tweens.killByOwner(coin, /*complete=*/true), 1);
    EXPECT_FLOAT_EQ(scaleX(), 3);
    EXPECT_EQ(tweens.liveCount(), 1);
}

TEST_F(TweenTest, ACompletionMayStartTheNextTween) {
    // Grow, then shrink, as a pop-up decoration does.
    tweens.scale(coin, 0.4f, 0.25).setEase(Ease::Linear).onComplete([this] {
        // This adds a tween while the runner is in the middle of a step, so the runner must cope
        // with its collection growing under it. The new tween starts from the 0.4 just reached and
        // is halfway, at 0.2, after 0.125 s.
        tweens.scale(coin, 0.0f, 0.25).setEase(Ease::Linear);
    });
    run(0.25);
    EXPECT_FLOAT_EQ(scaleX(), 0.4f);
    run(0.125);
    EXPECT_FLOAT_EQ(scaleX(), 0.2f);
    run(0.125);
    EXPECT_FLOAT_EQ(scaleX(), 0);
    EXPECT_EQ(tweens.liveCount(), 0);
}

}  // namespace
