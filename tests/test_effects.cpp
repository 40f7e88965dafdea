// The decorations and the touch feedback: each component's timings and rules in a small scene of
// its own, run headless at a fixed frame time with the game frozen (they count real time), and
// where the game places them, in the real menu and board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "board_scene.h"
#include "common/SceneIndex.h"
#include "effects/ChangeScale.h"
#include "effects/ClickDetection.h"
#include "effects/NumericSprite.h"
#include "effects/ObjectsMultipleAnim.h"
#include "effects/PrticleObjectMovement.h"
#include "effects/TouchEffect.h"
#include "effects/TouchEffectShort.h"
#include "effects/animmoves.h"
#include "effects/animrotate.h"
#include "effects/bgconverter.h"
#include "engine/camera.h"
#include "engine/collider2d.h"
#include "engine/particle_system.h"
#include "engine/sprite_renderer.h"
#include "engine/time.h"
#include "engine/ui_events.h"
#include "fail/DeadLandTouchScript.h"
#include "harness/play_driver.h"

namespace {

using namespace com::velut::tolvek;
using engine::GameObject;
using engine::Vec3;

// The frame length the tests reckon with: run() turns seconds into a frame count with it, and many
// tolerances are given in it. It has to equal the step the runner takes per frame(), or the
// expected times drift away from the sampled ones.
constexpr double kFrame = 1.0 / 60;

// A scene of the test's own, built by `build`, loaded as scene 0 of a seeded runner; a camera
// whose world is the screen's pixels around its centre, and an overlay canvas for presses.
struct EffectScene {
    // Must stay above `e`, which is bound from it: members are initialised in declaration order,
    // so with the two swapped engine() would be called on a runner that is not built yet.
    engine::HeadlessRunner runner;
    engine::Engine& e = runner.engine();
    GameObject* canvas = nullptr;

    // The scene callback keeps `this` and its own copy of `build`, so an EffectScene has to stay
    // where it was constructed. `build` runs inside the constructor, by way of loadSceneNow, so
    // the pointers it fills in are ready on the next line of a test.
    explicit EffectScene(std::function<void(EffectScene&)> build, std::uint64_t seed = 11)
        : runner(board_test::seeded(seed)) {
        e.registerScene(0, [this, build](engine::Engine& en) {
            GameObject& cam = en.createObject("Main Camera");
            cam.setTag("MainCamera");
            // This size and the centre at (540, 960) give a world point and a screen pixel the
            // same numbers: a press at pixel (300, 1500) is expected at world (300, 1500, 0) in
            // the TouchEffect test.
            cam.addComponent<engine::Camera>().orthographicSize = 960;
            cam.transform().setPosition({540, 960, 0});
            GameObject& c = en.createObject("Canvas");
            c.transform().isRect = true;
            c.addComponent<engine::Canvas>();
            // Stored before `build` is called, because several scenes hang their objects under
            // sc.canvas.
            canvas = &c;
            build(*this);
        });
        e.loadSceneNow(0);
        // Frozen: what follows runs on real time alone.
        engine::Time::setTimeScale(0);
    }
    GameObject& object(const char* name, GameObject* parent = nullptr, Vec3 pos = {}) {
        GameObject& o = e.createObject(name, parent);
        o.transform().setLocalPosition(pos);
        return o;
    }
    // Runs frames for the given seconds, calling `each` after every frame with the time so far.
    void run(double seconds, const std::function<void(double)>& each) {
        // Rounded, not cut: the division can come out a hair under a whole number, and cutting
        // would then lose a frame. For 2 s this gives 120 frames.
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 1; i <= frames; ++i) {
            runner.frame();
            // Multiplied afresh each time, so rounding errors do not add up over the 24000 frames
            // of a 400 s run. The time counts from the start of this call, so a second run() in
            // the same test begins again at one frame.
            each(i * kFrame);
        }
    }
};

// Stretches of a sampled value that stays put for more than a second: (start, end, value).
struct Plateau {
    // Times of the first and the last sample that hold the value, so the change away from it falls
    // up to one frame after `to`.
    double from, to;
    float value;
};
// Groups neighbouring samples by exact equality, with i on the first and j on the last of a group.
// Exact comparison works here because a resting scale repeats the same float frame after frame,
// while a tween in motion keeps changing it and leaves only short groups.
std::vector<Plateau> plateaus(const std::vector<std::pair<double, float>>& samples) {
    std::vector<Plateau> out;
    std::size_t i = 0;
    while (i < samples.size()) {
        std::size_t j = i;
        while (j + 1 < samples.size() && samples[j + 1].second == samples[i].second) ++j;
        // Strictly longer than a second: a value held from 3.0 to 4.0 s is dropped, one held from
        // 3.0 to 4.5 s is kept.
        if (samples[j].first - samples[i].first > 1)
            out.push_back({samples[i].first, samples[j].first, samples[i].second});
        i = j + 1;
    }
    return out;
}

