// The engine's own rules that the game's timing rests on: lifecycle order, delayed calls,
// routines, handles and scene loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/invoke.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "engine/routine_scheduler.h"

using namespace engine;

namespace {

// At this step length times turn into whole frames: a delay of 0.5 s is 30 steps, one of 0.25 s is
// 15.
constexpr double kDt = 1.0 / 60.0;

// Writes each callback into a list owned by the test, so the order of calls can be compared as a
// whole. The list must outlive the engine, because disable and destroy are also logged while the
// engine is torn down.
struct Recorder : Component {
    std::vector<std::string>* log = nullptr;
    explicit Recorder(std::vector<std::string>* l) : log(l) {}
    void awake() override { log->push_back("awake"); }
    void onEnable() override { log->push_back("enable"); }
    void start() override { log->push_back("start"); }
    void update() override { log->push_back("update"); }
    void onDisable() override { log->push_back("disable"); }
    void onDestroy() override { log->push_back("destroy"); }
    void Ping() { log->push_back("ping"); }
    // Registers Ping under its name, which is how invoke() and broadcastMessage() find it. A
    // method not listed here cannot be reached by name.
    ENGINE_OPERATIONS(Recorder, Component, {"Ping", &Recorder::Ping})
};

// Each routine leaves a mark with the frame number at which it went on, so a test can tell whether
// a wait has ended and in which frame.
struct Waiter : Component {
    std::vector<std::pair<std::string, std::int64_t>> marks;
    // The "begin" mark lies before the first wait, so it is set within startRoutine, even while
    // the time scale is 0.
    Routine scaled(double s) {
        marks.push_back({"begin", Time::frameCount()});
        co_await WaitForSeconds{s};
        marks.push_back({"scaled", Time::frameCount()});
    }
    Routine realtime(double s) {
        co_await WaitForSecondsRealtime{s};
        marks.push_back({"real", Time::frameCount()});
    }
    Routine frames() {
        co_await NextFrame{};
        marks.push_back({"frame1", Time::frameCount()});
        co_await NextFrame{};
        marks.push_back({"frame2", Time::frameCount()});
    }
    // A wait of zero costs no frame, so "zero" is marked within the starting call. The inner
    // routine then holds this one up for a frame, and "after-inner" falls in the same frame as
    // "inner".
    Routine zero() {
        co_await WaitForSeconds{0};
        marks.push_back({"zero", Time::frameCount()});
        co_await inner();
        marks.push_back({"after-inner", Time::frameCount()});
    }
    Routine inner() {
        co_await NextFrame{};
        marks.push_back({"inner", Time::frameCount()});
    }
};

// Collects the error lines logged while it lives.
struct ErrorLines {
    std::vector<std::string> lines;
    ErrorLines() {
        // The sink is shared by the whole program and keeps `this`, so the collector must not be
        // moved, and a second one alive at the same time would take the lines over. The destructor
        // puts an empty sink back so that nothing is written to a dead object.
        setLogSink([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error) lines.emplace_back(line);
        });
    }
    ~ErrorLines() { setLogSink({}); }
};

// Counts the focus changes its kind hears of.
struct FocusCounter : Component {
    // Shared by all counters and kept between engines, so each case has to set it back to 0 before
    // it starts.
    static inline int total = 0;
    void onApplicationFocus(bool) override { ++total; }
};

bool has(const std::vector<std::pair<std::string, std::int64_t>>& m, const std::string& name) {
    for (auto& [n, f] : m)
        if (n == name) return true;
    return false;
}

}  // namespace

// awake and enable come inside addComponent; start waits for the first step and is followed by
// update in that same step. Hiding and showing gives disable and enable but no second start, and
// the step taken while hidden adds nothing.
TEST(Lifecycle, OrderAcrossFramesAndDestruction) {
    std::vector<std::string> log;  // outlives the engine, which logs on its way out
    Engine e;
    GameObject& o = e.createObject("o");
    o.addComponent<Recorder>(&log);
    EXPECT_EQ(log, (std::vector<std::string>{"awake", "enable"}));
    e.step(kDt);
    e.step(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"awake", "enable", "start", "update", "update"}));

    log.clear();
    o.setActive(false);
    e.step(kDt);
    o.setActive(true);
    e.step(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"disable", "enable", "update"}));

    log.clear();
    Ref<GameObject> handle = o.ref();
    e.step(kDt);
    log.clear();
    e.destroy(o);  // outside a frame: at once
    EXPECT_EQ(log, (std::vector<std::string>{"disable", "destroy"}));
    EXPECT_FALSE(handle);
    EXPECT_EQ(handle.get(), nullptr);
}

