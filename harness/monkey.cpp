/*
 * Draws one weighted random step at a time and turns it into script actions at frame offsets. A
 * single roll picks the branch; the branch then looks for what it needs (a free finger, a held
 * one, a shown control) and falls through to a plain wait when that is lacking. The branches share
 * down_, which changes when an action is built and not when it is run. The steps must therefore be
 * run whole and in the order they were returned, or down_ no longer matches the fingers in the
 * game.
 */
#include "harness/monkey.h"

#include <cmath>

#include "engine/play_targets.h"
#include "harness/play_driver.h"

namespace engine {

// Needs lo <= hi, so callers that pass size - 1 first check that their list is not empty.
int Monkey::uniform(int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random_);
}

double Monkey::real(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(random_);
}

Vec2 Monkey::randomPoint(const Engine& engine) {
    // A braced list is evaluated left to right, so x is drawn before y with any compiler and one
    // seed gives one sequence. The range ends at size - 1, the last pixel. The result serves as a
    // script point, top-left origin, without conversion.
    return {static_cast<float>(uniform(0, engine.screenWidth() - 1)),
            static_cast<float>(uniform(0, engine.screenHeight() - 1))};
}

// Lists the fingers that are up, then draws an index into the list, so each is equally likely.
// With 0 and 3 down the list is 1, 2, 4 and the index is 0 to 2. With all five down there is
// nothing to draw and no draw is spent.
std::optional<int> Monkey::freeFinger() {
    std::vector<int> free;
    for (int f = 0; f < kFingers; ++f)
        if (!down_[static_cast<std::size_t>(f)]) free.push_back(f);
    if (free.empty()) return std::nullopt;
    return free[static_cast<std::size_t>(uniform(0, static_cast<int>(free.size()) - 1))];
}

std::optional<int> Monkey::downFinger() {
    std::vector<int> down;
    for (int f = 0; f < kFingers; ++f)
        if (down_[static_cast<std::size_t>(f)]) down.push_back(f);
    if (down.empty()) return std::nullopt;
    return down[static_cast<std::size_t>(uniform(0, static_cast<int>(down.size()) - 1))];
}

ScriptAction Monkey::press(int finger, Vec2 topLeft) {
    // Marked now, so that a later draw cannot press this finger again before its release has been
    // built.
    down_[static_cast<std::size_t>(finger)] = true;
    ScriptAction a;
    a.kind = ScriptAction::Kind::Press;
    a.finger = finger;
    a.point = topLeft;
    return a;
}

ScriptAction Monkey::release(int finger) {
    down_[static_cast<std::size_t>(finger)] = false;
    ScriptAction a;
    a.kind = ScriptAction::Kind::ReleaseFinger;
    a.finger = finger;
    return a;
}

void Monkey::tap(MonkeyStep& step, int finger, Vec2 topLeft, int holdFrames) {
    step.actions.push_back({0, press(finger, topLeft)});
    // The step lasts one frame longer than the hold so that the release falls inside it. A hold of
    // 2 presses before frame 0 and releases before frame 2, and the step has 3 frames, 0 to 2.
    step.actions.push_back({holdFrames, release(finger)});
    step.frames = holdFrames + 1;
}

namespace {

ScriptAction simple(ScriptAction::Kind kind) {
    ScriptAction a;
    a.kind = kind;
    return a;
}

// A switch held for the step's frames and turned back on its last: focus lost then regained,
// the autoplayer on then off.
MonkeyStep stretch(ScriptAction::Kind kind, bool during, const char* what, int frames) {
    MonkeyStep step;
    ScriptAction from = simple(kind), back = simple(kind);
    from.on = during;
    back.on = !during;
    step.what = what;
    step.frames = frames;
    step.actions.push_back({0, from});
    // With frames at 1 both actions fall on frame 0, and their order in the list still puts the
    // switch back last.
    step.actions.push_back({frames - 1, back});
    return step;
}

// Bottom-left screen pixels (the engine's) as a script's top-left ones.
Vec2 topLeftOf(const Engine& engine, Vec2 p) {
    return {p.x, static_cast<float>(engine.screenHeight()) - p.y};
}

}  // namespace