// Samples the scale at each frame and judges the rests between tweens. The first rest is the
// scene's own scale of 1; after it, rests at a small size and rests at 0 have to alternate, each
// lasting as long as its own range of delays allows.
TEST(ChangeScale, PopsUpSmallThenVanishesBetweenAppearancesInRealTime) {
    ChangeScale* pop = nullptr;
    EffectScene s([&](EffectScene& sc) {
        GameObject& o = sc.object("Popup");
        pop = &o.addComponent<ChangeScale>();
    });
    std::vector<std::pair<double, float>> samples;
    s.run(400, [&](double t) { samples.push_back({t, pop->transform().localScale().x}); });
    // The scene's scale until the first grow, which starts 5 to 10 s in.
    for (const auto& [t, scale] : samples)
        if (t < ChangeScale::kMinGrowDelay) {
            ASSERT_EQ(scale, 1.0f) << t;
        }
    const auto ps = plateaus(samples);
    ASSERT_GE(ps.size(), 8u);
    EXPECT_EQ(ps[0].value, 1.0f);
    // The last sample before the tween moves the scale can lie one frame before the delay is up,
    // hence the frame of slack at both ends.
    EXPECT_GE(ps[0].to, ChangeScale::kMinGrowDelay - kFrame);
    EXPECT_LE(ps[0].to, ChangeScale::kMaxGrowDelay + kFrame);
    int appearances = 0;
    // Leaves out the first rest, which is the scene's scale, and the last one, which the end of
    // the run may cut short and which has no successor to measure against.
    for (std::size_t i = 1; i + 1 < ps.size(); ++i) {
        // Both rests begin one tween after their steps did, so the tween's length cancels out.
        // Steps at 20 s and 27 s with a tween of w seconds give rests from 20 + w and 27 + w, and
        // so a hold of 7 s.
        const double held = ps[i + 1].from - ps[i].from;  // from this step's tween to the next's
        if (ps[i].value == 0) {
            EXPECT_GE(held, ChangeScale::kMinGrowDelay - 0.05) << i;
            EXPECT_LE(held, ChangeScale::kMaxGrowDelay + 0.05) << i;
        } else {
            ++appearances;
            EXPECT_GE(ps[i].value, ChangeScale::kMinScale) << i;
            EXPECT_LE(ps[i].value, ChangeScale::kMaxScale) << i;
            EXPECT_EQ(ps[i + 1].value, 0.0f) << "back to nothing between appearances " << i;
            EXPECT_GE(held, ChangeScale::kMinShrinkDelay - 0.05) << i;
            EXPECT_LE(held, ChangeScale::kMaxShrinkDelay + 0.05) << i;
        }
    }
    // Keeps the loop above from passing without having met any appearances to check.
    EXPECT_GE(appearances, 4);
    // The starting scale of 1 is not bound by kMaxScale, so the check begins only when the first
    // tween has had its full time plus a frame. The 1e-6 allows for float rounding.
    for (const auto& [t, scale] : samples)
        if (t > ps[0].to + ChangeScale::kTweenSeconds + kFrame) {
            ASSERT_LE(scale, ChangeScale::kMaxScale + 1e-6f) << t;
        }

    // Disabled, it stops; enabled again, it does not start over.
    pop->setEnabled(false);
    s.run(1, [](double) {});
    const float kept = pop->transform().localScale().x;
    pop->setEnabled(true);
    // 120 s is many times the longest wait before a grow, 10 s, so a sequence that had started
    // over would show as a changed scale.
    s.run(120, [&](double t) { ASSERT_EQ(pop->transform().localScale().x, kept) << t; });
}

