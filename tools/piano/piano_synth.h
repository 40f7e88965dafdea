#pragma once
// The piano the game's sounds are rendered with: the acoustic grand (program 0) of a General MIDI
// soundfont through FluidSynth, 48 kHz, no reverb or chorus, every key retuned to equal
// temperament. tolvek-render-piano makes the 88 samples with it, tolvek-render-music the
// background music, so both sound like the same instrument.
#include <fluidsynth.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace com::velut::tolvek::piano {

constexpr int kSampleRate = 48000;
constexpr int kFirstNote = 21;
constexpr int kLastNote = 108;
constexpr const char* kDefaultSoundfont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

struct Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    Synth() = default;
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;
    ~Synth();
};

// The piano of `soundfont`, not yet retuned. None (and a line on stderr, led by `tool`) when the
// soundfont is missing or has no piano.
std::unique_ptr<Synth> openPiano(const std::string& soundfont, const char* tool);

// One key at velocity 100: held until it has decayed 40 dB below its loudest moment (at most
// 4 s), then released until silence; the mono mix, starting at the attack.
std::vector<float> renderNote(fluid_synth_t* synth, int note);

// How far the key's fundamental in `x` sits from equal temperament, in cents.
double pitchErrorCents(const std::vector<float>& x, int note);

// Measures every key from kFirstNote to kLastNote and retunes the synthesizer so each sounds at
// equal temperament. The corrections applied, in cents, by MIDI key (128 of them); empty (and a
// line on stderr) when the tuning could not be set.
std::vector<double> retuneKeys(fluid_synth_t* synth, const char* tool);

float peak(const std::vector<float>& x);

// 16-bit FLAC at kSampleRate, interleaved `channels`. False (and a line on stderr) on failure.
bool writeFlac(const std::filesystem::path& path, const std::vector<float>& samples, int channels,
               const char* tool);

}  // namespace com::velut::tolvek::piano
