#pragma once
// Decoded PCM of one sound, shared between the main thread and the mixer (read-only once made).
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    std::string name;
    int sampleRate = 48000;
    int channels = 1;
    std::vector<float> samples;  // interleaved, -1..1

    std::size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
    double length() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0.0; }

    // Decodes WAV, FLAC or Ogg through libsndfile; none (and *error set) when it cannot.
    static std::shared_ptr<const AudioClip> loadFile(const std::filesystem::path& path,
                                                     std::string* error = nullptr);
};

}  // namespace engine