TEST(ObjectsMultipleAnim, AlternatesGlidingPassesAndStillSprites) {
    ObjectsMultipleAnim* anim = nullptr;
    EffectScene s([&](EffectScene& sc) {
        GameObject& holder = sc.object("Life", sc.canvas);
        anim = &holder.addComponent<ObjectsMultipleAnim>();
        for (int i = 0; i < 4; ++i) {
            GameObject& still = sc.object("Still", &holder);
            still.addComponent<engine::Image>();
            // The four lists run in parallel: index i in each belongs to the same lane, so they
            // have to be filled with equal counts and in the same order.
            anim->objects.push_back(still.ref());
            anim->moveObjects.push_back(sc.object("Glider", &holder).ref());
            // Each lane runs from y = 0 to y = 1000, so a glider's y tells directly how far its
            // pass has come, 250 being a quarter of the way.
            anim->initial.push_back(sc.object("From", &holder, {100.0f * i, 0}).ref());
            anim->final.push_back(sc.object("To", &holder, {100.0f * i, 1000}).ref());
        }
    });
    struct Sample {
        double t;
        int mode;
        float y;  // glider 0
    };
    std::vector<Sample> samples;
    s.run(700, [&](double t) {
        const int mode = anim->mode();
        samples.push_back({t, mode, anim->moveObjects[0]->transform().localPosition().y});
        for (int i = 0; i < 4; ++i) {
            GameObject& glider = *anim->moveObjects[static_cast<std::size_t>(i)];
            GameObject& still = *anim->objects[static_cast<std::size_t>(i)];
            // The two groups are hidden by different means: a still sprite by switching off its
            // Image, a glider by making its object inactive. Mode 0, before the first choice, is
            // left unchecked here.
            if (mode == 1) {
                ASSERT_TRUE(glider.activeSelf()) << t;
                ASSERT_FALSE(still.getComponent<engine::Image>()->enabled()) << t;
            } else if (mode == 2) {
                ASSERT_FALSE(glider.activeSelf()) << t;
                ASSERT_TRUE(still.activeSelf()) << t;
                ASSERT_TRUE(still.getComponent<engine::Image>()->enabled()) << t;
            }
        }
    });
    for (const Sample& x : samples)
        if (x.t < ObjectsMultipleAnim::kFirstWait - kFrame) {
            ASSERT_EQ(x.mode, 0) << x.t;
        }
    // The choices fall at 10 s and then after each mode's hold: 30 s gliding, 40 s still.
    int glidings = 0, stills = 0;
    // Steps from one choice to the next by adding the hold of the mode found there. The 45 s of
    // room is more than the longer hold of 40 s, so a hold that the samples cover only in part is
    // not judged.
    for (double at = ObjectsMultipleAnim::kFirstWait; at + 45 < samples.back().t;) {
        // Aims half a frame past the choice so that rounding cannot pick the sample at the choice
        // itself. For a choice at 10 s it looks from 10.008 s and finds the sample at 10.017 s.
        // The samples are in time order, as the search requires.
        auto first = std::lower_bound(samples.begin(), samples.end(), at + kFrame / 2,
                                      [](const Sample& x, double t) { return x.t < t; });
        const int mode = first->mode;
        const double hold =
            mode == 1 ? ObjectsMultipleAnim::kGlidingHold : ObjectsMultipleAnim::kStaticHold;
        if (mode == 1) {
            ++glidings;
            // From the start point, 1 to 3 passes of 6 to 9 s, each restarting from it, then
            // still at the end point until the hold is over.
            EXPECT_LT(first->y, 1000 * 2 * kFrame / ObjectsMultipleAnim::kMinPass) << at;
            // Starts at 1 because the glider is already on its first pass. A drop in y marks a
            // restart, such as 990 followed by 4; resting at 1000 repeats the value and counts as
            // nothing.
            int passes = 1;
            double firstPass = -1;
            float last = first->y;
            for (auto it = first + 1; it != samples.end() && it->t < at + hold - kFrame; ++it) {
                if (it->y < last) ++passes;
                // The first pass ends at the restart or, if it is the only one, on arrival at
                // 1000. The test against `last` has to come before `last` is updated below; -1
                // means the end has not been seen yet.
                if (firstPass < 0 && (it->y < last || it->y >= 1000)) firstPass = it->t - at;
                last = it->y;
            }
            EXPECT_GE(passes, ObjectsMultipleAnim::kMinPasses) << at;
            EXPECT_LE(passes, ObjectsMultipleAnim::kMaxPasses) << at;
            EXPECT_GE(firstPass, ObjectsMultipleAnim::kMinPass - 2 * kFrame) << at;
            EXPECT_LE(firstPass, ObjectsMultipleAnim::kMaxPass + 2 * kFrame) << at;
            // Three passes of 9 s take 27 s, less than the 30 s hold, so even the longest choice
            // has come to rest by the last sample. It has to rest on the end point exactly, not
            // near it.
            EXPECT_EQ(last, 1000.0f) << at;
        } else {
            ++stills;
        }
        at += hold;
    }
    // The modes come by chance, so both counts are needed to show that each branch above was
    // really tried.
    EXPECT_GE(glidings, 2);
    EXPECT_GE(stills, 2);
}