// Thousands of switched-off components cost a frame nothing, and they lose none of the calls of
// the rest: through switching off and on (also from inside an update), destruction and new
// components, every live component is called once a frame, in the order the components came.
TEST(Lifecycle, SwitchedOffComponentsArePassedByAndTheRestKeepTheirOrder) {
    struct Counted : Component {
        std::vector<int>* order = nullptr;
        int id = 0;
        Counted* wake = nullptr;  // switched on by this one's update, once
        void update() override {
            order->push_back(id);
            // Clears `wake` before switching the other one on, so later updates of this component
            // leave it alone.
            if (wake) std::exchange(wake, nullptr)->setEnabled(true);
        }
    };
    Engine e;
    std::vector<int> order;
    std::vector<Counted*> all;
    auto add = [&] {
        auto& c = e.createObject("c").addComponent<Counted>();
        c.order = &order;
        // The id is the index in `all`, so ids grow in creation order, and the call order the
        // engine promises is simply ascending ids.
        c.id = static_cast<int>(all.size());
        all.push_back(&c);
    };
    for (int i = 0; i < 1000; ++i) add();
    e.step(kDt);
    // Worked out from the components' own state just before the step. Destroyed entries are null
    // in `all` and are passed over.
    auto expected = [&] {
        std::vector<int> ids;
        for (const Counted* c : all)
            if (c && c->isActiveAndEnabled()) ids.push_back(c->id);
        return ids;
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        int woken = -1;  // switched on during the frame, before its place comes
    };
    // The cases build on one another on the same engine. The first leaves 7, 307, 607 and 907 on;
    // the second adds 128 to 191; the third destroys 100, 103, 106 and so on up to 397, with 307
    // among them.
    const Case cases[] = {
        {"all but a few off",
         [&] {
             for (int i = 0; i < 1000; ++i) all[i]->setEnabled(i % 300 == 7);
         }},
        {"a block on again",
         [&] {
             for (int i = 128; i < 192; ++i) all[i]->setEnabled(true);
         }},
        {"some destroyed",
         [&] {
             for (int i = 100; i < 400; i += 3) {
                 e.destroy(all[i]->gameObject());
                 // The pointer would dangle after the destruction, and both expected() and the
                 // last case walk the whole list.
                 all[i] = nullptr;
             }
             e.step(kDt);  // the destroyed go at the frame's end
         }},
        {"new ones and one woken from an earlier one's update",
         [&] {
             for (int i = 0; i < 70; ++i) add();
             e.step(kDt);  // the new ones start
             all[5]->setEnabled(true);
             // 900 was switched off by the first case and comes after 5 in the order, so the
             // update of 5 wakes it in time to be called within the same frame.
             all[5]->wake = all[900];
         },
         900},
        {"all on",
         [&] {
             for (Counted* c : all)
                 if (c) c->setEnabled(true);
         }},
    };
    for (const Case& c : cases) {
        c.change();
        // Cleared after the change, because some of the changes step the engine themselves and
        // leave calls behind.
        order.clear();
        std::vector<int> ids = expected();
        // The woken component is still off when the list is made, so it is put in at its sorted
        // place: 900 goes between 607 and 907.
        if (c.woken >= 0) ids.insert(std::upper_bound(ids.begin(), ids.end(), c.woken), c.woken);
        e.step(kDt);
        EXPECT_EQ(order, ids) << c.what;
    }
}

TEST(Lifecycle, DestructionInsideAFrameWaitsForItsEnd) {
    Engine e;
    struct Killer : Component {
        Ref<GameObject> victim;
        bool sawAliveAfterDestroy = false;
        void update() override {
            // Within the frame the handle still leads to the object after destroy(), and only
            // destroyed() tells that it is on its way out. The handle turns empty at the end of
            // the frame, and the child's handle with it.
            if (GameObject* v = victim.get()) {
                engine().destroy(*v);
                sawAliveAfterDestroy = static_cast<bool>(victim) && v->destroyed();
            }
        }
    };
    GameObject& victim = e.createObject("victim");
    e.createObject("child", &victim);
    auto& k = e.createObject("killer").addComponent<Killer>();
    k.victim = victim.ref();
    Ref<GameObject> childRef = victim.child(0).ref();
    e.step(kDt);
    EXPECT_TRUE(k.sawAliveAfterDestroy);
    EXPECT_FALSE(k.victim);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(e.findObject("child"), nullptr);
}

