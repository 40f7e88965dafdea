#include "engine/audio_clip.h"

#include <sndfile.h>

namespace engine {

std::shared_ptr<const AudioClip> AudioClip::loadFile(const std::filesystem::path& path,
                                                     std::string* error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        if (error) *error = sf_strerror(nullptr);
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = path.stem().string();
    clip->sampleRate = info.samplerate;
    clip->channels = info.channels;
    clip->samples.resize(static_cast<std::size_t>(info.frames) * info.channels);
    sf_count_t got = sf_readf_float(file, clip->samples.data(), info.frames);
    sf_close(file);
    if (got < 0) {
        if (error) *error = "could not decode " + path.string();
        return nullptr;
    }
    clip->samples.resize(static_cast<std::size_t>(got) * info.channels);
    return clip;
}

}  // namespace engine
