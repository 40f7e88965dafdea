// The 2D trigger physics: entries found along the path travelled between fixed steps, once per
// contact, on both objects; ray casts and point queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/collider2d.h"
#include "engine/engine.h"
#include "engine/physics2d.h"

using namespace engine;

namespace {

constexpr double kDt = 1.0 / 60.0;

struct Hits : Component {
    std::vector<std::string> names;
    void onTriggerEnter2D(Collider2D& other) override {
        names.push_back(other.gameObject().name());
    }
};

// Moves its object down every frame, as the scrolling board does.
struct Scroller : Component {
    float perFrame = 0;
    void update() override { transform().translate({0, -perFrame, 0}); }
};

BoxCollider2D& box(Engine& e, const std::string& name, Vec2 pos, Vec2 size, bool trigger = true,
                   GameObject* parent = nullptr) {
    GameObject& o = e.createObject(name, parent);
    o.transform().setPosition(Vec3(pos));
    auto& c = o.addComponent<BoxCollider2D>(size);
    c.isTrigger = trigger;
    return c;
}

Hits& hits(Collider2D& c) {
    return c.gameObject().addComponent<Hits>();
}

// Enough frames of 1/60 s for at least two fixed steps of 0.02 s.
void settle(Engine& e) {
    for (int i = 0; i < 3; ++i) e.step(kDt);
}

// A 322-unit tile on a board that moves 400 units a frame past a 10-unit bar: at no frame end (the
// positions the fixed steps see) do the two overlap. With `teleportEveryFrame` every move is
// announced as a jump, which leaves only the overlap at each step.
int fastTileEntries(bool teleportEveryFrame) {
    Engine e;
    auto& bar = box(e, "EndBar", {0, -610}, {1080, 10});
    Hits& barHits = hits(bar);
    GameObject& board = e.createObject("Board");
    auto& scroll = board.addComponent<Scroller>();
    auto& tile = box(e, "Tile", {-270, 0}, {180, 322}, true, &board);
    settle(e);
    scroll.perFrame = 400;
    for (int i = 0; i < 8; ++i) {
        if (teleportEveryFrame) tile.resetSweep();
        e.step(kDt);
        EXPECT_FALSE(tile.bounds().overlaps(bar.bounds())) << "frame " << i;
    }
    EXPECT_LT(tile.bounds().max.y, bar.bounds().min.y);  // it did go past
    return static_cast<int>(barHits.names.size());
}

}  // namespace

TEST(Triggers, FastTileCrossingAThinBarBetweenStepsIsCaught) {
    EXPECT_EQ(fastTileEntries(false), 1);
    EXPECT_EQ(fastTileEntries(true), 0);
}

TEST(Triggers, EnteredOncePerContactOnBothSides) {
    Engine e;
    auto& bar = box(e, "Bar", {0, 0}, {100, 100});
    auto& probe = box(e, "Probe", {0, 200}, {20, 20}, /*trigger=*/false);
    Hits& barHits = hits(bar);
    Hits& probeHits = hits(probe);
    Hits& switchedOff = hits(probe);
    switchedOff.setEnabled(false);

    struct Move {
        Vec2 to;
        std::size_t entries;
        bool touching;
    };
    const Move script[] = {
        {{0, 200}, 0, false},  // apart
        {{0, 60}, 0, false},   // edges meet: not an overlap
        {{0, 0}, 1, true},     // enters
        {{30, -20}, 1, true},  // moves about inside
        {{0, 200}, 1, false},  // leaves
        {{0, 10}, 2, true},    // enters again
    };
    for (const Move& m : script) {
        probe.transform().setPosition(Vec3(m.to));
        settle(e);
        SCOPED_TRACE(testing::Message() << "at " << m.to.x << "," << m.to.y);
        EXPECT_EQ(barHits.names.size(), m.entries);
        EXPECT_EQ(probeHits.names.size(), m.entries);
        EXPECT_EQ(e.physics().isTouching(bar, probe), m.touching);
    }
    EXPECT_EQ(barHits.names, std::vector<std::string>(2, "Probe"));
    EXPECT_EQ(probeHits.names, std::vector<std::string>(2, "Bar"));
    EXPECT_TRUE(switchedOff.names.empty());
}

TEST(Triggers, EntryArrivesInTheFixedStepThatMadeIt) {
    Engine e;
    struct Pusher : Component {
        std::int64_t movedAt = -1;
        void fixedUpdate() override {
            if (movedAt < 0 && engine().time().fixedStepCount == 3) {
                transform().setPosition({0, 0, 0});
                movedAt = engine().time().fixedStepCount;
            }
        }
    };
    struct StepMark : Component {
        std::int64_t enteredAt = -1;
        void onTriggerEnter2D(Collider2D&) override { enteredAt = engine().time().fixedStepCount; }
    };
    auto& bar = box(e, "Bar", {0, 0}, {100, 100});
    auto& mark = bar.gameObject().addComponent<StepMark>();
    auto& probe = box(e, "Probe", {0, 500}, {20, 20});
    auto& pusher = probe.gameObject().addComponent<Pusher>();
    for (int i = 0; i < 10; ++i) e.step(kDt);
    ASSERT_EQ(pusher.movedAt, 3);
    EXPECT_EQ(mark.enteredAt, 3);
}

