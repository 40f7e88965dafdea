// The results: the gem reward of a completed song (25, doubled to 50 by an advert, none for a
// song not completed), the home, replay and play-again controls, and the songs suggested after
// the final stage.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/particle_system.h"
#include "engine/random.h"
#include "fail/gameoverpan.h"
#include "run_scene.h"

using namespace runtest;

namespace {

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
    // The final stage's end: the suggestions shown on the frozen board, started a frame later.
    void showSuggestions() {
        endRun(true);
        hud->gameoverpan->setActive(true);
        runner.frame();
    }
};

}  // namespace

TEST_F(Results, ACompletedSongOffers25GemsPaidOnce) {
    for (const char* decline : {"CollectButton", "Xbutton"}) {
        setStored(StoredKeys::Gems, 50);
        open();
        endRun(true);
        EXPECT_EQ(deadLand->DiamondsText->text, "25");
        EXPECT_TRUE(shown(deadLand->Compan));
        EXPECT_EQ(stored(StoredKeys::Gems), 50);  // nothing is stored before the player answers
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
    endRun(true);
    click("DoubleButton");
    EXPECT_EQ(advertCalls().back(), "ShowRewardedVideoForDoubleDiamonds");
    EXPECT_EQ(AdsManager::Instance()->rewardNo, 4);
    EXPECT_EQ(stored(StoredKeys::Gems), 50);  // an advert not completed pays nothing
    panels->doubleupfunc();                   // what the advert service calls once it is watched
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
    EXPECT_EQ(songs().childCount(), 10);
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
