#pragma once
// The local wall clock: UTC now and the local offset in force at a given instant.
#include <chrono>

namespace engine {

class WallClock {
  public:
    using TimePoint = std::chrono::system_clock::time_point;
    virtual ~WallClock() = default;
    virtual TimePoint now() const = 0;
    // Local time minus UTC at that instant (daylight saving included).
    virtual std::chrono::seconds utcOffsetAt(TimePoint instant) const = 0;
};

class SystemWallClock final : public WallClock {
  public:
    TimePoint now() const override;
    std::chrono::seconds utcOffsetAt(TimePoint instant) const override;
};

// Tests set the time and the offset by hand.
class FakeWallClock final : public WallClock {
  public:
    TimePoint current{};
    std::chrono::seconds offset{0};
    TimePoint now() const override { return current; }
    std::chrono::seconds utcOffsetAt(TimePoint) const override { return offset; }
    void advance(std::chrono::system_clock::duration d) { current += d; }
};

}  // namespace engine
