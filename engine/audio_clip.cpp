#include "engine/audio_clip.h"

#include <sndfile.h>

namespace engine {

namespace {
// A piano sample is a few seconds; anything past ten minutes is not a clip we should hold in
// memory.
constexpr sf_count_t kMaxSeconds = 600;
}  // namespace

std::shared_ptr<const AudioClip> AudioClip::loadFile(const std::filesystem::path& path,
                                                     std::string* error) {
    auto fail = [&](std::string why) -> std::shared_ptr<const AudioClip> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return fail(sf_strerror(nullptr));
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> closer(file, sf_close);
    if (info.channels < 1 || info.channels > 8 || info.samplerate < 1000 ||
        info.samplerate > 384000)
        return fail("unsupported channel count or sample rate in " + path.string());
    if (info.frames < 0 || info.frames > kMaxSeconds * info.samplerate)
        return fail("unsupported length of " + path.string());
    auto clip = std::make_shared<AudioClip>();
    clip->name = path.stem().string();
    clip->sampleRate = info.samplerate;
    clip->channels = info.channels;
    clip->samples.resize(static_cast<std::size_t>(info.frames) * info.channels);
    const sf_count_t got = sf_readf_float(file, clip->samples.data(), info.frames);
    if (got < 0 || (got == 0 && info.frames > 0)) return fail("could not decode " + path.string());
    clip->samples.resize(static_cast<std::size_t>(got) * info.channels);
    return clip;
}

}  // namespace engine