TEST(DelayedCalls, RunInScaledTimeAndNotAtTimeScaleZero) {
    std::vector<std::string> log;  // outlives the engine, which logs on its way out
    Engine e;
    auto& r = e.createObject("o").addComponent<Recorder>(&log);
    e.step(kDt);
    log.clear();
    r.invoke("Ping", 0.5f);
    e.time().timeScale = 0;
    // 120 steps are 2 s of real time, four times the delay, so a call that counted real time would
    // have come by now. The call has to be still pending, not dropped.
    for (int i = 0; i < 120; ++i) e.step(kDt);
    EXPECT_TRUE(std::find(log.begin(), log.end(), "ping") == log.end());
    EXPECT_TRUE(r.isInvoking("Ping"));

    e.time().timeScale = 1;
    int frames = 0;
    // The bound of 100 frames turns a call that does not come into a failed count, not an endless
    // loop.
    while (std::find(log.begin(), log.end(), "ping") == log.end() && frames < 100) {
        e.step(kDt);
        ++frames;
    }
    EXPECT_EQ(frames, 30);  // 0.5 s at 60 frames a second
    r.invoke("Ping", 0.1f);
    r.cancelInvoke("Ping");
    log.clear();
    for (int i = 0; i < 20; ++i) e.step(kDt);
    EXPECT_TRUE(log.empty() || std::find(log.begin(), log.end(), "ping") == log.end());
}

TEST(DelayedCalls, UnknownOperationIsSkippedAndMessagesReachDescendants) {
    std::vector<std::string> log;  // outlives the engine, which logs on its way out
    Engine e;
    GameObject& root = e.createObject("root");
    GameObject& kid = e.createObject("kid", &root);
    GameObject& hidden = e.createObject("hidden", &root);
    kid.addComponent<Recorder>(&log);
    hidden.addComponent<Recorder>(&log);
    hidden.setActive(false);
    // Adding the recorders and hiding one of them has already logged entries; only what the
    // messages cause should remain.
    log.clear();
    root.broadcastMessage("Ping");
    root.broadcastMessage("NoSuchOperation");
    // One "ping" covers three rules: the message reaches a child, it passes by an inactive one,
    // and a name nobody has registered does nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"ping"}));
}

TEST(Routines, ScaledWaitStopsAtTimeScaleZeroRealtimeWaitDoesNot) {
    Engine e;
    auto& w = e.createObject("w").addComponent<Waiter>();
    e.step(kDt);
    e.time().timeScale = 0;
    w.startRoutine(w.scaled(0.25));
    w.startRoutine(w.realtime(0.25));
    // 30 steps are 0.5 s of real time, twice the wait, so the real-time routine is done while the
    // scaled one has not moved on at all.
    for (int i = 0; i < 30; ++i) e.step(kDt);
    EXPECT_TRUE(has(w.marks, "real"));
    EXPECT_FALSE(has(w.marks, "scaled"));
    e.time().timeScale = 1;
    // 0.25 s is 15 frames; the sixteenth leaves room for rounding in the summed time.
    for (int i = 0; i < 16; ++i) e.step(kDt);
    EXPECT_TRUE(has(w.marks, "scaled"));
}

TEST(Routines, FrameWaitsAndZeroWaitContinueWithoutLosingAFrame) {
    Engine e;
    auto& w = e.createObject("w").addComponent<Waiter>();
    e.step(kDt);
    const auto f0 = e.frameCount();
    w.startRoutine(w.zero());
    ASSERT_TRUE(has(w.marks, "zero"));
    EXPECT_EQ(w.marks[0].second, f0);  // ran inside the call, same frame
    // Started while zero() is still waiting for its inner routine, so the next step has to carry
    // on both of them.
    w.startRoutine(w.frames());
    e.step(kDt);
    e.step(kDt);
    // Each name is marked only once here, so a map by name loses nothing and gives the frame
    // directly.
    std::map<std::string, std::int64_t> at(w.marks.begin(), w.marks.end());
    EXPECT_EQ(at["frame1"], f0 + 1);
    EXPECT_EQ(at["frame2"], f0 + 2);
    EXPECT_EQ(at["inner"], f0 + 1);
    EXPECT_EQ(at["after-inner"], f0 + 1);  // the awaiting routine goes on in the same frame
}

