// Pictures of the real scenes, drawn offscreen by the desktop renderer at scripted moments and
// checked against what each scene holds: the tiles the board's play targets name are dark where
// they stand, the score's digits, the results' stars, the menu's rows and the other screens' words
// are drawn in their own colour where their objects are, and are gone once those stop drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "catalogue.h"
#include "common/StoredKeys.h"
#include "desktop/offscreen_picture.h"
#include "effects/NumericSprite.h"
#include "engine/play_targets.h"
#include "engine/ui.h"
#include "harness/headless_runner.h"
#include "harness/play_driver.h"
#include "harness/play_script.h"
#include "scenes/HeadlessReport.h"
#include "scenes/Scenes.h"

// libdbus, which SDL's start-up may open, keeps a buffer for the life of the process: not ours to
// free (the leak checker of sanitizer builds reads this).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

using namespace com::velut::tolvek;

// A box of picture pixels, top-left origin, right and bottom edges excluded.
struct Box {
    int x0, y0, x1, y1;
};

engine::HeadlessOptions atWindowSize() {
    engine::HeadlessOptions o;
    o.config.screenWidth = 540;  // the window's picture: what a player and the README see
    o.config.screenHeight = 960;
    // Seeded: the celebrations' sparks fall at random places, and one drawn across a tile would
    // otherwise make a tile's picture differ from run to run.
    o.seed = 1;
    return o;
}

// One moment of a scene: a runner of its own, from a fresh store, and its picture.
class Moment {
  public:
    Moment() { scenes::registerScenes(e); }

    // Opens the scene as the tolvek command does, plays the script for `seconds` and pictures
    // the frame it ends on.
    void play(int scene, std::string_view scriptText, double seconds) {
        std::string error;
        auto script = engine::parsePlayScript(scriptText, &error);
        ASSERT_TRUE(script) << error;
        writeText(e.store(), StoredKeys::Levels, "twinkle");
        if (scene != scenes::kLoadingScene) scenes::setUpSkippedStartUp(e);
        driver.emplace(e, std::move(*script));
        driver->applyOpeningSettings();
        e.loadSceneNow(scene);
        playOn(seconds);
    }
    // Goes on playing until `seconds` since the scene opened, and pictures that frame.
    void playOn(double seconds) {
        while (runner.elapsed() + 1e-9 < seconds) {
            driver->beforeFrame(runner.elapsed());
            runner.frame();
        }
        draw();
    }
    void draw() { ASSERT_TRUE(picture.draw(e)); }
    nlohmann::json report() { return scenes::gameplayReport(e); }

