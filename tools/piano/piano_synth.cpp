/*
 * Plays single piano keys through FluidSynth, measures how far each is off pitch and retunes the
 * synthesizer to cancel the error. openPiano sets up channel 0 with the soundfont's piano;
 * retuneKeys then records each key in its range with renderNote, has pitchErrorCents measure it
 * and installs the corrected pitches. The synthesizer is shared state: renderNote silences it when
 * done, and a tuning set once applies to what is played on that channel later. Samples ready to be
 * kept go out through writeFlac.
 */
#include "tools/piano/piano_synth.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace com::velut::tolvek::piano {

namespace {

constexpr int kVelocity = 100;
constexpr int kBlock = 480;              // 10 ms
constexpr int kWindowBlocks = 5;         // loudness measured over 50 ms
constexpr double kMaxHoldSeconds = 4.0;  // a held key, then the damper
constexpr double kMaxReleaseSeconds = 1.5;
constexpr double kHoldDecayDb = 40.0;     // released once this far below its loudest
constexpr double kSilenceDb = 90.0;       // the release ends this far below the loudest
constexpr double kQuietThreshold = 1e-3;  // -60 dB of the peak: none of this leads a key
constexpr double kRetuneAboveCents = 1.0;

double toDb(double power) {
    // The tiny addend keeps the logarithm finite: a power of zero gives -300 dB.
    return 10.0 * std::log10(power + 1e-30);
}

void quietLog(int level, const char* message, void*) {
    // FluidSynth numbers graver levels lower, so this lets panics and errors through and drops
    // warnings, information and debug output.
    if (level <= FLUID_ERR) std::fprintf(stderr, "fluidsynth: %s\n", message);
}

// Magnitude of frequency `hz` in x[from, from + n) under a Hann window (one DFT bin, by rotation).
double magnitudeAt(const std::vector<float>& x, std::size_t from, std::size_t n, double hz) {
    // Sine and cosine are computed once for the step between samples; the loop then turns two unit
    // vectors by that step, one for the tone and one for the window.
    const double w = 2.0 * M_PI * hz / kSampleRate;
    const double cw = std::cos(w), sw = std::sin(w);
    const double hw = 2.0 * M_PI / double(n);
    const double ch = std::cos(hw), sh = std::sin(hw);
    double re = 0, im = 0, c = 1, s = 0, hc = 1, hs = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double v = (0.5 - 0.5 * hc) * x[from + i];
        re += v * c;
        im += v * s;
        // The new cosine waits in c2 because the sine's update still needs the old one.
        const double c2 = c * cw - s * sw;
        s = s * cw + c * sw;
        c = c2;
        const double hc2 = hc * ch - hs * sh;
        hs = hs * ch + hc * sh;
        hc = hc2;
    }
    // No root is taken, so results are powers: a factor of 100 between two of them is 20 dB.
    return re * re + im * im;
}

// The cents (within +-60) at which harmonic `h` of `note` peaks, and its strength.
std::pair<double, double> harmonicPeak(const std::vector<float>& x, std::size_t from, std::size_t n,
                                       int note, int h) {
    // Note 69 is 440 Hz; the second harmonic of note 57, an octave lower, therefore lands on 440
    // Hz as well.
    const double f = h * 440.0 * std::pow(2.0, (note - 69) / 12.0);
    auto at = [&](double cents) {
        return magnitudeAt(x, from, n, f * std::pow(2.0, cents / 1200.0));
    };
    double best = -60, bestMag = -1;
    // A coarse pass of 31 probes finds the neighbourhood and a fine one of 33 settles it to a
    // quarter cent, where a single fine sweep would take 481.
    for (double c = -60; c <= 60; c += 4)
        if (double m = at(c); m > bestMag) bestMag = m, best = c;
    // The centre is fixed here because best moves during the fine pass.
    const double coarse = best;
    for (double c = coarse - 4; c <= coarse + 4; c += 0.25)
        if (double m = at(c); m > bestMag) bestMag = m, best = c;
    return {best, bestMag};
}

}  // namespace

