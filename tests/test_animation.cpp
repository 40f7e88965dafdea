// Scene tween animations restarted by their object's name, the animator's states and events, the
// particle system and the sprite renderer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/particle_system.h"
#include "engine/random.h"
#include "engine/render.h"
#include "engine/sprite_renderer.h"
#include "engine/tween.h"
#include "engine/tween_animation.h"

using namespace engine;

namespace {

// Drives a real Engine by hand in fixed steps of 1/16 s and checks what tweens, animator states,
// particles and sprites have become after a known time. A test sets up components, calls run() to
// let time pass, then reads the scale, colour, counts or draw list that resulted. The animator and
// particle fixtures derive from AnimationTest, so they share its engine and its clock. Step,
// durations and key times are sums of powers of two, so time adds up without rounding error and a
// test can land exactly on a key or an end.
constexpr double kDt = 1.0 / 16;

struct AnimationTest : ::testing::Test {
    Engine e;
    void run(double seconds) {
        // The 0.5 rounds to the nearest whole step instead of cutting down: run(0.125) gives 2.5,
        // so 2 steps. Less than half a step runs nothing.
        for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5); i < n; ++i) e.step(kDt);
    }
};

// Linear from 1 to 2 in 0.5 s means x = 1 + t / 0.5, so 0.125 s gives 1.25 and 0.25 s gives 1.5.
// Autoplay is on unless switched off, as the fade test shows; callers may change the returned
// component before the first step.
TweenAnimation& punchOn(GameObject& o) {
    auto& a = o.addComponent<TweenAnimation>();
    a.kind = TweenKind::Scale;
    a.from = Vec3{1, 1, 1};
    a.to = {2, 2, 1};
    a.duration = 0.5;
    a.ease = Ease::Linear;
    a.autoplay = false;
    return a;
}

TEST_F(AnimationTest, RestartByOwnerNamePlaysTheSceneTweenFromItsStartEachTime) {
    GameObject& score = e.createObject("Score");
    GameObject& other = e.createObject("Other");
    punchOn(score);
    punchOn(other);
    run(0.25);
    EXPECT_EQ(score.transform().localScale().x, 1) << "not autoplayed";

    // The result counts the tweens that matched the name: 1, although two objects carry one.
    // "Other" must still be at scale 1 at the end.
    EXPECT_EQ(e.tweens().restartByOwnerName("Score"), 1);
    run(0.25);
    EXPECT_FLOAT_EQ(score.transform().localScale().x, 1.5f);
    EXPECT_EQ(e.tweens().restartByOwnerName("Score"), 1);
    // Checked with no step in between, so the restart itself has to write the start value.
    EXPECT_FLOAT_EQ(score.transform().localScale().x, 1) << "a restart goes back to the start";
    run(0.5);
    EXPECT_FLOAT_EQ(score.transform().localScale().x, 2);
    EXPECT_EQ(other.transform().localScale().x, 1);

    // The finished scene tween is kept, so it can be punched again.
    auto* anim = score.getComponent<TweenAnimation>();
    EXPECT_TRUE(anim->tween());
    EXPECT_TRUE(anim->isComplete());
    anim->restart();
    run(0.25);
    EXPECT_FLOAT_EQ(score.transform().localScale().x, 1.5f);
}

TEST_F(AnimationTest, PauseAndKillByOwnerNameThenARestartPlaysAgain) {
    GameObject& box = e.createObject("GiftBox");
    TweenAnimation& a = punchOn(box);
    // -1 repeats without end, so the tween can't complete by itself and pause and kill are what
    // stop it.
    a.loops = -1;
    a.loopType = LoopType::Yoyo;
    a.autoplay = true;
    run(0.25);
    EXPECT_TRUE(a.isPlaying());
    EXPECT_EQ(e.tweens().pauseByOwnerName("GiftBox"), 1);
    run(0.25);
    EXPECT_FLOAT_EQ(box.transform().localScale().x, 1.5f);
    EXPECT_FALSE(a.isPlaying());

    EXPECT_EQ(e.tweens().killByOwnerName("GiftBox"), 1);
    EXPECT_FALSE(a.tween());
    run(0.25);
    EXPECT_FLOAT_EQ(box.transform().localScale().x, 1.5f);

    // The kill left x at 1.5, yet the new tween begins at `from`: 0.125 s later x is 1.25, where
    // starting from the current scale would give 1.625.
    EXPECT_EQ(e.tweens().restartByOwnerName("GiftBox"), 1);
    EXPECT_TRUE(a.isPlaying());
    run(0.125);
    EXPECT_FLOAT_EQ(box.transform().localScale().x, 1.25f);
}

