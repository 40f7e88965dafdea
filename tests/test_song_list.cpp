// The song list: the rows of the catalogue with their stars or crowns, favourites across the tabs,
// unlocking with gems and by advert, and starting a song (or the no-more-lives panel), through the
// menu scene as the game composes it, driven by presses.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "catalogue.h"
#include "common/SceneIndex.h"
#include "common/SongMarks.h"
#include "common/StoredKeys.h"
#include "common/UiObject.h"
#include "common/Wallet.h"
#include "engine/audio_source.h"
#include "engine/log.h"
#include "engine/report.h"
#include "engine/tween_animation.h"
#include "engine/ui.h"
#include "harness/headless_runner.h"
#include "harness/play_driver.h"
#include "meta/AUDIOMANAGERsORVIK.h"
#include "meta/MainGameController.h"
#include "meta/Mosueover.h"
#include "meta/SongListBuilder.h"
#include "meta/SongListReport.h"
#include "meta/SongListScroll.h"
#include "run_scene.h"
#include "scenes/Scenes.h"

using namespace com::velut::tolvek;
using engine::GameObject;

namespace {

// The rows of the list: the songs of the build's catalogue, in its order.
const std::vector<std::string> kCatalogueKeys = cataloguetest::catalogueKeys();
// Must stay below kCatalogueKeys: variables of one file are initialised from top to bottom, so the
// size is read from a vector that is already filled.
const int kRows = static_cast<int>(kCatalogueKeys.size());

// Row `row`'s song's key and its stored unlock and favourite.
std::string keyOf(int row) {
    // There is no range check: the row must lie in 0 to kRows - 1, and a negative one would turn
    // into a huge index through the cast.
    return kCatalogueKeys[static_cast<std::size_t>(row)];
}
std::string unlockKey(int row) {
    return StoredKeys::Unlocked(keyOf(row));
}
std::string favouriteKey(int row) {
    return StoredKeys::Favourite(keyOf(row));
}

// The catalogue's price of a row's song, as its gems button shows it.
std::string priceOf(int row) {
    // Reads the catalogue anew at each call, so a test follows a changed price without being
    // edited. An entry with no price gives "0".
    return std::to_string(
        cataloguetest::readCatalogue()["songs"][static_cast<std::size_t>(row)].value("price", 0));
}

// The rows whose catalogue entry names the tab.
std::set<int> rowsTagged(const std::string& tab) {
    // A set, so that it compares directly with shownRows() and a tab named twice in one entry
    // counts once. A song with no "tabs" falls back to an empty array and belongs to no tab here.
    std::set<int> out;
    const nlohmann::json songs = cataloguetest::readCatalogue()["songs"];
    for (std::size_t i = 0; i < songs.size(); ++i)
        for (const nlohmann::json& t : songs[i].value("tabs", nlohmann::json::array()))
            if (t == tab) out.insert(static_cast<int>(i));
    return out;
}

// Each test gets a fresh engine and store, five lives, 50 gems and an open menu. Tests change the
// store, press controls through click() and read the outcome from the store, the list's fields or
// the report of rows(). Values that the list reads while it is built need another open() to show.
struct SongList : ::testing::Test {
    engine::HeadlessRunner runner;
    Mosueover* list = nullptr;
    std::vector<std::string> logged;

    engine::Engine& e() { return runner.engine(); }
    engine::KeyValueStore& store() { return e().store(); }
    int stored(const IntKey& key) { return readInt(store(), key); }

    void SetUp() override {
        scenes::registerScenes(e());  // the menu as the game composes it
        // Registered after the game's own scenes so that starting a song leads to a scene with a
        // single plain object. The tests then need only look at the active scene's index.
        e().registerScene(scenes::kGameplayScene,
                          [](engine::Engine& en) { en.createObject("GameplayStandIn"); });
        // Written before open(), because the list is built from the store. Several tests compare
        // with these 50 gems later, so a different amount here means changing their expected
        // numbers too.
        writeInt(store(), StoredKeys::Lifes, 5);
        writeInt(store(), StoredKeys::Gems, 50);
        writeInt(store(), StoredKeys::Sound, 1);
        engine::setLogSink(
            [this](engine::LogLevel, std::string_view m) { logged.emplace_back(m); });
        open();
    }
    // The sink set in SetUp captures this fixture. It has to be removed before the fixture is
    // destroyed, or a later log line would write into a dead vector.
    void TearDown() override { engine::setLogSink({}); }