    Box boxOf(const engine::Graphic& g) const {
        float xMin = 1e9f, xMax = -1e9f, yMin = 1e9f, yMax = -1e9f;
        for (const engine::Vec2 c : g.screenCorners()) {
            xMin = std::min(xMin, c.x);
            xMax = std::max(xMax, c.x);
            yMin = std::min(yMin, c.y);
            yMax = std::max(yMax, c.y);
        }
        const int h = picture.height();
        return {std::max(0, static_cast<int>(xMin)), std::max(0, h - static_cast<int>(yMax)),
                std::min(picture.width(), static_cast<int>(xMax) + 1),
                std::min(h, h - static_cast<int>(yMin) + 1)};
    }
    // Pixels of the box within a few levels of the colour (the inside of strokes and shapes).
    int inkIn(const Box& b, engine::Color c) const {
        const std::array<int, 3> want{static_cast<int>(c.r * 255 + 0.5f),
                                      static_cast<int>(c.g * 255 + 0.5f),
                                      static_cast<int>(c.b * 255 + 0.5f)};
        int n = 0;
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x) {
                const auto p = picture.at(x, y);
                bool near = true;
                for (int k = 0; k < 3; ++k) near = near && std::abs(p[k] - want[k]) <= 24;
                n += near;
            }
        return n;
    }
    // The graphic's own colour fills at least `least` pixels of its box, and (nearly) none once it
    // stops drawing: what shows there is the graphic, not what lies under it.
    void expectDrawn(engine::Graphic& g, int least, const std::string& what) {
        ASSERT_TRUE(g.gameObject().activeInHierarchy()) << what;
        const Box box = boxOf(g);
        ASSERT_LT(box.x0, box.x1) << what << " lies outside the picture";
        ASSERT_LT(box.y0, box.y1) << what << " lies outside the picture";
        const int shown = inkIn(box, g.color);
        g.setEnabled(false);
        draw();
        const int gone = inkIn(box, g.color);
        g.setEnabled(true);
        draw();
        EXPECT_GE(shown, least) << what << " is not drawn in its box";
        EXPECT_LT(gone * 4, shown) << what << ": its colour is there without it";
    }
    // The shown text with these words, under the named object when one is given.
    engine::Text* shownText(std::string_view words, std::string_view under = {}) const {
        for (engine::Text* t : e.findObjectsOfType<engine::Text>()) {
            if (t->text != words || !t->gameObject().activeInHierarchy()) continue;
            for (const engine::GameObject* o = &t->gameObject(); o; o = o->parent())
                if (under.empty() || o->name() == under) return t;
        }
        return nullptr;
    }
    bool dark(int x, int y) const {
        const auto p = picture.at(x, y);
        return p[0] + p[1] + p[2] < 3 * 90;
    }

    engine::HeadlessRunner runner{atWindowSize()};
    engine::Engine& e = runner.engine();
    std::optional<engine::PlayDriver> driver;
    desktop::OffscreenPicture picture;
};

TEST(ScenePictures, TheBoardsTilesAreDarkWhereThePlayTargetsSayAndTheScoreShowsItsDigits) {
    Moment m;
    m.play(scenes::kGameplayScene, "0 autoplay on\n", 2);
    const int w = m.picture.width(), h = m.picture.height();
    int looked = 0;
    for (double second : {3.0, 3.5, 4.0, 4.5}) {
        m.playOn(second);
        ASSERT_TRUE(m.e.playTargets());
        for (const engine::PlayTile& t : m.e.playTargets()->tiles()) {
            const int x = static_cast<int>(t.screen.x), y = h - static_cast<int>(t.screen.y);
            // A pressed tile shows its press, and the head-up display is drawn over the top.
            if (t.pressed || x < 30 || x > w - 30 || y < 150 || y > h - 30) continue;
            int darkPoints = 0;
            for (int dx : {-20, 0, 20})
                for (int dy : {-20, 0, 20}) darkPoints += m.dark(x + dx, y + dy);
            EXPECT_GE(darkPoints, 7) << "at " << second << " s, tile " << t.pass << "/" << t.index
                                     << " at " << x << "," << y;
            ++looked;
        }
    }
    EXPECT_GE(looked, 3);
    // The bare board between the tiles is not dark: the columns' light ground shows.
    int light = 0;
    for (int y = 200; y < h; y += 20)
        for (int x = 10; x < w; x += 20) light += !m.dark(x, y);
    EXPECT_GT(light, 100);

    // The score is drawn in picture digits over its text's place (the text is kept, not drawn).
    const int score = m.report()["score"];
    ASSERT_GT(score, 0);
    NumericSprite* digits = nullptr;
    for (NumericSprite* n : m.e.findObjectsOfType<NumericSprite>())
        if (n->text() == std::to_string(score)) digits = n;
    ASSERT_TRUE(digits) << "no picture digits read the score " << score;
    const auto* place = digits->gameObject().getComponent<engine::Text>();
    ASSERT_TRUE(place);
    const Box box = m.boxOf(*place);
    engine::GameObject* rowObject = digits->gameObject().find("Digits");
    ASSERT_TRUE(rowObject);
    engine::GameObject& row = *rowObject;
    const int shown = m.inkIn(box, digits->color());
    row.setActive(false);
    m.draw();
    const int gone = m.inkIn(box, digits->color());
    row.setActive(true);
    m.draw();
    EXPECT_GE(shown, 60) << "the score " << score << " is not drawn in its place";
    EXPECT_LT(gone * 4, shown) << "the score's colour is there without its digits";
}

