// tolvek-render-piano OUTDIR [--soundfont FILE]
//
// Renders the 88 piano samples the game plays, OUTDIR/Piano/21.flac ... OUTDIR/Piano/108.flac:
// acoustic grand (program 0) of a General MIDI soundfont, no reverb or chorus, one velocity, mono,
// 48 kHz, 16-bit FLAC. Every key is held until it has decayed 40 dB (at most 4 s, as a pianist
// holding the key; the low keys ring that long), then released so the damper ends it. Each
// sample ends 10 ms after its decay has fallen 60 dB below its peak, faded over those 10 ms so it
// does not end in a click: what rings on under that level is not heard over a song, yet the game
// would hold it in memory for every key (and high keys ring for far less than low ones).
// All notes share one gain, so the keys keep their natural balance. The soundfont's sample zones
// are each tuned a little off (from -10 to +26 cents), so every key is measured and retuned to
// equal temperament before the final render.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tools/piano/piano_synth.h"

namespace fs = std::filesystem;
using namespace com::velut::tolvek::piano;

namespace {

constexpr const char* kTool = "tolvek-render-piano";
constexpr double kQuietThreshold = 1e-3;  // -60 dB of the peak: none of this ends a key
constexpr double kFadeSeconds = 0.010;
constexpr double kTargetPeak = 0.891;  // -1 dBFS for the loudest key

// Ends a key a fade after its last sample above -60 dB of its peak; the fade lies under that
// level, so what is heard stays as it was and the sample does not end in a click.
void endWhereSilent(std::vector<float>& mono) {
    const float quiet = peak(mono) * static_cast<float>(kQuietThreshold);
    const auto last =
        std::find_if(mono.rbegin(), mono.rend(), [&](float s) { return std::fabs(s) > quiet; });
    const auto fade = static_cast<std::size_t>(kFadeSeconds * kSampleRate);
    mono.resize(std::min(mono.size(), static_cast<std::size_t>(mono.rend() - last) + fade));
    const std::size_t n = std::min(fade, mono.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double x = double(i + 1) / double(n + 1);  // 1 -> 0 over the tail, raised cosine
        mono[mono.size() - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(M_PI * x));
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir;
    std::string soundfont = kDefaultSoundfont;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--soundfont" && i + 1 < argc) {
            soundfont = argv[++i];
        } else if (!a.empty() && a[0] != '-' && outDir.empty()) {
            outDir = a;
        } else {
            outDir.clear();
            break;
        }
    }
    if (outDir.empty()) {
        std::fprintf(stderr,
                     "usage: tolvek-render-piano OUTDIR [--soundfont FILE]\n"
                     "writes OUTDIR/Piano/21.flac ... OUTDIR/Piano/108.flac\n");
        return 2;
    }
    const std::unique_ptr<Synth> s = openPiano(soundfont, kTool);
    if (!s) return 1;
    std::error_code ec;
    const fs::path dir = fs::path(outDir) / "Piano";
    fs::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "tolvek-render-piano: cannot create %s: %s\n", dir.c_str(),
                     ec.message().c_str());
        return 1;
    }

    std::printf("Rendering %d piano samples from %s\n", kLastNote - kFirstNote + 1,
                soundfont.c_str());
    // First pass: measure each key's tuning.
    std::printf("Measuring the tuning of each key\n");
    std::fflush(stdout);
    const std::vector<double> correction = retuneKeys(s->synth, kTool);
    if (correction.empty()) return 1;
    // Second pass: the samples, in tune.
    std::vector<std::vector<float>> notes;
    float loudest = 0;
    for (int n = kFirstNote; n <= kLastNote; ++n) {
        notes.push_back(renderNote(s->synth, n));
        endWhereSilent(notes.back());
        for (float v : notes.back()) loudest = std::max(loudest, std::fabs(v));
    }
    if (!(loudest > 0)) {
        std::fprintf(stderr, "tolvek-render-piano: the soundfont rendered silence\n");
        return 1;
    }
    // One gain for every key keeps their balance.
    const float gain = static_cast<float>(kTargetPeak) / loudest;
    double totalSeconds = 0;
    for (int n = kFirstNote; n <= kLastNote; ++n) {
        auto& samples = notes[static_cast<std::size_t>(n - kFirstNote)];
        for (float& v : samples) v *= gain;
        const fs::path path = dir / (std::to_string(n) + ".flac");
        if (!writeFlac(path, samples, 1, kTool)) return 1;
        const double seconds = double(samples.size()) / kSampleRate;
        totalSeconds += seconds;
        std::printf(
            "[%2d/%d] Piano/%d.flac  %.2f s  peak %.1f dBFS  retuned %+.1f cents  now %+.1f\n",
            n - kFirstNote + 1, kLastNote - kFirstNote + 1, n, seconds,
            20.0 * std::log10(peak(samples)), correction[static_cast<std::size_t>(n)],
            pitchErrorCents(samples, n));
        std::fflush(stdout);
    }
    std::printf("Wrote %d samples, %.1f s of sound (%.1f MB as 16-bit PCM), to %s\n",
                kLastNote - kFirstNote + 1, totalSeconds, totalSeconds * kSampleRate * 2 / 1e6,
                dir.c_str());
    return 0;
}