Synth::~Synth() {
    // The synthesizer goes first, as it was built on the settings and they must outlive it. Either
    // may be null when openPiano gave up halfway.
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
}

std::unique_ptr<Synth> openPiano(const std::string& soundfont, const char* tool) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(soundfont, ec)) {
        std::fprintf(stderr, "%s: no soundfont at %s (Debian package fluid-soundfont-gm)\n", tool,
                     soundfont.c_str());
        return nullptr;
    }
    // The log functions hold for the whole process and are set before anything is created, so that
    // messages from the setup pass through quietLog too.
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, quietLog, nullptr);
    // Owned from here on, so each early return below frees what was made so far.
    auto s = std::make_unique<Synth>();
    s->settings = new_fluid_settings();
    fluid_settings_setnum(s->settings, "synth.sample-rate", kSampleRate);
    // With reverb or chorus on, their tails would ring past the damper and blur the levels that
    // renderNote goes by.
    fluid_settings_setint(s->settings, "synth.reverb.active", 0);
    fluid_settings_setint(s->settings, "synth.chorus.active", 0);
    fluid_settings_setnum(s->settings, "synth.gain", 1.0);
    s->synth = new_fluid_synth(s->settings);
    if (!s->synth) {
        std::fprintf(stderr, "%s: cannot create the synthesizer\n", tool);
        return nullptr;
    }
    fluid_synth_set_interp_method(s->synth, -1, FLUID_INTERP_HIGHEST);
    const int font = fluid_synth_sfload(s->synth, soundfont.c_str(), 1);
    // Bank 0, program 0 is the acoustic grand piano in General MIDI. It is selected on channel 0,
    // the one renderNote plays on.
    if (font == FLUID_FAILED || fluid_synth_program_select(s->synth, 0, font, 0, 0) != FLUID_OK) {
        std::fprintf(stderr, "%s: cannot load the piano of %s\n", tool, soundfont.c_str());
        return nullptr;
    }
    return s;
}

float peak(const std::vector<float>& x) {
    float p = 0;
    for (float s : x) p = std::max(p, std::fabs(s));
    return p;
}

std::vector<float> renderNote(fluid_synth_t* synth, int note) {
    std::vector<float> left(kBlock), right(kBlock), mono;
    std::vector<double> window;  // power of the last blocks
    double loudest = 0;
    // At 10 ms a block, that is at most 400 blocks held and 150 of release.
    const int maxHoldBlocks = static_cast<int>(kMaxHoldSeconds * kSampleRate / kBlock);
    const int maxReleaseBlocks = static_cast<int>(kMaxReleaseSeconds * kSampleRate / kBlock);
    auto block = [&]() {
        fluid_synth_write_float(synth, kBlock, left.data(), 0, 1, right.data(), 0, 1);
        double power = 0;
        for (int i = 0; i < kBlock; ++i) {
            const float m = 0.5f * (left[i] + right[i]);
            mono.push_back(m);
            power += double(m) * m;
        }
        // One cycle at 27.5 Hz takes 36 ms, longer than a block, so single blocks of a low key
        // would swing in level; the mean over five covers a whole cycle.
        window.push_back(power / kBlock);
        if (window.size() > kWindowBlocks) window.erase(window.begin());
        double mean = 0;
        for (double p : window) mean += p;
        mean /= static_cast<double>(window.size());
        loudest = std::max(loudest, mean);
        return toDb(loudest) - toDb(mean);  // how far below its loudest the key now is
    };

    fluid_synth_noteon(synth, 0, note, kVelocity);
    // The block is rendered before the test, and the key is held for at least six blocks, so the
    // window is full before a drop in level can release it.
    for (int b = 0; b < maxHoldBlocks; ++b)
        if (block() >= kHoldDecayDb && b >= kWindowBlocks) break;
    fluid_synth_noteoff(synth, 0, note);
    // The loudest level carries over from the held part, so the 90 dB count from the attack and
    // not from the release.
    for (int b = 0; b < maxReleaseBlocks; ++b)
        if (block() >= kSilenceDb) break;
    // Nothing of this key may ring into the next one.
    fluid_synth_all_sounds_off(synth, 0);
    // These 200 ms are rendered and dropped, which gives the voices time to end; they never reach
    // the note.
    for (int b = 0; b < 20; ++b)
        fluid_synth_write_float(synth, kBlock, left.data(), 0, 1, right.data(), 0, 1);

    // The attack should start at the first frame, so a tapped note is heard at once.
    const float quiet = peak(mono) * static_cast<float>(kQuietThreshold);
    // With a peak of 0.5, samples up to 0.0005 are cut from the front. In a silent note nothing
    // exceeds the threshold of zero, so the result is empty.
    mono.erase(mono.begin(), std::find_if(mono.begin(), mono.end(),
                                          [&](float s) { return std::fabs(s) > quiet; }));
    return mono;
}