    // Loads the menu (again: the list is built afresh from the store) and runs its first frame.
    void open() {
        e().loadSceneNow(scenes::kMenuScene);
        runner.frame();
        // Loading the scene replaces the list, so the raw pointer is fetched again here. A pointer
        // or reference into the list that a test took before open() must not be used after it.
        list = Mosueover::instance.get();
        ASSERT_NE(list, nullptr);
        // Drops the advert calls made while the menu opened, so that a test sees only those it
        // causes itself.
        AdsManager::Instance()->calls.clear();
    }

    // Presses the shown control bound to the operation with the argument, as a finger would.
    void click(const std::string& operation, const std::string& argument = {}) {
        const std::optional<engine::Vec2> p = engine::controlPoint(e(), operation, argument);
        // A fatal assertion in a helper leaves only the helper: the test is marked as failed, yet
        // the lines after the click() call still run.
        ASSERT_TRUE(p) << operation << " " << argument;
        // Press and release each get a frame of their own, so the engine sees the finger go down
        // and then up. Tests that start a song read the new scene's index right after click(), so
        // the last frame has to carry the scene change as well.
        runner.press(3, *p);
        runner.frame();
        runner.release(3, *p);
        runner.frame();
    }
    bool clickable(const std::string& operation, const std::string& argument) {
        return engine::controlPoint(e(), operation, argument).has_value();
    }

    nlohmann::json rows() {
        // The result is a snapshot built from scratch at each call. After a press, call it again
        // rather than reading an older copy.
        engine::Report report;
        addSongListReport(report);
        return report.build(e())["songList"];
    }
    std::set<int> shownRows() {
        std::set<int> out;
        const nlohmann::json r = rows();
        for (std::size_t i = 0; i < r.size(); ++i)
            if (r[i]["shown"].get<bool>()) out.insert(static_cast<int>(i));
        return out;
    }
    bool locked(int row) {
        // Stricter than "not unlocked": the play button must be absent and both ways to unlock
        // must be offered. A row that has just been bought with gems fails this through its
        // missing gems button, even while its advert button still shows.
        const nlohmann::json r = rows()[static_cast<std::size_t>(row)];
        return !r["unlocked"].get<bool>() && !r["playButton"].get<bool>() &&
               r["gemsButton"].get<bool>() && r["advertButton"].get<bool>();
    }
    // An empty reference counts as not shown, and so does an active object under an inactive
    // parent.
    static bool shown(const engine::Ref<GameObject>& o) { return o && o->activeInHierarchy(); }
    bool musicPlaying() {
        auto* owner = AUDIOMANAGERsORVIK::instance.get();
        return owner && owner->BG && owner->BG->isPlaying();
    }
    int activeTab() {
        int tab = -1, count = 0;
        for (std::size_t i = 0; i < list->Lines.size(); ++i)
            if (shown(list->Lines[i])) tab = static_cast<int>(i), ++count;
        return count == 1 ? tab : -1;
    }
    // Changes only the text drawn on the gems button, not the catalogue. It serves the price tests
    // because a purchase takes its price from this label.
    void setPriceLabel(int row, const std::string& text) {
        list->gemsbutton[static_cast<std::size_t>(row)]
            ->child(0)
            .getComponent<engine::Text>()
            ->text = text;
    }
};

}  // namespace

