// Presses through the UI event system, run in a real engine with queued finger events.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/ui_events.h"

using engine::Vec2;
using engine::Vec3;

namespace {

// Writes every call it receives, with the finger, into a shared log.
class Recorder : public engine::Component {
  public:
    // Must be set before an operation is called, since note() uses it unchecked; the fixture's
    // recorder() does that.
    std::vector<std::string>* log = nullptr;
    // An entry reads "object:what:finger", such as "tile:press:0". The finger comes from the event
    // being delivered, so this makes sense only during a delivery.
    void note(const std::string& what) {
        log->push_back(gameObject().name() + ":" + what + ":" +
                       std::to_string(engine().events().currentEvent().fingerId));
    }
    void Pressed() { note("press"); }
    void Clicked() { note("click"); }
    void Released() { note("release"); }
    // Makes the methods reachable by name, which is how the triggers and buttons below bind to
    // them.
    ENGINE_OPERATIONS(Recorder, Component, {"Pressed", &Recorder::Pressed},
                      {"Clicked", &Recorder::Clicked}, {"Released", &Recorder::Released})
};

// Operations of one argument, as a tab or a song's play button calls them.
class Chooser : public engine::Component {
  public:
    std::vector<std::string> calls;
    void Tab(int n) { calls.push_back("tab " + std::to_string(n)); }
    void Song(const std::string& key) { calls.push_back("song " + key); }
    void Plain() { calls.push_back("plain"); }
    ENGINE_OPERATIONS(Chooser, Component, {"Tab", &Chooser::Tab}, {"Song", &Chooser::Song},
                      {"Plain", &Chooser::Plain})
};

class UiEvents : public ::testing::Test {
  protected:
    engine::Engine e;
    std::vector<std::string> log;
    engine::GameObject* canvas = nullptr;

    void SetUp() override {
        canvas = &e.createObject("Canvas");
        canvas->addComponent<engine::Canvas>();
    }

    // An image in canvas units (1080 x 1920 screen: canvas units are pixels, origin at the centre).
    engine::GameObject& image(const std::string& name, Vec2 pos, Vec2 size,
                              engine::GameObject* parent = nullptr) {
        // Without a parent the image goes under the canvas. Creation order matters to the tests:
        // among siblings the later one is drawn on top and is hit first.
        auto& o = e.createObject(name, parent ? parent : canvas);
        o.transform().isRect = true;
        o.transform().sizeDelta = size;
        o.transform().setLocalPosition(pos);
        o.addComponent<engine::Image>();
        return o;
    }
    Recorder& recorder(engine::GameObject& o) {
        auto& r = o.addComponent<Recorder>();
        r.log = &log;
        return r;
    }
    // Press, release and click bindings of a recorder on the same object.
    engine::EventTrigger& bindAll(engine::GameObject& o) {
        // A trigger bound to all three kinds shows their order, and also which of them are absent.
        auto& r = recorder(o);
        auto& t = o.addComponent<engine::EventTrigger>();
        EXPECT_TRUE(t.addPress(r.ref<engine::Component>(), "Pressed"));
        EXPECT_TRUE(t.addRelease(r.ref<engine::Component>(), "Released"));
        EXPECT_TRUE(t.addClick(r.ref<engine::Component>(), "Clicked"));
        return t;
    }
    // With the press alone bound, a test can lift the finger without adding entries to the log.
    engine::EventTrigger& bindPress(engine::GameObject& o) {
        auto& r = recorder(o);
        auto& t = o.addComponent<engine::EventTrigger>();
        EXPECT_TRUE(t.addPress(r.ref<engine::Component>(), "Pressed"));
        return t;
    }

