#pragma once
// Measurements on rendered audio shared by the sound tests: pitch, peaks and note onsets.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace audio_test {

// Fundamental frequency by the period: the normalised square difference of the signal with
// itself shifted (as in McLeod's pitch method), taking the first lag whose correlation comes
// within 10 % of the best one, refined by a parabola. Measuring the period rather than the
// strongest partial keeps low piano notes right, whose fundamental is weak; the normalisation keeps
// the decay of a note from pulling the period short.
inline double estimateFrequency(const float* x, std::size_t n, int sampleRate, double minHz = 20,
                                double maxHz = 5000) {
    const auto maxLag = static_cast<std::size_t>(sampleRate / minHz) + 2;
    const auto minLag = std::max<std::size_t>(2, static_cast<std::size_t>(sampleRate / maxHz) / 2);
    if (n < 2 * maxLag) return 0;
    const std::size_t window = n - maxLag;
    std::vector<double> nsdf(maxLag + 1, 0.0);
    for (std::size_t lag = 0; lag <= maxLag; ++lag) {
        double r = 0, m = 0;
        for (std::size_t i = 0; i < window; ++i) {
            const double a = x[i], b = x[i + lag];
            r += a * b;
            m += a * a + b * b;
        }
        nsdf[lag] = m > 0 ? 2 * r / m : 0;
    }
    // The highest point of each positive lobe after the first zero crossing.
    std::vector<std::size_t> peaks;
    std::size_t lag = 1;
    while (lag < maxLag && nsdf[lag] > 0) ++lag;
    while (lag < maxLag) {
        while (lag < maxLag && nsdf[lag] <= 0) ++lag;
        std::size_t top = lag;
        while (lag < maxLag && nsdf[lag] > 0) {
            if (nsdf[lag] > nsdf[top]) top = lag;
            ++lag;
        }
        if (top < maxLag && top >= minLag) peaks.push_back(top);
    }
    if (peaks.empty()) return 0;
    double highest = 0;
    for (std::size_t p : peaks) highest = std::max(highest, nsdf[p]);
    std::size_t best = peaks.front();
    for (std::size_t p : peaks)
        if (nsdf[p] >= 0.9 * highest) {
            best = p;
            break;
        }
    double period = double(best);
    const double a = nsdf[best - 1], b = nsdf[best], c = nsdf[best + 1];
    const double denom = a - 2 * b + c;
    if (denom < 0) period += 0.5 * (a - c) / denom;
    return sampleRate / period;
}

// Strength of frequency `hz` in x[0, n) under a Hann window (a single DFT bin, by rotation).
inline double magnitudeAt(const float* x, std::size_t n, int sampleRate, double hz) {
    const double w = 2.0 * M_PI * hz / sampleRate, hw = 2.0 * M_PI / double(n);
    const double cw = std::cos(w), sw = std::sin(w), ch = std::cos(hw), sh = std::sin(hw);
    double re = 0, im = 0, c = 1, s = 0, hc = 1, hs = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double v = (0.5 - 0.5 * hc) * x[i];
        re += v * c;
        im += v * s;
        const double c2 = c * cw - s * sw;
        s = s * cw + c * sw;
        c = c2;
        const double hc2 = hc * ch - hs * sh;
        hs = hs * ch + hc * sh;
        hc = hc2;
    }
    return re * re + im * im;
}

// The fundamental near `coarseHz` (within 4 %), from the peak of the first partial, or of the
// second halved where the first is over 20 dB weaker (the lowest piano strings). The period of a
// piano's waveform runs up to 2 % short of its fundamental, because its upper partials are sharp
// (inharmonicity); the partial itself is exact.
inline double refineFundamental(const float* x, std::size_t n, int sampleRate, double coarseHz) {
    auto search = [&](int h) {
        double best = 0, bestMag = -1;
        for (double r = 0.96; r <= 1.04; r += 0.0002) {
            const double f = h * coarseHz * r;
            if (const double m = magnitudeAt(x, n, sampleRate, f); m > bestMag)
                bestMag = m, best = f;
        }
        return std::pair{best / h, bestMag};
    };
    const auto [f1, m1] = search(1);
    const auto [f2, m2] = search(2);
    return m1 * 100.0 >= m2 ? f1 : f2;
}

inline float peak(const std::vector<float>& x) {
    float p = 0;
    for (float v : x) p = std::max(p, std::fabs(v));
    return p;
}

// Left channel of interleaved stereo.
inline std::vector<float> leftChannel(const std::vector<float>& stereo) {
    std::vector<float> out(stereo.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = stereo[2 * i];
    return out;
}

// Frames at which the signal rises from below `quiet` (for at least `gap` frames) to above `loud`:
// the starts of separated bursts, backed up to the first frame above `quiet`.
inline std::vector<std::int64_t> burstOnsets(const std::vector<float>& mono, float loud = 0.05f,
                                             float quiet = 0.001f, std::size_t gap = 64) {
    std::vector<std::int64_t> out;
    std::size_t quietRun = gap;
    bool armed = true;
    for (std::size_t i = 0; i < mono.size(); ++i) {
        const float a = std::fabs(mono[i]);
        if (a < quiet) {
            if (++quietRun >= gap) armed = true;
            continue;
        }
        quietRun = 0;
        if (armed && a >= loud) {
            std::size_t s = i;
            while (s > 0 && std::fabs(mono[s - 1]) >= quiet) --s;
            out.push_back(static_cast<std::int64_t>(s));
            armed = false;
        }
    }
    return out;
}

// Note onsets in real piano audio: rises of the short-term energy of the signal's first
// difference (which stresses the hammer's attack over the ringing of earlier notes) over its
// level 20 to 30 ms before, so the attack's own few milliseconds of rise do not hide it.
inline std::vector<std::int64_t> energyOnsets(const std::vector<float>& mono, int sampleRate,
                                              double riseDb = 3.0, double floorDb = -60.0) {
    const auto hop = static_cast<std::size_t>(sampleRate / 400);  // 2.5 ms
    std::vector<double> energy;
    for (std::size_t start = 1; start + hop <= mono.size(); start += hop) {
        double e = 0;
        for (std::size_t i = start; i < start + hop; ++i) {
            const double d = double(mono[i]) - double(mono[i - 1]);
            e += d * d;
        }
        energy.push_back(10.0 * std::log10(e / double(hop) + 1e-20));
    }
    std::vector<std::int64_t> out;
    const std::size_t skip = 8, look = 4, refractory = 24;  // hops: 20 ms, 10 ms, 60 ms
    std::size_t last = 0;
    bool any = false;
    for (std::size_t k = skip + look; k < energy.size(); ++k) {
        double before = -1e9;
        for (std::size_t j = k - skip - look; j < k - skip; ++j)
            before = std::max(before, energy[j]);
        if (energy[k] > floorDb && energy[k] - before >= riseDb &&
            (!any || k - last >= refractory)) {
            out.push_back(static_cast<std::int64_t>(k * hop));
            last = k;
            any = true;
        }
    }
    return out;
}

}  // namespace audio_test
