#include "engine/random.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace engine {

namespace {

std::mt19937_64& shared() {
    static std::mt19937_64 generator{[] {
        std::random_device device;
        return (uint64_t(device()) << 32) ^ uint64_t(device());
    }()};
    return generator;
}

// Seeds of the generators a seeded run makes: a splitmix64 sequence from the run's seed, so
// generators made one after another get unrelated streams.
struct RunSeeds {
    std::atomic<bool> seeded{false};
    std::atomic<uint64_t> state{0};
};

RunSeeds& runSeeds() {
    static RunSeeds seeds;
    return seeds;
}

uint64_t splitmix64(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t ownSeed() {
    RunSeeds& run = runSeeds();
    if (!run.seeded.load(std::memory_order_acquire))
        return uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    return splitmix64(run.state.fetch_add(0x9E3779B97F4A7C15ull) + 0x9E3779B97F4A7C15ull);
}

int intInRange(std::mt19937_64& g, int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(g);
}

// 53 random bits over 2^53 - 1, so both 0 and 1 can come out.
double unitInclusive(std::mt19937_64& g) {
    return double(g() >> 11) / double((uint64_t(1) << 53) - 1);
}

}  // namespace

int Random::range(int minInclusive, int maxExclusive) {
    return intInRange(shared(), minInclusive, maxExclusive);
}

float Random::range(float minInclusive, float maxInclusive) {
    // Written so a NaN bound also gives minInclusive.
    if (!(maxInclusive > minInclusive)) return minInclusive;
    const double lo = minInclusive;
    const double hi = maxInclusive;
    const float v = float(lo + (hi - lo) * unitInclusive(shared()));
    return std::clamp(v, minInclusive, maxInclusive);
}

float Random::value() {
    return float(unitInclusive(shared()));
}

void Random::seed(uint64_t seed) {
    shared().seed(seed);
    runSeeds().state.store(seed);
    runSeeds().seeded.store(true, std::memory_order_release);
}

ClockSeededRandom::ClockSeededRandom() : engine_(ownSeed()) {}

int ClockSeededRandom::next(int minInclusive, int maxExclusive) {
    return intInRange(engine_, minInclusive, maxExclusive);
}

// 53 bits times 2^-53: never 1, which the standard distribution can round up to.
double ClockSeededRandom::nextDouble() {
    return double(engine_() >> 11) * 0x1.0p-53;
}

}  // namespace engine