TEST(Routines, StopWhenObjectHiddenOrDestroyed) {
    Engine e;
    GameObject& o = e.createObject("w");
    auto& w = o.addComponent<Waiter>();
    e.step(kDt);
    w.startRoutine(w.frames());
    // Hiding the object ends its routines for good: after three more steps, one of them with the
    // object shown again, the first mark is still missing.
    o.setActive(false);
    e.step(kDt);
    e.step(kDt);
    o.setActive(true);
    e.step(kDt);
    EXPECT_FALSE(has(w.marks, "frame1"));
    EXPECT_FALSE(w.startRoutine(Routine{}));  // nothing to run
    w.startRoutine(w.frames());
    e.destroy(o);
    e.step(kDt);  // the routine's frame is gone with its owner; nothing dangles
    EXPECT_EQ(e.routines().size(), 0u);
}

// The scene switch is asked for from an update, so it happens at the end of that step. The loader
// belongs to the old scene and goes with it, while the marked object stays.
TEST(Scenes, LoadAtEndOfFrameKeepsMarkedObjectsAndTimeScale) {
    Engine e;
    int built = 0;
    e.registerScene(1, [&](Engine& eng) {
        ++built;
        eng.createObject("scene1-object");
    });
    e.registerScene(2, [&](Engine& eng) { eng.createObject("scene2-object"); });
    e.loadSceneNow(1);
    GameObject& kept = e.createObject("kept");
    e.keepAcrossLoads(kept);
    // Frozen on purpose: the update that asks for the load still has to run, and the load must not
    // set the scale back to 1.
    e.time().timeScale = 0;
    struct Loader : Component {
        void update() override { engine().loadScene(2); }
    };
    GameObject& loaderObj = e.createObject("loader");
    loaderObj.addComponent<Loader>();
    e.step(kDt);  // start()
    EXPECT_EQ(e.activeSceneIndex(), 2);
    EXPECT_NE(e.findObject("kept"), nullptr);
    EXPECT_EQ(e.findObject("scene1-object"), nullptr);
    EXPECT_NE(e.findObject("scene2-object"), nullptr);
    EXPECT_EQ(e.time().timeScale, 0);
    EXPECT_EQ(built, 1);
}

TEST(Time, FixedStepsFollowScaledTimeAndAStallIsClamped) {
    Engine e;
    e.step(0.1);
    // Five fixed steps in 0.1 s fit a fixed step of 0.02 s.
    EXPECT_EQ(e.time().fixedStepCount, 5);
    e.step(5.0);  // a stall: one frame of scaled time is clamped
    EXPECT_NEAR(e.time().deltaTime, TimeState::kMaxFrameTime, 1e-9);
    e.time().timeScale = 0;
    const auto before = e.time().fixedStepCount;
    // At time scale 0 the fixed steps stand still and the smoothed frame time is 0, while the
    // unscaled frame time goes on counting.
    e.step(0.1);
    EXPECT_EQ(e.time().fixedStepCount, before);
    EXPECT_EQ(e.time().smoothDeltaTime, 0);
    EXPECT_GT(e.time().unscaledDeltaTime, 0);
}

// `a` stands at (100, 50) with scale 2. To keep world x = 10 under it, b needs a local x of (10 -
// 100) / 2 = -45; y becomes (10 - 50) / 2 = -20.
TEST(Transforms, ReparentKeepsWorldPositionAndSiblingOrder) {
    Engine e;
    GameObject& a = e.createObject("a");
    a.transform().setLocalPosition({100, 50});
    a.transform().setLocalScale({2, 2, 1});
    GameObject& b = e.createObject("b");
    b.transform().setLocalPosition({10, 10});
    b.transform().setParent(&a.transform());
    EXPECT_NEAR(b.transform().position().x, 10, 1e-4);
    EXPECT_NEAR(b.transform().position().y, 10, 1e-4);
    EXPECT_NEAR(b.transform().localPosition().x, -45, 1e-4);
    GameObject& c = e.createObject("c", &a);
    EXPECT_EQ(&a.child(1), &c);
    // Before this the children are b, c; afterwards they are c, b, so index 1 is now b.
    b.transform().setAsLastSibling();
    EXPECT_EQ(&a.child(1), &b);
    EXPECT_EQ(a.find("c"), &c);
    a.setActive(false);
    // Hiding the parent leaves the child's own flag alone; only its state within the hierarchy
    // changes.
    EXPECT_TRUE(b.activeSelf());
    EXPECT_FALSE(b.activeInHierarchy());
}