TEST(PrticleObjectMovement, PlaysAtOneOfFourPlacesFor30SecondsEvery45) {
    PrticleObjectMovement* wander = nullptr;
    engine::ParticleSystem* ps = nullptr;
    const std::vector<Vec3> places = {{-400, -800}, {400, -800}, {-400, 800}, {400, 800}};
    EffectScene s([&](EffectScene& sc) {
        GameObject& o = sc.object("Sparkles");
        ps = &o.addComponent<engine::ParticleSystem>();
        ps->realTime = true;
        wander = &o.addComponent<PrticleObjectMovement>();
        for (std::size_t i = 0; i < places.size(); ++i) {
            wander->pos.push_back(sc.object("Place", nullptr, places[i]).ref());
            // Place i gets a turn of 30 * (i + 1) degrees, from 30 to 120. No two places share one
            // and none has 0, so a rotation taken from the wrong index, or not set, is noticed.
            wander->rot.push_back({0, 0, 30.0f * static_cast<float>(i + 1)});
        }
    });
    std::set<int> seen;
    s.run(400, [&](double t) {
        // 25 s in it plays for 30 s, then rests 15: a cycle of 45 s.
        const double inCycle = std::fmod(t - 25, 45);
        // At 60 s the cycle stands at 35, a rest; at 75 s it stands at 5, playing again. The test
        // for t >= 25 is needed because fmod keeps the sign: 10 s gives -15, which is also below
        // 30.
        const bool shouldPlay = t >= 25 && inCycle < 30;
        // Leaves out two frames around each switch, where the exact frame may differ. Without t >
        // 24 the negative cycle times of the start would count as near an edge, and the silence of
        // the first 24 s would go unchecked.
        const bool nearEdge =
            t > 24 && (inCycle < 2 * kFrame || std::abs(inCycle - 30) < 2 * kFrame ||
                       inCycle > 45 - 2 * kFrame);
        if (!nearEdge) {
            ASSERT_EQ(ps->isEmitting(), shouldPlay) << t;
        }
        // A negative place means that none has been chosen yet, so there is no position or
        // rotation to compare.
        if (wander->place() >= 0) {
            const auto k = static_cast<std::size_t>(wander->place());
            seen.insert(wander->place());
            ASSERT_EQ(wander->transform().localPosition(), places[k]);
            ASSERT_EQ(wander->transform().localRotationZ(), 30.0f * static_cast<float>(k + 1));
        }
    });
    // Plays begin at 25, 70, 115 s and so on up to 385 s, nine in all. Two different places among
    // them are enough to rule out a fixed choice.
    EXPECT_GE(seen.size(), 2u);
}

// A wanderer with its four waypoints on the corners of a square, away from any canvas.
struct Wanderer {
    animmoves* w = nullptr;
    std::vector<GameObject*> points;
    // Must stay the last member. Its constructor runs the builder, which writes `w` and `points`;
    // if it came first, their own initialisers would run afterwards and wipe what the builder had
    // stored.
    EffectScene s;
    explicit Wanderer(std::uint64_t seed = 11)
        : s(
              [this](EffectScene& sc) {
                  for (Vec3 p : {Vec3{0, 0}, Vec3{100, 0}, Vec3{100, 100}, Vec3{0, 100}})
                      points.push_back(&sc.object("Waypoint", nullptr, p));
                  w = &sc.object("Wanderer", nullptr, {50, 50}).addComponent<animmoves>();
                  w->target1 = points[0]->ref();
                  w->target2 = points[1]->ref();
                  w->target3 = points[2]->ref();
                  w->target4 = points[3]->ref();
                  w->T1 = w->T2 = w->T3 = w->T4 = true;  // cleared before the first frame
              },
              seed) {}
};

// From (50, 50) one frame at 60 units a second covers 60 / 60 = 1 unit towards (0, 0), so x and y
// each fall by about 0.707.
TEST(animmoves, HeadsForTheFirstWaypointAtItsSpeedOfRealTime) {
    Wanderer a;
    const Vec3 from = a.w->transform().position();
    a.s.runner.frame();
    EXPECT_FALSE(a.w->T1 || a.w->T2 || a.w->T3 || a.w->T4);
    const Vec3 moved = a.w->transform().position() - from;
    EXPECT_NEAR(moved.length(), 60 * kFrame, 1e-4);
    EXPECT_NEAR(moved.x, moved.y, 1e-5);  // straight at (0, 0)
    EXPECT_LT(moved.x, 0);
}

// Puts the wanderer on a leg and on that leg's waypoint, lets one frame pass and notes the leg
// chosen. Over 40 seeds the legs seen must equal the table's set, so both a missing and an extra
// one fail. The table leaves out the waypoint just reached and, after 3, also 1.
TEST(animmoves, ChoosesTheNextLegByTheTable) {
    struct Case {
        int reached;
        std::set<int> next;
    };
    const Case cases[] = {{1, {2, 3, 4}}, {2, {1, 3, 4}}, {3, {2, 4}}, {4, {1, 2, 3}}};
    for (const Case& c : cases) {
        std::set<int> seen;
        for (std::uint64_t seed = 1; seed <= 40; ++seed) {
            Wanderer a(seed);
            a.s.runner.frame();  // started
            // The leg has to be set along with the position: standing on a waypoint is meant to
            // count only for the leg that leads there.
            a.w->setLeg(c.reached);
            a.w->transform().setPosition(
                a.points[static_cast<std::size_t>(c.reached - 1)]->transform().position());
            a.s.runner.frame();
            const int next = a.w->leg();
            seen.insert(next);
            // The four flags are written together.
            EXPECT_EQ(a.w->T1, next != 1);
            // For a next leg of 3 this expects T1 and T3 true, T2 and T4 false. T1 goes the other
            // way round from the rest: it is false just when the next leg is 1.
            EXPECT_EQ(a.w->T2, next == 2);
            EXPECT_EQ(a.w->T3, next == 3);
            EXPECT_EQ(a.w->T4, next == 4);
        }
        EXPECT_EQ(seen, c.next) << "reached " << c.reached;
    }
}

