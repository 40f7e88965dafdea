// The road through the game's scenes, as the real scenes are composed.
#include <gtest/gtest.h>

#include "common/SceneIndex.h"
#include "engine/headless.h"
#include "engine/play_driver.h"
#include "engine/time.h"
#include "scenes/Scenes.h"

namespace {

using namespace com::velut::tolvek;

struct Road : ::testing::Test {
    engine::HeadlessRunner runner;
    engine::Engine& e = runner.engine();
    Road() { scenes::registerScenes(e); }

    // Clicks the shown control bound to the operation, as a finger would, and lets a frame pass.
    void click(std::string_view operation, std::string_view argument = {}) {
        const auto p = engine::controlPoint(e, operation, argument);
        ASSERT_TRUE(p) << operation;
        runner.press(90, *p);
        runner.frame();
        runner.release(90, *p);
        runner.frames(2);
    }
};

TEST_F(Road, TheAdvertSceneShowsItsWayBackToTheMenuAtTimeScaleOne) {
    engine::Time::setTimeScale(0);  // as on the frozen results
    e.loadSceneNow(scenes::kAdvertScene);
    EXPECT_EQ(e.time().timeScale, 1);
    const auto controls = engine::shownControls(e);
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0].operation, "backtomenu");
    click("backtomenu");
    EXPECT_EQ(e.activeSceneIndex(), scenes::kMenuScene);
}

}  // namespace