    // Queued events wait for the next frame(). Several queued before it are handled in that one
    // frame, in this order.
    void queue(engine::InputEvent::Kind kind, int finger, Vec2 screen) {
        e.input().queue({kind, finger, screen, e.realtimeSinceStartup()});
    }
    void down(int finger, Vec2 canvasPos) {
        queue(engine::InputEvent::Kind::Down, finger, toScreen(canvasPos));
    }
    void move(int finger, Vec2 canvasPos) {
        queue(engine::InputEvent::Kind::Move, finger, toScreen(canvasPos));
    }
    void up(int finger, Vec2 canvasPos) {
        queue(engine::InputEvent::Kind::Up, finger, toScreen(canvasPos));
    }
    // Canvas units have their origin at the screen centre, screen pixels at the lower left corner.
    // {10, 0} becomes {550, 960}.
    static Vec2 toScreen(Vec2 canvasPos) { return {canvasPos.x + 540, canvasPos.y + 960}; }
    void frame() { e.step(1.0 / 60); }
};

TEST_F(UiEvents, PressGoesToTheTopmostTargetOnly) {
    auto& bg = image("bg", {0, 0}, {1080, 1920});
    bindPress(bg);
    auto& tile = image("tile", {0, 0}, {200, 300});
    bindPress(tile);
    auto& over =
        image("cover", {300, 0}, {200, 200});  // drawn over the background, no handler of its own
    (void)over;

    struct Case {
        // The tile reaches 100 units sideways and 150 up from the centre, so {99, 149} is just
        // inside its corner, while {0, 400} lies on the background alone.
        Vec2 at;
        std::string expected;
    } cases[] = {
        {{0, 0}, "tile:press:0"},
        {{99, 149}, "tile:press:0"},
        {{0, 400}, "bg:press:0"},
        {{300, 0}, ""},  // the cover takes it and has nobody to tell
    };
    for (const Case& c : cases) {
        log.clear();
        down(0, c.at);
        // Lifting the finger in the same frame leaves nothing held over into the next case.
        up(0, c.at);
        frame();
        if (c.expected.empty())
            EXPECT_TRUE(log.empty()) << c.at.x;
        else
            EXPECT_EQ(log, std::vector<std::string>{c.expected}) << c.at.x << "," << c.at.y;
    }
}

TEST_F(UiEvents, TwoFingersInOneFrameEachReachTheirOwnTarget) {
    bindPress(image("left", {-200, 0}, {150, 300}));
    bindPress(image("right", {200, 0}, {150, 300}));
    // Finger ids are arbitrary numbers, not indices from zero, and the log must carry each to its
    // own target.
    down(3, {-200, 0});
    down(7, {200, 10});
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"left:press:3", "right:press:7"}));
}

TEST_F(UiEvents, PressAndReleaseInOneFrameAreDeliveredInOrder) {
    bindAll(image("button", {0, 0}, {200, 200}));
    down(0, {0, 0});
    up(0, {10, 10});
    frame();
    EXPECT_EQ(log,
              (std::vector<std::string>{"button:press:0", "button:release:0", "button:click:0"}));
}

TEST_F(UiEvents, ClickOnlyWhenLiftedOverTheControlItWentDownOn) {
    auto& a = image("a", {-300, 0}, {200, 200});
    auto& b = image("b", {300, 0}, {200, 200});
    for (auto* o : {&a, &b}) {
        auto& r = recorder(*o);
        // The release is left unbound here, so the log shows nothing but the button's clicks.
        o->addComponent<engine::Button>().onClick.add(r.ref<engine::Component>(), "Clicked");
    }
    struct Case {
        // Image a covers x from -400 to -200 and y from -100 to 100, so a lift at {-250, 50} is
        // still over it and counts as a click despite the movement.
        Vec2 from, to;
        std::vector<std::string> expected;
    } cases[] = {
        {{-300, 0}, {-250, 50}, {"a:click:0"}},
        {{-300, 0}, {300, 0}, {}},
        {{0, 0}, {300, 0}, {}},  // went down on nothing
    };
    for (const Case& c : cases) {
        log.clear();
        down(0, c.from);
        // The press is handled in a frame of its own, so the control it hit has to be remembered
        // until the lift in the next one.
        frame();
        move(0, c.to);
        up(0, c.to);
        frame();
        EXPECT_EQ(log, c.expected) << c.from.x << " -> " << c.to.x;
    }
}

TEST_F(UiEvents, ReleaseReachesThePressedControlWhereverTheFingerLifts) {
    bindAll(image("bar", {0, 0}, {100, 400}));
    down(2, {0, 0});
    frame();
    // The bar reaches 50 units sideways and 200 up, so the finger is well off it. The release
    // still goes to the bar, but the bound click must not be logged.
    move(2, {400, 600});
    frame();
    up(2, {400, 600});
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"bar:press:2", "bar:release:2"}));
}