TEST(animmoves, ReachesBelowHalfAUnitNotAtIt) {
    struct Case {
        float gap;
        bool reached;
    };
    for (const Case c : {Case{0.5f, false}, Case{0.49f, true}}) {
        Wanderer a;
        a.s.runner.frame();
        // Without this the frame under test would move the wanderer by up to a unit, and the gap
        // being judged would no longer be the one set here.
        a.w->movementSpeed = 0;
        a.w->transform().setPosition({c.gap, 0, 0});
        a.s.runner.frame();
        EXPECT_EQ(a.w->leg() != 1, c.reached) << c.gap;
    }
}

// 70 degrees a second for 2 s makes 140, and clockwise counts as negative. The time scale is 0
// throughout, so a turn driven by scaled time would stay at 0.
TEST(animrotate, TurnsClockwise70DegreesASecondWhileFrozen) {
    animrotate* spin = nullptr;
    EffectScene s(
        [&](EffectScene& sc) { spin = &sc.object("Spinner").addComponent<animrotate>(); });
    s.run(2, [](double) {});
    EXPECT_NEAR(spin->transform().localRotationZ(), -140, 1e-3);
}

// One scene for each seed: within a scene exactly one background may be active and bgNo has to
// name it. Across the 30 seeds each index has to turn up, which is why the set's size is compared
// with the count at the end.
TEST(bgconverter, ShowsExactlyOneBackgroundAtRandom) {
    for (const int count : {1, 3}) {
        std::set<int> chosen;
        for (std::uint64_t seed = 1; seed <= 30; ++seed) {
            bgconverter* bg = nullptr;
            EffectScene s(
                [&](EffectScene& sc) {
                    bg = &sc.object("Backgrounds").addComponent<bgconverter>();
                    for (int i = 0; i < count; ++i)
                        bg->backgrounds.push_back(sc.object("Bg").ref());
                },
                seed);
            s.runner.frame();
            int shown = 0;
            for (int i = 0; i < count; ++i)
                if (bg->backgrounds[static_cast<std::size_t>(i)]->activeSelf()) {
                    ++shown;
                    EXPECT_EQ(bg->bgNo, i);
                }
            EXPECT_EQ(shown, 1);
            chosen.insert(bg->bgNo);
        }
        EXPECT_EQ(static_cast<int>(chosen.size()), count);
    }
}

TEST(TouchEffect, MarksThePressUntilTheReleaseAndATapInOneFrameLeavesItHidden) {
    TouchEffect* touch = nullptr;
    EffectScene s([&](EffectScene& sc) {
        GameObject& marker = sc.object("Marker");
        touch = &sc.object("Touch").addComponent<TouchEffect>();
        touch->effect = marker.ref();
    });
    GameObject& marker = *touch->effect;
    s.runner.frame();
    EXPECT_FALSE(marker.activeSelf());
    s.runner.press(0, {300, 1500});
    s.runner.frame();
    EXPECT_TRUE(marker.activeSelf());
    EXPECT_NEAR(touch->mousepos.x, 300, 1e-3);
    EXPECT_NEAR(touch->mousepos.y, 1500, 1e-3);
    EXPECT_NEAR(distance(marker.transform().position(), Vec3{300, 1500, 0}), 0, 1e-3);
    // A frame with no new input: the marker has to stay up for as long as the finger is held, not
    // just in the frame of the press.
    s.runner.frame();
    EXPECT_TRUE(marker.activeSelf());
    s.runner.release(0, {300, 1500});
    s.runner.frame();
    EXPECT_FALSE(marker.activeSelf());
    s.runner.press(0, {700, 200});
    s.runner.release(0, {700, 200});
    s.runner.frame();
    EXPECT_FALSE(marker.activeSelf());
    // Shows that the quick tap was handled and not lost: the marker ends hidden, yet the position
    // has moved on to the new press.
    EXPECT_NEAR(touch->mousepos.x, 700, 1e-3);
}

TEST(TouchEffectShort, TurnsTheTileFaintWhiteAndVibratesWhateverTheSetting) {
    TouchEffectShort* fx = nullptr;
    EffectScene s([&](EffectScene& sc) {
        GameObject& tile = sc.object("Tile", sc.canvas);
        fx = &tile.addComponent<TouchEffectShort>();
        fx->STile = tile.addComponent<engine::Image>().ref<engine::Image>();
    });
    // Vibration is switched off before the click, so the single vibration recorded below shows
    // that the setting is not consulted.
    writeInt(s.e.store(), StoredKeys::Vibration, 0);
    ASSERT_TRUE(fx->callOperation("ShortTileClicked"));
    EXPECT_EQ(fx->STile->color, (engine::Color{1, 1, 1, 0.3f}));
    const auto& v = s.runner.platform().recordingVibrator().vibrations;
    ASSERT_EQ(v.size(), 1u);
    EXPECT_TRUE(v[0].defaultPattern);
}

