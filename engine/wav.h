#pragma once
// Writes interleaved float audio to a 16-bit PCM WAV file (through libsndfile): all at once, or
// streamed as it is rendered, so a long render never has to be held in memory.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct sf_private_tag;  // libsndfile's SNDFILE

namespace engine {

// Samples go to the file at every write; the header's lengths are fixed up when it is closed.
// Samples outside [-1, 1] are clipped.
class WavWriter {
  public:
    WavWriter() = default;
    ~WavWriter();  // closes, as close() does
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates (or truncates) the file. False (and *error set) when it cannot be created.
    bool open(const std::filesystem::path& path, int channels, int sampleRate,
              std::string* error = nullptr);
    bool isOpen() const { return file_ != nullptr; }
    // False once any write has failed; what follows a failed write is dropped.
    bool write(const float* interleaved, std::size_t frames);
    std::int64_t framesWritten() const { return frames_; }
    // Fixes up the header and closes. False (and *error set) when a write or the close failed.
    bool close(std::string* error = nullptr);

  private:
    sf_private_tag* file_ = nullptr;
    std::filesystem::path path_;
    int channels_ = 0;
    std::int64_t frames_ = 0;
    bool failed_ = false;
};

// False (and *error set) when the file cannot be written.
bool writeWav(const std::filesystem::path& path, const float* interleaved, std::size_t frames,
              int channels, int sampleRate, std::string* error = nullptr);
inline bool writeWav(const std::filesystem::path& path, const std::vector<float>& interleaved,
                     int channels, int sampleRate, std::string* error = nullptr) {
    return writeWav(path, interleaved.data(), channels > 0 ? interleaved.size() / channels : 0,
                    channels, sampleRate, error);
}

}  // namespace engine
