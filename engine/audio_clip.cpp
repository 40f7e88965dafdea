/*
 * Decodes a whole sound file into memory in one go. The file's header is checked before any buffer
 * is sized from it, then the encoding decides whether the frames go to the 16-bit or the float
 * vector; the other one stays empty.
 */
#include "engine/audio_clip.h"

#include <sndfile.h>

namespace engine {

namespace {
// A piano sample is a few seconds; anything past ten minutes is not a clip we should hold in
// memory.
constexpr sf_count_t kMaxSeconds = 600;

// Encodings that carry no more than 16 bits a sample: they decode to 16-bit PCM without loss.
bool fitsIn16Bits(int format) {
    // The mask drops the container and byte-order bits, so only the sample encoding is compared.
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_ULAW:
        case SF_FORMAT_ALAW:
        case SF_FORMAT_IMA_ADPCM:
        case SF_FORMAT_MS_ADPCM:
            return true;
        default:
            return false;
    }
}
}  // namespace

std::vector<float> AudioClip::toFloat() const {
    if (!is16Bit()) return samples;
    std::vector<float> out(pcm16.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(pcm16[i]) * kPcm16Scale;
    return out;
}

std::shared_ptr<const AudioClip> AudioClip::loadFile(const std::filesystem::path& path,
                                                     std::string* error) {
    auto fail = [&](std::string why) -> std::shared_ptr<const AudioClip> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // A failed open leaves no handle to ask, so the null one gives the library's last open error.
    if (!file) return fail(sf_strerror(nullptr));
    // Closes the file on every return below, the failures included.
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> closer(file, sf_close);
    if (info.channels < 1 || info.channels > 8 || info.samplerate < 1000 ||
        info.samplerate > 384000)
        return fail("unsupported channel count or sample rate in " + path.string());
    // At 48000 Hz the limit is 28,800,000 frames.
    if (info.frames < 0 || info.frames > kMaxSeconds * info.samplerate)
        return fail("unsupported length of " + path.string());
    auto clip = std::make_shared<AudioClip>();
    clip->name = path.stem().string();
    clip->sampleRate = info.samplerate;
    clip->channels = info.channels;
    const auto wanted = static_cast<std::size_t>(info.frames) * info.channels;
    sf_count_t got = 0;
    if (fitsIn16Bits(info.format)) {
        clip->pcm16.resize(wanted);
        got = sf_readf_short(file, clip->pcm16.data(), info.frames);
        // The header may promise more than the file decodes to. Cutting the buffer keeps frames()
        // and length() true: 1000 stereo frames read leave 2000 values.
        if (got >= 0 && got < info.frames) {
            clip->pcm16.resize(static_cast<std::size_t>(got) * info.channels);
            clip->pcm16.shrink_to_fit();
        }
    } else {
        clip->samples.resize(wanted);
        got = sf_readf_float(file, clip->samples.data(), info.frames);
        if (got >= 0 && got < info.frames) {
            clip->samples.resize(static_cast<std::size_t>(got) * info.channels);
            clip->samples.shrink_to_fit();
        }
    }
    // A header with zero frames is accepted and yields an empty clip.
    if (got < 0 || (got == 0 && info.frames > 0)) return fail("could not decode " + path.string());
    return clip;
}

}  // namespace engine
