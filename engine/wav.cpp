#include "engine/wav.h"

#include <sndfile.h>

namespace engine {

bool writeWav(const std::filesystem::path& path, const float* interleaved, std::size_t frames,
              int channels, int sampleRate, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (channels < 1 || sampleRate <= 0) return fail("bad channel count or sample rate");
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return fail("could not create " + path.string() + ": " + sf_strerror(nullptr));
    // Clip instead of wrapping around when a float sample is out of range.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const auto want = static_cast<sf_count_t>(frames);
    const sf_count_t wrote = frames ? sf_writef_float(file, interleaved, want) : 0;
    const int closed = sf_close(file);
    if (wrote != want || closed != 0) return fail("could not write " + path.string());
    return true;
}

}  // namespace engine
