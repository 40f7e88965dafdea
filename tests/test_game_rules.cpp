// The game's rules as the monkey's referee checks them (scenes/GameInvariants.h): each broken
// rule is caught and named, and the writes the monkey found breaking one now keep it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/SceneIndex.h"
#include "common/StoredKeys.h"
#include "common/StoredTime.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/watched_store.h"
#include "fail/PannelsManager.h"
#include "harness/headless_runner.h"
#include "scenes/GameInvariants.h"
#include "scenes/Scenes.h"

using namespace std::chrono_literals;
using namespace com::velut::tolvek;

namespace {

// The real scenes on a store the test watches.
struct Game {
    engine::WatchedStore* store = nullptr;  // owned by the engine
    std::unique_ptr<engine::HeadlessRunner> runner;
    Game() {
        engine::HeadlessOptions h;
        auto watched =
            std::make_unique<engine::WatchedStore>(std::make_unique<engine::MemoryStore>());
        // The raw pointer is taken before the move below. Moving the unique_ptr hands over
        // ownership but leaves the WatchedStore at the same address, so the pointer stays good for
        // as long as the runner keeps its store.
        store = watched.get();
        h.config.store = std::move(watched);
        runner = std::make_unique<engine::HeadlessRunner>(std::move(h));
        scenes::registerScenes(e());
        // Gives the new store the start-up screen's values, 5 lives and 50 gems. The numbers in
        // the cases further down count from these: 70 gems is 20 more, 57 is 7 more, and 7 lives
        // is 2 more.
        scenes::setUpSkippedStartUp(e());
        writeText(e().store(), StoredKeys::Levels, "twinkle");
    }
    engine::Engine& e() { return runner->engine(); }
    void open(int scene) {
        e().loadSceneNow(scene);
        runner->frames(2);
    }
};

}  // namespace

