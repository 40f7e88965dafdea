// The song list holds any number of songs: it scrolls in its viewport by a drag (gliding on after
// the finger lifts), the mouse wheel and the list keys; what is scrolled out of the viewport is not
// drawn there and takes no press; the tabs and the menu's bottom links are never covered; it opens
// with the last chosen song in view. And a song's marks go by its key: a store whose marks an
// older game kept by row keeps every unlock and favourite, also after a song is inserted.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "catalogue.h"
#include "common/SongMarks.h"
#include "common/StoredKeys.h"
#include "common/Wallet.h"
#include "engine/input.h"
#include "engine/report.h"
#include "engine/shown_controls.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "engine/ui_events.h"
#include "harness/headless_runner.h"
#include "harness/play_driver.h"
#include "harness/play_script.h"
#include "meta/Mosueover.h"
#include "meta/SongListReport.h"
#include "meta/SongListScroll.h"
#include "scenes/Scenes.h"

namespace {

using namespace com::velut::tolvek;
using engine::GameObject;
using engine::Vec2;

// A store in memory that keeps each batch it was given.
class BatchStore : public engine::MemoryStore {
  public:
    void setAll(const engine::StoreWrites& writes) override {
        batches->push_back(writes);
        engine::MemoryStore::setAll(writes);
    }
    std::shared_ptr<std::vector<engine::StoreWrites>> batches =
        std::make_shared<std::vector<engine::StoreWrites>>();
};

// The menu scene with the song list of a catalogue: the build's (songs 0) or a longer one.
struct Menu {
    std::unique_ptr<cataloguetest::LongCatalogue> catalogue;
    std::shared_ptr<std::vector<engine::StoreWrites>> batches;
    std::unique_ptr<engine::HeadlessRunner> runner;

