#pragma once
// Random numbers. Random is the one generator the whole game shares (tests seed it);
// ClockSeededRandom is for code that makes a generator of its own.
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
    // Only tests call this; unseeded, the generator starts from the random device.
    static void seed(uint64_t seed);
};

class ClockSeededRandom {
public:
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