TEST(Lifecycle, ComponentDestroyedWithItsObjectInOneFrameEndsOnce) {
    std::vector<std::string> log;
    Engine e;
    struct Both : Component {
        Ref<GameObject> victim;
        Component* part = nullptr;
        void update() override {
            if (GameObject* v = victim.get()) {
                // The component is destroyed first and its object right after, both waiting for
                // the end of the frame. Its onDestroy could be reached by either path but must run
                // once.
                engine().destroy(*part);
                engine().destroy(*v);
            }
        }
    };
    GameObject& victim = e.createObject("victim");
    auto& r = victim.addComponent<Recorder>(&log);
    auto& both = e.createObject("both").addComponent<Both>();
    both.victim = victim.ref();
    both.part = &r;
    e.step(kDt);
    EXPECT_EQ(std::count(log.begin(), log.end(), "destroy"), 1);
    EXPECT_FALSE(both.victim);
}

TEST(Scenes, ImmediateLoadAskedInsideAFrameWaitsForItsEnd) {
    Engine e;
    e.registerScene(1, [](Engine& eng) { eng.createObject("one"); });
    e.registerScene(2, [](Engine& eng) { eng.createObject("two"); });
    e.loadSceneNow(1);
    struct Switcher : Component {
        // Points to a variable of the test, because the switcher itself goes away with the scene
        // and could not be asked afterwards.
        bool* oneStayedForTheFrame = nullptr;
        void update() override {
            // Although its name says now, within a frame the load is put off: the next line still
            // finds an object of the old scene, and the switch takes place when the frame ends.
            engine().loadSceneNow(2);
            *oneStayedForTheFrame = engine().findObject("one") != nullptr;
        }
    };
    bool oneStayed = false;
    e.createObject("switcher").addComponent<Switcher>().oneStayedForTheFrame = &oneStayed;
    e.step(kDt);
    EXPECT_TRUE(oneStayed);  // nothing is freed in the middle of a frame
    EXPECT_EQ(e.activeSceneIndex(), 2);
    EXPECT_NE(e.findObject("two"), nullptr);
    EXPECT_EQ(e.findObject("one"), nullptr);
}

TEST(Focus, ChangesArriveInsideTheNextFrameSoADestroyOrLoadInThemWaits) {
    // The first focus handler destroys another object or loads a scene; that must wait for the
    // end of the frame, while the other components still get their call.
    struct Reacting : Component {
        Ref<GameObject> victim;
        bool load = false;
        void onApplicationFocus(bool) override {
            if (load)
                engine().loadScene(2);
            else if (GameObject* v = victim.get())
                engine().destroy(*v);
        }
    };
    struct Case {
        const char* what;
        bool load;
    } cases[] = {{"destroy", false}, {"scene load", true}};
    for (const Case& c : cases) {
        // The count is static and still holds the total of the case before.
        FocusCounter::total = 0;
        Engine e;
        GameObject& kept = e.createObject("kept");
        // Keeps the reacting object through the load of scene 1. It was made before the counters,
        // so it hears of the focus change first.
        e.keepAcrossLoads(kept);
        auto& reacting = kept.addComponent<Reacting>();
        reacting.load = c.load;
        e.registerScene(1, [](Engine& eng) {
            for (int i = 0; i < 50; ++i) eng.createObject("counter").addComponent<FocusCounter>();
        });
        e.registerScene(2, [](Engine& eng) { eng.createObject("two"); });
        e.loadSceneNow(1);
        // The first counter found is the victim. Destroyed before its turn came, it is not called,
        // which leaves 49 of 50; with a scene load all 50 are still there until the frame ends.
        reacting.victim = e.findObject("counter")->ref();
        e.step(kDt);

        // Outside a frame the change is only noted; the handlers run in the next step, where
        // destroying and loading are put off to the frame's end.
        e.setFocus(false);
        EXPECT_EQ(FocusCounter::total, 0) << c.what << ": heard of outside a frame";
        e.step(kDt);
        // Each counter once; the one destroyed before its turn is passed by.
        EXPECT_EQ(FocusCounter::total, c.load ? 50 : 49) << c.what;
        if (c.load)
            EXPECT_EQ(e.activeSceneIndex(), 2);
        else
            EXPECT_FALSE(reacting.victim) << "destroyed at the end of the frame";
    }
}