    explicit Menu(int songs = 0, int insertAt = -1) {
        engine::HeadlessOptions options;
        if (songs > 0) {
            catalogue = std::make_unique<cataloguetest::LongCatalogue>(songs, insertAt);
            options.config.assetsDir = catalogue->dir();
        }
        auto store = std::make_unique<BatchStore>();
        batches = store->batches;
        options.config.store = std::move(store);
        runner = std::make_unique<engine::HeadlessRunner>(std::move(options));
        scenes::registerScenes(e());
        e().registerScene(scenes::kGameplayScene,
                          [](engine::Engine& en) { en.createObject("GameplayStandIn"); });
        writeInt(e().store(), StoredKeys::Lifes, 5);
        writeInt(e().store(), StoredKeys::Gems, 5000);
    }
    engine::Engine& e() { return runner->engine(); }
    void open() {
        e().loadSceneNow(scenes::kMenuScene);
        runner->frames(2);
    }
    Mosueover& list() { return *Mosueover::instance; }
    SongListScroll& scroll() { return *list().scroll; }
    int rows() { return static_cast<int>(list().songsStrings.size()); }
    nlohmann::json report() {
        engine::Report r;
        addSongListReport(r);
        return r.build(e())["songList"];
    }
    // The centre of an object's picture, in screen pixels.
    static Vec2 centre(const GameObject& o) {
        const auto c = o.getComponent<engine::Graphic>()->screenCorners();
        return (c[0] + c[1] + c[2] + c[3]) * 0.25f;
    }
    // A press there reaches the object's control.
    bool reaches(const GameObject& o) {
        engine::Canvas::refreshAll(e());
        const unsigned kinds = engine::kPointerDown | engine::kPointerClick;
        return engine::EventSystem::findHandler(e().events().raycast(centre(o)), kinds) == &o;
    }
    void tap(Vec2 p) {
        runner->press(5, p);
        runner->frame();
        runner->release(5, p);
        runner->frames(2);
    }
    void nav(engine::NavEvent event) {
        e().input().queue(event);
        runner->frame();
    }
    void key(engine::NavKey k) { nav({engine::NavEvent::Kind::Key, k}); }
    void wheel(float notches, Vec2 at) {
        engine::NavEvent ev{engine::NavEvent::Kind::Wheel};
        ev.wheel = notches;
        ev.position = at;
        nav(ev);
    }
    const GameObject& viewport() { return list().scroll->gameObject(); }
    GameObject& gems(int row) { return *list().gemsbutton[static_cast<std::size_t>(row)]; }
    bool unlocked(int row) {
        return Wallet(e().store()).unlocked(list().songsStrings[static_cast<std::size_t>(row)]);
    }
};

constexpr std::array<const char*, 5> kBottomLinks = {"RateButton", "MoreGamesButton", "ShareButton",
                                                     "AdvertsButton", "QuitButton"};

TEST(SongListScroll, TheTabsAndTheBottomLinksStayFreeAndEveryRowCanBeScrolledInAndBought) {
    for (const int songs : {0, 14}) {
        SCOPED_TRACE(songs == 0 ? "the build's catalogue" : "14 songs");
        Menu m(songs);
        m.open();
        ASSERT_EQ(m.rows(),
                  songs == 0 ? static_cast<int>(cataloguetest::catalogueKeys().size()) : songs);
        for (const bool atTheEnd : {false, true}) {
            m.scroll().scrollTo(atTheEnd ? m.scroll().maxOffset() : 0);
            m.runner->frame();
            for (const char* link : kBottomLinks) {
                const GameObject* o = m.e().findObject(link);
                ASSERT_TRUE(o) << link;
                EXPECT_TRUE(m.reaches(*o)) << link << (atTheEnd ? " at the end" : " at the top");
            }
            for (int tab = 0; tab < static_cast<int>(m.list().Tabs.size()); ++tab)
                EXPECT_TRUE(engine::controlPoint(m.e(), "Buttonclick", std::to_string(tab)));
        }
        // The last row, scrolled into view, is bought where it is drawn.
        m.key(engine::NavKey::End);
        const int last = m.rows() - 1;
        ASSERT_TRUE(m.report()[static_cast<std::size_t>(last)]["inView"]);
        EXPECT_TRUE(m.reaches(m.gems(last)));
        m.tap(Menu::centre(m.gems(last)));
        EXPECT_TRUE(m.unlocked(last));
        EXPECT_LT(readInt(m.e().store(), StoredKeys::Gems), 5000);
    }
}

TEST(SongListScroll, ARowScrolledOutOfTheViewportTakesNoPressAndIsNotShownAsAControl) {
    Menu m(14);
    m.open();
    const int hidden = 10;  // below the viewport while the list is at its top
    EXPECT_FALSE(m.report()[static_cast<std::size_t>(hidden)]["inView"]);
    EXPECT_FALSE(m.reaches(m.gems(hidden)));
    for (const engine::ShownControl& c : engine::shownControls(m.e()))
        EXPECT_FALSE(c.operation == "GamePlayGems" && c.argument == std::to_string(hidden));
    const Vec2 where = Menu::centre(m.gems(hidden));
    if (where.y >= 0) m.tap(where);
    EXPECT_FALSE(m.unlocked(hidden));
    EXPECT_EQ(readInt(m.e().store(), StoredKeys::Gems), 5000);
}

TEST(SongListScroll, ADragScrollsTheListGlidesOnAndBuysNothingWhileATapStillBuys) {
    Menu m(14);
    m.open();
    const Vec2 start = Menu::centre(m.gems(3));
    m.runner->press(2, start);
    m.runner->frame();
    for (int step = 1; step <= 6; ++step) {
        m.runner->move(2, start + Vec2{0, 40.0f * step});
        m.runner->frame();
    }
    m.runner->release(2, start + Vec2{0, 240});
    m.runner->frame();
    const float lifted = m.scroll().offset();
    EXPECT_GT(lifted, 150);
    EXPECT_FALSE(m.unlocked(3));  // the press went to the list, not to the gems button
    EXPECT_EQ(readInt(m.e().store(), StoredKeys::Gems), 5000);
    m.runner->seconds(0.1);
    EXPECT_GT(m.scroll().offset(), lifted);  // it glides on
    ASSERT_NE(m.scroll().velocity(), 0);
    // A tap on the gliding list stops it and presses nothing.
    int gliding = -1;
    for (int row = 0; row < m.rows() && gliding < 0; ++row)
        if (m.reaches(m.gems(row))) gliding = row;
    ASSERT_GE(gliding, 0);
    m.tap(Menu::centre(m.gems(gliding)));
    EXPECT_EQ(m.scroll().velocity(), 0);
    EXPECT_FALSE(m.unlocked(gliding));
    m.runner->seconds(5);
    EXPECT_EQ(m.scroll().velocity(), 0);
    EXPECT_LE(m.scroll().offset(), m.scroll().maxOffset());

    // A finger that wobbles less than the slop taps.
    m.scroll().scrollTo(0);
    m.runner->frame();
    const Vec2 p = Menu::centre(m.gems(1));
    m.runner->press(2, p);
    m.runner->frame();
    m.runner->move(2, p + Vec2{0, 6});
    m.runner->frame();
    m.runner->release(2, p + Vec2{0, 6});
    m.runner->frames(2);
    EXPECT_EQ(m.scroll().offset(), 0);
    EXPECT_TRUE(m.unlocked(1));
}

// A script's drag moves the list as a finger does: up the screen, later rows come in.
TEST(SongListScroll, AScriptsDragScrollsTheList) {
    Menu m(14);
    std::string error;
    auto script = engine::parsePlayScript("0.2 drag 4 540 1400 540 1000 0.25\n", &error);
    ASSERT_TRUE(script) << error;
    engine::PlayDriver driver(m.e(), std::move(*script));
    driver.applyOpeningSettings();
    m.e().loadSceneNow(scenes::kMenuScene);
    const double opened = m.runner->elapsed();
    while (m.runner->elapsed() - opened < 0.6) {
        driver.beforeFrame(m.runner->elapsed() - opened);
        m.runner->frame();
    }
    EXPECT_GT(m.scroll().offset(), 300);
    EXPECT_EQ(readInt(m.e().store(), StoredKeys::Gems), 5000);  // nothing was bought
}

TEST(SongListScroll, TheWheelOverTheListAndTheListKeysScrollIt) {
    Menu m(14);
    m.open();
    const float row = 132;
    const float most = m.scroll().maxOffset();
    ASSERT_GT(most, row * 2);
    struct Step {
        const char* what;
        std::function<void()> act;
        float offset;
    };
    const Vec2 overList = Menu::centre(m.viewport());
    const Vec2 overTabs = Menu::centre(*m.e().findObject("Tab0"));
    const std::vector<Step> steps = {
        {"a notch towards the player", [&] { m.wheel(-1, overList); }, row},
        {"a notch over the tabs", [&] { m.wheel(-1, overTabs); }, row},
        {"a notch away", [&] { m.wheel(1, overList); }, 0},
        {"beyond the top", [&] { m.key(engine::NavKey::Up); }, 0},
        {"down", [&] { m.key(engine::NavKey::Down); }, row},
        {"page down", [&] { m.key(engine::NavKey::PageDown); }, most},
        {"page up", [&] { m.key(engine::NavKey::PageUp); }, 0},
        {"end", [&] { m.key(engine::NavKey::End); }, most},
        {"home", [&] { m.key(engine::NavKey::Home); }, 0},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_FLOAT_EQ(m.scroll().offset(), s.offset) << s.what;
    }
    // Under a message over the list, keys leave it.
    m.list().nocoins->setActive(true);
    m.runner->frame();
    m.key(engine::NavKey::End);
    EXPECT_EQ(m.scroll().offset(), 0);
}

TEST(SongListScroll, TheListOpensWithTheLastChosenSongInViewAndATabAtItsTop) {
    Menu m(14);
    const std::vector<std::string> keys = cataloguetest::catalogueKeys(m.catalogue->dir());
    const int last = static_cast<int>(keys.size()) - 1;
    writeText(m.e().store(), StoredKeys::LastSong, keys.back());
    m.open();
    EXPECT_GT(m.scroll().offset(), 0);
    EXPECT_TRUE(m.report()[static_cast<std::size_t>(last)]["inView"]);
    EXPECT_EQ(m.list().cdImage->color, m.list().cdImages[static_cast<std::size_t>(last)].color);
    EXPECT_TRUE(m.reaches(m.gems(last)));
    m.tap(Menu::centre(*m.e().findObject("Tab0")));
    EXPECT_EQ(m.scroll().offset(), 0);
}

// The row keys an older game wrote: Jingle Bells (row 1) and Für Elise (row 7) bought, the Lullaby
// (row 2) and Für Elise favourites, Amazing Grace (row 3) a favourite no longer, Für Elise chosen
// last.
void writeRowKeyedStore(engine::KeyValueStore& store) {
    for (const int row : {0, 1, 7}) store.setInt(StoredKeys::Gpb(row), 1);
    store.setInt(StoredKeys::FavSelected(2), 1);
    store.setInt(StoredKeys::FavSelected(3), 0);
    store.setInt(StoredKeys::FavSelected(7), 1);
    store.setInt(StoredKeys::LastSelected.text, 7);
}

TEST(SongMarks, AStoreKeptByRowKeepsEveryUnlockAndFavouriteAlsoAfterASongIsInsertedAtRow1) {
    struct Case {
        const char* what;
        int songs, insertAt;
    };
    for (const Case& c : {Case{"today's catalogue", 0, -1}, Case{"a song inserted at row 1", 11, 1},
                          Case{"four songs at the end", 14, -1}}) {
        SCOPED_TRACE(c.what);
        Menu m(c.songs, c.insertAt);
        writeRowKeyedStore(m.e().store());
        m.batches->clear();
        m.open();
        const nlohmann::json rows = m.report();
        int kiss = -1;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::string key = rows[i]["key"];
            const bool bought = key == "twinkle" || key == "christmas" || key == "kiss";
            const bool favourite = key == "eyes" || key == "kiss";
            EXPECT_EQ(rows[i]["unlocked"], bought) << key;
            EXPECT_EQ(rows[i]["playButton"], bought) << key;
            EXPECT_EQ(rows[i]["favourite"], favourite) << key;
            if (key == "kiss") kiss = static_cast<int>(i);
        }
        ASSERT_GE(kiss, 0);
        EXPECT_EQ(m.list().cdImage->color, m.list().cdImages[static_cast<std::size_t>(kiss)].color);
        EXPECT_EQ(readText(m.e().store(), StoredKeys::LastSong), "kiss");

        // All of it in the one batch that marks the store as read.
        const engine::StoreWrites* migration = nullptr;
        for (const engine::StoreWrites& b : *m.batches)
            for (const auto& [key, value] : b)
                if (key == StoredKeys::SongMarksByKey.text) migration = &b;
        ASSERT_TRUE(migration);
        std::vector<std::string> keys;
        for (const auto& [key, value] : *migration) keys.push_back(key);
        EXPECT_EQ(keys, (std::vector<std::string>{"Unlockedtwinkle", "Unlockedchristmas",
                                                  "Favouriteeyes", "Unlockedkiss", "Favouritekiss",
                                                  "LastSong", "SongMarksByKey"}));

        // Read once: a heart taken back stays so, though the row key still says 1.
        m.list().MakeUnFav(kiss);
        m.list().FavSongsRemoveList();
        m.open();
        EXPECT_EQ(m.report()[static_cast<std::size_t>(kiss)]["favourite"], false);
        EXPECT_EQ(m.e().store().getInt(StoredKeys::FavSelected(7)), 1);
    }
}

TEST(SongMarks, AFreshStoreOrOneAlreadyByKeyIsOnlyMarked) {
    engine::MemoryStore fresh;
    EXPECT_TRUE(migrateRowMarks(fresh));
    EXPECT_EQ(fresh.getInt(StoredKeys::SongMarksByKey.text), 1);
    EXPECT_EQ(fresh.entries().size(), 1u);
    EXPECT_FALSE(migrateRowMarks(fresh));

    // A mark kept by key stands against the row key.
    engine::MemoryStore both;
    writeRowKeyedStore(both);
    both.setInt(StoredKeys::Favourite("kiss"), 0);
    both.setString(StoredKeys::LastSong.text, "eyes");
    EXPECT_TRUE(migrateRowMarks(both));
    EXPECT_EQ(both.getInt(StoredKeys::Favourite("kiss")), 0);
    EXPECT_EQ(both.getString(StoredKeys::LastSong.text), "eyes");
    EXPECT_EQ(both.getInt(StoredKeys::Unlocked("kiss")), 1);
}

}  // namespace
