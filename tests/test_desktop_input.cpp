// SDL pointer events -> engine finger events, without a window.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "desktop/drop_events.h"
#include "desktop/input_mapper.h"
#include "engine/input.h"

namespace {

using desktop::InputMapper;
using Kind = engine::InputEvent::Kind;

// These tests build SDL events by hand, run them through the mapper and compare the engine events
// that come out. The fixture owns one mapper and one output list; `feed` appends to that list and
// `expect` checks the whole of it, so a test that looks at a later step clears the list first.
// Mouse, touch and key presses share the mapper's state, which is why several tests mix them and
// then check ids, releases and the counts of what is still down. The last tests cover the key
// table and the conversion of SDL ticks to engine time, which need no mapper.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// SDL_Event is a union, so the member filled here has to be the one that belongs to the type:
// `motion` for movement, `button` for presses.
SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Touch positions are fractions of the window from 0 to 1, with y growing downwards, unlike the
// mouse's window coordinates. The default touch id only has to differ from SDL_MOUSE_TOUCHID,
// which marks touches made from the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Holds no timestamp; tests that care about time check it on `out` directly.
struct Expected {
    Kind kind;
    int finger;
    float x, y;
};

// GoogleTest builds a new fixture for each test, so no held finger or leftover event passes from
// one test to the next.
class DesktopInput : public ::testing::Test {
  protected:
    // Window and drawable have the same size here, so coordinates keep their scale and only y
    // turns over: 960 - y. Tests for other sizes call setWindowSize again.
    void SetUp() override { mapper.setWindowSize(540, 960, 540, 960); }
    // Time counts 1, 2, 3 and starts over with each call. An event that maps to nothing still uses
    // up its number.
    void feed(std::initializer_list<SDL_Event> events) {
        double t = 0;
        for (const SDL_Event& e : events) mapper.map(e, t += 1, out);
    }
    void expect(const std::vector<Expected>& want) {
        // The size check must be fatal, since the loop indexes `out` by the length of `want`. It
        // leaves only this helper; the calling test carries on.
        ASSERT_EQ(out.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(out[i].kind, want[i].kind);
            EXPECT_EQ(out[i].fingerId, want[i].finger);
            EXPECT_FLOAT_EQ(out[i].position.x, want[i].x);
            EXPECT_FLOAT_EQ(out[i].position.y, want[i].y);
        }
    }
    InputMapper mapper;
    std::vector<engine::InputEvent> out;
};

TEST_F(DesktopInput, MouseIsFingerZeroMovingOnlyWhileHeldWithYFlipped) {
    feed({mouseMotion(5, 5),  // hover: not a finger
          mouseButton(SDL_MOUSEBUTTONDOWN, 100, 200), mouseMotion(110, 260),
          mouseButton(SDL_MOUSEBUTTONUP, 120, 300), mouseMotion(130, 310)});
    expect({{Kind::Down, 0, 100, 760}, {Kind::Move, 0, 110, 700}, {Kind::Up, 0, 120, 660}});
    EXPECT_DOUBLE_EQ(out[0].timestamp, 2);  // each event keeps the time it was given
    EXPECT_FALSE(mapper.mouseHeld());
}

// One physical press can reach SDL's queue twice, as a touch and as a mouse event. Taking both
// would give the engine two fingers for one press.
TEST_F(DesktopInput, MouseEventsThatAreNoPressOfTheLeftButtonAreIgnored) {
    feed({mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT),
          mouseButton(SDL_MOUSEBUTTONUP, 10, 10),  // released inside after a press outside
          mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT,
                      SDL_TOUCH_MOUSEID),  // made from a touch
          mouseMotion(20, 20, SDL_TOUCH_MOUSEID),
          finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)});
    EXPECT_TRUE(out.empty());
}

