// tolvek-render-music MIDI OUT.flac [--soundfont FILE]
//
// Plays a MIDI file on the game's piano (tools/piano/piano_synth.h) as a loop for the background
// music. One pass is the file's notes, rounded up to whole bars; the sustain pedal is lifted at
// every bar line and pressed again 60 ms later, as a pianist changes it with the harmony. The
// pass is played three times and the second is kept: it begins with the last bar of the first
// pass still ringing under its damper, exactly as the clip sounds when it wraps around, so the
// loop needs no trim or fade at its seam. The third pass checks that: it must repeat the second.
// Mono, 48 kHz, 16-bit FLAC, its peak at -12 dBFS so it stays under the tiles' notes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "song/MidiFile.h"
#include "tools/piano/piano_synth.h"

namespace fs = std::filesystem;
using com::velut::tolvek::MidiFile;
using com::velut::tolvek::MidiReadError;
using namespace com::velut::tolvek::piano;

namespace {

constexpr const char* kTool = "tolvek-render-music";
constexpr double kPeakDbfs = -12.0;
constexpr double kPedalChangeSeconds = 0.06;  // from lifting the pedal to pressing it again
constexpr int kSustainPedal = 64;
// FluidSynth starts notes on 64-frame boundaries of its own: a pass of a whole number of them
// makes every pass sound the same.
constexpr std::int64_t kSynthBlock = 64;
constexpr int kPasses = 3;
constexpr int kKeptPass = 1;
// The third pass may differ from the second only by rounding in the synthesizer's sums.
constexpr double kMostRepeatError = 1e-4;

struct Event {
    enum Kind { PedalUp, NoteOff, NoteOn, PedalDown };  // the order at one frame
    std::int64_t frame = 0;
    Kind kind = NoteOn;
    int key = 0;
    int velocity = 0;
};

std::int64_t frameAt(double seconds) {
    return std::llround(seconds * kSampleRate);
}

std::optional<MidiFile> readMidi(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes;
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), {});
    if (!in.is_open() || in.bad() || bytes.size() > com::velut::tolvek::kMaxMidiFileBytes) {
        std::fprintf(stderr, "%s: cannot read %s\n", kTool, path.c_str());
        return std::nullopt;
    }
    MidiReadError error;
    std::optional<MidiFile> midi = com::velut::tolvek::readMidiFile(bytes, &error);
    if (!midi)
        std::fprintf(stderr, "%s: %s: %s (byte %zu)\n", kTool, path.c_str(), error.message.c_str(),
                     error.offset);
    return midi;
}

// Every pass's notes and pedal changes, in the order they are played.
std::vector<Event> playEvents(const MidiFile& midi, std::int64_t passTicks, int bars,
                              std::int64_t passFrames) {
    std::vector<Event> events;
    const std::int64_t barTicks = passTicks / bars;
    for (int pass = 0; pass < kPasses; ++pass) {
        const std::int64_t offset = pass * passFrames;
        for (int bar = 0; bar < bars; ++bar) {
            const double at = midi.secondsAt(bar * barTicks);
            events.push_back({offset + frameAt(at), Event::PedalUp, 0, 0});
            events.push_back({offset + frameAt(at + kPedalChangeSeconds), Event::PedalDown, 0, 0});
        }
        for (const auto& n : midi.notes) {
            events.push_back(
                {offset + frameAt(midi.secondsAt(n.startTick)), Event::NoteOn, n.key, n.velocity});
            events.push_back(
                {offset + frameAt(midi.secondsAt(n.endTick)), Event::NoteOff, n.key, 0});
        }
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.frame != b.frame ? a.frame < b.frame : a.kind < b.kind;
    });
    return events;
}

// Plays the events into a mono mix of `frames` frames.
std::vector<float> play(fluid_synth_t* synth, const std::vector<Event>& events,
                        std::int64_t frames) {
    std::vector<float> mono;
    mono.reserve(static_cast<std::size_t>(frames));
    std::vector<float> left, right;
    auto renderTo = [&](std::int64_t frame) {
        const std::int64_t n = std::min(frame, frames) - static_cast<std::int64_t>(mono.size());
        if (n <= 0) return;
        left.assign(static_cast<std::size_t>(n), 0.0f);
        right.assign(static_cast<std::size_t>(n), 0.0f);
        fluid_synth_write_float(synth, static_cast<int>(n), left.data(), 0, 1, right.data(), 0, 1);
        for (std::int64_t i = 0; i < n; ++i)
            mono.push_back(
                0.5f * (left[static_cast<std::size_t>(i)] + right[static_cast<std::size_t>(i)]));
    };
    for (const Event& e : events) {
        if (e.frame >= frames) break;
        renderTo(e.frame);
        switch (e.kind) {
            case Event::PedalUp:
                fluid_synth_cc(synth, 0, kSustainPedal, 0);
                break;
            case Event::PedalDown:
                fluid_synth_cc(synth, 0, kSustainPedal, 127);
                break;
            case Event::NoteOn:
                fluid_synth_noteon(synth, 0, e.key, e.velocity);
                break;
            case Event::NoteOff:
                fluid_synth_noteoff(synth, 0, e.key);
                break;
        }
    }
    renderTo(frames);
    return mono;
}

