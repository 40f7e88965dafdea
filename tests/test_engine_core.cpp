// The engine's own rules that the game's timing rests on: lifecycle order, delayed calls,
// routines, handles and scene loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/routine.h"
#include "engine/routine_scheduler.h"

using namespace engine;

namespace {

constexpr double kDt = 1.0 / 60.0;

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
    ENGINE_OPERATIONS(Recorder, Component, {"Ping", &Recorder::Ping})
};

struct Waiter : Component {
    std::vector<std::pair<std::string, std::int64_t>> marks;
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

bool has(const std::vector<std::pair<std::string, std::int64_t>>& m, const std::string& name) {
    for (auto& [n, f] : m)
        if (n == name) return true;
    return false;
}

}  // namespace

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

TEST(Lifecycle, DestructionInsideAFrameWaitsForItsEnd) {
    Engine e;
    struct Killer : Component {
        Ref<GameObject> victim;
        bool sawAliveAfterDestroy = false;
        void update() override {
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
    for (int i = 0; i < 120; ++i) e.step(kDt);
    EXPECT_TRUE(std::find(log.begin(), log.end(), "ping") == log.end());
    EXPECT_TRUE(r.isInvoking("Ping"));

    e.time().timeScale = 1;
    int frames = 0;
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
    log.clear();
    root.broadcastMessage("Ping");
    root.broadcastMessage("NoSuchOperation");
    EXPECT_EQ(log, (std::vector<std::string>{"ping"}));
}

TEST(Routines, ScaledWaitStopsAtTimeScaleZeroRealtimeWaitDoesNot) {
    Engine e;
    auto& w = e.createObject("w").addComponent<Waiter>();
    e.step(kDt);
    e.time().timeScale = 0;
    w.startRoutine(w.scaled(0.25));
    w.startRoutine(w.realtime(0.25));
    for (int i = 0; i < 30; ++i) e.step(kDt);
    EXPECT_TRUE(has(w.marks, "real"));
    EXPECT_FALSE(has(w.marks, "scaled"));
    e.time().timeScale = 1;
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
    w.startRoutine(w.frames());
    e.step(kDt);
    e.step(kDt);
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
    EXPECT_EQ(e.time().fixedStepCount, 5);
    e.step(5.0);  // a stall: one frame of scaled time is clamped
    EXPECT_NEAR(e.time().deltaTime, TimeState::kMaxFrameTime, 1e-9);
    e.time().timeScale = 0;
    const auto before = e.time().fixedStepCount;
    e.step(0.1);
    EXPECT_EQ(e.time().fixedStepCount, before);
    EXPECT_EQ(e.time().smoothDeltaTime, 0);
    EXPECT_GT(e.time().unscaledDeltaTime, 0);
}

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
    b.transform().setAsLastSibling();
    EXPECT_EQ(&a.child(1), &b);
    EXPECT_EQ(a.find("c"), &c);
    a.setActive(false);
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
        bool* oneStayedForTheFrame = nullptr;
        void update() override {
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