TEST(DelayedCalls, UnknownNameIsRefusedWithOneLogLine) {
    std::vector<std::string> log;
    Engine e;
    auto& r = e.createObject("o").addComponent<Recorder>(&log);
    // Made after the engine and the component, so only the lines logged by the calls below are
    // counted.
    ErrorLines errors;
    r.invoke("NoSuchOperation", 0);
    r.invokeRepeating("NoSuchOperation", 0, 1);
    EXPECT_EQ(errors.lines.size(), 2u);  // one line per refused call
    EXPECT_FALSE(r.isInvoking("NoSuchOperation"));
    EXPECT_EQ(e.invokes().size(), 0u);
    // Even with a delay of 0 a known operation is queued and not run inside the call, so it still
    // counts as pending below.
    r.invoke("Ping", 0);
    EXPECT_EQ(errors.lines.size(), 2u);
    EXPECT_TRUE(r.isInvoking("Ping"));
}

TEST(Routines, HandleReadsAsNoneOnceTheRoutineHasEnded) {
    struct Case {
        const char* what;
        void (*end)(Engine&, GameObject&, Waiter&, RoutineHandle);
    } cases[] = {
        {"ran to its end",
         [](Engine& e, GameObject&, Waiter&, RoutineHandle) { e.step(kDt), e.step(kDt); }},
        {"stopped", [](Engine&, GameObject&, Waiter& w, RoutineHandle h) { w.stopRoutine(h); }},
        {"object hidden",
         [](Engine&, GameObject& o, Waiter&, RoutineHandle) { o.setActive(false); }},
        {"object destroyed",
         [](Engine& e, GameObject& o, Waiter&, RoutineHandle) { e.destroy(o); }},
    };
    for (const Case& c : cases) {
        Engine e;
        GameObject& o = e.createObject("w");
        auto& w = o.addComponent<Waiter>();
        e.step(kDt);
        // frames() needs two steps to finish, so the handle starts out valid, and each case ends
        // the routine in its own way. Nothing resets `h` itself; it has to read as none by asking
        // about the routine.
        const RoutineHandle h = w.startRoutine(w.frames());
        EXPECT_TRUE(h) << c.what;
        c.end(e, o, w, h);
        EXPECT_FALSE(h) << c.what;
        EXPECT_FALSE(e.routines().running(h)) << c.what;
    }
    Engine e;
    auto& w = e.createObject("w").addComponent<Waiter>();
    EXPECT_FALSE(w.startRoutine(w.scaled(0))) << "done within the call: nothing to hold";
}

// ---- frame calls and lists by type ----

struct Ticker : Component {
    int ticks = 0;
    void update() override { ++ticks; }
};
struct InheritsTick : Ticker {};  // its update is its base's
// The update sits in a base that takes the derived class as its parameter, so the component's own
// class does not declare one.
template <class Self>
struct TickBase : Component {
    int ticks = 0;
    void update() override { ++ticks; }
};
struct ThroughTemplate : TickBase<ThroughTemplate> {};
// Being private does not stop a virtual call through the base class, so this update has to be
// called like the others.
struct PrivateTick : Component {
    int ticks = 0;

  private:
    void update() override { ++ticks; }
};
struct Quiet : Component {};

// Four ways to come by an update, with a component that has none beside them. Two steps must give
// exactly two ticks each, so a missed first frame or a double call would both fail.
TEST(Lifecycle, EveryClassThatDeclaresUpdateOrInheritsOneIsCalled) {
    Engine e;
    GameObject& o = e.createObject("o");
    auto& a = o.addComponent<Ticker>();
    auto& b = o.addComponent<InheritsTick>();
    auto& c = o.addComponent<ThroughTemplate>();
    auto& d = o.addComponent<PrivateTick>();
    o.addComponent<Quiet>();
    e.step(kDt);
    e.step(kDt);
    EXPECT_EQ(a.ticks, 2);
    EXPECT_EQ(b.ticks, 2);
    EXPECT_EQ(c.ticks, 2);
    EXPECT_EQ(d.ticks, 2) << "a call the engine cannot see is made anyway";
}

