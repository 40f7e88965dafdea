/*
 * Checks that random draws repeat for a given seed and stay within their bounds, from the bare
 * generators up to a whole scene. Random is called statically and keeps one shared state, so the
 * tests that need repeatable draws seed it first. ClockSeededRandom objects hold their own
 * streams, seeded through the constructor or, when built without arguments, following the last
 * Random::seed. The final test passes its seed through the headless runner's options instead and
 * compares where the start tile lands.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "common/StoredKeys.h"
#include "engine/random.h"
#include "field/TolvekGameUIController.h"
#include "harness/headless_runner.h"
#include "scenes/Scenes.h"

namespace {

using engine::ClockSeededRandom;
using engine::Random;

TEST(Random, SeededRunsRepeat) {
    auto draw = [] {
        Random::seed(1234);
        std::vector<float> out;
        // Mixing the three kinds of draw in one sequence also shows that they repeat when
        // interleaved.
        for (int i = 0; i < 20; ++i) {
            out.push_back(float(Random::range(0, 4)));
            out.push_back(Random::range(-1.0f, 1.0f));
            out.push_back(Random::value());
        }
        return out;
    };
    EXPECT_EQ(draw(), draw());
}

TEST(Random, BoundsAndEmptyRanges) {
    Random::seed(7);
    bool seen[4] = {};
    // With 2000 draws over four values, missing one of them is practically impossible, so the
    // check of seen below can demand all four.
    for (int i = 0; i < 2000; ++i) {
        const int c = Random::range(0, 4);
        ASSERT_GE(c, 0);
        ASSERT_LT(c, 4);
        seen[c] = true;
        const int step = Random::range(1, 3);  // 1 or 2, never 3
        ASSERT_TRUE(step == 1 || step == 2);
        const float f = Random::range(2.0f, 2.5f);
        ASSERT_GE(f, 2.0f);
        // Float ranges may return their upper bound, unlike the integer ranges above.
        ASSERT_LE(f, 2.5f);
        const float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
    for (bool s : seen) EXPECT_TRUE(s);

    EXPECT_EQ(Random::range(5, 5), 5);
    // A reversed range yields its first argument, just as an empty one does.
    EXPECT_EQ(Random::range(5, 2), 5);
    EXPECT_EQ(Random::range(3.0f, 3.0f), 3.0f);
    EXPECT_EQ(Random::range(3.0f, -1.0f), 3.0f);
    // The width of this range, 2^32 - 1, does not fit in an int; the result must still stay below
    // the excluded maximum.
    EXPECT_EQ(Random::range(-2147483647 - 1, 2147483647) <= 2147483646, true);
}

TEST(ClockSeededRandom, OwnStreamWithinBounds) {
    ClockSeededRandom a(99), b(99);
    for (int i = 0; i < 500; ++i) {
        const int n = a.next(-3, 3);
        ASSERT_EQ(n, b.next(-3, 3));
        ASSERT_GE(n, -3);
        ASSERT_LT(n, 3);
        const double d = a.nextDouble();
        ASSERT_EQ(d, b.nextDouble());
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
    }
    EXPECT_EQ(a.next(4, 4), 4);
    EXPECT_EQ(a.next(4, 1), 4);
}

TEST(ClockSeededRandom, SeededRunsGiveEveryOwnGeneratorTheSameStream) {
    auto draw = [](std::uint64_t seed) {
        Random::seed(seed);
        // Both must be built after the seed call, since that is what makes their streams
        // repeatable.
        ClockSeededRandom first, second;  // made one after the other: streams of their own
        std::vector<int> out;
        for (int i = 0; i < 20; ++i) {
            out.push_back(first.next(0, 1 << 30));
            out.push_back(second.next(0, 1 << 30));
        }
        return out;
    };
    const std::vector<int> a = draw(42);
    EXPECT_EQ(a, draw(42));
    EXPECT_NE(a, draw(43));
    // Draws alternate between the generators, so elements 0 and 1 are their first values and 2 and
    // 3 their second: the pair must change from one round to the next.
    EXPECT_NE(std::vector<int>(a.begin(), a.begin() + 2),
              std::vector<int>(a.begin() + 2, a.begin() + 4));
}

// The start tile's column, as a seeded headless run of the gameplay scene places it.
float startColumn(std::uint64_t seed) {
    namespace tv = com::velut::tolvek;
    engine::HeadlessOptions options;
    options.seed = seed;
    engine::HeadlessRunner runner(std::move(options));
    tv::scenes::registerScenes(runner.engine());
    tv::writeText(runner.engine().store(), tv::StoredKeys::Levels, "twinkle");
    runner.engine().loadSceneNow(tv::scenes::kGameplayScene);
    runner.seconds(1);
    const tv::TolvekGameUIController* controller = tv::TolvekGameUIController::Instance();
    // The caller requires a column of at least 0, so -1 reports a missing controller or start tile
    // as a failure.
    if (!controller || !controller->startObj) return -1;
    return controller->startObj->transform().localPosition().x;
}

TEST(SeededRun, PlacesTheStartTileInTheSameColumn) {
    std::set<float> columns;
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        const float column = startColumn(seed);
        ASSERT_GE(column, 0) << seed;
        // The second call builds a fresh runner, so equality rests on the seed alone.
        EXPECT_EQ(startColumn(seed), column) << seed;
        columns.insert(column);
    }
    EXPECT_GT(columns.size(), 1u);  // still random from seed to seed
}

}  // namespace
