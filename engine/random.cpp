#include "engine/random.h"

#include <algorithm>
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

float Random::value() { return float(unitInclusive(shared())); }

void Random::seed(uint64_t seed) { shared().seed(seed); }

ClockSeededRandom::ClockSeededRandom()
    : engine_(uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count())) {}

int ClockSeededRandom::next(int minInclusive, int maxExclusive) {
    return intInRange(engine_, minInclusive, maxExclusive);
}

// 53 bits times 2^-53: never 1, which the standard distribution can round up to.
double ClockSeededRandom::nextDouble() { return double(engine_() >> 11) * 0x1.0p-53; }

}  // namespace engine