TEST_F(UiEvents, PressBubblesToTheNearestHandler) {
    auto& outer = image("outer", {0, 0}, {600, 600});
    bindPress(outer);
    auto& inner = e.createObject("inner", &outer);  // no graphic of its own
    inner.transform().isRect = true;
    bindPress(inner);
    // The leaf takes the hit but has no handler, so the search climbs its parents and stops at
    // inner; outer, which also has a handler, hears nothing.
    image("leaf", {0, 0}, {100, 100}, &inner);
    down(0, {0, 0});
    up(0, {0, 0});
    frame();
    EXPECT_EQ(log, std::vector<std::string>{"inner:press:0"});
    // The selection is the object that handled the press, not the leaf that was hit.
    EXPECT_EQ(e.events().currentSelected.get(), &inner);
}

TEST_F(UiEvents, HiddenOrNonTargetGraphicsAreNotHit) {
    bindPress(image("bg", {0, 0}, {1080, 1920}));
    auto& tile = image("tile", {0, 0}, {200, 200});
    bindPress(tile);
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas capture nothing.
        void (*apply)(engine::GameObject&);
    } cases[] = {
        {"hidden", [](engine::GameObject& o) { o.setActive(false); }},
        {"not a target",
         [](engine::GameObject& o) { o.getComponent<engine::Image>()->raycastTarget = false; }},
        {"image disabled",
         [](engine::GameObject& o) { o.getComponent<engine::Image>()->setEnabled(false); }},
    };
    for (const Case& c : cases) {
        // Undoes what the previous case did, so each is tested with one reason alone for the tile
        // being passed over.
        tile.setActive(true);
        tile.getComponent<engine::Image>()->raycastTarget = true;
        tile.getComponent<engine::Image>()->setEnabled(true);
        c.apply(tile);
        log.clear();
        down(0, {0, 0});
        up(0, {0, 0});
        frame();
        EXPECT_EQ(log, std::vector<std::string>{"bg:press:0"}) << c.what;
    }
}

TEST_F(UiEvents, TransparentImagesStillTakePresses) {
    bindPress(image("bg", {0, 0}, {1080, 1920}));
    auto& handle = image("handle", {0, 0}, {200, 200});
    // An alpha of 0 makes the image invisible but does not take it out of hit testing, unlike
    // hiding or disabling it. Invisible touch areas depend on this.
    handle.getComponent<engine::Image>()->color.a = 0;
    bindPress(handle);
    down(0, {0, 0});
    frame();
    EXPECT_EQ(log, std::vector<std::string>{"handle:press:0"});
}

TEST_F(UiEvents, NonInteractableControlIgnoresButBlocks) {
    // The background is bound to press, release and click, so an event leaking through the
    // disabled button would show in the log.
    bindAll(image("bg", {0, 0}, {1080, 1920}));
    auto& b = image("button", {0, 0}, {200, 200});
    auto& r = recorder(b);
    auto& button = b.addComponent<engine::Button>();
    button.onClick.add(r.ref<engine::Component>(), "Clicked");
    button.interactable = false;
    down(0, {0, 0});
    up(0, {0, 0});
    frame();
    EXPECT_TRUE(log.empty());
    // The same press now clicks, which proves that the silence before came from the flag and not
    // from a bad binding.
    button.interactable = true;
    down(0, {0, 0});
    up(0, {0, 0});
    frame();
    EXPECT_EQ(log, std::vector<std::string>{"button:click:0"});
}

TEST_F(UiEvents, PressWorksAtTimeScaleZero) {
    bindPress(image("start", {0, 0}, {200, 200}));
    e.step(1.0 / 60);
    // Input must not depend on scaled time, or a paused game could not be resumed by a press.
    e.time().timeScale = 0;
    down(0, {0, 0});
    frame();
    EXPECT_EQ(log, std::vector<std::string>{"start:press:0"});
}

TEST_F(UiEvents, LaterCanvasOfHigherSortingOrderIsOnTop) {
    bindPress(image("under", {0, 0}, {200, 200}));
    auto& top = e.createObject("Top");
    top.addComponent<engine::Canvas>().sortingOrder = 1;
    bindPress(image("over", {0, 0}, {200, 200}, &top));
    // With hierarchy order alone the press would go to "under", so this makes the sorting order
    // decide.
    canvas->transform().setAsLastSibling();  // later in the hierarchy, but a lower sorting order
    down(0, {0, 0});
    frame();
    EXPECT_EQ(log, std::vector<std::string>{"over:press:0"});
}