TEST(FindByType, ListsFollowComponentsAsTheyComeAndGo) {
    Engine e;
    GameObject& first = e.createObject("first");
    GameObject& second = e.createObject("second");
    auto& t1 = second.addComponent<Ticker>();
    EXPECT_EQ(e.findObjectOfType<Ticker>(), &t1);   // the list is made here
    auto& t2 = first.addComponent<InheritsTick>();  // later, on an earlier object
    auto& t3 = second.addComponent<Ticker>();
    EXPECT_EQ(e.findObjectsOfType<Ticker>(), (std::vector<Ticker*>{&t1, &t2, &t3}))
        << "creation order, derived classes included";
    EXPECT_EQ(e.findObjectsOfType<InheritsTick>(), std::vector<InheritsTick*>{&t2});

    // t1 and t3 sit on the hidden object, so the plain search is left with t2. Passing true takes
    // in hidden and switched-off components as well, which gives three again.
    second.setActive(false);
    EXPECT_EQ(e.findObjectsOfType<Ticker>(), std::vector<Ticker*>{&t2});
    EXPECT_EQ(e.findObjectsOfType<Ticker>(true).size(), 3u);
    second.setActive(true);
    t1.setEnabled(false);
    // t1 comes first in creation order but is switched off, so the search goes on to the next one.
    EXPECT_EQ(e.findObjectOfType<Ticker>(), &t2);

    struct Destroyer : Component {
        Ticker* victim = nullptr;
        std::size_t seen = 0;
        void update() override {
            if (!victim) return;
            engine().destroy(*victim);
            seen = engine().findObjectsOfType<Ticker>(true).size();
            victim = nullptr;
        }
    };
    auto& d = e.createObject("d").addComponent<Destroyer>();
    // t3 is destroyed in the middle of the frame, and the search right after it must already give
    // 2: t1, which is switched off, and t2.
    d.victim = &t3;
    e.step(kDt);
    EXPECT_EQ(d.seen, 2u) << "a destroyed component is not found, even within its frame";
    EXPECT_EQ(e.findObjectsOfType<Ticker>(true), (std::vector<Ticker*>{&t1, &t2}));
    // Destroying the object takes its component t2 off the list at once, since this is outside a
    // frame.
    e.destroy(first);
    EXPECT_EQ(e.findObjectsOfType<Ticker>(true), std::vector<Ticker*>{&t1});
}

// ---- destruction ----

TEST(Lifecycle, DestroyingManyChildrenOrASubtreeEndsEachOnceAndKeepsTheRestInOrder) {
    std::vector<std::string> log;
    Engine e;
    GameObject& root = e.createObject("root");
    std::vector<Ref<GameObject>> kids;
    for (int i = 0; i < 200; ++i) {
        GameObject& k = e.createObject("k" + std::to_string(i), &root);
        k.addComponent<Recorder>(&log);
        e.createObject("label", &k).addComponent<Recorder>(&log);
        kids.push_back(k.ref());
    }
    struct Clear : Component {
        std::vector<Ref<GameObject>>* kids = nullptr;
        void update() override {
            if (!kids) return;
            // Takes the even ones: 100 children, each with a label below it, so 200 recorders end
            // and the odd-numbered children stay.
            for (std::size_t i = 0; i < kids->size(); i += 2) engine().destroy(*(*kids)[i]);
            kids = nullptr;
        }
    };
    e.step(kDt);
    log.clear();
    e.createObject("clear").addComponent<Clear>().kids = &kids;
    e.step(kDt);
    EXPECT_EQ(std::count(log.begin(), log.end(), "destroy"), 200);  // 100 tiles and their labels
    ASSERT_EQ(root.childCount(), 100);
    // The survivors move up without changing places: child 0 is k1, child 1 is k3, and child 99 is
    // k199.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(root.child(i).name(), "k" + std::to_string(2 * i + 1));
    for (std::size_t i = 0; i < kids.size(); ++i) EXPECT_EQ(static_cast<bool>(kids[i]), i % 2 == 1);

    // A whole subtree; a child made by an onDestroy goes with the object it was made under.
    struct Spawner : Component {
        void onDestroy() override { engine().createObject("late", &gameObject()); }
    };
    root.child(0).addComponent<Spawner>();
    log.clear();
    Ref<GameObject> rootRef = root.ref();
    e.destroy(root);
    EXPECT_FALSE(rootRef);
    // The 100 children left and their labels make 200 again, so those destroyed earlier have not
    // ended a second time.
    EXPECT_EQ(std::count(log.begin(), log.end(), "destroy"), 200);
    EXPECT_EQ(e.findObject("late"), nullptr);
    EXPECT_TRUE(std::all_of(kids.begin(), kids.end(), [](const auto& k) { return !k; }));
    e.step(kDt);  // the memory is given back over the next frames; nothing dangles
    EXPECT_EQ(e.roots().size(), 1u);  // "clear"
}