TEST_F(AnimationTest, AHiddenObjectShownAndRestartedInOneCallPlaysAtOnce) {
    // "Show the child; restart its tween animation": the tween exists before the child's first
    // frame.
    GameObject& group = e.createObject("Group");
    GameObject& child = e.createObject("Star", &group);
    auto& a = punchOn(child);
    // Real time ignores timeScale, which is set to 0 below; a scaled tween would stay at 1.
    a.realTime = true;
    // Hidden before any step has run, so the child gets no frame of its own before it is shown and
    // restarted.
    child.setActive(false);
    run(0.125);
    e.time().timeScale = 0;  // the celebration runs while the game is frozen

    child.setActive(true);
    a.restart();
    run(0.25);
    EXPECT_FLOAT_EQ(child.transform().localScale().x, 1.5f);
}

TEST_F(AnimationTest, SceneFadeFindsTheObjectsColour) {
    GameObject& bg = e.createObject("Background");
    auto& sprite = bg.addComponent<SpriteRenderer>();
    auto& a = bg.addComponent<TweenAnimation>();
    a.kind = TweenKind::Fade;
    a.fromAlpha = 1.0f;
    a.toAlpha = 0;
    a.duration = 0.5;
    a.ease = Ease::Linear;
    run(0.25);
    EXPECT_FLOAT_EQ(sprite.color.a, 0.5f);
}

TEST_F(AnimationTest, DestroyingTheComponentKillsItsTween) {
    GameObject& o = e.createObject("Score");
    TweenAnimation& a = punchOn(o);
    a.restart();
    // A handle kept apart from the component, so it can still be asked once the component is
    // destroyed.
    Tween t = a.tween();
    run(0.125);
    e.destroy(a);
    run(0.125);
    EXPECT_FALSE(t);
}

// ---- Animator ----

struct EventLog : Component {
    std::vector<std::string> calls;
    void OnAnimationShowStart() { calls.push_back("start"); }
    void OnAnimationHideComplete() { calls.push_back("hidden"); }
    // Clip events find their method by these strings, so they must match the names used in the
    // clips' event keys.
    ENGINE_OPERATIONS(EventLog, Component,
                      {"OnAnimationShowStart", &EventLog::OnAnimationShowStart},
                      {"OnAnimationHideComplete", &EventLog::OnAnimationHideComplete})
};

// Members are initialised in the order written, after the base class: `effect` needs the engine,
// and the three components need `effect`. Keep that order.
struct AnimatorTest : AnimationTest {
    GameObject& effect = e.createObject("TouchEffect");
    SpriteRenderer& sprite = effect.addComponent<SpriteRenderer>();
    EventLog& log = effect.addComponent<EventLog>();
    Animator& anim = effect.addComponent<Animator>();

    AnimatorTest() {
        AnimationClip show;
        show.length = 0.25f;
        // Keys are a time and a value, blended in between: 0.125 s into the clip the scale is 0.5.
        // Sprite keys switch at their time instead.
        show.scale = {{0, {0, 0, 1}}, {0.25f, {1, 1, 1}}};
        show.alpha = {{0, 0}, {0.25f, 1}};
        show.sprite = {{0, "ring"}, {0.125f, "ring_full"}};
        show.events = {{0, "OnAnimationShowStart"}};
        AnimationClip hide;
        hide.length = 0.25f;
        hide.alpha = {{0, 1}, {0.25f, 0}};
        // The event sits on the very end of the clip, so it has to fire in the same step that
        // moves on to "hidden".
        hide.events = {{0.25f, "OnAnimationHideComplete"}};
        AnimationClip pulse;
        pulse.length = 0.5f;
        pulse.loop = true;
        // First and last key are equal, so the loop joins without a jump.
        pulse.scale = {{0, {1, 1, 1}}, {0.25f, {1.5f, 1.5f, 1}}, {0.5f, {1, 1, 1}}};
        anim.addState("hidden", {});
        anim.addState("show", show, "pulse");
        anim.addState("pulse", pulse);
        anim.addState("hide", hide, "hidden");
        // From, to, parameter and the value it must have. "show" and "pulse" each need their own
        // way to "hide", since the parameter may be cleared during either.
        anim.addTransition("hidden", "show", "show", true);
        anim.addTransition("show", "hide", "show", false);
        anim.addTransition("pulse", "hide", "show", false);
        anim.defaultState = "hidden";
        // The "hidden" state has an empty clip and writes no alpha, so the starting value is set
        // by hand.
        sprite.color.a = 0;
    }
};

