/*
 * Turns a sound file into one in-memory clip of interleaved samples, by one of two loaders chosen
 * at compile time. With libsndfile, encodings of up to 16 bits land in `pcm16` and the others in
 * `samples`; without it, the code walks the chunks of a WAV file itself and fills only `pcm16`.
 * Either loader builds the clip privately and hands it out as const once it is filled. A failure
 * returns null and puts the reason in `error` if the caller gave one.
 */
#include "engine/audio_clip.h"

#if __has_include(<sndfile.h>)
#include <sndfile.h>
#define TOLVEK_SNDFILE 1
#else
#include <cstring>
#include <fstream>
#include <iterator>
#endif

namespace engine {

// Returns a copy in either form. 16-bit values are scaled by 1/32768, so -32768 becomes -1 and
// 16384 becomes 0.5.
std::vector<float> AudioClip::toFloat() const {
    if (!is16Bit()) return samples;
    std::vector<float> out(pcm16.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(pcm16[i]) * kPcm16Scale;
    return out;
}

#ifdef TOLVEK_SNDFILE

namespace {
// A piano sample is a few seconds; anything past ten minutes is not a clip we should hold in
// memory.
constexpr sf_count_t kMaxSeconds = 600;

// Encodings that carry no more than 16 bits a sample: they decode to 16-bit PCM without loss.
bool fitsIn16Bits(int format) {
    // The mask drops the container and byte-order bits, so the same encoding matches whether it
    // sits in a WAV or another container.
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

std::shared_ptr<const AudioClip> AudioClip::loadFile(const std::filesystem::path& path,
                                                     std::string* error) {
    auto fail = [&](std::string why) -> std::shared_ptr<const AudioClip> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // With no handle to ask, a null argument fetches the error of the failed open.
    if (!file) return fail(sf_strerror(nullptr));
    // Closes the file on every return below, the failures included.
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> closer(file, sf_close);
    if (info.channels < 1 || info.channels > 8 || info.samplerate < 1000 ||
        info.samplerate > 384000)
        return fail("unsupported channel count or sample rate in " + path.string());
    // The limit grows with the rate: at 48000 Hz it is 28,800,000 frames. Checking before the
    // buffers are sized keeps a header's claim from driving a huge allocation.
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
        // The decoder may deliver fewer frames than the header promised. The tail is cut off so
        // that the clip's length, which follows from the vector's size, covers decoded sound only.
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
    // A file that declares no frames still loads, as an empty clip; getting nothing from one that
    // declares some is a failure.
    if (got < 0 || (got == 0 && info.frames > 0)) return fail("could not decode " + path.string());
    return clip;
}

#else

// Without libsndfile (the browser, where the page decodes compressed sounds itself and leaves them
// at the same path): 16-bit PCM WAV only.
std::shared_ptr<const AudioClip> AudioClip::loadFile(const std::filesystem::path& path,
                                                     std::string* error) {
    auto fail = [&](std::string why) -> std::shared_ptr<const AudioClip> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("could not open " + path.string());
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // Little-endian reads; the bytes 44 AC (hex) give 44100. The unsigned char cast stops bytes
    // from 80 up from sign-extending. Callers check the bounds first.
    auto u16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail(path.string() + " is no WAV file");
    auto clip = std::make_shared<AudioClip>();
    clip->name = path.stem().string();
    bool format = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::size_t size = u32(at + 4), body = at + 8;
        // A chunk that claims more bytes than remain ends the walk, and the load fails below.
        if (body + size > bytes.size()) break;
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16) {
            if (u16(body) != 1 || u16(body + 14) != 16)
                return fail(path.string() + " is not 16-bit PCM");
            clip->channels = static_cast<int>(u16(body + 2));
            clip->sampleRate = static_cast<int>(u32(body + 4));
            format = true;
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0 && format) {
            if (clip->channels < 1 || clip->channels > 8 || clip->sampleRate < 1000)
                return fail("unsupported channel count or sample rate in " + path.string());
            // Halving drops an odd last byte, so the copy stays within the chunk.
            clip->pcm16.resize(size / 2);
            std::memcpy(clip->pcm16.data(), bytes.data() + body, clip->pcm16.size() * 2);
            return clip;
        }
        // Chunks are padded to an even length: a 5-byte body at 20 puts the next header at 26.
        at = body + size + (size & 1);
    }
    return fail("could not decode " + path.string());
}

#endif

}  // namespace engine