// The lowest strings have almost no fundamental; there the second partial stands in for it.
double pitchErrorCents(const std::vector<float>& x, int note) {
    // The first 50 ms are skipped, as the hammer's noise has no steady pitch, and at most one
    // second after them is measured. The clamp keeps the subtraction below from wrapping on a
    // short note.
    const std::size_t from = std::min(x.size(), static_cast<std::size_t>(0.05 * kSampleRate));
    const std::size_t n = std::min(x.size() - from, static_cast<std::size_t>(1.0 * kSampleRate));
    // Less than 100 ms is too little to judge by, so the key counts as in tune and retuneKeys
    // leaves it alone.
    if (n < kSampleRate / 10) return 0;
    const auto [c1, m1] = harmonicPeak(x, from, n, note, 1);
    const auto [c2, m2] = harmonicPeak(x, from, n, note, 2);
    return m1 * 100.0 >= m2 ? c1 : c2;  // fundamental unless 20 dB under the octave partial
}

std::vector<double> retuneKeys(fluid_synth_t* synth, const char* tool) {
    std::vector<double> pitch(128);
    std::vector<double> correction(128, 0.0);
    // Pitches are in cents from key 0, so key 69 starts at 6900. Keys outside the measured range
    // keep these values.
    for (int k = 0; k < 128; ++k) pitch[static_cast<std::size_t>(k)] = 100.0 * k;
    for (int n = kFirstNote; n <= kLastNote; ++n) {
        // Measured while the synthesizer still has its own tuning; a second call would measure
        // keys already corrected. A key 69 found 7 cents sharp gets a correction of -7 and a pitch
        // of 6893.
        const double error = pitchErrorCents(renderNote(synth, n), n);
        if (std::fabs(error) > kRetuneAboveCents) correction[static_cast<std::size_t>(n)] = -error;
        pitch[static_cast<std::size_t>(n)] += correction[static_cast<std::size_t>(n)];
    }
    // The first call stores the table as tuning 0 of bank 0 and the second puts channel 0 on it;
    // without the second, notes would keep their old pitch.
    if (fluid_synth_activate_key_tuning(synth, 0, 0, "equal temperament", pitch.data(), 1) !=
            FLUID_OK ||
        fluid_synth_activate_tuning(synth, 0, 0, 0, 1) != FLUID_OK) {
        std::fprintf(stderr, "%s: cannot retune the keys\n", tool);
        return {};
    }
    return correction;
}

bool writeFlac(const std::filesystem::path& path, const std::vector<float>& samples, int channels,
               const char* tool) {
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "%s: cannot create %s: %s\n", tool, path.c_str(),
                     sf_strerror(nullptr));
        return false;
    }
    // Samples of several channels lie interleaved, so 4800 of them in stereo are 2400 frames. The
    // channel count must not be zero.
    const auto frames =
        static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels));
    const bool ok = sf_writef_float(file, samples.data(), frames) == frames;
    // Closing comes first in the condition, so the file is closed even after a short write.
    // Closing can fail too, as it writes out what is still buffered.
    if (sf_close(file) != 0 || !ok) {
        std::fprintf(stderr, "%s: cannot write %s\n", tool, path.c_str());
        return false;
    }
    return true;
}

}  // namespace com::velut::tolvek::piano