// Lives over 10 written first and capped after would stay stored if the game were killed between
// the two writes: both ways lives come back write the capped value at once.
TEST(GameRules, NoWriteOfTheGamesOwnStoresMoreThanTenLives) {
    // This sink drops the log lines until the end of the test, where an empty function takes its
    // place.
    engine::setLogSink([](engine::LogLevel, std::string_view) {});
    struct Case {
        const char* what;
        int scene;
        int livesBefore;
        std::function<void(Game&)> act;
    };
    // Both cases would pass ten without a cap. Three hours at a life every ten minutes are 18
    // lives, so 5 would become 23. The advert's two lives would turn 9 into 11.
    const std::vector<Case> cases = {
        {"the lives timer after three hours away", scenes::kMenuScene, 5,
         [](Game& g) {
             g.e().store().setString(StoredKeys::timeSet2.text,
                                     formatStoredTime(g.runner->platform().fakeClock().now() - 3h));
         }},
        {"the board's lives advert at nine lives", scenes::kGameplayScene, 9,
         [](Game&) { PannelsManager::instance->AddLifes(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        // Written before the watcher is set, so that the test's own preparation does not count
        // among the writes it judges.
        writeInt(g.e().store(), StoredKeys::Lifes, c.livesBefore);
        int most = 0;
        // Keeps the largest number of lives ever written, not the last. A write of 11 followed by
        // one of 10 would leave 10 in the store but 11 in `most`.
        g.store->setWatcher([&](std::string_view key, const auto&, const engine::StoredValue& v) {
            if (key == StoredKeys::Lifes.text) most = std::max(most, std::get<int32_t>(v));
        });
        // The order depends on the case. The advert case calls PannelsManager::instance, so the
        // board is opened first. The timer case must have its old stamp in the store before the
        // menu opens and works out the lives gained.
        if (c.scene == scenes::kGameplayScene) g.open(c.scene);
        c.act(g);
        if (c.scene != scenes::kGameplayScene) g.open(c.scene);
        g.runner->frames(3);
        EXPECT_EQ(readInt(g.e().store(), StoredKeys::Lifes), 10);
        EXPECT_EQ(most, 10);
    }
    engine::setLogSink({});
}

// Each rule, broken by a write or a state no path of the game should make, is caught and named.
TEST(GameRules, EachBrokenRuleIsCaughtAndNamed) {
    engine::setLogSink([](engine::LogLevel, std::string_view) {});
    struct Case {
        const char* what;
        int scene;
        std::function<void(Game&)> breakIt;
        const char* named;
    };
    // Makes an action that writes straight to the store, past the game's own code and its caps.
    // The lambda keeps the bare key pointer, which is fine for the string literals passed here but
    // not for a temporary string's text.
    const auto set = [](const char* key, int value) {
        return [key, value](Game& g) { g.e().store().setInt(key, value); };
    };
    const std::vector<Case> cases = {
        {"eleven lives", scenes::kMenuScene, set("Lifes", 11), "lives stay within 0 to 10"},
        {"gems below none", scenes::kMenuScene, set("Gems", -1), "gems never go below 0"},
        {"four stars", scenes::kMenuScene, set("Starstwinkle", 4), "stay within 0 to 3"},
        {"a best score that falls", scenes::kMenuScene,
         [](Game& g) {
             // Both writes come between two frames, so the value left at the end, 99, does not
             // show the fall. The referee has to see the single writes.
             g.e().store().setInt("HighScore", 100);
             g.e().store().setInt("HighScore", 99);
         },
         "it never falls"},
        {"20 gems without an advert", scenes::kMenuScene, set("Gems", 70),
         "no rewarded advert watched"},
        {"gems from nowhere", scenes::kMenuScene, set("Gems", 57), "which nothing earned pays"},
        {"a gem without a gift claim", scenes::kMenuScene, set("Gems", 51),
         "beyond what the gift claims"},
        {"lives without an advert or the timer", scenes::kMenuScene, set("Lifes", 7),
         "no rewarded advert watched"},
        {"an unlock without its gems", scenes::kMenuScene, set("Unlockedspirit2", 1),
         "was unlocked without its gems"},
        {"a run scored twice", scenes::kGameplayScene,
         [](Game& g) {
             // The frame between the writes lets the first scored run pass as an ordinary one; the
             // second write in the same run is what breaks the rule.
             g.e().store().setInt("mananscorecounter", 1);
             g.runner->frame();
             g.e().store().setInt("mananscorecounter", 2);
         },
         "scored twice"},
        {"results gems twice", scenes::kGameplayScene,
         [](Game& g) {
             // One scored run pays 25 gems, so 50 to 75 is covered. The step from 75 to 100 after
             // the frame has no run behind it.
             g.e().store().setInt("mananscorecounter", 1);
             g.e().store().setInt("Gems", 75);
             g.runner->frame();
             g.e().store().setInt("Gems", 100);
         },
         "no scored run left to pay"},
        {"a time scale of one half", scenes::kMenuScene,
         [](Game&) { engine::Time::setTimeScale(0.5f); }, "the time scale is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        g.open(c.scene);
        // The referee joins after the scene has opened, and two frames go by with nothing broken.
        // Whatever it reports later therefore comes from breakIt.
        scenes::GameInvariants rules(g.e(), *g.store);
        g.runner->frames(2);
        ASSERT_FALSE(rules.broken()) << *rules.broken();
        c.breakIt(g);
        g.runner->frame();
        // The time scale case makes no store write of its own, so watching the store would not
        // reveal it. This call gives the referee its turn once the frame is over.
        rules.afterFrame();
        // Must stop the test on failure, because the next line dereferences the message.
        ASSERT_TRUE(rules.broken());
        EXPECT_NE(rules.broken()->find(c.named), std::string::npos) << *rules.broken();
        // The time scale is set through a static function and not through this Game, so it is put
        // back before the next case builds its own.
        engine::Time::setTimeScale(1);
    }
    engine::setLogSink({});
}