TEST(Triggers, NothingEntersWhileTimeStands) {
    Engine e;
    auto& bar = box(e, "Bar", {0, 0}, {100, 100});
    auto& probe = box(e, "Probe", {0, 200}, {20, 20});
    Hits& barHits = hits(bar);
    settle(e);
    e.time().timeScale = 0;
    probe.transform().setPosition({0, 0, 0});
    for (int i = 0; i < 60; ++i) e.step(kDt);
    EXPECT_TRUE(barHits.names.empty());
    e.time().timeScale = 1;
    settle(e);
    EXPECT_EQ(barHits.names.size(), 1u);
}

TEST(Triggers, SwitchedOffCollidersDoNotEnterAndLoseTheirContacts) {
    enum class Off { Collider, Object, Parent };
    for (Off how : {Off::Collider, Off::Object, Off::Parent}) {
        SCOPED_TRACE(static_cast<int>(how));
        Engine e;
        auto& bar = box(e, "Bar", {0, 0}, {100, 100});
        Hits& barHits = hits(bar);
        GameObject& holder = e.createObject("Holder");
        auto& probe = box(e, "Probe", {0, 200}, {20, 20}, true, &holder);
        auto set = [&](bool on) {
            if (how == Off::Collider) probe.setEnabled(on);
            if (how == Off::Object) probe.gameObject().setActive(on);
            if (how == Off::Parent) holder.setActive(on);
        };
        settle(e);

        set(false);
        probe.transform().setPosition({0, 0, 0});
        settle(e);
        EXPECT_TRUE(barHits.names.empty()) << "entered while off";

        set(true);  // switched on inside the bar: it arrives there
        settle(e);
        EXPECT_EQ(barHits.names.size(), 1u);
        EXPECT_TRUE(e.physics().isTouching(bar, probe));

        set(false);
        settle(e);
        EXPECT_FALSE(e.physics().isTouching(bar, probe));
        set(true);  // the old contact was dropped, so this is a new one
        settle(e);
        EXPECT_EQ(barHits.names.size(), 2u);

        set(false);  // even when it is off for no step at all
        EXPECT_FALSE(e.physics().isTouching(bar, probe));
        set(true);
        settle(e);
        EXPECT_EQ(barHits.names.size(), 3u);
    }
}

