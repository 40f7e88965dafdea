// The results: the gem reward of a completed song (25, doubled to 50 by an advert, none for a
// song not completed) chosen before the way out, the home, replay and play-again controls, the
// songs suggested after the final stage (the player's own), and nothing laid over another.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ads/AdsBuilder.h"
#include "catalogue.h"
#include "common/Wallet.h"
#include "engine/particle_system.h"
#include "engine/random.h"
#include "engine/shown_controls.h"
#include "fail/gameoverpan.h"
#include "run_scene.h"

using namespace runtest;

namespace {

// A rect in screen pixels, as it is drawn now.
engine::Rect screenRect(engine::HeadlessRunner& runner, const GameObject& o) {
    const engine::Rect local = engine::localRect(o.transform());
    const engine::Vec2 a = runner.screenPointOf(o, {local.xMin, local.yMin, 0});
    const engine::Vec2 b = runner.screenPointOf(o, {local.xMax, local.yMax, 0});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool overlapOnScreen(engine::HeadlessRunner& runner, const GameObject& a, const GameObject& b) {
    return !screenRect(runner, a).intersect(screenRect(runner, b)).empty();
}

struct Results : RunScene {
    void endRun(bool completed) {
        hud->setSongCompleted(completed);
        deadLand->GameOver();
        runner.frame();
    }
    GameObject& songs() { return *hud->gameoverpan->getComponent<gameoverpan>()->songsContent; }
    std::vector<GameObject*> shownSongs() {
        std::vector<GameObject*> out;
        for (GameObject* s : songs().children())
            if (s->activeSelf()) out.push_back(s);
        return out;
    }
    // The final stage's end: the suggestions shown on the frozen board, started a frame later,
    // once the gems are collected.
    void showSuggestions() {
        endRun(true);
        hud->gameoverpan->setActive(true);
        runner.frame();
        click("CollectButton");
    }
    bool overlap(const GameObject& a, const GameObject& b) { return overlapOnScreen(runner, a, b); }
    GameObject& card() { return deadLand->results->child(1); }  // the results card
    bool pressable(const char* operation) {
        return engine::controlPoint(e(), operation).has_value();
    }
};

}  // namespace

TEST_F(Results, ACompletedSongOffers25GemsPaidOnce) {
    for (const char* decline : {"CollectButton", "Xbutton"}) {
        // Put back to 50 for the second round, as the first one leaves 75.
        setStored(StoredKeys::Gems, 50);
        open();
        endRun(true);
        EXPECT_EQ(deadLand->DiamondsText->text, "25");
        EXPECT_TRUE(shown(deadLand->Compan));
        EXPECT_EQ(stored(StoredKeys::Gems), 50);  // nothing is stored before the player answers
        // Held by reference, since the second click must go to the same control after it has been
        // hidden.
        GameObject& control = *object(decline);
        click(control);
        EXPECT_EQ(stored(StoredKeys::Gems), 75) << decline;
        EXPECT_FALSE(shown(panels->Nothanks)) << decline;
        EXPECT_FALSE(shown(panels->Xbutton)) << decline;
        EXPECT_TRUE(shown(panels->Homebutton));
        EXPECT_TRUE(shown(panels->Replaybutton));
        click(control);  // where the control was: it is gone
        EXPECT_EQ(stored(StoredKeys::Gems), 75) << decline;
    }
}

TEST_F(Results, AnAdvertDoublesTheRewardTo50) {
    // The fixture starts with the scene open and 50 gems stored.
    endRun(true);
    click("DoubleButton");
    EXPECT_EQ(advertCalls().back(), "ShowRewardedVideoForDoubleDiamonds");
    EXPECT_EQ(AdsManager::Instance()->rewardNo, 4);
    EXPECT_EQ(stored(StoredKeys::Gems), 50);  // an advert not completed pays nothing
    panels->doubleupfunc();                   // what the advert service calls once it is watched
    // 50 held and 50 paid. The plain 25 doesn't come on top, which would make 125.
    EXPECT_EQ(stored(StoredKeys::Gems), 100);
    EXPECT_EQ(panels->stageDiamondText->text, "50");
    EXPECT_FALSE(shown(panels->Nothanks));
    EXPECT_FALSE(shown(panels->Xbutton));
    EXPECT_TRUE(shown(panels->Homebutton));
    EXPECT_TRUE(shown(panels->Replaybutton));
    const auto r = report();
    EXPECT_EQ(r["resultsTexts"]["gems"], "50");
    EXPECT_EQ(r["advertCalls"].back(), "ShowRewardedVideoForDoubleDiamonds");
}

TEST_F(Results, ASongNotCompletedEarnsNoGems) {
    // The store is the live score, so this is the score the run ends with. The best reads 7 as
    // well, since the best held before was no higher.
    setStored(StoredKeys::Score, 7);
    endRun(false);
    EXPECT_EQ(deadLand->DiamondsText->text, "0");
    EXPECT_FALSE(shown(deadLand->Compan));
    EXPECT_EQ(stored(StoredKeys::Gems), 50);
    const auto r = report();
    EXPECT_EQ(r["panels"]["results"], true);
    EXPECT_EQ(r["panels"]["compan"], false);
    EXPECT_EQ(r["resultsTexts"]["score"], "7");
    EXPECT_EQ(r["resultsTexts"]["best"], "7");
    EXPECT_EQ(r["resultsTexts"]["gems"], "0");
}

TEST_F(Results, ControlsLeadHomeAndBackIntoTheGame) {
    struct Case {
        const char* control;
        int scene;
    };
    for (Case c :
         {Case{"Homebutton", scenes::kMenuScene}, Case{"Replaybutton", scenes::kGameplayScene}}) {
        open();
        endRun(false);
        click(c.control);
        EXPECT_EQ(e().activeSceneIndex(), c.scene) << c.control;
    }
    // A reloaded gameplay scene is a new run.
    EXPECT_EQ(e().findObjectOfType<RunProgress>()->runsScored, 0);
    EXPECT_FALSE(shown(e().findObjectOfType<RunProgress>()->gameOver));

    open();
    showSuggestions();
    click("PlayagainButton");
    EXPECT_EQ(e().activeSceneIndex(), scenes::kLoadingScene);
}

TEST_F(Results, TheSuggestionsShowOneOrTwoSongs) {
    for (const char* song : {"twinkle", "spirit2", "tocca"})  // the player has three songs
        Wallet(store()).unlockSong(song);
    std::set<std::size_t> counts;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        engine::Random::seed(seed);
        open();
        showSuggestions();
        const auto shownNow = shownSongs();
        EXPECT_GE(shownNow.size(), 1u);
        EXPECT_LE(shownNow.size(), 2u);
        counts.insert(shownNow.size());
        auto* pan = hud->gameoverpan->getComponent<gameoverpan>();
        EXPECT_FALSE(shown(pan->particle));
        EXPECT_FALSE(pan->particle->getComponent<engine::ParticleSystem>()->isPlaying());
        EXPECT_FALSE(shown(hud->hooray));
    }
    EXPECT_EQ(songs().childCount(), static_cast<int>(cataloguetest::catalogueKeys().size()));
    EXPECT_EQ(counts, (std::set<std::size_t>{1, 2}));
}

