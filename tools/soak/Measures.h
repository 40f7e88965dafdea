#pragma once
// What the soak measures: the wall time of every engine frame, and the peak resident memory of
// each song played.
#include <cstdint>
#include <functional>
#include <string>

namespace com::velut::tolvek::soak {

class FrameTimes {
  public:
    // limitMs 0: no limit.
    explicit FrameTimes(double limitMs) : limitMs_(limitMs) {}

    // `where` says where the run is; asked only for a frame worth keeping.
    void add(double ms, const std::function<std::string()>& where);
    // The worst frame since the last call (a run's own), then starts again.
    double takeRunWorst();

    double limitMs() const { return limitMs_; }
    double worstMs() const { return worstMs_; }
    const std::string& worstWhere() const { return worstWhere_; }
    std::int64_t frames() const { return frames_; }
    std::int64_t overLimit() const { return overLimit_; }
    const std::string& firstOverLimit() const { return firstOverLimit_; }
    double totalMs() const { return totalMs_; }

  private:
    double limitMs_;
    double worstMs_ = 0;
    std::string worstWhere_;
    double runWorstMs_ = 0;
    std::int64_t frames_ = 0;
    std::int64_t overLimit_ = 0;
    std::string firstOverLimit_;
    double totalMs_ = 0;
};

// The peak resident set of a stretch of the run. The kernel's high-water mark is reset before it
// (5 into /proc/self/clear_refs) and read after it (VmHWM); where the reset is refused, the peak is
// the highest VmRSS sampled while it lasts (sample() once a second of game time).
class PeakRss {
  public:
    PeakRss();

    bool resetWorks() const { return resetWorks_; }
    const std::string& method() const { return method_; }

    void begin();
    void sample();
    std::int64_t endKiB();

  private:
    bool resetWorks_ = false;
    std::string method_;
    std::int64_t sampledKiB_ = 0;
};

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when it cannot be read.
std::int64_t statusKiB(const char* field);

}  // namespace com::velut::tolvek::soak