TEST_F(UiEvents, MaskClipsPressesOfItsChildren) {
    bindPress(image("bg", {0, 0}, {1080, 1920}));
    auto& viewport = image("viewport", {0, 0}, {200, 200});
    // The viewport only clips. Were it a target itself, it could take presses meant for what is
    // behind it.
    viewport.getComponent<engine::Image>()->raycastTarget = false;
    viewport.addComponent<engine::RectMask>();
    bindPress(image("row", {0, 0}, {200, 800}, &viewport));
    // The row is 800 high and reaches y = 400, but the mask ends at y = 100. The press at 300
    // therefore falls through to the background, and the one at 50 reaches the row.
    down(0, {0, 300});  // on the row, outside the viewport
    down(1, {0, 50});
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"bg:press:0", "row:press:1"}));
}

TEST_F(UiEvents, HandlerReadsFingerAndPositions) {
    // A trigger also takes a callable in place of a component and an operation name.
    image("pad", {0, 0}, {400, 400}).addComponent<engine::EventTrigger>().addRelease([this] {
        const auto& ev = e.events().currentEvent();
        log.push_back(std::to_string(ev.fingerId) + " " + std::to_string(int(ev.pressPosition.x)) +
                      " " + std::to_string(int(ev.position.x)));
    });
    // The press position stays where the finger went down, 10 + 540 = 550, and the position is
    // that of the lift, 60 + 540 = 600. The move in between shows in neither.
    down(4, {10, 0});
    move(4, {50, 0});
    up(4, {60, 0});
    frame();
    EXPECT_EQ(log, std::vector<std::string>{"4 550 600"});
}