TEST_F(DesktopInput, TwoTouchFingersKeepTheirOwnIdsBesideTheMouse) {
    // Touch ids start at 1 because 0 belongs to the mouse, and SDL's own ids (900, 31) don't show
    // through. Finger 900 gets 1 and 31 gets 2; once 900 lifts, 44 takes over 1.
    feed({mouseButton(SDL_MOUSEBUTTONDOWN, 270, 480), finger(SDL_FINGERDOWN, 900, 0.25f, 0.75f),
          finger(SDL_FINGERDOWN, 31, 0.5f, 0.5f), finger(SDL_FINGERMOTION, 900, 0.25f, 0.5f),
          finger(SDL_FINGERUP, 900, 0.25f, 0.25f),
          // the freed id goes to the next finger; the other one keeps its id
          finger(SDL_FINGERDOWN, 44, 1, 0), finger(SDL_FINGERMOTION, 31, 0, 1),
          finger(SDL_FINGERMOTION, 5, 0, 1)});  // never went down
    expect({{Kind::Down, 0, 270, 480},
            {Kind::Down, 1, 135, 240},
            {Kind::Down, 2, 270, 480},
            {Kind::Move, 1, 135, 480},
            {Kind::Up, 1, 135, 720},
            {Kind::Down, 1, 540, 960},
            {Kind::Move, 2, 0, 0}});
    // Fingers 31 and 44 remain. The mouse is still held too, but is not counted as a touch.
    EXPECT_EQ(mapper.touchesDown(), 2);
}

TEST_F(DesktopInput, HighDensityWindowsGiveDrawablePixels) {
    mapper.setWindowSize(540, 960, 1080, 1920);
    // Mouse coordinates are scaled by 2 before the flip: y 200 becomes 1920 - 400 = 1520. Touch
    // fractions multiply the drawable size directly: 0.5 * 1080 = 540.
    feed({mouseButton(SDL_MOUSEBUTTONDOWN, 100, 200), finger(SDL_FINGERDOWN, 1, 0.5f, 0.25f)});
    expect({{Kind::Down, 0, 200, 1520}, {Kind::Down, 1, 540, 1440}});
}

TEST_F(DesktopInput, PressesLandInTheLetterboxedPicture) {
    // A 400 x 300 window shows a 169 x 300 picture from x 115: bars left and right.
    mapper.setWindowSize(400, 300, 400, 300);
    mapper.setViewport(desktop::letterbox(400, 300));
    // The bar's width comes off x: 125 - 115 = 10, and a drag to 20 gives -95. Only the press is
    // tested against the picture; a finger that began inside may leave it and still gets its Up.
    feed({mouseButton(SDL_MOUSEBUTTONDOWN, 50, 100),  // on the left bar: no finger
          mouseButton(SDL_MOUSEBUTTONUP, 50, 100),
          finger(SDL_FINGERDOWN, 3, 0.9f, 0.5f),  // on the right bar
          finger(SDL_FINGERUP, 3, 0.9f, 0.5f),
          mouseButton(SDL_MOUSEBUTTONDOWN, 125, 200),  // in the picture
          mouseMotion(20, 280),                        // dragged out over the bar: followed
          mouseButton(SDL_MOUSEBUTTONUP, 20, 280), finger(SDL_FINGERDOWN, 4, 0.5f, 0.0f)});
    expect({{Kind::Down, 0, 10, 100},
            {Kind::Move, 0, -95, 20},
            {Kind::Up, 0, -95, 20},
            {Kind::Down, 1, 85, 300}});
}