TEST_F(SongList, AFreshInstallShowsTheFirstSongUnlockedAndEveryOtherLocked) {
    const nlohmann::json r = rows();
    ASSERT_EQ(r.size(), kCatalogueKeys.size());
    for (std::size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i]["key"], kCatalogueKeys[i]);
        EXPECT_EQ(r[i]["shown"], true);
        EXPECT_EQ(r[i]["stars"], 0);
        EXPECT_EQ(r[i]["crowns"], 0);
        EXPECT_EQ(r[i]["favourite"], false);
    }
    EXPECT_EQ(r[0]["unlocked"], true);
    EXPECT_EQ(r[0]["playButton"], true);
    EXPECT_EQ(r[0]["gemsButton"], false);
    EXPECT_EQ(r[0]["advertButton"], false);
    for (int row = 1; row < kRows; ++row) EXPECT_TRUE(locked(row)) << row;
    // The first song's unlock is really stored, not just displayed: the default of -1 would come
    // back if the key were absent.
    EXPECT_EQ(store().getInt(unlockKey(0), -1), 1);
    EXPECT_EQ(activeTab(), 0);
    EXPECT_FALSE(shown(list->nocoins));
    // The gems buttons' labels are the catalogue's prices.
    for (int row = 1; row < kRows; ++row)
        EXPECT_EQ(list->gemsbutton[static_cast<std::size_t>(row)]
                      ->child(0)
                      .getComponent<engine::Text>()
                      ->text,
                  priceOf(row))
            << row;
}

TEST_F(SongList, TheRowsFitTheScreenBelowTheTotalsAndAboveTheMenuButtons) {
    // Corners 0 and 2 lie opposite each other, so they give the lower and upper bounds of an
    // upright picture.
    const auto screenBox = [](const GameObject& o) {
        const auto c = o.getComponent<engine::Image>()->screenCorners();
        return engine::Rect{c[0].x, c[0].y, c[2].x, c[2].y};
    };
    const GameObject* links = e().findObject("RateButton");
    const GameObject* settings = e().findObject("SoundButtonOn");
    ASSERT_TRUE(links && settings);
    std::vector<engine::Rect> placed;
    for (std::size_t i = 0; i < list->Allsongs.size(); ++i) {
        // A row below the viewport is scrolled into it (ten songs fit without).
        list->scroll->reveal(static_cast<int>(i));
        runner.frame();
        const auto& row = list->Allsongs[i];
        const engine::Rect box = screenBox(*row);
        EXPECT_GE(box.xMin, 0);
        EXPECT_LE(box.xMax, 1080);
        EXPECT_GE(box.yMin, screenBox(*links).yMax);     // the menu's buttons below
        EXPECT_LE(box.yMax, screenBox(*settings).yMin);  // its totals and settings above
        // Boxes are comparable only when measured at the same scroll offset. The rows are revealed
        // from the top down, so those that fit without scrolling are checked against each other
        // and the later ones only against the screen and the menu's controls.
        if (list->scroll->offset() == 0) {
            for (const engine::Rect& other : placed)
                EXPECT_TRUE(box.yMin >= other.yMax || box.yMax <= other.yMin) << row->name();
            placed.push_back(box);
        }
    }
    // Every control of every row is reachable where it is drawn, once scrolled into view.
    for (int row = 0; row < kRows; ++row) {
        list->scroll->reveal(row);
        runner.frame();
        const std::string r = std::to_string(row);
        EXPECT_TRUE(clickable("MakeFav", r)) << row;
        // Row 0 is unlocked from the start and so has no gems or advert button to reach.
        if (row > 0) {
            EXPECT_TRUE(clickable("GamePlayGems", r)) << row;
            EXPECT_TRUE(clickable("GamePlayAds", r)) << row;
        }
    }
    list->scroll->scrollTo(0);
    runner.frame();
    // The play control is bound to the song's key, while the favourite, gems and advert controls
    // take the row number.
    EXPECT_TRUE(clickable("GamePlay", "twinkle"));
    for (int tab = 0; tab < 5; ++tab) EXPECT_TRUE(clickable("Buttonclick", std::to_string(tab)));
}

TEST_F(SongList, BuyingASongAtExactlyTheBalanceLeavesNoGems) {
    // The edge case of the price check: with a balance equal to the price the purchase must go
    // through and end at 0, which a strict "more than" comparison would refuse.
    writeInt(store(), StoredKeys::Gems, std::stoi(priceOf(1)));
    click("GamePlayGems", "1");
    EXPECT_EQ(stored(StoredKeys::Gems), 0);
    EXPECT_EQ(store().getInt(unlockKey(1), -1), 1);
    EXPECT_FALSE(shown(list->nocoins));
    nlohmann::json r = rows()[1];
    EXPECT_EQ(r["playButton"], true);
    EXPECT_EQ(r["gemsButton"], false);
    EXPECT_EQ(r["advertButton"], true);  // until the list is built again
    EXPECT_TRUE(clickable("GamePlay", keyOf(1)));

    open();
    r = rows()[1];
    EXPECT_EQ(r["unlocked"], true);
    EXPECT_EQ(r["playButton"], true);
    EXPECT_EQ(r["gemsButton"], false);
    EXPECT_EQ(r["advertButton"], false);
}