TEST(Triggers, JumpsAnnouncedOrBeforeTheFirstStepAreNotSwept) {
    struct Case {
        const char* name;
        bool steppedBeforeTheJump;
        enum { None, Collider, Subtree } reset;
        std::size_t entries;
    };
    const Case cases[] = {
        {"created and placed before any step", false, Case::None, 0},
        {"moved through the bar between steps", true, Case::None, 1},
        {"jump announced on the collider", true, Case::Collider, 0},
        {"jump announced on its parent", true, Case::Subtree, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e;
        auto& bar = box(e, "Bar", {0, -250}, {1000, 10});
        Hits& barHits = hits(bar);
        GameObject& root = e.createObject("Root");
        auto& probe = box(e, "Probe", {0, 0}, {20, 20}, true, &root);
        if (c.steppedBeforeTheJump) settle(e);
        root.transform().setPosition({0, -500, 0});
        if (c.reset == Case::Collider) probe.resetSweep();
        if (c.reset == Case::Subtree) e.physics().resetSweeps(root);
        settle(e);
        EXPECT_EQ(barHits.names.size(), c.entries);
    }
}

TEST(Triggers, OnlyPairsWithATriggerOnTwoObjects) {
    Engine e;
    auto& solidA = box(e, "SolidA", {0, 0}, {50, 50}, false);
    auto& solidB = box(e, "SolidB", {10, 0}, {50, 50}, false);
    auto& sameObject = solidA.gameObject().addComponent<BoxCollider2D>(Vec2{50, 50});
    sameObject.isTrigger = true;
    Hits& a = hits(solidA);
    Hits& b = hits(solidB);
    settle(e);
    // SolidA's own trigger meets SolidB; the two solids and SolidA's pair with itself report
    // nothing.
    EXPECT_EQ(a.names, std::vector<std::string>{"SolidB"});
    EXPECT_EQ(b.names, std::vector<std::string>{"SolidA"});
    EXPECT_FALSE(e.physics().isTouching(solidA, solidB));
    EXPECT_FALSE(e.physics().isTouching(solidA, sameObject));
    EXPECT_TRUE(e.physics().isTouching(sameObject, solidB));
}

TEST(Triggers, CallbackSwitchingTheTriggerOffDropsTheRestOfTheStep) {
    // The end bar switches itself off on the first missed tile; a second tile entering in the
    // same step is not reported. The destroyed first tile hears nothing more, and leaves cleanly.
    struct Bar : Component {
        std::vector<std::string> names;
        void onTriggerEnter2D(Collider2D& other) override {
            names.push_back(other.gameObject().name());
            gameObject().getComponent<Collider2D>()->setEnabled(false);
            engine().destroy(other.gameObject());
        }
    };
    Engine e;
    auto& bar = box(e, "Bar", {0, 0}, {1000, 10});
    auto& handler = bar.gameObject().addComponent<Bar>();
    auto& first = box(e, "First", {-270, 100}, {100, 100});
    auto& second = box(e, "Second", {270, 100}, {100, 100});
    struct Heard : Component {  // writes outside, since its object is freed
        std::vector<std::string>* out = nullptr;
        void onTriggerEnter2D(Collider2D& other) override {
            out->push_back(other.gameObject().name());
        }
    };
    std::vector<std::string> firstHeard;
    first.gameObject().addComponent<Heard>().out = &firstHeard;
    Ref<GameObject> firstRef = first.gameObject().ref();
    Hits& secondHits = hits(second);
    settle(e);
    first.transform().setPosition({-270, 0, 0});
    second.transform().setPosition({270, 0, 0});
    settle(e);
    EXPECT_EQ(handler.names, std::vector<std::string>{"First"});
    EXPECT_FALSE(firstRef);
    EXPECT_TRUE(firstHeard.empty());
    EXPECT_TRUE(secondHits.names.empty());
    EXPECT_EQ(e.physics().colliderCount(), 1);  // only Second is left switched on
}

TEST(Queries, RaycastFindsTheNearestLiveBox) {
    Engine e;
    box(e, "A", {100, 0}, {20, 20});
    box(e, "B", {200, 0}, {20, 20}, false);
    box(e, "Hidden", {300, 0}, {20, 20}).gameObject().setActive(false);

    struct Ray {
        Vec2 origin, direction;
        float distance;
        const char* hit;  // nullptr: a miss
        float at;
        Vec2 normal;
    };
    const float far = 1e9f;
    const Ray rays[] = {
        {{0, 0}, {1, 0}, far, "A", 90, {-1, 0}},
        {{0, 0}, {5, 0}, far, "A", 90, {-1, 0}},   // direction need not be unit
        {{0, 0}, {1, 0}, 50, nullptr, 0, {}},      // too short
        {{0, 0}, {0, 1}, far, nullptr, 0, {}},     // beside everything
        {{100, 0}, {1, 0}, far, "A", 0, {-1, 0}},  // starts inside
        {{150, 5}, {1, 0}, far, "B", 40, {-1, 0}},
        {{400, 0}, {-1, 0}, far, "B", 190, {1, 0}},  // the hidden box is passed through
        {{200, -100}, {0, 1}, far, "B", 90, {0, -1}},
        {{0, 0}, {0, 0}, far, nullptr, 0, {}},  // no direction
    };
    for (const Ray& r : rays) {
        SCOPED_TRACE(testing::Message() << r.origin.x << "," << r.origin.y << " -> "
                                        << r.direction.x << "," << r.direction.y);
        RaycastHit2D hit = e.physics().raycast(r.origin, r.direction, r.distance);
        if (!r.hit) {
            EXPECT_FALSE(hit);
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit.collider->gameObject().name(), r.hit);
        EXPECT_FLOAT_EQ(hit.distance, r.at);
        EXPECT_EQ(hit.normal, r.normal);
        const Vec2 len = r.direction * (1.0f / r.direction.length());
        EXPECT_EQ(hit.point, r.origin + len * r.at);
    }
}

TEST(Queries, OverlapPointListsTopmostFirst) {
    Engine e;
    auto& parent = box(e, "Parent", {0, 0}, {100, 100});
    box(e, "Child", {0, 0}, {20, 20}, true, &parent.gameObject());
    box(e, "Later", {10, 0}, {50, 50});
    auto names = [&](Vec2 p) {
        std::vector<std::string> out;
        for (Collider2D* c : e.physics().overlapPoint(p)) out.push_back(c->gameObject().name());
        return out;
    };
    EXPECT_EQ(names({0, 0}), (std::vector<std::string>{"Later", "Child", "Parent"}));
    EXPECT_EQ(names({50, -40}), std::vector<std::string>{"Parent"});  // on the edge
    EXPECT_TRUE(names({200, 200}).empty());

    // A ray starting inside all three meets them all at distance 0: the topmost wins.
    RaycastHit2D hit = e.physics().raycast({0, 0}, {0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->gameObject().name(), "Later");
}
