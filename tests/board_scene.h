#pragma once
// The gameplay scene run headless at 60 frames a second with a seed, with helpers to give it rows
// of our own, find its tiles and press them where they stand on the screen.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/StoredKeys.h"
#include "engine/collider2d.h"
#include "engine/ui.h"
#include "field/MovePanel.h"
#include "field/NoteMulti.h"
#include "field/NoteSimple.h"
#include "field/TolvekGameUIController.h"
#include "gameplay/RunEvents.h"
#include "gameplay/TolvekGamePlay.h"
#include "harness/headless_runner.h"
#include "progress/RunProgress.h"
#include "scenes/Scenes.h"
#include "song/SongTileData.h"

namespace board_test {

namespace tv = com::velut::tolvek;

inline std::shared_ptr<tv::TileData> row(tv::TileType type = tv::TileType::Normal,
                                         tv::TileType subType = tv::TileType::Normal,
                                         float duration = 0.25f, int durationInTicks = 239) {
    auto r = std::make_shared<tv::TileData>();
    r->type = type;
    r->subType = subType;
    r->duration = duration;
    r->durationInTicks = durationInTicks;
    r->notes.push_back(NoteData{0, 60, duration, durationInTicks, 0, 1});
    return r;
}

inline std::shared_ptr<tv::TileData> longRow(float duration, int durationInTicks = 478) {
    return row(tv::TileType::LongNote, tv::TileType::Normal, duration, durationInTicks);
}

// Records every tag that enters the end bar, in order.
struct EndBarProbe : engine::Component {
    std::vector<std::string> tags;
    void onTriggerEnter2D(engine::Collider2D& other) override {
        tags.push_back(other.gameObject().tag());
    }
};

inline engine::HeadlessOptions seeded(std::uint64_t seed = 7, double frameTime = 1.0 / 60) {
    engine::HeadlessOptions o;
    o.seed = seed;
    o.frameTime = frameTime;
    return o;
}

struct BoardRun {
    explicit BoardRun(engine::HeadlessOptions options = seeded()) : runner(std::move(options)) {}

    engine::HeadlessRunner runner;
    tv::TolvekGamePlay* logic = nullptr;
    tv::TolvekGameUIController* controller = nullptr;
    tv::RunProgress* progress = nullptr;  // the run's progress, beside the controller

    engine::Engine& eng() { return runner.engine(); }
    engine::GameObject& object(const char* name) {
        engine::GameObject* o = eng().findObject(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }

    // Opens the scene with a song and runs it until the song's tiles are placed; with `rows`, the
    // scene's song is replaced by them before the game starts.
    void open(const std::string& songKey,
              std::optional<std::vector<std::shared_ptr<tv::TileData>>> rows = std::nullopt) {
        tv::scenes::registerScenes(eng());
        tv::writeText(eng().store(), tv::StoredKeys::Levels, songKey);
        eng().loadSceneNow(tv::scenes::kGameplayScene);
        logic = eng().findObjectOfType<tv::TolvekGamePlay>();
        ASSERT_NE(logic, nullptr);
        if (rows) {
            ASSERT_TRUE(runner.runUntil([&] { return logic->listTilesData != nullptr; }, 120));
            logic->listTilesData = std::make_shared<tv::TileList>(*rows);
        }
        controller = tv::TolvekGameUIController::Instance();
        progress = eng().findObjectOfType<tv::RunProgress>();
        ASSERT_NE(progress, nullptr);
        ASSERT_TRUE(runner.runUntil([&] { return controller->gameStarted; }, 120));
    }
    void openRows(std::vector<std::shared_ptr<tv::TileData>> rows) { open("twinkle", rows); }

    std::vector<tv::NoteSimple*> tiles() const {
        std::vector<tv::NoteSimple*> out;
        for (const auto& t : controller->listNoteActive)
            if (t) out.push_back(t.get());
        return out;
    }
    tv::MovePanel& panel() { return *controller->lineRoot->getComponent<tv::MovePanel>(); }
    engine::GameObject& startFace() { return object("StartFace"); }

    // A whole frame with the finger down over the point, then one with it lifted.
    void tapAt(int finger, engine::Vec2 screen) {
        runner.press(finger, screen);
        runner.frame();
        runner.release(finger, screen);
        runner.frame();
    }
    engine::Vec2 centreOf(const engine::GameObject& o) const { return runner.screenPointOf(o); }
    void startGame() { tapAt(9, centreOf(startFace())); }

    // Runs until the tile's centre is below the given share of the screen's height.
    bool runUntilCentreBelow(const tv::NoteSimple& tile, float share, int maxFrames = 1200) {
        engine::Ref<engine::GameObject> t = tile.gameObject().ref();
        const float line = static_cast<float>(eng().screenHeight()) * share;
        return runner.runUntil([&] { return t && centreOf(*t).y < line; }, maxFrames);
    }
    int score() { return tv::readInt(eng().store(), tv::StoredKeys::Score); }

    EndBarProbe& probeEndBar() { return object("EndBar").addComponent<EndBarProbe>(); }
};

struct BoardScene : ::testing::Test, BoardRun {};

}  // namespace board_test