MonkeyStep Monkey::next(Engine& engine) {
    using Kind = ScriptAction::Kind;
    MonkeyStep step;
    const std::vector<ShownControl> controls = shownControls(engine);
    bool advertOnScreen = false;
    for (const ShownControl& c : controls)
        if (c.operation == "AdvertSkip" || c.operation == "AdvertClose") advertOnScreen = true;

    // The limits below are thousandths of all steps: under 220 is 22 percent taps, 220 to 369 is
    // 15 percent presses, and so on. Moving one limit changes the share of both neighbours.
    const int roll = uniform(0, 999);
    if (roll < 220) {
        // A tap on something a person can see and press.
        const std::optional<int> f = freeFinger();
        if (!controls.empty() && f) {
            const ShownControl& c = controls[static_cast<std::size_t>(
                uniform(0, static_cast<int>(controls.size()) - 1))];
            step.what = "tap " + c.operation + " on " + c.object;
            tap(step, *f, topLeftOf(engine, c.point), uniform(1, 3));
            return step;
        }
    } else if (roll < 370) {
        if (const std::optional<int> f = freeFinger()) {
            step.what = "press";
            step.actions.push_back({0, press(*f, randomPoint(engine))});
            step.frames = uniform(1, 10);
            return step;
        }
    } else if (roll < 450) {
        // With no finger down this leaves the chain and ends in the wait below, so early steps
        // wait more often than the limits suggest.
        if (const std::optional<int> f = downFinger()) {
            ScriptAction a = simple(Kind::Move);
            a.finger = *f;
            a.point = randomPoint(engine);
            step.what = "move";
            step.actions.push_back({0, a});
            step.frames = uniform(1, 6);
            return step;
        }
    } else if (roll < 570) {
        if (const std::optional<int> f = downFinger()) {
            step.what = "release";
            step.actions.push_back({0, release(*f)});
            step.frames = uniform(1, 6);
            return step;
        }
    } else if (roll < 630) {
        if (const std::optional<int> f = freeFinger()) {
            // A long hold, on a control or anywhere.
            Vec2 p = randomPoint(engine);
            // The random point was drawn already and is replaced about half the time when a
            // control is shown.
            if (!controls.empty() && chance(0.5))
                p = topLeftOf(engine, controls[static_cast<std::size_t>(uniform(
                                                   0, static_cast<int>(controls.size()) - 1))]
                                          .point);
            step.what = "long hold";
            tap(step, *f, p, uniform(30, 150));
            return step;
        }
    } else if (roll < 730) {
        // The board's keys press where the window's keys do: Space the start tile, D F J K the
        // lowest tile of their column (else the empty board there).
        const std::optional<int> f = freeFinger();
        const PlayTargets* targets = engine.playTargets();
        // There may be no play targets at all, and a target may have no point to press; either way
        // the step becomes a wait.
        if (f && targets) {
            // 0 to 3 index the letters of "DFJK" and the matching column; 4 stands for Space and
            // the start tile.
            const int key = uniform(0, 4);
            const std::optional<Vec2> p =
                key == 4 ? targets->startPoint() : targets->columnPoint(key);
            if (p) {
                step.what = key == 4 ? "key Space" : "key " + std::string(1, "DFJK"[key]);
                tap(step, *f, topLeftOf(engine, *p), uniform(1, 20));
                return step;
            }
        }
    } else if (roll < 770) {
        ScriptAction a = simple(Kind::Clock);
        // From seconds to days, forward twice as often as back.
        const double magnitude = std::exp(real(0, std::log(3.0 * 24 * 3600)));
        a.seconds = std::round(chance(0.67) ? magnitude : -magnitude);
        step.what = "clock";
        step.actions.push_back({0, a});
        step.frames = uniform(1, 5);
        return step;
    } else if (roll < 800) {
        return stretch(Kind::Focus, false, "focus lost and back", uniform(1, 60));
    } else if (roll < 850) {
        // Names listed twice are drawn twice as often: "ready" and "on" come up 2 times in 8, the
        // others once. This keeps the networks from staying off or failing for most of a run.
        static constexpr const char* kOutcomes[] = {"ready",     "ready", "fail-load", "no-fill",
                                                    "fail-open", "off",   "on",        "on"};
        ScriptAction a = simple(Kind::Ads);
        a.network = uniform(1, 2);
        a.name = kOutcomes[uniform(0, 7)];
        step.what = "ads";
        step.actions.push_back({0, a});
        step.frames = uniform(1, 10);
        return step;
    } else if (roll < 870) {
        ScriptAction a = simple(Kind::Net);
        a.on = chance(0.6);
        step.what = "net";
        step.actions.push_back({0, a});
        step.frames = uniform(1, 30);
        return step;
    } else if (roll < 910) {
        ScriptAction a = simple(Kind::FrameTime);
        a.seconds = real(kMinFrameTime, kMaxFrameTime);
        step.what = "frame time";
        step.actions.push_back({0, a});
        step.frames = 1;
        return step;
    } else if (roll < 950) {
        // In game time this is 0.5 to 10 s at the shortest frame time and 3 to 60 s at the
        // longest.
        return stretch(Kind::Autoplay, true, "autoplay", uniform(60, 1200));
    } else if (roll < 990 && advertOnScreen) {
        if (chance(0.7)) {
            step.what = "advert watched to its end";
            step.waitForControl = "AdvertClose";
            // About 960 frames: 8 seconds at the shortest frame time, and more at any longer one.
            // It is only the upper bound, since the step ends when the close control shows.
            step.frames = static_cast<int>(8.0 / kMinFrameTime);
        } else {
            step.what = "advert skipped";
            step.waitForControl = "AdvertSkip";
            // An advert may be showing only its close control, so the wait for the skip control
            // gives up after two frames.
            step.frames = 2;
        }
        return step;
    }
    // Reached by the last rolls and by each branch that found nothing to act on, so a step is
    // returned for every roll.
    step.what = "wait";
    step.frames = uniform(1, 60);
    return step;
}

}  // namespace engine