TEST_F(SongList, TooFewGemsShowTheMessageAndStoreNothing) {
    // 19 has to stay below the catalogue's price for row 1, otherwise the purchase would succeed
    // and the test would lose its point.
    writeInt(store(), StoredKeys::Gems, 19);
    click("GamePlayGems", "1");
    EXPECT_EQ(stored(StoredKeys::Gems), 19);
    // Asks for the key itself, since a refused purchase must not even write a 0.
    EXPECT_FALSE(store().hasKey(unlockKey(1)));
    EXPECT_TRUE(locked(1));
    ASSERT_TRUE(shown(list->nocoins));
    EXPECT_TRUE(list->nocoins->getComponent<engine::TweenAnimation>()->isPlaying());
    click("nocoins");  // a tap closes the message
    EXPECT_FALSE(shown(list->nocoins));
}

TEST_F(SongList, APriceThatIsNotANumberRefusesThePurchaseWithOneLogLine) {
    // In turn: no text, a word, digits followed by text, a negative number, and one beyond the
    // 2147483647 that a 32-bit int can hold. Each has to be refused as a whole; reading "20 gems"
    // as 20 would sell the song.
    for (const char* label : {"", "twenty", "20 gems", "-5", "99999999999"}) {
        // Building the list again brings back the catalogue's labels and closes the message left
        // by the previous label, so each case starts alike. The log is cleared only afterwards, to
        // leave out lines written while opening.
        open();
        setPriceLabel(2, label);
        logged.clear();
        click("GamePlayGems", "2");
        EXPECT_EQ(logged.size(), 1u) << label;
        EXPECT_TRUE(shown(list->nocoins)) << label;
        EXPECT_EQ(stored(StoredKeys::Gems), 50) << label;
        EXPECT_FALSE(store().hasKey(unlockKey(2))) << label;
    }
    // Spaces around the digits are still a price.
    open();
    setPriceLabel(2, " 30 ");
    click("GamePlayGems", "2");
    // 50 gems less the 30 on the label.
    EXPECT_EQ(stored(StoredKeys::Gems), 20);
    EXPECT_TRUE(store().hasKey(unlockKey(2)));
}

TEST_F(SongList, EachRowShowsItsBestStarsOrCrowns) {
    // An empty optional leaves the key out of the store, which is a different start from a stored
    // 0.
    struct Case {
        std::optional<int> stars, hats;
        int shownStars, shownCrowns;
    };
    // Crowns win only when they are within 1 to 3. Stars 3 with crowns 1 show one crown and no
    // stars, but stars 3 with crowns 4 fall back to three stars.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, 0, 0},
        {0, std::nullopt, 0, 0},
        {1, 0, 1, 0},
        {2, std::nullopt, 2, 0},
        {3, 0, 3, 0},
        {4, -1, 0, 0},  // values outside 1-3 show nothing
        {3, 1, 0, 1},   // crowns replace the stars
        {0, 2, 0, 2},
        {2, 3, 0, 3},
        {3, 4, 3, 0},
    };
    // Each case takes a row of its own, so the catalogue needs at least as many songs as there are
    // cases.
    ASSERT_GE(kCatalogueKeys.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].stars)
            writeInt(store(), StoredKeys::Stars, kCatalogueKeys[i], *cases[i].stars);
        if (cases[i].hats) writeInt(store(), StoredKeys::Hats, kCatalogueKeys[i], *cases[i].hats);
    }
    open();
    const nlohmann::json r = rows();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(r[i]["stars"], cases[i].shownStars) << kCatalogueKeys[i];
        EXPECT_EQ(r[i]["crowns"], cases[i].shownCrowns) << kCatalogueKeys[i];
    }
    EXPECT_EQ(stored(StoredKeys::Gems), 50);  // stars and crowns unlock nothing
    for (int row = 1; row < kRows; ++row) EXPECT_TRUE(locked(row)) << row;
}