// a and b are destroyed in one frame, and a's onDestroy moves b from p to q while b is itself
// waiting to go. b has to be taken out of q, its parent by then, so p keeps only c and q only d.
TEST(Lifecycle, AnObjectMovedByAnEndingCallbackLeavesTheRightParent) {
    Engine e;
    GameObject& p = e.createObject("p");
    GameObject& q = e.createObject("q");
    GameObject& a = e.createObject("a", &p);
    GameObject& b = e.createObject("b", &p);
    GameObject& c = e.createObject("c", &p);
    GameObject& d = e.createObject("d", &q);
    struct Mover : Component {
        GameObject* what = nullptr;
        GameObject* to = nullptr;
        void onDestroy() override { what->transform().setParent(&to->transform()); }
    };
    auto& m = a.addComponent<Mover>();
    m.what = &b;
    m.to = &q;
    struct Both : Component {
        GameObject* first = nullptr;
        GameObject* second = nullptr;
        void update() override {
            if (!first) return;
            engine().destroy(*first);
            engine().destroy(*second);
            // Makes the update act once; in a later frame both pointers would lead to objects that
            // are gone.
            first = nullptr;
        }
    };
    auto& both = e.createObject("both").addComponent<Both>();
    both.first = &a;
    both.second = &b;
    e.step(kDt);
    EXPECT_EQ(p.children(), std::vector<GameObject*>{&c});
    EXPECT_EQ(q.children(), std::vector<GameObject*>{&d});
}

TEST(Lifecycle, AComponentWithNothingToEndStillEndsWithItsObject) {
    // Its class declares no onDisable/onDestroy: the engine need not call it, but its handle,
    // delayed calls and list entries go with the object all the same.
    struct Pinger : Component {
        int* pings = nullptr;
        void Ping() { ++*pings; }
        ENGINE_OPERATIONS(Pinger, Component, {"Ping", &Pinger::Ping})
    };
    // Declared before the engine, so the counter outlives the components that point to it.
    int pings = 0;
    Engine e;
    GameObject& o = e.createObject("o");
    auto& p = o.addComponent<Pinger>();
    p.pings = &pings;
    auto& q = e.createObject("q").addComponent<Pinger>();
    Ref<Pinger> ref = p.ref<Pinger>();
    e.step(kDt);
    // Due after 0.1 s, six steps. The 30 steps further down go well past that, so a call left
    // behind would show up in the count.
    p.invoke("Ping", 0.1f);
    EXPECT_EQ(e.findObjectsOfType<Pinger>().size(), 2u);
    e.destroy(o);
    EXPECT_FALSE(ref);
    EXPECT_EQ(e.findObjectsOfType<Pinger>(true), std::vector<Pinger*>{&q});
    for (int i = 0; i < 30; ++i) e.step(kDt);  // the memory is given back meanwhile
    // Asked again after the memory has been given back: the handle must stay empty and not come to
    // life on reused storage.
    EXPECT_FALSE(ref);
    EXPECT_EQ(pings, 0) << "its delayed call went with it";
    EXPECT_EQ(e.invokes().size(), 0u);
}

TEST(Lifecycle, NothingMovesUnderAnObjectWhoseLifeHasEnded) {
    Engine e;
    GameObject& doomed = e.createObject("doomed");
    GameObject& other = e.createObject("other");
    GameObject& free = e.createObject("free");
    struct Adopter : Component {
        GameObject* child = nullptr;
        GameObject* into = nullptr;
        void onDestroy() override { child->transform().setParent(&into->transform()); }
    };
    // "other" ends after "doomed" and tries to move "free" under it: refused.
    auto& a = other.addComponent<Adopter>();
    a.child = &free;
    a.into = &doomed;
    struct Both : Component {
        GameObject* first = nullptr;
        GameObject* second = nullptr;
        void update() override {
            if (!first) return;
            // The order matters: doomed ends first, so when the onDestroy of other runs, the
            // object it wants to move "free" under is already over.
            engine().destroy(*first);
            engine().destroy(*second);
            first = nullptr;
        }
    };
    auto& both = e.createObject("both").addComponent<Both>();
    both.first = &doomed;
    both.second = &other;
    ErrorLines errors;
    e.step(kDt);
    // The refusal is logged as one error line. "free" keeps its place as a root and lives on,
    // instead of hanging under an object that is being cleared away.
    EXPECT_EQ(errors.lines.size(), 1u);
    EXPECT_EQ(free.parent(), nullptr);
    EXPECT_NE(e.findObject("free"), nullptr);
}