TEST_F(Results, ASuggestionStartsItsSongWhileALifeIsLeft) {
    for (int lives : {2, 0}) {
        setStored(StoredKeys::Lifes, lives);
        open();
        showSuggestions();
        GameObject* song = shownSongs().front();
        const std::string key = song->getComponent<SongSuggestion>()->songKey;
        click(*song);
        EXPECT_EQ(readText(store(), StoredKeys::Levels), key);
        if (lives > 0) {
            EXPECT_EQ(e().activeSceneIndex(), scenes::kGameplayScene);
            EXPECT_FALSE(shown(e().findObjectOfType<RunProgress>()->gameoverpan));  // a new scene
        } else {
            EXPECT_TRUE(shown(panels->nomorelifepan));
            EXPECT_TRUE(shown(hud->gameoverpan));  // still this scene
        }
    }
}

// While the reward row asks, it is the only way on: home, retry, the suggestions and play again
// come once the player has collected, doubled or closed it, on the results and the final results.
TEST_F(Results, TheGemChoiceComesBeforeTheWayOut) {
    struct Choice {
        const char* name;
        std::function<void(Results&)> make;
    };
    const std::vector<Choice> choices = {
        {"collect", [](Results& t) { t.click("CollectButton"); }},
        {"close", [](Results& t) { t.click("Xbutton"); }},
        {"double",
         [](Results& t) {
             t.click("DoubleButton");
             t.panels->doubleupfunc();  // the advert watched
             t.runner.frame();
         }},
    };
    for (bool final : {false, true}) {
        for (const Choice& choice : choices) {
            const std::string what = std::string(choice.name) + (final ? " final" : "");
            open();
            endRun(true);
            if (final) hud->gameoverpan->setActive(true);  // the final stage's end
            runner.seconds(1);
            EXPECT_TRUE(shown(panels->Nothanks)) << what;
            EXPECT_FALSE(shown(panels->Homebutton)) << what;
            EXPECT_FALSE(shown(panels->Replaybutton)) << what;
            EXPECT_EQ(shown(hud->gameoverpan), final) << what;  // its way on waits
            for (const char* operation : {"HomeButtonFunc", "Retry", "Playagain", "gameplaytoplay"})
                EXPECT_FALSE(pressable(operation)) << what << " " << operation;
            EXPECT_TRUE(pressable("NothanksFunc")) << what;
            EXPECT_EQ(report()["panels"]["home"], false) << what;

            choice.make(*this);
            EXPECT_TRUE(pressable("HomeButtonFunc")) << what;
            EXPECT_TRUE(pressable("Retry")) << what;
            EXPECT_EQ(shown(hud->gameoverpan), final) << what;
            EXPECT_EQ(pressable("Playagain"), final) << what;
            EXPECT_EQ(pressable("gameplaytoplay"), final) << what;
        }
    }
    // A song not completed has no reward to choose: the way out is there at once.
    open();
    endRun(false);
    EXPECT_TRUE(pressable("HomeButtonFunc"));
    EXPECT_TRUE(pressable("Retry"));
}