TEST_F(SongList, TabsZeroToThreeShowTheirRowsAtTheTopOfTheList) {
    struct Case {
        int tab;
        std::set<int> rows;
    };
    // The first ten songs each tab shows; the catalogue's "tabs" name them.
    const std::set<std::string> songs = {"christmas", "eyes", "spirit2", "faded"};
    const std::set<std::string> easy = {"twinkle", "eyes", "spirit2", "kiss"};
    const std::set<std::string> timeless = {"eyes", "faded", "coldwin", "moonlight", "tocca"};
    std::set<int> all;
    for (int row = 0; row < kRows; ++row) all.insert(row);
    // Narrows the shown rows to the songs in kRowKeyedSongs. The fixed sets above then stay right
    // when the catalogue grows, while the comparison with c.rows covers the added songs.
    const auto shippedKeys = [](const std::set<int>& rows) {
        std::set<std::string> keys;
        for (int row : rows)
            if (const std::string k = keyOf(row);
                std::find(kRowKeyedSongs.begin(), kRowKeyedSongs.end(), k) != kRowKeyedSongs.end())
                keys.insert(k);
        return keys;
    };
    // Taken while the full list is shown, before any tab is pressed. Each tab must move its first
    // shown row up to this height instead of leaving gaps for the hidden ones.
    const float firstRowY = list->Allsongs[0]->transform().localPosition().y;
    // Tab 0 comes last so that it has to bring back rows the other tabs have hidden. It has no
    // fixed set, hence the null pointer below.
    for (const Case& c : {Case{1, rowsTagged("Songs")}, Case{2, rowsTagged("Easy")},
                          Case{3, rowsTagged("Timeless")}, Case{0, all}}) {
        click("Buttonclick", std::to_string(c.tab));
        EXPECT_EQ(shownRows(), c.rows) << c.tab;
        const std::set<std::string> shipped = shippedKeys(shownRows());
        const std::set<std::string>* expected = c.tab == 1   ? &songs
                                                : c.tab == 2 ? &easy
                                                : c.tab == 3 ? &timeless
                                                             : nullptr;
        if (expected) {
            EXPECT_EQ(shipped, *expected) << c.tab;
        }
        EXPECT_EQ(activeTab(), c.tab);
        EXPECT_FALSE(list->fav);
        // The set is ordered, so its first element is the topmost row of the tab. This needs at
        // least one song in each tab.
        const auto& first = list->Allsongs[static_cast<std::size_t>(*c.rows.begin())];
        EXPECT_EQ(first->transform().localPosition().y, firstRowY) << c.tab;
    }
}

TEST_F(SongList, TheFavouritesTabShowsOnlyFavourites) {
    click("Buttonclick", "4");
    EXPECT_TRUE(shownRows().empty());
    EXPECT_EQ(activeTab(), 4);
    EXPECT_TRUE(list->fav);

    // The hearts can be pressed only on rows that are shown, so the test leaves the empty
    // favourites tab first.
    click("Buttonclick", "0");
    click("MakeFav", "2");
    click("MakeFav", "7");
    EXPECT_EQ(store().getInt(favouriteKey(2), 0), 1);
    EXPECT_EQ(list->Fav, 7);
    EXPECT_EQ(rows()[2]["favourite"], true);
    click("Buttonclick", "4");
    EXPECT_EQ(shownRows(), (std::set<int>{2, 7}));
    EXPECT_EQ(rows()[7]["favourite"], true);

    // Favourites are kept: the rebuilt list shows the hearts, and the tab the same rows.
    open();
    EXPECT_EQ(rows()[2]["favourite"], true);
    EXPECT_EQ(rows()[3]["favourite"], false);
    click("Buttonclick", "4");
    EXPECT_EQ(shownRows(), (std::set<int>{2, 7}));
}