TEST(ClickDetection, ActsByTheTagOfItsObject) {
    enum class Way { Press, Enter };
    struct Case {
        const char* tag;
        Way way;
        bool destroyed, colliderOff, frozen;
        int counter;
    };
    const Case cases[] = {
        {"Tile", Way::Press, true, false, false, 0},
        {"Tile", Way::Enter, false, false, false, 0},
        {"LongTileStart", Way::Press, false, true, false, 0},
        {"LongTileEnd", Way::Enter, false, false, true, 0},
        {"LongTile", Way::Enter, false, false, false, 10},
        {"LongTile", Way::Press, false, false, false, 10},  // a press enters as it lands
        {"Untagged", Way::Press, false, false, false, 0},
    };
    for (const Case& c : cases) {
        ClickDetection* probe = nullptr;
        EffectScene s([&](EffectScene& sc) {
            GameObject& o = sc.object("Probe", sc.canvas);
            o.transform().isRect = true;
            o.transform().sizeDelta = engine::Vec2{200, 200};
            o.setTag(c.tag);
            o.addComponent<engine::Image>();
            o.addComponent<engine::BoxCollider2D>();
            probe = &o.addComponent<ClickDetection>();
        });
        // Undoes the freeze of EffectScene. A tile end is recognised by a time scale of 0
        // afterwards, and starting from 0 would make all the cases look frozen.
        engine::Time::setTimeScale(1);
        s.runner.frame();
        // A handle, because a press on a "Tile" destroys the object: it then reads as empty, and
        // the collider and probe pointers are used only while it does not.
        engine::Ref<GameObject> o = probe->gameObject().ref();
        auto* collider = o->getComponent<engine::BoxCollider2D>();
        const engine::Vec2 centre{540, 960};
        if (c.way == Way::Press) {
            s.runner.press(0, centre);
        } else {
            // Lands well below the 200 by 200 probe and then slides onto it, so the probe sees a
            // finger enter without a press of its own.
            s.runner.press(0, {540, 50});
            s.runner.frame();
            s.runner.move(0, centre);
        }
        s.runner.frame();
        s.runner.frame();
        EXPECT_EQ(!o, c.destroyed) << c.tag;
        if (o) {
            EXPECT_EQ(!collider->enabled(), c.colliderOff) << c.tag;
            EXPECT_EQ(probe->counter, c.counter) << c.tag;
        }
        EXPECT_EQ(engine::Time::timeScale() == 0, c.frozen) << c.tag;
    }
}

TEST(NumericSprite, ShowsTheTextInGlyphSlots) {
    struct Case {
        int slots;
        std::vector<std::string> texts;  // written in turn
        std::vector<std::string> shown;  // each slot's glyph, "-" hidden
    };
    // The second case has three digits for two slots, and the last digit is dropped. Where a
    // second text follows, only the state after it is compared, so these cases show what the first
    // text leaves behind.
    const Case cases[] = {
        {3, {"12"}, {"1", "2", "-"}},           {2, {"123"}, {"1", "2"}},
        {3, {"305", ""}, {"3", "0", "5"}},    // an empty text leaves the digits
        {3, {"305", "7x"}, {"7", "0", "-"}},  // no glyph for x: its slot stays as it was
        {4, {"9", "88"}, {"8", "8", "-", "-"}},
    };
    std::vector<std::string> glyphs;
    for (char ch = '0'; ch <= '9'; ++ch) glyphs.emplace_back(1, ch);
    for (const Case& c : cases) {
        NumericSprite* number = nullptr;
        EffectScene s([&](EffectScene& sc) {
            GameObject& o = sc.object("Number");
            number = &o.addComponent<NumericSprite>(glyphs);
            for (int i = 0; i < c.slots; ++i)
                number->spriteObjects.push_back(sc.object("Slot", &o)
                                                    .addComponent<engine::SpriteRenderer>()
                                                    .ref<engine::SpriteRenderer>());
        });
        for (const std::string& t : c.texts) number->setText(t);
        // The text is remembered as written even where the slots do not follow it: after "305" and
        // then "", it reads as empty while the slots still show 305.
        EXPECT_EQ(number->text(), c.texts.back());
        for (std::size_t i = 0; i < c.shown.size(); ++i) {
            const engine::SpriteRenderer& slot = *number->spriteObjects[i];
            if (c.shown[i] == "-") {
                EXPECT_FALSE(slot.gameObject().activeSelf()) << c.texts.back() << " " << i;
            } else {
                EXPECT_TRUE(slot.gameObject().activeSelf()) << c.texts.back() << " " << i;
                EXPECT_EQ(slot.sprite, c.shown[i]) << c.texts.back() << " " << i;
            }
        }
        // The colour goes to the shown slots; it reads from the first.
        number->setColor({1, 0, 0, 1});
        EXPECT_EQ(number->color(), (engine::Color{1, 0, 0, 1}));
        // Compared both ways: a shown slot has to be red and a hidden one must not be. After "7x"
        // the first two slots turn red and the third keeps its colour.
        for (const auto& slot : number->spriteObjects)
            EXPECT_EQ(slot->color == (engine::Color{1, 0, 0, 1}), slot->gameObject().activeSelf());
    }
}