// After the choice the reward row says what was paid, as the gems line does.
TEST_F(Results, TheRewardRowSaysWhatWasPaid) {
    struct Case {
        const char* control;
        bool doubled;
        const char* gems;
        const char* paid;
        const char* notPaid;
    };
    for (Case c :
         {Case{"CollectButton", false, "25", "25", "50"}, Case{"Xbutton", false, "25", "25", "50"},
          Case{"DoubleButton", true, "50", "50", "25"}}) {
        open();
        endRun(true);
        EXPECT_NE(report()["resultsTexts"]["reward"].get<std::string>().find("25"),
                  std::string::npos);
        click(c.control);
        if (c.doubled) panels->doubleupfunc();
        runner.frame();
        const auto r = report();
        const std::string reward = r["resultsTexts"]["reward"];
        EXPECT_EQ(r["resultsTexts"]["gems"], c.gems) << c.control;
        EXPECT_NE(reward.find(c.paid), std::string::npos) << c.control << ": " << reward;
        EXPECT_EQ(reward.find(c.notPaid), std::string::npos) << c.control << ": " << reward;
    }
}

// The suggestions and every advert message stand beside the results card, never over it.
TEST_F(Results, NothingIsLaidOverTheResultsCard) {
    showSuggestions();
    runner.seconds(1);  // the card has popped in
    ASSERT_TRUE(shown(hud->gameoverpan));
    EXPECT_FALSE(overlap(card(), *hud->gameoverpan));
}