TEST_F(SongList, UnFavouritingHidesTheRowAtOnceOnlyInTheFavouritesTab) {
    click("MakeFav", "2");
    click("MakeFav", "7");
    click("Buttonclick", "4");
    click("MakeUnFav", "2");
    EXPECT_EQ(shownRows(), (std::set<int>{7}));
    // The default of -1 tells a stored 0 from a missing key: taking a favourite back writes 0 and
    // does not erase the key.
    EXPECT_EQ(store().getInt(favouriteKey(2), -1), 0);
    EXPECT_EQ(list->UnFav, 2);

    click("Buttonclick", "0");
    click("MakeUnFav", "7");
    EXPECT_EQ(shownRows().size(), kCatalogueKeys.size());
    EXPECT_EQ(rows()[7]["favourite"], false);
    EXPECT_TRUE(shown(list->BlueHeart[7]));
    EXPECT_EQ(store().getInt(favouriteKey(7), -1), 0);
    click("Buttonclick", "4");
    EXPECT_TRUE(shownRows().empty());
}

TEST_F(SongList, AnAdvertUnlocksTheRowOfTheLatestRequest) {
    click("GamePlayAds", "4");
    click("GamePlayAds", "6");
    EXPECT_EQ(AdsManager::Instance()->calls,
              (std::vector<std::string>{"ShowRewardedVideoForSongs", "ShowRewardedVideoForSongs"}));
    EXPECT_EQ(AdsManager::Instance()->rewardNo, 3);
    EXPECT_TRUE(locked(6));  // nothing before the advert completes
    // Called directly in place of a finished advert. Only one requested row is remembered, so the
    // request for row 6 replaces the one for row 4, which stays locked.
    Mosueover::instance->Rewardsong();
    const nlohmann::json r = rows()[6];
    EXPECT_EQ(r["unlocked"], true);
    EXPECT_EQ(r["playButton"], true);
    EXPECT_EQ(r["gemsButton"], false);
    EXPECT_EQ(r["advertButton"], false);
    EXPECT_TRUE(locked(4));
    EXPECT_EQ(stored(StoredKeys::Gems), 50);
}

TEST_F(SongList, DirectPlayStartsTheLastSelectedRowOrTheFirst) {
    struct Case {
        std::optional<std::string> last;
        std::string key;
        int discRow;
    };
    // The store lives on through the loop, so the case with no last song has to come first. An
    // empty key and an unknown one must both fall back to row 0, for the disc as well as for the
    // song.
    for (const Case& c : {Case{std::nullopt, keyOf(0), 0}, Case{"", keyOf(0), 0},
                          Case{"no-such-song", keyOf(0), 0}, Case{keyOf(3), keyOf(3), 3}}) {
        if (c.last) writeText(store(), StoredKeys::LastSong, *c.last);
        open();
        EXPECT_EQ(list->cdImage->color, list->cdImages[static_cast<std::size_t>(c.discRow)].color);
        EXPECT_EQ(list->cdImage->sprite, "disc");
        list->DirectGamePlay();
        EXPECT_EQ(readText(store(), StoredKeys::Levels), c.key);
        // The scene changes on the next frame, not inside the call.
        runner.frame();
        EXPECT_EQ(e().activeSceneIndex(), scenes::kGameplayScene);
    }
}

TEST_F(SongList, PlayingRemembersTheRowAndStartsTheSongWhileALifeIsLeft) {
    writeInt(store(), StoredKeys::Lifes, 1);
    writeInt(store(), StoredKeys::Gems, std::stoi(priceOf(1)));
    // A locked row has no play button, so the song is bought first to make its control pressable.
    click("GamePlayGems", "1");
    EXPECT_TRUE(musicPlaying());
    click("GamePlay", keyOf(1));
    EXPECT_EQ(readText(store(), StoredKeys::Levels), keyOf(1));
    EXPECT_EQ(readText(store(), StoredKeys::LastSong), keyOf(1));
    EXPECT_EQ(stored(StoredKeys::Lifes), 1);  // spent by a run, not by its start
    EXPECT_EQ(e().activeSceneIndex(), scenes::kGameplayScene);
}