TEST_F(AnimatorTest, BoolParameterSwitchesStatesThatPlayTheirClipsAndEvents) {
    run(0.25);
    EXPECT_EQ(anim.currentState(), "hidden");
    EXPECT_FALSE(anim.getBool("show"));

    anim.setBool("show", true);
    EXPECT_TRUE(anim.getBool("show"));
    // Two steps are half of the 0.25 s clip, and both count towards it: changing state uses up no
    // frame.
    run(0.125);
    EXPECT_EQ(anim.currentState(), "show");
    EXPECT_EQ(log.calls, (std::vector<std::string>{"start"}));
    EXPECT_FLOAT_EQ(effect.transform().localScale().x, 0.5f);
    EXPECT_FLOAT_EQ(sprite.color.a, 0.5f);
    EXPECT_EQ(sprite.sprite, "ring_full");

    run(0.125);
    EXPECT_EQ(anim.currentState(), "pulse") << "a finished clip goes on to its next state";
    run(0.25);
    EXPECT_FLOAT_EQ(effect.transform().localScale().x, 1.5f);
    // One whole loop of 0.5 s, from peak back to peak.
    run(0.5);
    EXPECT_FLOAT_EQ(effect.transform().localScale().x, 1.5f) << "the pulse loops";

    anim.setBool("show", false);
    run(0.25);
    EXPECT_EQ(anim.currentState(), "hidden");
    EXPECT_EQ(sprite.color.a, 0);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"start", "hidden"}));
}

TEST_F(AnimatorTest, StopHoldsThePoseAndScaledClipsWaitAtTimeScaleZero) {
    // With the parameter false, the transition from "show" to "hide" would be met and take the
    // state away.
    anim.setBool("show", true);
    anim.play("show");
    run(0.125);
    anim.stop();
    EXPECT_FALSE(anim.isPlaying());
    run(0.25);
    EXPECT_FLOAT_EQ(effect.transform().localScale().x, 0.5f);

    anim.play("show");
    e.time().timeScale = 0;
    run(0.25);
    // play() begins the clip again from 0, and frozen time keeps it there.
    EXPECT_EQ(anim.stateTime(), 0);
    anim.realTime = true;
    run(0.125);
    EXPECT_FLOAT_EQ(effect.transform().localScale().x, 0.5f);
    EXPECT_FALSE(anim.play("nowhere"));
}

// ---- Particles ----

struct ParticleTest : AnimationTest {
    GameObject& burst = e.createObject("Burst");
    ParticleSystem& ps = burst.addComponent<ParticleSystem>();
    ParticleTest() {
        // A fixed seed makes the random numbers repeat from run to run.
        Random::seed(7);
        // 32 per second is 2 particles per step, so 0.25 s emits 8.
        ps.emissionRate = 32;
        ps.lifetime = 0.5f;
        ps.startSpeed = 4;
        ps.startSize = 0.5f;
        ps.startColor = {1, 0.8f, 0.2f, 1};
        // No spread keeps the flight straight along the object's up, which is why x can be
        // compared with exactly 0.
        ps.spreadAngle = 0;
    }
};

