#pragma once
// Random numbers. Random is the one generator the whole game shares; ClockSeededRandom is for code
// that makes a generator of its own. A run is seeded once (Random::seed, e.g. from --seed): then
// the shared generator and every generator made after it follow from that seed, so the run
// repeats. Unseeded, the shared generator starts from the random device and each own generator
// from the clock.
#include <cstdint>
#include <random>

namespace engine {

class Random {
  public:
    // Uniform in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int range(int minInclusive, int maxExclusive);
    // Uniform in [minInclusive, maxInclusive]; minInclusive when the range is empty.
    static float range(float minInclusive, float maxInclusive);
    // Uniform in [0, 1], both ends included.
    static float value();
    // Seeds the run: the shared generator, and the seeds of the generators made from now on.
    static void seed(uint64_t seed);
};

class ClockSeededRandom {
  public:
    // From the clock; in a seeded run, from the run's seed and the number of generators made
    // since it was seeded.
    ClockSeededRandom();
    explicit ClockSeededRandom(uint64_t seed) : engine_(seed) {}

    // Uniform in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int next(int minInclusive, int maxExclusive);
    // Uniform in [0, 1).
    double nextDouble();

  private:
    std::mt19937_64 engine_;
};

}  // namespace engine