TEST_F(SongList, PlayingWithNoLifeOpensTheMenusPanelAndStopsTheMusic) {
    writeInt(store(), StoredKeys::Lifes, 0);
    open();
    auto* menu = e().findObjectOfType<MainGameController>();
    // Checked beforehand, so that silence after the press means the music was stopped and not that
    // it never played.
    ASSERT_TRUE(musicPlaying());
    click("GamePlay", "twinkle");
    EXPECT_EQ(readText(store(), StoredKeys::Levels), "twinkle");
    EXPECT_TRUE(shown(menu->nomorelifepan));
    EXPECT_FALSE(musicPlaying());
    EXPECT_EQ(e().activeSceneIndex(), scenes::kMenuScene);

    // Starting the last song directly opens the panel too, and leaves the music alone.
    menu->nomorelifepan->setActive(false);
    AUDIOMANAGERsORVIK::instance->soundon();
    list->DirectGamePlay();
    runner.frame();
    EXPECT_TRUE(shown(menu->nomorelifepan));
    EXPECT_TRUE(musicPlaying());
    EXPECT_EQ(e().activeSceneIndex(), scenes::kMenuScene);
}

TEST_F(SongList, BackReopensTheMenuWithTheListBuiltAfresh) {
    click("Buttonclick", "4");
    // This reference turns empty when its object is destroyed, which lets the test see that the
    // old list is gone. A raw pointer could not show that.
    const engine::Ref<Mosueover> before = list->ref<Mosueover>();
    list->Backbutton();
    runner.frames(2);
    EXPECT_EQ(e().activeSceneIndex(), scenes::kMenuScene);
    EXPECT_FALSE(before);
    ASSERT_TRUE(Mosueover::instance);
    list = Mosueover::instance.get();
    EXPECT_EQ(shownRows().size(), kCatalogueKeys.size());
    EXPECT_EQ(activeTab(), 0);
}

TEST_F(SongList, RowsTheSceneDidNotGiveAreLoggedAndSkipped) {
    // Leaves only rows 0 to 2 in these three lists, so that the calls below with rows 5, 3, 4 and
    // 8 reach past their ends.
    list->RedHeart.resize(3);
    list->Allsongs.resize(3);
    list->playbutton.resize(3);
    logged.clear();
    list->MakeFav(5);
    list->Buttonclick(1);  // its rows 3 and 4 are missing
    // Sets the remembered advert row by hand, as if an advert had been requested for row 8.
    list->indexsaver = 8;
    list->Rewardsong();
    list->MakeUnFav(-1);
    list->FavSongsRemoveList();
    EXPECT_FALSE(logged.empty());
    // The missing pictures do not stop the marks: rows 5 and 8 still have songs, so their
    // favourite and unlock are stored.
    EXPECT_EQ(store().getInt(favouriteKey(5), 0), 1);
    EXPECT_EQ(store().getInt(unlockKey(8), 0), 1);
    // Row -1 has no song, so nothing may be stored for it, neither under a row number nor as
    // "Favourite" with an empty song key after it.
    EXPECT_FALSE(store().hasKey("FavSelected-1"));
    EXPECT_FALSE(store().hasKey("Favourite"));
}

// The gameplay scene's list, built hidden, starts the results' songs through the panels manager.
namespace {

// The order follows what each part needs: the heads-up display is built on the board, the panels
// take parts from it, and the results join all three. The list comes last, hidden on the same
// canvas.
void buildRunSceneWithList(engine::Engine& e) {
    const BoardParts board = runtest::buildStandInBoard(e);
    const RunHudParts hud = buildRunHud(e, board);
    showRunResults(hud, board, buildRunPanels(e, board, hud.forPanels()));
    buildSongList(e, *board.canvas, SongListOptions{.hidden = true});
}

struct GameplaySongList : runtest::RunScene {
    void SetUp() override {
        // The base set-up has to run first, as it prepares the engine and the scenes. The gameplay
        // scene is then registered with the hidden list before it is opened.
        RunScene::SetUp();
        e().registerScene(scenes::kGameplayScene, buildRunSceneWithList);
        open();
    }
};

}  // namespace

