// Every shown control can be pressed all over: on every screen the walk below opens, the centre
// and the four corners (slightly inset) of each shown control with a binding reach that control
// through the event system's hit test, so no control lies over another. A control wholly under a
// screen-wide layer (a panel's backdrop) is not on that screen.
//
// The screens walked:
//   the start-up screen;
//   the menu as a first start opens it, with the sound and vibration off, on each of its five
//   tabs, with every song unlocked, after a song is bought with gems (its advert button stays
//   until the list is built again), and after a song is unlocked by an advert;
//   the menu's panels: the shop, the quit panel, no internet, no more lives, not enough gems and
//   the gift's reward;
//   the advert screen;
//   the menu with more songs than fit, its list scrolled a little, halfway and to the end.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "catalogue.h"
#include "common/SceneIndex.h"
#include "common/StoredKeys.h"
#include "common/StoredTime.h"
#include "engine/shown_controls.h"
#include "engine/ui.h"
#include "engine/ui_events.h"
#include "harness/headless_runner.h"
#include "meta/MainGameController.h"
#include "meta/Mosueover.h"
#include "meta/NotificationHandler.h"
#include "meta/SongListScroll.h"
#include "scenes/Scenes.h"

namespace {

using namespace com::velut::tolvek;
using namespace std::chrono_literals;
using engine::GameObject;
using engine::Vec2;

constexpr unsigned kControlKinds =
    engine::kPointerDown | engine::kPointerClick | engine::kPointerUp;
// The corners are tested this far in from the edge, as a share of the half size.
constexpr float kInset = 0.1f;

bool hasNamedBinding(const GameObject& o) {
    auto named = [](const engine::BindingList& list) {
        for (const engine::Binding& b : list.bindings())
            if (!b.operation().empty()) return true;
        return false;
    };
    for (const auto& c : o.components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (auto* t = dynamic_cast<const engine::EventTrigger*>(c.get());
            t && (named(t->onPress) || named(t->onClick) || named(t->onRelease)))
            return true;
        if (auto* b = dynamic_cast<const engine::Button*>(c.get()); b && named(b->onClick))
            return true;
    }
    return false;
}

bool coversTheScreen(const engine::Graphic& g, Vec2 screen) {
    const auto c = g.screenCorners();
    float left = c[0].x, right = c[0].x, bottom = c[0].y, top = c[0].y;
    for (const Vec2 p : c) {
        left = std::min(left, p.x), right = std::max(right, p.x);
        bottom = std::min(bottom, p.y), top = std::max(top, p.y);
    }
    constexpr float kSlack = 1;  // pixels: the layout rounds
    return left <= kSlack && bottom <= kSlack && right >= screen.x - kSlack &&
           top >= screen.y - kSlack;
}

std::string describe(const GameObject* o) {
    if (!o) return "nothing";
    std::string path = o->name();
    for (const GameObject* p = o->parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

// Each point of a shown control that does not reach it, as "control: point -> what it reaches".
std::vector<std::string> unreachedPoints(engine::Engine& e) {
    engine::Canvas::refreshAll(e);
    struct Target {
        const engine::Graphic* graphic;
        GameObject* control;  // none: a press target that is no control
        std::size_t layersAbove = 0;
        std::optional<engine::Rect> clip;  // a scrolled list's viewport: presses only inside
    };
    const Vec2 screen{static_cast<float>(e.screenWidth()), static_cast<float>(e.screenHeight())};
    std::vector<Target> targets;  // draw order: later is on top
    for (const engine::Canvas* root : engine::Canvas::rootCanvases(e))
        engine::forEachUiObject(*root, [&](GameObject& o, const std::optional<engine::Rect>& clip) {
            for (const auto& c : o.components()) {
                auto* g = dynamic_cast<const engine::Graphic*>(c.get());
                if (!g || !g->raycastTarget || !c->isActiveAndEnabled()) continue;
                GameObject* control = engine::EventSystem::findHandler(&o, kControlKinds);
                if (coversTheScreen(*g, screen))
                    for (Target& below : targets)
                        if (below.control != control) ++below.layersAbove;
                targets.push_back(
                    {g, control && hasNamedBinding(*control) ? control : nullptr, 0, clip});
            }
        });
    std::vector<std::string> out;
    for (const Target& t : targets) {
        // Under a panel's backdrop a control is not on this screen.
        if (!t.control || t.layersAbove > 0) continue;
        const auto corners = t.graphic->screenCorners();
        const Vec2 centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
        std::array<std::pair<const char*, Vec2>, 5> points = {{{"centre", centre}}};
        const std::array<const char*, 4> names = {"corner 0", "corner 1", "corner 2", "corner 3"};
        for (std::size_t i = 0; i < 4; ++i)
            points[i + 1] = {names[i], centre + (corners[i] - centre) * (1 - kInset)};
        for (const auto& [name, p] : points) {
            // What a list scrolls out of its viewport is not there to press.
            if (t.clip && !t.clip->contains(p)) continue;
            GameObject* hit = e.events().raycast(p);
            GameObject* reached = engine::EventSystem::findHandler(hit, kControlKinds);
            const bool onScreen = p.x >= 0 && p.y >= 0 && p.x < screen.x && p.y < screen.y;
            if (reached == t.control && onScreen) continue;
            out.push_back(describe(t.control) + ": " + name +
                          (onScreen ? " reaches " + describe(hit) : " is off the screen"));
        }
    }
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += "\n  " + l;
    return s;
}

struct ControlReach : ::testing::Test {
    engine::HeadlessRunner runner;
    engine::Engine& e = runner.engine();

    void SetUp() override {
        scenes::registerScenes(e);
        writeInt(e.store(), StoredKeys::Lifes, 5);
        writeInt(e.store(), StoredKeys::Gems, 500);
    }
    void open(int scene) {
        e.loadSceneNow(scene);
        runner.frames(3);
    }
    void click(std::string_view operation, std::string_view argument = {}) {
        const auto p = engine::controlPoint(e, operation, argument);
        ASSERT_TRUE(p) << operation << " " << argument;
        runner.press(7, *p);
        runner.frame();
        runner.release(7, *p);
        runner.frames(3);
    }
    void expectEveryControlReached(const std::string& screen) {
        runner.seconds(1);  // what the last step showed has popped in and been laid out
        const std::vector<std::string> unreached = unreachedPoints(e);
        EXPECT_TRUE(unreached.empty()) << screen << ":" << joined(unreached);
    }
    MainGameController& menu() { return *e.findObjectOfType<MainGameController>(); }
};

TEST_F(ControlReach, TheStartUpScreenAndTheAdvertScreen) {
    open(scenes::kLoadingScene);
    expectEveryControlReached("the start-up screen");
    open(scenes::kAdvertScene);
    expectEveryControlReached("the advert screen");
}

TEST_F(ControlReach, TheMenuAndItsTabs) {
    open(scenes::kMenuScene);
    expectEveryControlReached("the menu of a first start");
    click("SoundOff");
    click("VibrationOn");
    expectEveryControlReached("the menu with sound and vibration off");
    writeInt(e.store(), StoredKeys::Favourite, Mosueover::instance->songsStrings[2], 1);
    writeInt(e.store(), StoredKeys::Favourite, Mosueover::instance->songsStrings[7], 1);
    open(scenes::kMenuScene);
    for (int tab = 1; tab <= 4; ++tab) {
        click("Buttonclick", std::to_string(tab));
        expectEveryControlReached("the menu's tab " + std::to_string(tab));
    }
    for (const std::string& song : Mosueover::instance->songsStrings)
        writeInt(e.store(), StoredKeys::Unlocked, song, 1);
    open(scenes::kMenuScene);
    expectEveryControlReached("the menu with every song unlocked");
}

TEST_F(ControlReach, ASongJustUnlockedWithGemsOrAnAdvert) {
    open(scenes::kMenuScene);
    click("GamePlayGems", "1");
    ASSERT_TRUE(e.store().hasKey(StoredKeys::Unlocked(Mosueover::instance->songsStrings[1])));
    expectEveryControlReached("the menu after a song bought with gems");
    Mosueover::instance->indexsaver = 2;
    Mosueover::instance->Rewardsong();
    expectEveryControlReached("the menu after a song unlocked by an advert");
}

TEST_F(ControlReach, TheMenusPanels) {
    const std::vector<std::pair<const char*, std::function<void()>>> panels = {
        {"the shop", [&] { click("ShopButton"); }},
        {"the quit panel", [&] { click("quitmenu"); }},
        {"no internet", [&] { menu().nointernetpan->setActive(true); }},
        {"no more lives", [&] { menu().NoMoreLife(); }},
        {"not enough gems",
         [&] {
             writeInt(e.store(), StoredKeys::Gems, 0);
             click("GamePlayGems", "3");
         }},
        {"the gift's reward",
         [&] {
             e.store().setString(StoredKeys::timeSet.text,
                                 formatStoredTime(runner.platform().fakeClock().now() - 13h));
             open(scenes::kMenuScene);
             click("GetReward");
         }},
    };
    for (const auto& [name, show] : panels) {
        writeInt(e.store(), StoredKeys::Gems, 500);
        open(scenes::kMenuScene);
        show();
        expectEveryControlReached(name);
    }
}

TEST(ControlReachScrolled, TheMenuWithAScrolledList) {
    cataloguetest::LongCatalogue catalogue(14);
    engine::HeadlessOptions options;
    options.config.assetsDir = catalogue.dir();
    engine::HeadlessRunner runner(std::move(options));
    engine::Engine& e = runner.engine();
    scenes::registerScenes(e);
    writeInt(e.store(), StoredKeys::Lifes, 5);
    writeInt(e.store(), StoredKeys::Gems, 500);
    e.loadSceneNow(scenes::kMenuScene);
    runner.frames(3);
    SongListScroll& scroll = *Mosueover::instance->scroll;
    ASSERT_GT(scroll.maxOffset(), 200);
    // A row cut by the viewport's edge is pressed where it shows.
    for (const float share : {0.0f, 0.3f, 0.5f, 1.0f}) {
        scroll.scrollTo(scroll.maxOffset() * share + (share > 0 && share < 1 ? 41 : 0));
        runner.seconds(1);
        const std::vector<std::string> unreached = unreachedPoints(e);
        EXPECT_TRUE(unreached.empty())
            << "the list scrolled to " << scroll.offset() << ":" << joined(unreached);
    }
}

}  // namespace