TEST(NumericSprite, OnlyTheFirstInstanceFillsTheSharedGlyphs) {
    EffectScene s([](EffectScene& sc) {
        sc.object("First").addComponent<NumericSprite>(std::vector<std::string>{"1", "2"});
        sc.object("Later").addComponent<NumericSprite>(std::vector<std::string>{"1_gold", "x"});
    });
    ASSERT_TRUE(NumericSprite::spriteByName);
    EXPECT_EQ(NumericSprite::spriteByName->at('1').front(), '1');
    // Only the later instance offers a name beginning with x, so its absence shows that the second
    // list was not merged in.
    EXPECT_EQ(NumericSprite::spriteByName->count('x'), 0u);
    NumericSprite bare;
    EXPECT_EQ(bare.color(), engine::Color::white());  // no slots
}

// ---- where the game places them ----

struct MenuWithDecorations : ::testing::Test {
    engine::HeadlessRunner runner{board_test::seeded()};
    engine::Engine& e = runner.engine();
    GameObject* decor = nullptr;
    void SetUp() override {
        scenes::registerScenes(e);
        e.loadSceneNow(scenes::kMenuScene);
        // Lets the components of the freshly loaded menu run their start and first updates before
        // a test looks at them.
        runner.frames(2);
        decor = e.findObject("Decorations");
        // A fatal failure in SetUp keeps the test body from running, so the tests below may use
        // `decor` without checking it again.
        ASSERT_NE(decor, nullptr);
    }
};

TEST_F(MenuWithDecorations, LieUnderTheMenuAndNeverTakeAControlsPress) {
    GameObject* menu = decor->parent();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(&menu->child(0), decor);
    // One background shown.
    auto* bg = decor->getComponentInChildren<bgconverter>();
    ASSERT_NE(bg, nullptr);
    int shown = 0;
    for (const auto& b : bg->backgrounds) shown += b->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    // Every control still takes its own press.
    for (const char* op : {"SoundOff", "ShopButton", "Quitbutton"}) {
        const auto p = engine::controlPoint(e, op);
        // A control with no point to press in this menu is passed over, not counted as a failure.
        if (!p) continue;
        GameObject* hit = e.events().raycast(*p);
        ASSERT_NE(hit, nullptr) << op;
        // Climbs from the object hit to the root, so a hit on something deep inside the
        // decorations is noticed as well.
        for (GameObject* o = hit; o; o = o->parent()) EXPECT_NE(o, decor) << op;
    }
    // The pop-ups wait unseen, the spinners turn, the wanderers drift.
    const auto pops = e.findObjectsOfType<ChangeScale>();
    ASSERT_FALSE(pops.empty());
    for (auto* p : pops) EXPECT_EQ(p->transform().localScale().x, 0.0f);
    const auto walkers = e.findObjectsOfType<animmoves>();
    ASSERT_EQ(walkers.size(), 2u);
    const Vec3 before = walkers[0]->transform().position();
    runner.seconds(1);
    EXPECT_GT(engine::distance(walkers[0]->transform().position(), before), 0);
    for (auto* spin : e.findObjectsOfType<animrotate>())
        EXPECT_LT(spin->transform().localRotationZ(), -60);
    // With the second above this makes 12 s, past the longest first wait of 10 s. One visible
    // pop-up is enough.
    runner.seconds(11);
    bool grown = false;
    for (auto* p : pops) grown = grown || p->transform().localScale().x > 0;
    EXPECT_TRUE(grown);
}

