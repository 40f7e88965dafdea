// The mixer of the page's audio worklet: a small WebAssembly module of its own (the worklet cannot
// share the game's memory), built from the engine's own mixer and the far side of its link
// (engine/mixer_link.h). web/mixer_worklet.js instantiates it from bytes the page posts and calls
// these functions on Web Audio's thread: the clips and commands the page sends, one render per
// quantum, and what to publish back.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/audio_clip.h"
#include "engine/mixer_link.h"

namespace {

struct Far {
    std::optional<engine::FarMixer> mixer;
    std::vector<double> commands;
    std::vector<float> out;
    std::vector<double> publication;
};

Far& far() {
    static Far f;
    return f;
}

}  // namespace

extern "C" {

// The page's Mixer was carried here when it had rendered `firstFrame` frames.
__attribute__((export_name("far_start"))) void far_start(int sampleRate, double firstFrame) {
    far().mixer.emplace(sampleRate, static_cast<std::int64_t>(firstFrame));
}

// A clip's samples go to the returned place (16-bit or float, interleaved): frames * channels.
__attribute__((export_name("far_clip"))) void* far_clip(std::uint32_t id, int sampleRate,
                                                        int channels, int frames, int pcm16) {
    Far& f = far();
    if (!f.mixer || channels < 1 || frames < 1 || sampleRate < 1) return nullptr;
    auto clip = std::make_shared<engine::AudioClip>();
    clip->sampleRate = sampleRate;
    clip->channels = channels;
    const auto count = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels);
    void* data = nullptr;
    if (pcm16) {
        clip->pcm16.resize(count);
        data = clip->pcm16.data();
    } else {
        clip->samples.resize(count);
        data = clip->samples.data();
    }
    f.mixer->addClip(id, std::move(clip));
    return data;
}

__attribute__((export_name("far_forget"))) void far_forget(std::uint32_t id) {
    if (far().mixer) far().mixer->forgetClip(id);
}

// Where the page's command words go before far_apply.
__attribute__((export_name("far_commands"))) double* far_commands(int words) {
    far().commands.resize(static_cast<std::size_t>(words > 0 ? words : 0));
    return far().commands.data();
}

__attribute__((export_name("far_apply"))) void far_apply() {
    Far& f = far();
    if (f.mixer) f.mixer->apply(f.commands.data(), f.commands.size());
}

// One quantum of the mix, interleaved stereo.
__attribute__((export_name("far_render"))) float* far_render(int frames) {
    Far& f = far();
    f.out.assign(static_cast<std::size_t>(frames > 0 ? frames : 0) * engine::Mixer::kChannels,
                 0.0f);
    if (f.mixer) f.mixer->render(f.out.data(), frames);
    return f.out.data();
}

// What changed since the last call, into far_publication(); 1 when a voice started or ended.
__attribute__((export_name("far_publish"))) int far_publish() {
    Far& f = far();
    if (!f.mixer) return 0;
    return f.mixer->publish(f.publication) ? 1 : 0;
}
__attribute__((export_name("far_publication"))) const double* far_publication() {
    return far().publication.data();
}
__attribute__((export_name("far_publication_words"))) int far_publication_words() {
    return static_cast<int>(far().publication.size());
}

}  // extern "C"