TEST_F(GameplaySongList, TheHiddenListStartsSongsOrOpensThePanelsNoMoreLivesPanel) {
    Mosueover* list = Mosueover::instance.get();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->gameObject().sceneIndex(), scenes::kGameplayScene);
    EXPECT_FALSE(list->Allsongs[0]->activeInHierarchy());
    EXPECT_FALSE(engine::controlPoint(e(), "GamePlayGems", "1").has_value());

    setStored(StoredKeys::Lifes, 0);
    // Hidden controls cannot be pressed, so the list is called directly, as the results do through
    // the panels manager.
    list->GamePlay("faded");
    EXPECT_EQ(readText(store(), StoredKeys::Levels), "faded");
    EXPECT_TRUE(shown(panels->nomorelifepan));
    runner.frame();
    EXPECT_EQ(e().activeSceneIndex(), scenes::kGameplayScene);
    EXPECT_EQ(Mosueover::instance.get(), list);  // not reloaded

    // Held across the reload to show the opposite of the check above: with a life left the scene
    // is replaced, and the old list with it.
    const engine::Ref<Mosueover> before = list->ref<Mosueover>();
    setStored(StoredKeys::Lifes, 1);
    list->GamePlay("kiss");
    runner.frames(2);
    EXPECT_FALSE(before);  // a new gameplay scene with a list of its own
    EXPECT_TRUE(Mosueover::instance);
}

// The disc picture starts the last chosen song, the list's back control brings the menu back as it
// opens, and the shop shows the banner each time it opens (its back control hides it).
TEST_F(SongList, TheDiscTheBackControlAndTheShopsBannerAreBound) {
    struct Case {
        std::optional<int> lastSelected;
        int lifes;
        std::string song;
        bool starts;
    };
    // Case order matters again: once a last song is stored it stays, so the case without one goes
    // first. The third case differs from the second only in its lives, which ties the panel to
    // them alone.
    const std::vector<Case> cases = {
        {std::nullopt, 5, kCatalogueKeys[0], true},
        {2, 5, kCatalogueKeys[2], true},
        {2, 0, kCatalogueKeys[2], false},  // no life: the menu's no-more-lives panel
    };
    for (const Case& c : cases) {
        const std::string what = c.song + ", " + std::to_string(c.lifes) + " lives";
        writeInt(store(), StoredKeys::Lifes, c.lifes);
        if (c.lastSelected) {
            Wallet(store()).unlockSong(keyOf(*c.lastSelected));
            writeText(store(), StoredKeys::LastSong, keyOf(*c.lastSelected));
        }
        open();
        click("DirectGamePlay");
        EXPECT_EQ(readText(store(), StoredKeys::Levels), c.song) << what;
        EXPECT_EQ(e().activeSceneIndex(), c.starts ? scenes::kGameplayScene : scenes::kMenuScene)
            << what;
        if (!c.starts) {
            const auto* menu = e().findObjectOfType<MainGameController>();
            ASSERT_TRUE(menu && menu->nomorelifepan) << what;
            EXPECT_TRUE(menu->nomorelifepan->activeInHierarchy()) << what;
        }
    }

    writeInt(store(), StoredKeys::Lifes, 5);
    open();
    click("Buttonclick", "4");
    ASSERT_EQ(activeTab(), 4);
    // Kept only to compare addresses. The object is gone once the menu has been loaded again, so
    // it must not be dereferenced.
    const Mosueover* before = list;
    click("Backbutton");
    runner.frame();
    EXPECT_EQ(e().activeSceneIndex(), scenes::kMenuScene);
    list = Mosueover::instance.get();
    ASSERT_NE(list, nullptr);
    EXPECT_NE(list, before);  // built afresh
    EXPECT_EQ(activeTab(), 0);

    // A reference, so calls made by later presses appear in it without fetching it again.
    std::vector<std::string>& calls = AdsManager::Instance()->calls;
    // Runs twice because a banner shown only on the first opening would pass a single round.
    // Clearing the calls drops the previous round's "HideFirstBanner", which the check on each
    // call would otherwise trip over.
    for (int opening = 0; opening < 2; ++opening) {
        calls.clear();
        click("ShowBanner");
        EXPECT_TRUE(shown(e().findObject("ShopPanel")->ref())) << opening;
        EXPECT_FALSE(calls.empty()) << opening;
        for (const std::string& call : calls) EXPECT_EQ(call, "ShowFirstBanner") << opening;
        click("shopback");
        EXPECT_EQ(calls.back(), "HideFirstBanner") << opening;
    }
}