TEST_F(MenuWithDecorations, ATapPopsAWandererAndNothingTaggedToFreezeExists) {
    auto walkers = e.findObjectsOfType<animmoves>();
    ASSERT_FALSE(walkers.empty());
    engine::Ref<GameObject> w = walkers[0]->gameObject().ref();
    // Wherever it drifts, find it where nothing lies over it.
    bool popped = false;
    // Up to 1800 tries, about 30 s of drifting if the wanderer stays covered. A try in which
    // something else lies on top costs one frame; otherwise the wanderer is tapped and its handle
    // tells whether it is gone.
    for (int i = 0; i < 60 * 30 && !popped; ++i) {
        const engine::Vec2 p = runner.screenPointOf(*w);
        if (e.events().raycast(p) == w.get()) {
            runner.press(1, p);
            runner.frame();
            runner.release(1, p);
            runner.frames(2);
            popped = !w;
        } else {
            runner.frame();
        }
    }
    EXPECT_TRUE(popped);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    // Looks at inactive objects too. Since each probe is tagged "Tile", none carries the
    // "LongTileEnd" tag that stops time when touched.
    for (auto* probe : e.findObjectsOfType<ClickDetection>(true))
        EXPECT_EQ(probe->gameObject().tag(), "Tile");
}

struct BoardEffects : board_test::BoardScene {};

TEST_F(BoardEffects, BackgroundLifeStartsWithPlayBehindTheTiles) {
    openRows({board_test::row(), board_test::row(), board_test::row()});
    DeadLandTouchScript* dead = DeadLandTouchScript::instance.get();
    ASSERT_NE(dead, nullptr);
    // The field holds a more general type, so a wrong component behind it gives null here and
    // fails the assertion that follows.
    auto* life = dynamic_cast<ObjectsMultipleAnim*>(dead->oMA.get());
    auto* sparkles = dynamic_cast<PrticleObjectMovement*>(dead->pOM.get());
    ASSERT_NE(life, nullptr);
    ASSERT_NE(sparkles, nullptr);
    EXPECT_FALSE(life->enabled());
    EXPECT_FALSE(sparkles->enabled());
    // Under the column lines, none a press target: a press beside the tiles is still the wrong tap.
    GameObject& holder = life->gameObject();
    GameObject& background = object("BoardBackground");
    ASSERT_EQ(holder.parent(), &background);
    EXPECT_LT(holder.transform().siblingIndex(), object("ColumnLine").transform().siblingIndex());
    // Kept in a std::function so that it can call itself by name; it checks the holder and then
    // each descendant.
    std::function<void(const GameObject&)> noTarget = [&](const GameObject& o) {
        if (auto* img = o.getComponent<engine::Image>()) {
            EXPECT_FALSE(img->raycastTarget) << o.name();
        }
        for (const GameObject* ch : o.children()) noTarget(*ch);
    };
    noTarget(holder);
    startGame();
    EXPECT_TRUE(life->enabled());
    EXPECT_TRUE(sparkles->enabled());
    // The first choice falls at kFirstWait after enabling; the extra 0.1 s, six frames, makes sure
    // it has been made. Either mode will do, as the choice is random.
    runner.seconds(ObjectsMultipleAnim::kFirstWait + 0.1);
    EXPECT_NE(life->mode(), 0);
}

TEST_F(BoardEffects, TheMarkerFollowsThePressAndTheScoreShowsInDigits) {
    openRows({board_test::row(), board_test::row(), board_test::row()});
    auto* touch = eng().findObjectOfType<TouchEffect>();
    ASSERT_NE(touch, nullptr);
    GameObject& marker = *touch->effect;
    EXPECT_FALSE(marker.activeSelf());
    const engine::Vec2 start = centreOf(startFace());
    runner.press(9, start);
    runner.frame();
    EXPECT_TRUE(marker.activeSelf());
    // The marker stands in world space, so its place is turned back into screen pixels before it
    // is compared with the press, to within half a pixel.
    EXPECT_NEAR(runner.screenPointOf(marker).x, start.x, 0.5);
    EXPECT_NEAR(runner.screenPointOf(marker).y, start.y, 0.5);
    runner.release(9, start);
    runner.frame();
    EXPECT_FALSE(marker.activeSelf());

    NoteSimple& tile = *tiles()[0];
    ASSERT_TRUE(runUntilCentreBelow(tile, 0.5f));
    tapAt(0, centreOf(tile.gameObject()));
    ASSERT_EQ(score(), 1);
    // The press flash is the short tile's feedback colour.
    EXPECT_EQ(tile.effectimg->getComponent<engine::Image>()->color,
              TouchEffectShort::kPressedColor);
    GameObject* scoreObj = progress->scoretext.get();
    ASSERT_NE(scoreObj, nullptr);
    // The plain Text on the score object is switched off, since the NumericSprite on the same
    // object now shows the number.
    EXPECT_FALSE(scoreObj->getComponent<engine::Text>()->enabled());
    auto* digits = scoreObj->getComponent<NumericSprite>();
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->text(), "1");
    EXPECT_EQ(digits->spriteObjects[0]->sprite, "1");
    EXPECT_TRUE(digits->spriteObjects[0]->gameObject().activeSelf());
    // A score of 1 needs a single digit, so the slots after the first have to be hidden.
    for (std::size_t i = 1; i < digits->spriteObjects.size(); ++i)
        EXPECT_FALSE(digits->spriteObjects[i]->gameObject().activeSelf());
}

}  // namespace