TEST_F(ParticleTest, PlaySpawnsAndStopEndsTheEmissionWhileLiveParticlesFinish) {
    run(0.25);
    EXPECT_EQ(ps.particleCount(), 0) << "nothing before play";
    ps.burstCount = 5;
    ps.play();
    EXPECT_TRUE(ps.isPlaying());
    // The burst is spawned by play() itself, before any step.
    EXPECT_EQ(ps.particleCount(), 5);
    run(0.25);
    EXPECT_EQ(ps.particleCount(), 5 + 8);

    ps.stop();
    EXPECT_FALSE(ps.isPlaying());
    run(0.25);
    // The burst is now 0.5 s old, its full lifetime, while the 8 emitted later are younger. They
    // are gone another 0.25 s on.
    EXPECT_EQ(ps.particleCount(), 8) << "the burst has died, the emitted ones fly on";
    run(0.25);
    EXPECT_EQ(ps.particleCount(), 0);

    ps.play();
    run(0.125);
    EXPECT_GT(ps.particleCount(), 0);
    ps.stop(/*clearParticles=*/true);
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(ParticleTest, ParticlesFlyAlongTheObjectsUpAndFallWithGravity) {
    ps.gravity = 8;
    ps.emissionRate = 0;
    ps.burstCount = 1;
    ps.play();
    run(0.25);
    ASSERT_EQ(ps.particleCount(), 1);
    const ParticleSystem::Particle& p = ps.particles()[0];
    EXPECT_FLOAT_EQ(p.velocity.y, 4 - 8 * 0.25f);
    EXPECT_GT(p.position.y, 0);
    EXPECT_EQ(p.position.x, 0);
}

TEST_F(ParticleTest, ANonLoopingSystemEndsByItselfAndHidingClearsIt) {
    ps.looping = false;
    ps.duration = 0.25f;
    ps.play();
    run(0.25);
    EXPECT_EQ(ps.particleCount(), 8);
    // Emission ends with `duration`, but the system counts as playing until its last particle
    // dies, at most one lifetime later.
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying()) << "until its particles are gone";
    run(0.5);
    EXPECT_FALSE(ps.isPlaying());

    ps.looping = true;
    ps.play();
    run(0.125);
    burst.setActive(false);
    // Hiding clears at once, without waiting for a step.
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleTest, DrawsOneFadingQuadPerParticle) {
    ps.burstCount = 3;
    ps.emissionRate = 0;
    ps.play();
    run(0.25);
    DrawList list;
    DrawContext ctx(list, nullptr);
    ps.draw(ctx);
    ASSERT_EQ(list.items.size(), 3u);
    // At 0.25 s of a 0.5 s lifetime half the alpha is left; the size stays at its start value.
    EXPECT_FLOAT_EQ(list.items[0].color.a, 0.5f);
    EXPECT_FLOAT_EQ(list.items[0].bounds().width(), 0.5f);
}

// ---- Sprite renderer ----

TEST_F(AnimationTest, SpriteRendererDrawsItsScaledQuadAndFlipsThePicture) {
    GameObject& o = e.createObject("Digit");
    o.transform().setLocalPosition({10, 20, 0});
    o.transform().setLocalScale({2, 2, 1});
    auto& s = o.addComponent<SpriteRenderer>();
    s.sprite = "7";
    s.size = {3, 4};
    s.color = {1, 0, 0, 1};

    DrawList list;
    DrawContext ctx(list, nullptr);
    s.draw(ctx);
    ASSERT_EQ(list.items.size(), 1u);
    // 3 by 4 scaled by 2 is 6 by 8, centred on (10, 20): x from 7 to 13, y from 16 to 24.
    EXPECT_EQ(list.items[0].bounds(), (Rect{7, 16, 13, 24}));
    EXPECT_EQ(list.items[0].sprite, "7");
    EXPECT_EQ(list.items[0].uv[0], (Vec2{0, 0}));

    s.flipX = true;
    s.draw(ctx);
    // Each draw adds to the same list, so the flipped quad is item 1. Flipping swaps u and leaves
    // v alone.
    EXPECT_EQ(list.items[1].uv[0], (Vec2{1, 0}));
    EXPECT_EQ(list.items[1].uv[2], (Vec2{0, 1}));

    s.sprite.clear();
    s.draw(ctx);
    EXPECT_EQ(list.items.size(), 2u) << "no sprite, nothing drawn";
}

TEST_F(AnimationTest, SpritesAndParticlesAreDrawnInTheFrameBySortingOrder) {
    e.createObject("Camera").addComponent<Camera>();
    GameObject& front = e.createObject("Front");
    auto& s = front.addComponent<SpriteRenderer>();
    s.sprite = "coin";
    // The coin is created first but must come last in the list, so the order can't come from
    // creation.
    s.setSortingOrder(2);
    GameObject& back = e.createObject("Back");
    auto& ps = back.addComponent<ParticleSystem>();
    ps.burstCount = 1;
    ps.emissionRate = 0;
    ps.play();
    e.step(kDt);

    const DrawList list = buildDrawList(e);
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[0].shape, DrawShape::Circle);
    EXPECT_EQ(list.items[1].sprite, "coin");
}

}  // namespace