TEST_F(UiEvents, BindingToAMissingOperationIsRefused) {
    auto& o = image("x", {0, 0}, {10, 10});
    auto& r = recorder(o);
    auto& t = o.addComponent<engine::EventTrigger>();
    std::vector<std::string> errors;
    engine::setLogSink([&](engine::LogLevel level, std::string_view line) {
        // Other log levels are ignored, so the count below is that of the errors alone.
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    EXPECT_FALSE(t.addPress(r.ref<engine::Component>(), "NoSuchThing"));
    // Must come before the vector captured by the sink goes out of scope.
    engine::setLogSink({});
    // A refused binding leaves no empty entry behind that a later press would try to call.
    EXPECT_TRUE(t.onPress.empty());
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(UiEvents, BindingsCarryTheArgumentOfTheirOperation) {
    auto& o = image("tab", {0, 0}, {200, 200});
    auto& c = o.addComponent<Chooser>();
    auto& b = o.addComponent<engine::Button>();
    const auto target = c.ref<engine::Component>();
    // The argument is given as text and converted to the parameter type of the operation: 4 for
    // Tab, the string itself for Song.
    EXPECT_TRUE(b.onClick.add(target, "Tab", "4"));
    EXPECT_TRUE(b.onClick.add(target, "Song", "twinkle"));
    EXPECT_TRUE(b.onClick.add(target, "Plain"));
    std::vector<std::string> errors;
    engine::setLogSink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    // Refused: not a number, an argument for a parameterless operation, none for one that needs it.
    EXPECT_FALSE(b.onClick.add(target, "Tab", "four"));
    // The whole text has to be a number, so even a trailing space is refused.
    EXPECT_FALSE(b.onClick.add(target, "Tab", "4 "));
    EXPECT_FALSE(b.onClick.add(target, "Plain", "1"));
    EXPECT_FALSE(b.onClick.add(target, "Tab"));
    engine::setLogSink({});
    EXPECT_EQ(errors.size(), 4u);
    // Delayed calls and messages reach only parameterless operations.
    EXPECT_EQ(c.operations().find("Tab"), nullptr);
    // Three accepted bindings and none of the four refused ones.
    ASSERT_EQ(b.onClick.size(), 3u);
    EXPECT_EQ(b.onClick.bindings()[0].argument(), "4");

    down(0, {0, 0});
    frame();
    up(0, {0, 0});
    frame();
    // One click runs the bindings in the order they were added.
    EXPECT_EQ(c.calls, (std::vector<std::string>{"tab 4", "song twinkle", "plain"}));
}

TEST_F(UiEvents, BindingToADestroyedComponentDoesNothing) {
    auto& o = image("tile", {0, 0}, {200, 200});
    auto& target = e.createObject("target");
    auto& r = recorder(target);
    // The binding holds a reference to the component, not ownership, so it does not keep its
    // target alive.
    o.addComponent<engine::EventTrigger>().addPress(r.ref<engine::Component>(), "Pressed");
    // The press still hits the tile, but by then the reference leads to nothing and the call is
    // skipped.
    e.destroy(target);
    down(0, {0, 0});
    frame();
    EXPECT_TRUE(log.empty());
}

TEST_F(UiEvents, SliderClampsAndDrivesItsFill) {
    auto& s = image("slider", {0, 0}, {100, 400});
    auto& fillObj = image("fill", {0, 0}, {100, 400}, &s);
    auto& slider = s.addComponent<engine::Slider>();
    slider.direction = engine::Slider::Direction::BottomToTop;
    // The slider writes its value into this image as the fill amount.
    slider.fill = fillObj.getComponent<engine::Image>()->ref<engine::Image>();
    struct Case {
        float in, out;
    } cases[] = {{-0.5f, 0}, {0.25f, 0.25f}, {1.5f, 1}, {1.0f, 1}};
    for (const Case& c : cases) {
        slider.setValue(c.in);
        EXPECT_FLOAT_EQ(slider.value(), c.out) << c.in;
        EXPECT_FLOAT_EQ(fillObj.getComponent<engine::Image>()->fillAmount(), c.out) << c.in;
    }
    // The slider also chose the fill method, to suit its bottom-to-top direction; the test never
    // sets it on the image.
    EXPECT_EQ(fillObj.getComponent<engine::Image>()->fillMethod,
              engine::Image::FillMethod::Vertical);
    // The lower bound is raised to 0 as ranges stay within 0 to 1. The value was 1 after the last
    // case and is pulled down to the new maximum, 0.5.
    slider.setRange(-1, 0.5f);
    EXPECT_FLOAT_EQ(slider.minValue(), 0);
    EXPECT_FLOAT_EQ(slider.maxValue(), 0.5f);
    EXPECT_FLOAT_EQ(slider.value(), 0.5f);
}

TEST_F(UiEvents, SliderFollowsADragOnlyWhileInteractable) {
    auto& s = image("slider", {0, 0}, {100, 400});
    auto& slider = s.addComponent<engine::Slider>();
    slider.direction = engine::Slider::Direction::BottomToTop;
    // At y = 100 on a slider reaching from -200 to 200 the finger stands at 0.75, yet the value
    // stays 0 until it moves.
    down(0, {0, 100});  // the press alone keeps the value
    frame();
    EXPECT_FLOAT_EQ(slider.value(), 0);
    // The value comes from where the finger is on the slider, not from how far it moved: the
    // centre gives 0.5.
    move(0, {0, 0});
    frame();
    EXPECT_FLOAT_EQ(slider.value(), 0.5f);
    up(0, {0, 0});
    frame();
    slider.interactable = false;
    down(0, {0, 0});
    // This drag to the top would set 1 if the slider still followed it.
    move(0, {0, 200});
    frame();
    EXPECT_FLOAT_EQ(slider.value(), 0.5f);
}

TEST_F(UiEvents, PressFindsTheTargetUnderTheFingerAmongManyAsTheyMoveAndChange) {
    bindPress(image("bg", {0, 0}, {1080, 1920}));
    // A board of 300 tiles of 100 x 100 stacked upwards from its origin, most far above the screen.
    auto& board = e.createObject("board", canvas);
    board.transform().isRect = true;
    board.transform().setLocalPosition({0, -900});
    std::vector<engine::GameObject*> tiles;
    for (int i = 0; i < 300; ++i) {
        // Tile i has its centre at 50 + 100 * i above the board's origin. With the board at -900,
        // t0 lies at -850, which is where most of the cases press.
        auto& t = image("t" + std::to_string(i), {0, 50.0f + 100 * i}, {100, 100}, &board);
        bindPress(t);
        tiles.push_back(&t);
    }
    // The cases build on one another and depend on their order: the board stays moved and the tile
    // stays wide in those that follow. Each change must be seen by the next press, with no stale
    // result from an earlier one.
    struct Case {
        const char* what;
        std::function<void()> change;
        Vec2 at;  // canvas units
        std::string expected;
    } cases[] = {
        {"a tile in view", [] {}, {0, -850}, "t0:press:0"},
        {"beside the tiles", [] {}, {200, -850}, "bg:press:0"},
        {"the board moved down 150 tiles",
         [&] {
             // Tile 150 has its centre at 50 + 15000 = 15050 above the origin, and 15050 - 15900 =
             // -850.
             board.transform().setLocalPosition({0, -15900});
         },
         {0, -850},
         "t150:press:0"},
        {"a tile grown wider",
         [&] {
             // 500 wide means 250 to either side, so x = 200 is now on the tile.
             tiles[150]->transform().sizeDelta = {500, 100};
         },
         {200, -850},
         "t150:press:0"},
        {"a tile hidden", [&] { tiles[150]->setActive(false); }, {0, -850}, "bg:press:0"},
        {"its neighbour changed meanwhile",
         [&] {
             // A change to another tile must not bring the hidden one back into hit testing.
             tiles[149]->transform().sizeDelta = {120, 100};
         },
         {0, -850},
         "bg:press:0"},
        {"shown again", [&] { tiles[150]->setActive(true); }, {0, -850}, "t150:press:0"},
        {"the board scaled",
         [&] {
             // At double size tile 75 has its centre at -15900 + 2 * 7550 = -800 and covers -900
             // to -700, which includes the press at -850.
             board.transform().setLocalScale({2, 2, 1});
         },
         {0, -850},
         "t75:press:0"},
        {"a tile destroyed", [&] { e.destroy(*tiles[75]); }, {0, -850}, "bg:press:0"},
    };
    for (const Case& c : cases) {
        c.change();
        log.clear();
        down(0, c.at);
        up(0, c.at);
        frame();
        EXPECT_EQ(log, std::vector<std::string>{c.expected}) << c.what;
    }
}

TEST_F(UiEvents, AStretchedChildFollowsItsParentsRect) {
    bindPress(image("bg", {0, 0}, {1080, 1920}));
    // The panel has no graphic and cannot be hit itself; its size shows through its child alone.
    auto& panel = e.createObject("panel", canvas);
    panel.transform().isRect = true;
    panel.transform().sizeDelta = {100, 100};
    auto& cover = image("cover", {0, 0}, {1, 1}, &panel);
    cover.transform().stretchToParent = true;
    bindPress(cover);
    for (auto [size, expected] :
         {std::pair{Vec2{100, 100}, "bg:press:0"}, {Vec2{600, 100}, "cover:press:0"}}) {
        // The child itself is not touched. With the panel 100 wide the press at x = 250 misses the
        // cover, and at 600 wide, 300 to either side, it hits.
        panel.transform().sizeDelta = size;
        log.clear();
        down(0, {250, 0});
        frame();
        up(0, {250, 0});
        frame();
        EXPECT_EQ(log, std::vector<std::string>{expected}) << size.x;
    }
}

TEST_F(UiEvents, RaycastAllListsEveryTargetTopmostFirst) {
    auto& bg = image("bg", {0, 0}, {1080, 1920});
    auto& panel = image("panel", {0, 0}, {400, 400});
    auto& inner = image("inner", {0, 0}, {100, 100}, &panel);
    auto& beside = image("beside", {300, 0}, {100, 100});
    auto& label = e.createObject("label", &panel);
    label.addComponent<engine::Text>().text = "not a target";
    (void)beside;
    // One frame runs before the direct queries, which are made here without queueing a press.
    e.step(1.0 / 60);
    EXPECT_EQ(e.events().raycastAll(toScreen({0, 0})),
              (std::vector<engine::GameObject*>{&inner, &panel, &bg}));
    // At x = 150 the panel, reaching 200, is hit, while inner ends at 50 and "beside" starts at
    // 250.
    EXPECT_EQ(e.events().raycast(toScreen({150, 0})), &panel);
    // The background reaches 540 to either side, so nothing lies at x = 1000 and the result is
    // null.
    EXPECT_EQ(e.events().raycast(toScreen({1000, 0})), nullptr);
}

TEST_F(UiEvents, PrimaryPointerIsTheFirstFingerDownUntilItLifts) {
    down(5, {10, 0});
    frame();
    down(2, {20, 0});  // a lower id, later
    // The finger that went down first still gives the position, whatever its id.
    move(5, {30, 0});
    frame();
    EXPECT_TRUE(e.input().pointerHeld());
    EXPECT_EQ(e.input().pointerPosition(), toScreen({30, 0}));
    up(5, {30, 0});
    frame();
    EXPECT_TRUE(e.input().pointerUp());
    EXPECT_FALSE(e.input().pointerHeld()) << "finger 2 does not take over";
    // With finger 2 lifted none is down, so its new press in the same frame makes it the primary
    // one.
    up(2, {20, 0});
    down(2, {40, 0});
    frame();
    EXPECT_TRUE(e.input().pointerDown());
    EXPECT_EQ(e.input().pointerPosition(), toScreen({40, 0}));
}

TEST(ImageFill, AmountIsClamped) {
    engine::Engine e;
    auto& img = e.createObject("img").addComponent<engine::Image>();
    for (auto [in, out] : {std::pair{-1.0f, 0.0f}, {0.3f, 0.3f}, {2.0f, 1.0f}}) {
        // The image has no canvas above it, so the clamp is the setter's own work and needs no
        // layout.
        img.setFillAmount(in);
        EXPECT_FLOAT_EQ(img.fillAmount(), out) << in;
    }
}

// Canvas scaling: 2^lerp(log2(w/1080), log2(h/1920), 0.5).
TEST(CanvasScaling, FollowsTheScreen) {
    struct Case {
        int w, h;
        float scale;
    } cases[] = {
        {1080, 1920, 1.0f},
        {720, 1280, 2.0f / 3.0f},                 // 9:16, smaller
        {1080, 2340, std::sqrt(2340.0f / 1920)},  // 9:19.5
    };
    for (const Case& c : cases) {
        engine::Engine e({.screenWidth = c.w, .screenHeight = c.h});
        auto& root = e.createObject("Canvas");
        auto& canvas = root.addComponent<engine::Canvas>();
        auto& o = e.createObject("box", &root);
        o.transform().isRect = true;
        o.transform().sizeDelta = {200, 100};
        o.transform().setLocalPosition({100, -50});
        auto& img = o.addComponent<engine::Image>();
        auto& trigger = o.addComponent<engine::EventTrigger>();
        int presses = 0;
        trigger.addPress([&] { ++presses; });
        // Lays out the canvas before its scale and corners are read.
        e.step(1.0 / 60);

        EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-4f) << c.w << "x" << c.h;
        // The canvas size is in canvas units and times the scale it gives back the screen: 1280
        // high at 2/3 is 1920 units.
        EXPECT_NEAR(canvas.size().x * c.scale, c.w, 1e-2f);
        EXPECT_NEAR(canvas.size().y * c.scale, c.h, 1e-2f);
        const auto corners = img.screenCorners();
        const Vec2 centre{c.w * 0.5f, c.h * 0.5f};
        // The box is 200 x 100 around {100, -50}, so from the centre it spans 0 to 200 across and
        // -100 to 0 up. Corner 0 is the lower left and corner 2 the upper right.
        EXPECT_NEAR(corners[0].x, centre.x + 0 * c.scale, 1e-2f);
        EXPECT_NEAR(corners[0].y, centre.y - 100 * c.scale, 1e-2f);
        EXPECT_NEAR(corners[2].x, centre.x + 200 * c.scale, 1e-2f);
        EXPECT_NEAR(corners[2].y, centre.y + 0 * c.scale, 1e-2f);
        // The result has no half screen added, so the point is measured from the corner and not
        // from the centre as local positions are.
        EXPECT_EQ(canvas.canvasToScreen({10, 10}), (Vec2{10 * c.scale, 10 * c.scale}));

        // The box ends 200 units right of the centre. The first finger at 190 is inside and the
        // second at 210 outside, so exactly one press counts, at each scale.
        e.input().queue({engine::InputEvent::Kind::Down,
                         0,
                         {centre.x + 190 * c.scale, centre.y - 90 * c.scale},
                         0});
        e.input().queue({engine::InputEvent::Kind::Down,
                         1,
                         {centre.x + 210 * c.scale, centre.y - 90 * c.scale},
                         0});
        e.step(1.0 / 60);
        EXPECT_EQ(presses, 1) << c.w << "x" << c.h;
    }
}

TEST(CanvasScaling, CameraCanvasLivesInTheCameraWorld) {
    engine::Engine e;
    auto& camObj = e.createObject("Main Camera");
    camObj.setTag("MainCamera");
    // Away from the origin, so a canvas laid out without regard to the camera would give wrong
    // positions.
    camObj.transform().setPosition({5, 7, -10});
    auto& cam = camObj.addComponent<engine::Camera>();
    cam.orthographicSize = 9.6f;  // 0.01 world units per pixel on a 1920-pixel screen
    auto& root = e.createObject("Board");
    auto& canvas = root.addComponent<engine::Canvas>();
    canvas.renderMode = engine::Canvas::RenderMode::ScreenSpaceCamera;
    auto& o = e.createObject("tile", &root);
    o.transform().isRect = true;
    o.transform().setLocalPosition({270, 0});
    o.addComponent<engine::Image>();
    int presses = 0;
    o.addComponent<engine::EventTrigger>().addPress([&] { ++presses; });
    e.step(1.0 / 60);

    const Vec3 w = o.transform().position();
    // 270 pixels at 0.01 world units each are 2.7 units to the right of the camera.
    EXPECT_NEAR(w.x, 5 + 2.7f, 1e-4f);
    EXPECT_NEAR(w.y, 7, 1e-4f);
    // The same tile seen on the screen, 270 pixels right of the centre at 540.
    e.input().queue({engine::InputEvent::Kind::Down, 0, {540 + 270, 960}, 0});
    e.step(1.0 / 60);
    EXPECT_EQ(presses, 1);
}

}  // namespace

namespace {

// Moves its object every frame by a step.
struct Mover : engine::Component {
    // World units per frame; the frame time does not enter into it.
    Vec3 step;
    void update() override { transform().translate(step); }
};

}  // namespace

TEST(CanvasScaling, LaidOutAtTheEndOfEachFrameAsTheCameraAndScreenChange) {
    engine::Engine e;
    auto& camObj = e.createObject("Main Camera");
    camObj.setTag("MainCamera");
    auto& cam = camObj.addComponent<engine::Camera>();
    cam.orthographicSize = 9.6f;
    // The camera changes place in each update, so a canvas laid out before update() would trail it
    // by one step.
    camObj.addComponent<Mover>().step = {1, 0, 0};
    auto& root = e.createObject("Board");
    auto& canvas = root.addComponent<engine::Canvas>();
    // Set up after it woke: laid out again before its first frame.
    canvas.renderMode = engine::Canvas::RenderMode::ScreenSpaceCamera;
    canvas.planeDistance = 5;
    auto& o = e.createObject("tile", &root);
    o.transform().isRect = true;
    o.addComponent<engine::Image>();
    int presses = 0;
    o.addComponent<engine::EventTrigger>().addPress([&] { ++presses; });
    // Queued before the first step, so the press is tested against a canvas that has not yet been
    // through a whole frame.
    e.input().queue({engine::InputEvent::Kind::Down, 0, {540, 960}, 0});
    e.step(1.0 / 60);
    EXPECT_EQ(presses, 1) << "the first frame's press finds the canvas where the camera is";
    for (int i = 0; i < 3; ++i) {
        e.step(1.0 / 60);
        // The camera moved in update(); the canvas is where it now is, for the draw list.
        EXPECT_NEAR(root.transform().position().x, camObj.transform().position().x, 1e-4f);
        // The canvas stands at its plane distance of 5 in front of the camera and keeps it as the
        // camera moves.
        EXPECT_NEAR(root.transform().position().z, camObj.transform().position().z + 5, 1e-4f);
    }
    // No step follows before the checks, so the call has to lay out the canvas itself.
    e.setScreenSize(720, 1280);
    EXPECT_NEAR(canvas.scaleFactor(), 2.0f / 3.0f, 1e-4f);
    // 720 pixels at a scale of 2/3 are 1080 canvas units again.
    EXPECT_NEAR(root.transform().rectSize().x, 1080, 1e-2f)
        << "laid out for the new screen at once";
    // Canvas units become pixels by the scale factor and pixels become world units by the camera:
    // 2/3 * 19.2 / 1280 is 0.01.
    EXPECT_NEAR(root.transform().lossyScale().x, canvas.scaleFactor() * cam.unitsPerPixel(), 1e-6f);
}