TEST(ScenePictures, TheResultsShowTheRunsStarsLitAndTheOthersUnlit) {
    // A third of the song earns the first star; the next tile is missed and the revive declined.
    Moment m;
    m.play(scenes::kGameplayScene,
           "0 ads first off\n0 ads second off\n0 autoplay on\n22 autoplay off\n26 click "
           "nothanksrevive\n",
           29);
    const nlohmann::json r = m.report();
    ASSERT_TRUE(r["panels"]["results"]);
    ASSERT_EQ(r["lastRun"]["stars"], 1);
    engine::GameObject* lit = m.e.findObject("Star1");
    ASSERT_TRUE(lit);
    auto* star = lit->getComponent<engine::Image>();
    ASSERT_TRUE(star);
    m.expectDrawn(*star, 200, "the first star");
    for (const char* unlit : {"Star2", "Star3"}) {
        engine::GameObject* other = lit->parent() ? lit->parent()->find(unlit) : nullptr;
        ASSERT_TRUE(other) << unlit;
        EXPECT_FALSE(other->activeInHierarchy()) << unlit << " is shown";
        // Its place, an empty slot, has none of the star's colour.
        auto* image = other->getComponent<engine::Image>();
        ASSERT_TRUE(image) << unlit;
        EXPECT_LT(m.inkIn(m.boxOf(*image), star->color), 10) << unlit;
    }
    engine::Text* score = m.shownText(r["resultsTexts"]["score"].get<std::string>(), "ScoreLine");
    ASSERT_TRUE(score);
    m.expectDrawn(*score, 60, "the results' score");
}

TEST(ScenePictures, TheMenuDrawsEveryRowOfTheSongList) {
    // The list at its top, then scrolled to its end: each row wholly in its viewport in one.
    std::set<std::size_t> drawn;
    std::size_t rows = 0;
    for (const char* script : {"", "0.2 key end\n"}) {
        Moment m;
        m.play(scenes::kMenuScene, script, 1);
        const nlohmann::json list = m.report()["songList"];
        rows = list.size();
        for (std::size_t i = 0; i < list.size(); ++i) {
            ASSERT_TRUE(list[i]["shown"]);
            engine::GameObject* row = m.e.findObject("Song" + std::to_string(i));
            ASSERT_TRUE(row) << i;
            const engine::Rect view = row->parent()->transform().rect();
            const float y = row->transform().localPosition().y;
            const float half = row->transform().rect().height() * 0.5f;
            if (y + half > view.yMax + 0.5f || y - half < view.yMin - 0.5f) continue;
            engine::GameObject* title = row->find("Title");
            ASSERT_TRUE(title) << i;
            auto* text = title->getComponent<engine::Text>();
            ASSERT_TRUE(text) << i;
            m.expectDrawn(*text, 40, "row " + std::to_string(i) + " (" + text->text + ")");
            drawn.insert(i);
        }
    }
    EXPECT_EQ(rows, cataloguetest::catalogueKeys().size());
    EXPECT_EQ(drawn.size(), rows);
}

TEST(ScenePictures, EachScreensWordsAreDrawnWhereTheyStand) {
    struct Case {
        const char* moment;
        int scene;
        const char* script;
        double seconds;
        const char* words;
    } cases[] = {
        {"the start-up screen", scenes::kLoadingScene, "", 0.3, "Tolvek"},
        {"the board before its start", scenes::kGameplayScene, "", 0.5, "Tap START\nto play"},
        // The first tile goes by unplayed.
        {"the revive offer", scenes::kGameplayScene, "0.3 tap 0 start\n", 5, "Keep playing?"},
        {"the advert screen", scenes::kAdvertScene, "", 0.5, "Free gems"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        Moment m;
        m.play(c.scene, c.script, c.seconds);
        engine::Text* text = m.shownText(c.words);
        ASSERT_TRUE(text) << "no shown text reads " << c.words;
        m.expectDrawn(*text, 40, c.words);
    }
}

}  // namespace
