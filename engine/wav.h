#pragma once
// Writes interleaved float audio to a 16-bit PCM WAV file (through libsndfile).
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// False (and *error set) when the file cannot be written. Samples outside [-1, 1] are clipped.
bool writeWav(const std::filesystem::path& path, const float* interleaved, std::size_t frames,
              int channels, int sampleRate, std::string* error = nullptr);
inline bool writeWav(const std::filesystem::path& path, const std::vector<float>& interleaved,
                     int channels, int sampleRate, std::string* error = nullptr) {
    return writeWav(path, interleaved.data(), channels > 0 ? interleaved.size() / channels : 0,
                    channels, sampleRate, error);
}

}  // namespace engine
