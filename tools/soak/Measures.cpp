/*
 * Collects frame times as they are handed in and reads the process's resident memory from /proc.
 * FrameTimes keeps sums and worst cases rather than a list, so it stays small over a long run;
 * PeakRss brackets a stretch with begin() and endKiB(), and needs sample() calls between them when
 * the kernel's peak cannot be reset.
 */
#include "tools/soak/Measures.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

namespace com::velut::tolvek::soak {

void FrameTimes::add(double ms, const std::function<std::string()>& where) {
    ++frames_;
    totalMs_ += ms;
    runWorstMs_ = std::max(runWorstMs_, ms);
    if (ms > worstMs_) {
        worstMs_ = ms;
        worstWhere_ = where();
    }
    if (limitMs_ > 0 && ms > limitMs_ && overLimit_++ == 0) {
        std::ostringstream line;
        line.precision(3);
        line << ms << " ms, " << where();
        firstOverLimit_ = line.str();
    }
}

double FrameTimes::takeRunWorst() {
    return std::exchange(runWorstMs_, 0.0);
}

std::int64_t statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::size_t length = std::strlen(field);
    // The colon must follow the name at once, or a longer field with the same beginning would
    // match. stoll skips the blanks before the number and stops at the unit.
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::stoll(line.substr(length + 1));  // "VmHWM:	   13488 kB"
    return -1;
}

namespace {

bool resetPeak() {
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    refs.flush();
    return static_cast<bool>(refs);
}

constexpr const char* kResetMethod = "VmHWM after a reset through /proc/self/clear_refs";
constexpr const char* kSampledMethod =
    "VmRSS sampled each second of game time (the peak reset was refused)";

}  // namespace

PeakRss::PeakRss() {
    resetWorks_ = resetPeak() && statusKiB("VmHWM") > 0;
    method_ = resetWorks_ ? kResetMethod : kSampledMethod;
}

void PeakRss::begin() {
    // A refusal here switches to sampling for good; later stretches do not try the reset again.
    if (resetWorks_ && !resetPeak()) {
        resetWorks_ = false;
        method_ = kSampledMethod;
    }
    sampledKiB_ = statusKiB("VmRSS");
}

void PeakRss::sample() {
    if (!resetWorks_) sampledKiB_ = std::max(sampledKiB_, statusKiB("VmRSS"));
}

std::int64_t PeakRss::endKiB() {
    if (resetWorks_) return statusKiB("VmHWM");
    sample();
    return sampledKiB_;
}

}  // namespace com::velut::tolvek::soak