double dbfs(double amplitude) {
    return 20.0 * std::log10(amplitude + 1e-12);
}

double rms(const std::vector<float>& x, std::size_t from, std::size_t n) {
    double sum = 0;
    for (std::size_t i = from; i < from + n; ++i) sum += double(x[i]) * x[i];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    std::string soundfont = kDefaultSoundfont;
    bool usage = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--soundfont" && i + 1 < argc)
            soundfont = argv[++i];
        else if (!a.empty() && a[0] != '-')
            files.push_back(a);
        else
            usage = true;
    }
    if (usage || files.size() != 2) {
        std::fprintf(stderr,
                     "usage: tolvek-render-music MIDI OUT.flac [--soundfont FILE]\n"
                     "plays MIDI on the game's piano as a seamless loop of whole bars\n");
        return 2;
    }
    const fs::path midiPath = files[0], outPath = files[1];
    const std::optional<MidiFile> midi = readMidi(midiPath);
    if (!midi) return 1;
    std::int64_t lastTick = 0;
    for (const auto& n : midi->notes) lastTick = std::max(lastTick, n.endTick);
    const std::int64_t barTicks = std::int64_t(midi->ticksPerQuarter) * 4 *
                                  midi->timeSignatureNumerator /
                                  std::max(1, midi->timeSignatureDenominator);
    if (midi->notes.empty() || barTicks <= 0) {
        std::fprintf(stderr, "%s: %s has no notes or no bar length\n", kTool, midiPath.c_str());
        return 1;
    }
    const int bars = static_cast<int>((lastTick + barTicks - 1) / barTicks);
    const std::int64_t passTicks = bars * barTicks;
    const std::int64_t passFrames =
        (frameAt(midi->secondsAt(passTicks)) + kSynthBlock / 2) / kSynthBlock * kSynthBlock;

    const std::unique_ptr<Synth> s = openPiano(soundfont, kTool);
    if (!s || retuneKeys(s->synth, kTool).empty()) return 1;
    std::printf("Playing %s: %d bars, %.2f s a pass, on the piano of %s\n", midiPath.c_str(), bars,
                double(passFrames) / kSampleRate, soundfont.c_str());
    std::fflush(stdout);
    // The tuning pass left nothing sounding; the music starts from silence.
    const std::vector<float> all =
        play(s->synth, playEvents(*midi, passTicks, bars, passFrames), kPasses * passFrames);

    const auto n = static_cast<std::size_t>(passFrames);
    std::vector<float> loop(all.begin() + kKeptPass * n, all.begin() + (kKeptPass + 1) * n);
    const float loudest = peak(loop);
    if (!(loudest > 0)) {
        std::fprintf(stderr, "%s: the soundfont rendered silence\n", kTool);
        return 1;
    }
    double repeatError = 0;
    for (std::size_t i = 0; i < n; ++i)
        repeatError =
            std::max(repeatError, double(std::fabs(all[(kKeptPass + 1) * n + i] - loop[i])));
    repeatError /= loudest;
    if (repeatError > kMostRepeatError) {
        std::fprintf(stderr, "%s: the passes differ by %.1f dB of the peak: the loop would click\n",
                     kTool, dbfs(repeatError));
        return 1;
    }
    const float gain = static_cast<float>(std::pow(10.0, kPeakDbfs / 20.0)) / loudest;
    for (float& v : loop) v *= gain;

    std::error_code ec;
    fs::create_directories(outPath.parent_path(), ec);
    if (ec) {
        std::fprintf(stderr, "%s: cannot create %s: %s\n", kTool, outPath.parent_path().c_str(),
                     ec.message().c_str());
        return 1;
    }
    if (!writeFlac(outPath, loop, 1, kTool)) return 1;
    const std::size_t tenth = kSampleRate / 10;
    std::printf(
        "Wrote %s: %.2f s, peak %.1f dBFS, loudness %.1f dBFS; at the seam %.1f dBFS before and "
        "%.1f after it, the passes repeat within %.1f dB of the peak\n",
        outPath.c_str(), double(n) / kSampleRate, dbfs(peak(loop)), dbfs(rms(loop, 0, n)),
        dbfs(rms(loop, n - tenth, tenth)), dbfs(rms(loop, 0, tenth)), dbfs(repeatError));
    return 0;
}