// On the real board, with the advert service every scene builds: its messages ("Your advert is on
// its way" and the others) stand clear of the results card, and back in the middle elsewhere.
TEST(ResultsMessages, TheAdvertMessagesStandClearOfTheResultsCard) {
    engine::HeadlessRunner runner;
    engine::Engine& e = runner.engine();
    scenes::registerScenes(e);
    writeText(e.store(), StoredKeys::Levels, "twinkle");
    e.loadSceneNow(scenes::kGameplayScene);
    runner.frame();
    e.findObjectOfType<RunProgress>()->setSongCompleted(true);
    DeadLandTouchScript::instance->GameOver();
    runner.seconds(1);  // the card has popped in
    GameObject& card = DeadLandTouchScript::instance->results->child(1);
    AdsManager* ads = AdsManager::Instance();
    const std::vector<engine::Ref<GameObject>> messages = {ads->loadingAd, ads->noNet, ads->noAd,
                                                           ads->nec};
    for (const auto& message : messages) {
        ASSERT_TRUE(message);
        ads->msgPanel->setActive(true);  // as the service shows each
        message->setActive(true);
        runner.frame();
        ASSERT_TRUE(message->activeInHierarchy());
        EXPECT_FALSE(overlapOnScreen(runner, card, *message)) << message->name();
        message->setActive(false);
    }
    ads->msgPanel->setActive(false);
    e.loadSceneNow(scenes::kMenuScene);
    runner.frame();
    for (const auto& message : messages)
        EXPECT_EQ(message->transform().localPosition().y, kAdvertMessagesMiddle) << message->name();
}

// Retry with no life left is shown disabled with the reason; a life back brings it back.
TEST_F(Results, RetryWithoutALifeIsShownDisabledWithTheReason) {
    open();
    endRun(false);
    const engine::Color working = panels->Replaybutton->getComponent<engine::Image>()->color;
    for (int lives : {0, 1}) {
        setStored(StoredKeys::Lifes, lives);
        runner.frame();
        const auto* retry = panels->Replaybutton->getComponent<engine::Button>();
        const auto* face = panels->Replaybutton->getComponent<engine::Image>();
        const auto r = report();
        const std::string reason = r["resultsTexts"]["replayReason"];
        EXPECT_EQ(retry->interactable, lives > 0) << lives;
        EXPECT_EQ(r["panels"]["replayInteractable"], lives > 0) << lives;
        EXPECT_EQ(face->color == working, lives > 0) << lives;
        EXPECT_EQ(reason.empty(), lives > 0) << lives << ": " << reason;
        if (lives == 0) {
            EXPECT_NE(reason.find("No lives"), std::string::npos) << reason;
            click("Replaybutton");
            EXPECT_EQ(report()["panels"]["results"], true);  // still this run's results
        }
    }
}

// The results suggest the songs the player has: a locked song is never shown, nor started free.
TEST_F(Results, TheSuggestionsAreThePlayersSongs) {
    // Only the first song: Toccata (the catalogue's last, 150 gems) is not played from here.
    open();
    showSuggestions();
    ASSERT_EQ(shownSongs().size(), 1u);
    EXPECT_EQ(shownSongs().front()->getComponent<SongSuggestion>()->row, 0);
    GameObject* found = nullptr;
    for (GameObject* song : songs().children())
        if (song->getComponent<SongSuggestion>()->songKey == "tocca") found = song;
    ASSERT_TRUE(found);
    GameObject& toccata = *found;
    toccata.getComponent<SongSuggestion>()->gameplaytoplay();
    runner.frame();
    EXPECT_EQ(readText(store(), StoredKeys::Levels), "twinkle");
    EXPECT_TRUE(shown(hud->gameoverpan));  // still this scene
    EXPECT_FALSE(Wallet(store()).unlocked("tocca"));

    Wallet(store()).unlockSong("faded");
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        engine::Random::seed(seed);
        open();
        showSuggestions();
        for (GameObject* song : shownSongs()) {
            const std::string& key = song->getComponent<SongSuggestion>()->songKey;
            EXPECT_TRUE(key == "twinkle" || key == "faded") << "seed " << seed << ": " << key;
        }
    }
}
