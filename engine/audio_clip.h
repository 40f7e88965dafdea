#pragma once
// Decoded PCM of one sound, shared between the main thread and the mixer (read-only once made).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    static constexpr float kPcm16Scale = 1.0f / 32768.0f;

    std::string name;
    int sampleRate = 48000;
    int channels = 1;
    // The sound, interleaved, in one of two forms. Files of 16 bits or fewer decode to `pcm16`
    // (half the memory of float, and exactly what the file holds); the mixer scales it as it
    // mixes. Sounds made in code, and files of more than 16 bits, use `samples`, in -1..1.
    // `pcm16` is the one played whenever it holds anything.
    std::vector<std::int16_t> pcm16;
    std::vector<float> samples;

    bool is16Bit() const { return !pcm16.empty(); }
    std::size_t sampleCount() const { return is16Bit() ? pcm16.size() : samples.size(); }
    std::size_t frames() const { return channels > 0 ? sampleCount() / channels : 0; }
    double length() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0.0; }
    // Memory the sound takes, in whichever form.
    std::size_t bytes() const {
        return pcm16.size() * sizeof(std::int16_t) + samples.size() * sizeof(float);
    }
    // Interleaved sample `i` in -1..1, whichever form holds it.
    float sample(std::size_t i) const {
        return is16Bit() ? static_cast<float>(pcm16[i]) * kPcm16Scale : samples[i];
    }
    // Every sample in -1..1 (a copy, for measuring a sound).
    std::vector<float> toFloat() const;

    // Decodes WAV, FLAC or Ogg through libsndfile; none (and *error set) when it cannot.
    static std::shared_ptr<const AudioClip> loadFile(const std::filesystem::path& path,
                                                     std::string* error = nullptr);
};

}  // namespace engine