TEST_F(DesktopInput, SeveralTouchesAtOnceLandInTheLetterboxedPicture) {
    // A 1000 x 960 window on a drawable twice its size: a 1080 x 1920 picture from x 460.
    mapper.setWindowSize(1000, 960, 2000, 1920);
    mapper.setViewport(desktop::letterbox(2000, 1920));
    // Fractions span the whole drawable, bars included, so 0.25 * 2000 - 460 = 40. The fingers
    // lift in another order than they landed, and each Up must still carry the id of its own Down.
    feed({finger(SDL_FINGERDOWN, 70, 0.25f, 0.75f), finger(SDL_FINGERDOWN, 71, 0.5f, 0.25f),
          finger(SDL_FINGERDOWN, 72, 0.75f, 0.5f), finger(SDL_FINGERMOTION, 70, 0.3f, 0.75f),
          finger(SDL_FINGERUP, 71, 0.5f, 0.25f), finger(SDL_FINGERUP, 70, 0.3f, 0.75f),
          finger(SDL_FINGERUP, 72, 0.75f, 0.5f)});
    expect({{Kind::Down, 1, 40, 480},
            {Kind::Down, 2, 540, 1440},
            {Kind::Down, 3, 1040, 960},
            {Kind::Move, 1, 140, 480},
            {Kind::Up, 2, 540, 1440},
            {Kind::Up, 1, 140, 480},
            {Kind::Up, 3, 1040, 960}});
    EXPECT_EQ(mapper.touchesDown(), 0);
}

TEST_F(DesktopInput, LosingFocusCancelsEveryFingerAtItsLastPosition) {
    feed({finger(SDL_FINGERDOWN, 8, 0.5f, 0.5f), mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20),
          mouseMotion(30, 40), finger(SDL_FINGERDOWN, 9, 0, 0),
          finger(SDL_FINGERMOTION, 8, 0.25f, 0.5f)});
    out.clear();
    mapper.cancelAll(9, out);
    // The order follows the finger ids, not the order of pressing: the mouse comes first although
    // touch 8 landed before it.
    expect({{Kind::Cancel, 0, 30, 920}, {Kind::Cancel, 1, 135, 480}, {Kind::Cancel, 2, 0, 960}});
    EXPECT_DOUBLE_EQ(out[0].timestamp, 9);
    out.clear();
    // The cancel has already ended these fingers, so an Up now would be a second end for the same
    // press.
    feed({mouseButton(SDL_MOUSEBUTTONUP, 30, 40), finger(SDL_FINGERUP, 8, 0, 0)});  // late releases
    EXPECT_TRUE(out.empty());
}

TEST_F(DesktopInput, TheMouseIsFingerZeroAndThePrimaryPointer) {
    feed({mouseButton(SDL_MOUSEBUTTONDOWN, 100, 200)});
    engine::Input input;
    for (const engine::InputEvent& e : out) input.queue(e);
    // The queued events are taken into the pointer state here, so the checks come after it.
    input.beginFrame();
    EXPECT_TRUE(input.pointerDown());
    EXPECT_TRUE(input.pointerHeld());
    EXPECT_FLOAT_EQ(input.pointerPosition().x, 100);
    EXPECT_FLOAT_EQ(input.pointerPosition().y, 760);
    // Queueing leaves `out` as it is; without the clear, the mouse's Down would be queued a second
    // time.
    out.clear();
    feed({finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), mouseButton(SDL_MOUSEBUTTONUP, 120, 300)});
    for (const engine::InputEvent& e : out) input.queue(e);
    input.beginFrame();
    EXPECT_TRUE(input.pointerUp());  // the mouse let go; a touch beside it is not the pointer
    // The released mouse still counts in the frame of its Up, beside the new touch.
    EXPECT_EQ(input.touchCount(), 2);
}

// A board's targets with fixed answers.
struct FixedTargets : engine::PlayTargets {
    // An empty value means no start tile is on show.
    std::optional<engine::Vec2> start;
    std::optional<engine::Vec2> columns[4];
    std::optional<engine::Vec2> startPoint() const override { return start; }
    std::optional<engine::Vec2> tilePoint(int, int) const override { return std::nullopt; }
    // The range check comes before the index, so any other column answers with nothing instead of
    // reading outside the array.
    std::optional<engine::Vec2> columnPoint(int c) const override {
        return c >= 0 && c < 4 ? columns[c] : std::nullopt;
    }
    std::optional<engine::Rect> boardRect() const override { return std::nullopt; }
    std::vector<engine::PlayTile> tiles() const override { return {}; }
};

SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// A key without a binding yields a default-constructed meaning, written `{}` in the table.
TEST(DesktopKeys, WhatEachKeyMeans) {
    using Kind = desktop::KeyMeaning::Kind;
    struct Case {
        SDL_Keycode key;
        desktop::KeyMeaning meaning;
    } cases[] = {
        {SDLK_d, {Kind::Column, 0}},
        {SDLK_f, {Kind::Column, 1}},
        {SDLK_j, {Kind::Column, 2}},
        {SDLK_k, {Kind::Column, 3}},
        {SDLK_SPACE, {Kind::Start}},
        {SDLK_ESCAPE, {Kind::Leave}},
        {SDLK_F12, {Kind::Screenshot}},
        {SDLK_a, {}},
        {SDLK_RETURN, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(desktop::keyMeaning(c.key), c.meaning) << c.key;
}

TEST_F(DesktopInput, KeysPressTheirColumnWhileHeldAndSpaceTheStartTile) {
    FixedTargets targets;
    targets.start = engine::Vec2{400, 300};
    targets.columns[0] = engine::Vec2{67, 500};   // the lowest pressable tile of column 0
    targets.columns[2] = engine::Vec2{337, 900};  // the empty board in column 2: a wrong tap
    // Declared outside the lambda so that time runs on across both calls, unlike in `feed`.
    double t = 0;
    auto press = [&](std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& e : events) mapper.mapKey(e, &targets, t += 1, out);
    };
    press({key(SDL_KEYDOWN, SDLK_SPACE), key(SDL_KEYUP, SDLK_SPACE), key(SDL_KEYDOWN, SDLK_d),
           key(SDL_KEYDOWN, SDLK_d, true),  // held: repeats
           key(SDL_KEYDOWN, SDLK_j)});
    targets.columns[0] = engine::Vec2{67, 100};  // the tile moved on: the finger stays
    press({key(SDL_KEYUP, SDLK_d), key(SDL_KEYUP, SDLK_j),
           key(SDL_KEYDOWN, SDLK_f),  // column 1 has nowhere to press: no finger
           key(SDL_KEYUP, SDLK_f), key(SDL_KEYDOWN, SDLK_a), key(SDL_KEYUP, SDLK_k)});
    // Key fingers use 1000 plus the column, and 1004 for start, clear of the mouse and touch ids
    // used here. Target points are already in engine coordinates and pass through unflipped. The
    // Up of column 0 repeats y 500, the point pressed, not the target's new 100.
    expect({{Kind::Down, 1004, 400, 300},
            {Kind::Up, 1004, 400, 300},
            {Kind::Down, 1000, 67, 500},
            {Kind::Down, 1002, 337, 900},
            {Kind::Up, 1000, 67, 500},
            {Kind::Up, 1002, 337, 900}});
    EXPECT_DOUBLE_EQ(out[2].timestamp, 3);
    EXPECT_EQ(mapper.keysDown(), 0);
}

TEST_F(DesktopInput, KeysWithoutABoardPressNothingAndLosingFocusLiftsHeldKeys) {
    FixedTargets targets;
    targets.columns[3] = engine::Vec2{900, 400};
    mapper.mapKey(key(SDL_KEYDOWN, SDLK_SPACE), &targets, 1, out);  // no start tile shown
    mapper.mapKey(key(SDL_KEYDOWN, SDLK_d), nullptr, 1, out);       // no board at all
    EXPECT_TRUE(out.empty());
    mapper.mapKey(key(SDL_KEYDOWN, SDLK_k), &targets, 2, out);
    // The same call that cancels mouse and touches also ends held keys, at the point where they
    // were pressed.
    mapper.cancelAll(3, out);
    mapper.mapKey(key(SDL_KEYUP, SDLK_k), &targets, 4, out);  // after the cancel: nothing more
    expect({{Kind::Down, 1003, 900, 400}, {Kind::Cancel, 1003, 900, 400}});
}

// The player's column keys replace D F J K; a key the window keeps, a key twice or none leaves
// that column its default, and a default key no column uses any more presses nothing.
TEST_F(DesktopInput, ChosenColumnKeysPressTheirColumns) {
    using Meaning = desktop::KeyMeaning;
    mapper.setColumnKeys({SDLK_a, SDLK_ESCAPE, SDLK_a, SDLK_UNKNOWN});
    EXPECT_EQ(mapper.columnKeys(), (std::array<SDL_Keycode, 4>{SDLK_a, SDLK_f, SDLK_j, SDLK_k}));
    EXPECT_EQ(mapper.meaningOf(SDLK_a), (Meaning{Meaning::Kind::Column, 0}));
    EXPECT_EQ(mapper.meaningOf(SDLK_d), Meaning{});
    EXPECT_EQ(mapper.meaningOf(SDLK_ESCAPE), Meaning{Meaning::Kind::Leave});
    FixedTargets targets;
    targets.columns[0] = engine::Vec2{67, 500};
    mapper.mapKey(key(SDL_KEYDOWN, SDLK_d), &targets, 1, out);
    mapper.mapKey(key(SDL_KEYDOWN, SDLK_a), &targets, 2, out);
    mapper.mapKey(key(SDL_KEYUP, SDLK_a), &targets, 3, out);
    expect({{Kind::Down, 1000, 67, 500}, {Kind::Up, 1000, 67, 500}});
}

// A game controller's buttons press as keys do, with fingers of their own; its Start with no
// start tile is no finger, which the window turns into the pause.
TEST_F(DesktopInput, ControllerButtonsPressTheirColumnsAndStart) {
    FixedTargets targets;
    targets.columns[1] = engine::Vec2{200, 500};
    EXPECT_FALSE(mapper.mapButton(-1, true, &targets, 1, out));
    EXPECT_TRUE(mapper.mapButton(1, true, &targets, 2, out));
    EXPECT_FALSE(mapper.mapButton(1, true, &targets, 3, out));  // already down
    EXPECT_TRUE(mapper.mapButton(1, false, &targets, 4, out));
    targets.start = engine::Vec2{400, 300};
    EXPECT_TRUE(mapper.mapButton(-1, true, &targets, 5, out));
    expect(
        {{Kind::Down, 1011, 200, 500}, {Kind::Up, 1011, 200, 500}, {Kind::Down, 1014, 400, 300}});
}

TEST(DesktopEventTime, AgesEventsAgainstTheEngineClock) {
    struct Case {
        // SDL ticks are 32-bit milliseconds and wrap after about 49.7 days. Unsigned subtraction
        // survives that: 0x10 - 0xFFFFFF00 is 0x110, or 272 ms, giving 49.728. An event stamped 50
        // ms ahead would wrap to a huge age the same way, so it has to count as age zero.
        Uint32 eventTicks, nowTicks;
        double expected;
    } cases[] = {
        {1000, 1000, 50.0},                                 // just now
        {1000, 1250, 49.75},                                // a quarter second old
        {0xFFFFFF00u, 0x00000010u, 50.0 - 0x110 / 1000.0},  // across the 32-bit wrap
        {1300, 1250, 50.0},                                 // stamped after the clock was read
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(desktop::eventTime(c.eventTicks, c.nowTicks, 50.0), c.expected);
}

}  // namespace

// The list keys (each repeat too) and the wheel reach the game as list events; the wheel at the
// pointer's place in the picture, y up, a turn away from the player positive.
TEST(DesktopListEvents, ListKeysAndTheWheelBecomeListEvents) {
    using engine::NavKey;
    InputMapper mapper;
    mapper.setWindowSize(540, 960, 540, 960);
    struct Case {
        SDL_Keycode sym;
        bool repeat;
        std::optional<NavKey> key;
    } cases[] = {
        {SDLK_UP, false, NavKey::Up},         {SDLK_DOWN, true, NavKey::Down},
        {SDLK_PAGEUP, false, NavKey::PageUp}, {SDLK_PAGEDOWN, false, NavKey::PageDown},
        {SDLK_HOME, false, NavKey::Home},     {SDLK_END, false, NavKey::End},
        {SDLK_d, false, std::nullopt},        {SDLK_SPACE, false, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto nav = mapper.navEvent(key(SDL_KEYDOWN, c.sym, c.repeat), 2.5);
        ASSERT_EQ(nav.has_value(), c.key.has_value()) << c.sym;
        if (!nav) continue;
        EXPECT_EQ(nav->kind, engine::NavEvent::Kind::Key);
        EXPECT_EQ(nav->key, *c.key);
        EXPECT_EQ(nav->timestamp, 2.5);
    }
    EXPECT_FALSE(mapper.navEvent(key(SDL_KEYUP, SDLK_DOWN), 1));

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = -2;
    wheel.wheel.mouseX = 100;
    wheel.wheel.mouseY = 160;
    auto nav = mapper.navEvent(wheel, 1);
    ASSERT_TRUE(nav);
    EXPECT_EQ(nav->kind, engine::NavEvent::Kind::Wheel);
    EXPECT_FLOAT_EQ(nav->wheel, -2);
    EXPECT_FLOAT_EQ(nav->position.x, 100);
    EXPECT_FLOAT_EQ(nav->position.y, 800);
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    EXPECT_FLOAT_EQ(mapper.navEvent(wheel, 1)->wheel, 2);
    wheel.wheel.preciseY = 0;  // a sideways turn
    EXPECT_FALSE(mapper.navEvent(wheel, 1));
}

// A file dropped on the window reaches the game as a platform event; text and the markers around a
// drop do not, nor a drop without a name.
TEST(DesktopDrops, OnlyADroppedFileIsAPlatformEvent) {
    char file[] = "/home/player/Music/My Tune.mid";
    char empty[] = "";
    struct Case {
        Uint32 type;
        char* name;
        bool event;
    };
    const std::vector<Case> cases = {
        {SDL_DROPFILE, file, true},      {SDL_DROPTEXT, file, false},
        {SDL_DROPBEGIN, nullptr, false}, {SDL_DROPCOMPLETE, nullptr, false},
        {SDL_DROPFILE, nullptr, false},  {SDL_DROPFILE, empty, false},
    };
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = c.type;
        e.drop.file = c.name;
        const auto event = desktop::platformEventOf(e);
        ASSERT_EQ(event.has_value(), c.event) << c.type;
        if (!event) continue;
        EXPECT_EQ(event->kind, engine::PlatformEvent::Kind::FileDropped);
        EXPECT_EQ(event->path, file);
    }
}

// Drops wait for the game in arrival order, each taken once; an empty name or a flood is refused.
TEST(DesktopDrops, PlatformEventsWaitUntilTakenAndAreCapped) {
    engine::PlatformEvents events;
    using Kind = engine::PlatformEvent::Kind;
    EXPECT_TRUE(events.post({Kind::FileDropped, "a.mid"}));
    EXPECT_TRUE(events.post({Kind::FileDropped, "b.mid"}));
    EXPECT_FALSE(events.post({Kind::FileDropped, ""}));
    EXPECT_FALSE(events.post({Kind::FileDropped, std::string(5000, 'x')}));
    const auto taken = events.take(Kind::FileDropped);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].path, "a.mid");
    EXPECT_EQ(taken[1].path, "b.mid");
    EXPECT_TRUE(events.take(Kind::FileDropped).empty());
    for (std::size_t i = 0; i < engine::PlatformEvents::kMaxPending; ++i)
        EXPECT_TRUE(events.post({Kind::FileDropped, "f.mid"}));
    EXPECT_FALSE(events.post({Kind::FileDropped, "one-too-many.mid"}));
}
