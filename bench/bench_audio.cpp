// The piano's sound path, measured, and beside it SDL_mixer playing the same samples through its
// chunk API and FluidSynth synthesising the same notes live:
//  - latency from a play call on the main thread to the first output frame carrying the note, in
//    device buffers (both over SDL's real-time "dummy" driver at the same rate);
//  - cost of mixing one buffer while a five-key chord is struck every second and every strike
//    rings out its tail over the next ones (FluidSynth is struck the same way), with our clips as
//    loaded (16-bit) and as float; and with five looped voices in a device thread, as SDL_mixer;
//  - memory the 88 loaded samples hold and the time to load them, against the piano's budgets.
// Run by hand from the build folder (the piano samples are read from its assets folder, or from
// $TOLVEK_ASSETS):
//   ./bench_audio [--benchmark_repetitions=5]
// Every figure of the summary at the end is a median (and a worst case) over all the samples that
// every repetition measured; it gives each other system as a ratio to ours.
#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>
#include <fluidsynth.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio_source.h"
#include "engine/engine.h"
#include "engine/mixer.h"
#include "engine/resources.h"
#include "sound/AudioManager.h"
#include "sound/MidiPlayer.h"

namespace {

namespace tv = com::velut::tolvek;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 48000;
constexpr int kBuffer = 256;
constexpr double kBufferSeconds = double(kBuffer) / kRate;
constexpr int kLatencyTrials = 150;
constexpr std::array<int, 5> kChord{48, 52, 55, 60, 64};
// The struck chord: once a second for this long, each strike left to ring out.
constexpr int kStrikeSeconds = 8;
constexpr int kStrikeBuffers = kStrikeSeconds * kRate / kBuffer;
// SDL_mixer's customary chunk size (its documentation's example); also measured at ours.
constexpr int kMixUsualChunk = 2048;
// What the piano may take: its 88 samples in memory, and the time to load them all.
constexpr double kPianoMemoryBudgetBytes = 16e6;
constexpr double kPianoLoadBudgetSeconds = 0.3;

// Every sample measured, by name, over all repetitions: the summary takes their medians.
std::map<std::string, std::vector<double>>& series() {
    static std::map<std::string, std::vector<double>> r;
    return r;
}

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}
double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    const auto k = static_cast<std::size_t>(q * double(v.size() - 1) + 0.5);
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}
double median(const std::vector<double>& v) {
    return quantile(v, 0.5);
}
double worst(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}
double average(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / double(v.size());
}
// Appends a run's samples to the named series; the run's own median and worst go on its row.
void record(benchmark::State& state, const std::string& name, const std::vector<double>& v,
            const std::string& counter, double unit) {
    auto& all = series()[name];
    all.insert(all.end(), v.begin(), v.end());
    state.counters[counter + "_median"] = median(v) / unit;
    state.counters[counter + "_worst"] = worst(v) / unit;
}

std::filesystem::path assets() {
    return engine::Resources::findAssetsDir(nullptr);
}
std::string samplePath(int note) {
    return (assets() / "Piano" / (std::to_string(note) + ".flac")).string();
}

// Opens SDL's audio on the named driver (the real-time "dummy" unless the caller set one).
struct SdlAudio {
    explicit SdlAudio(const char* driver, bool flatOut = false) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        if (flatOut) {
            setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
            setenv("SDL_DISKAUDIODELAY", "0", 1);
        }
        ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    ~SdlAudio() {
        if (ok) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        unsetenv("SDL_DISKAUDIODELAY");
    }
    bool ok;
};

// ---- our path: MidiPlayer -> AudioManager -> AudioSource -> Mixer -> SDL callback ----

struct OurDevice {
    // When each callback began, by the output frame it began with: written by the audio thread.
    static constexpr std::size_t kLog = 1024;
    std::array<std::atomic<std::int64_t>, kLog> frameAt{};
    std::array<std::atomic<std::int64_t>, kLog> nanosAt{};
    std::atomic<std::uint64_t> callbacks{0};
    std::atomic<std::int64_t> renderNanos{0};  // time spent in render, summed
    engine::Mixer* mixer = nullptr;
    SDL_AudioDeviceID id = 0;

    static void callback(void* user, Uint8* stream, int bytes) {
        auto* self = static_cast<OurDevice*>(user);
        const std::uint64_t n = self->callbacks.load(std::memory_order_relaxed);
        self->frameAt[n % kLog].store(self->mixer->framesRendered(), std::memory_order_relaxed);
        self->nanosAt[n % kLog].store(Clock::now().time_since_epoch().count(),
                                      std::memory_order_relaxed);
        self->callbacks.store(n + 1, std::memory_order_release);
        const auto t0 = Clock::now();
        self->mixer->render(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
        self->renderNanos.fetch_add((Clock::now() - t0).count(), std::memory_order_relaxed);
    }
    bool open(engine::Mixer& m, int frames) {
        mixer = &m;
        SDL_AudioSpec want{}, got{};
        want.freq = kRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = static_cast<Uint16>(frames);
        want.callback = &OurDevice::callback;
        want.userdata = this;
        id = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
        if (id) SDL_PauseAudioDevice(id, 0);
        return id != 0;
    }
    ~OurDevice() {
        if (id) SDL_CloseAudioDevice(id);
    }
    // Steady-clock time at which the callback that began with output frame `frame` started.
    std::optional<Clock::time_point> timeOfFrame(std::int64_t frame) const {
        const std::uint64_t n = callbacks.load(std::memory_order_acquire);
        for (std::uint64_t i = n; i-- > 0 && n - i < kLog;)
            if (frameAt[i % kLog].load(std::memory_order_relaxed) == frame)
                return Clock::time_point(
                    Clock::duration(nanosAt[i % kLog].load(std::memory_order_relaxed)));
        return std::nullopt;
    }
};

// A game engine with the piano loaded, as in the gameplay scene.
struct Piano {
    Piano() {
        engine::EngineConfig config;
        config.assetsDir = assets();
        const auto start = Clock::now();
        config.realClock = [start] { return seconds(Clock::now() - start); };
        eng = std::make_unique<engine::Engine>(std::move(config));
        eng->createObject("MidiPlayer").addComponent<tv::MidiPlayer>();
        for (int i = 0; i < 1000 && !tv::MidiPlayer::Instance()->IsInitialized(); ++i)
            eng->step(1.0 / 60);
    }
    bool loaded() const { return tv::MidiPlayer::Instance()->pianoSoundIndexByID.at(60) >= 0; }
    std::unique_ptr<engine::Engine> eng;
};

void BM_OurLatency(benchmark::State& state) {
    SdlAudio sdl("dummy");
    Piano piano;
    OurDevice device;
    if (!sdl.ok || !piano.loaded() || !device.open(piano.eng->mixer(), kBuffer)) {
        state.SkipWithError("no SDL dummy audio or no piano samples");
        return;
    }
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> phase(0, 2 * int(kBufferSeconds * 1e6));
    std::vector<double> latency, callCost;
    for (auto _ : state) {
        for (int trial = 0; trial < kLatencyTrials; ++trial) {
            std::this_thread::sleep_for(std::chrono::microseconds(phase(rng)));
            auto& voices = Tolvek::Utils::AudioManager::Instance()->sfxPlayers;
            std::vector<engine::VoiceId> before;
            for (auto& v : voices) before.push_back(v->voice());
            const auto call = Clock::now();
            tv::MidiPlayer::Instance()->PlayPianoNote(60, 1.0f);
            callCost.push_back(seconds(Clock::now() - call));
            engine::AudioSource* played = nullptr;
            for (std::size_t i = 0; i < voices.size(); ++i)
                if (!(voices[i]->voice() == before[i])) played = voices[i].get();
            if (!played) continue;
            std::optional<std::int64_t> start;
            while (!(start = played->startFrame()))
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            if (auto at = device.timeOfFrame(*start)) latency.push_back(seconds(*at - call));
            piano.eng->mixer().collectReleased();
        }
    }
    record(state, "latency ours", latency, "buffers", kBufferSeconds);
    record(state, "play call ours", callCost, "play_call_us", 1e-6);
}
BENCHMARK(BM_OurLatency)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The chord's clips as the game loads them (16-bit), or the same sound as float.
std::vector<std::shared_ptr<const engine::AudioClip>> chordClips(bool sixteenBit) {
    engine::Resources res(assets());
    std::vector<std::shared_ptr<const engine::AudioClip>> clips;
    for (int n : kChord) {
        auto clip = res.loadAudioClip("Piano/" + std::to_string(n));
        if (!clip) return {};
        if (!sixteenBit && clip->is16Bit()) {
            auto real = std::make_shared<engine::AudioClip>();
            real->name = clip->name;
            real->sampleRate = clip->sampleRate;
            real->channels = clip->channels;
            real->samples = clip->toFloat();
            clip = std::move(real);
        }
        clips.push_back(std::move(clip));
    }
    return clips;
}

// The chord struck every second for kStrikeSeconds, each strike ringing out its sample over the
// ones after it, as FluidSynth is struck below. Timed per buffer: the strikes of that buffer and
// its mix.
void BM_OurMixerStruckChord(benchmark::State& state) {
    const bool sixteenBit = state.range(0) == 16;
    const auto clips = chordClips(sixteenBit);
    if (clips.empty()) {
        state.SkipWithError("no piano samples");
        return;
    }
    std::vector<float> buffer(2 * kBuffer);
    std::vector<double> perBuffer, voices;
    for (auto _ : state) {
        engine::Mixer mixer;
        std::int64_t nextStrike = 0;
        for (int b = 0; b < kStrikeBuffers; ++b) {
            const auto t0 = Clock::now();
            if (std::int64_t(b) * kBuffer >= nextStrike) {
                for (const auto& clip : clips) mixer.play(clip, 0.8f);
                nextStrike += kRate;
            }
            mixer.render(buffer.data(), kBuffer);
            perBuffer.push_back(seconds(Clock::now() - t0));
            benchmark::DoNotOptimize(buffer.data());
            voices.push_back(mixer.playingCount());
            mixer.collectReleased();
        }
    }
    const std::string what = sixteenBit ? "ours" : "ours (float clips)";
    record(state, "mix cost " + what, perBuffer, "share_of_buffer", kBufferSeconds);
    state.counters["share_of_buffer_p99"] = quantile(perBuffer, 0.99) / kBufferSeconds;
    state.counters["voices_mean"] = average(voices);
    series()["voices " + what].insert(series()["voices " + what].end(), voices.begin(),
                                      voices.end());
}
BENCHMARK(BM_OurMixerStruckChord)
    ->ArgName("bits")
    ->Arg(16)
    ->Arg(32)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// Five looped voices mixed in a real SDL device thread (flat out on the disk driver into
// /dev/null), timed inside the callback, as SDL_mixer is below.
void BM_OurMixerFiveLoopedVoicesInDeviceThread(benchmark::State& state) {
    SdlAudio sdl("disk", true);
    engine::Mixer mixer;
    for (const auto& clip : chordClips(true)) mixer.play(clip, 0.8f, true);
    OurDevice device;
    if (!sdl.ok || mixer.playingCount() != int(kChord.size()) || !device.open(mixer, kBuffer)) {
        state.SkipWithError("no SDL disk audio or no piano samples");
        return;
    }
    std::vector<double> perBuffer;  // the mean of each run
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // warm
        const auto c0 = device.callbacks.load();
        const auto n0 = device.renderNanos.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        perBuffer.push_back(1e-9 * double(device.renderNanos.load() - n0) /
                            double(device.callbacks.load() - c0));
    }
    record(state, "looped mix cost ours (thread)", perBuffer, "share_of_buffer", kBufferSeconds);
}
BENCHMARK(BM_OurMixerFiveLoopedVoicesInDeviceThread)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The 88 samples loaded as the piano loads them; each load of all 88 is timed on its own.
void BM_OurLoad88(benchmark::State& state) {
    engine::Resources res(assets());
    std::vector<double> loads;
    double bytes = 0, frames = 0;
    for (auto _ : state) {
        std::vector<std::shared_ptr<const engine::AudioClip>> clips;
        const auto t0 = Clock::now();
        for (int n = 21; n <= 108; ++n)
            if (auto c = res.loadAudioClip("Piano/" + std::to_string(n)))
                clips.push_back(std::move(c));
        loads.push_back(seconds(Clock::now() - t0));
        bytes = frames = 0;
        for (const auto& c : clips) {
            bytes += double(c->bytes());
            frames += double(c->frames());
        }
        if (clips.size() != 88) state.SkipWithError("not every piano sample loaded");
    }
    record(state, "load ours", loads, "load_ms", 1e-3);
    state.counters["MB"] = bytes / 1e6;
    state.counters["seconds_of_sound"] = frames / kRate;
    series()["memory ours"] = {bytes};
}
BENCHMARK(BM_OurLoad88)->Iterations(10)->Unit(benchmark::kMillisecond);

// ---- SDL_mixer: the same samples as chunks ----

struct MixPost {
    std::atomic<bool> armed{false};
    std::atomic<std::int64_t> heardNanos{0};
    std::atomic<std::uint64_t> buffers{0};
    // SDL_mixer calls a hooked music function first and the post-mix function last in each
    // buffer: the time between them is its channel mixing.
    std::atomic<std::int64_t> mixStart{0};
    std::atomic<std::int64_t> mixNanos{0};
    std::atomic<std::uint64_t> mixed{0};
};
MixPost g_post;

void mixBegins(void*, Uint8*, int) {
    g_post.mixStart.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

void postmix(void*, Uint8* stream, int bytes) {
    if (const auto start = g_post.mixStart.exchange(0, std::memory_order_relaxed)) {
        g_post.mixNanos.fetch_add(Clock::now().time_since_epoch().count() - start,
                                  std::memory_order_relaxed);
        g_post.mixed.fetch_add(1, std::memory_order_relaxed);
    }
    g_post.buffers.fetch_add(1, std::memory_order_relaxed);
    if (!g_post.armed.load(std::memory_order_acquire)) return;
    const auto* s = reinterpret_cast<const float*>(stream);
    const int n = bytes / int(sizeof(float));
    for (int i = 0; i < n; ++i)
        if (s[i] != 0.0f) {
            // Called just after the buffer was mixed (some microseconds after its callback began,
            // a bias of under 1 % of a buffer); the note's first frame is i / 2 frames into it.
            const auto at = Clock::now() + std::chrono::nanoseconds(
                                               static_cast<std::int64_t>(1e9 * (i / 2) / kRate));
            g_post.heardNanos.store(at.time_since_epoch().count(), std::memory_order_relaxed);
            g_post.armed.store(false, std::memory_order_release);
            return;
        }
}

struct SdlMixer {
    explicit SdlMixer(int chunk) {
        ok = Mix_OpenAudioDevice(kRate, AUDIO_F32SYS, 2, chunk, nullptr, 0) == 0;
        if (ok) Mix_Init(MIX_INIT_FLAC);
    }
    ~SdlMixer() {
        for (auto* c : chunks) Mix_FreeChunk(c);
        if (ok) {
            Mix_SetPostMix(nullptr, nullptr);
            Mix_CloseAudio();
            Mix_Quit();
        }
    }
    Mix_Chunk* load(int note) {
        Mix_Chunk* c = Mix_LoadWAV(samplePath(note).c_str());
        if (c) chunks.push_back(c);
        return c;
    }
    bool ok;
    std::vector<Mix_Chunk*> chunks;  // freed above
};

void BM_SdlMixerLatency(benchmark::State& state) {
    const int chunk = static_cast<int>(state.range(0));
    SdlAudio sdl("dummy");
    SdlMixer mix(chunk);
    Mix_Chunk* c = mix.ok ? mix.load(60) : nullptr;
    if (!sdl.ok || !c) {
        state.SkipWithError("no SDL_mixer on the dummy driver, or no piano sample");
        return;
    }
    Mix_SetPostMix(postmix, nullptr);
    std::mt19937 rng(7);
    const double chunkSeconds = double(chunk) / kRate;
    std::uniform_int_distribution<int> phase(0, 2 * int(chunkSeconds * 1e6));
    std::vector<double> latency, callCost;
    for (auto _ : state) {
        for (int trial = 0; trial < kLatencyTrials; ++trial) {
            Mix_HaltChannel(-1);
            std::this_thread::sleep_for(
                std::chrono::microseconds(int(2e6 * chunkSeconds)));  // silence
            std::this_thread::sleep_for(std::chrono::microseconds(phase(rng)));
            g_post.armed.store(true, std::memory_order_release);
            const auto call = Clock::now();
            Mix_PlayChannel(-1, c, 0);
            callCost.push_back(seconds(Clock::now() - call));
            while (g_post.armed.load(std::memory_order_acquire))
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            latency.push_back(
                seconds(Clock::time_point(Clock::duration(g_post.heardNanos.load())) - call));
        }
    }
    record(state, "latency sdl_mixer " + std::to_string(chunk), latency, "buffers_of_ours",
           kBufferSeconds);
    record(state, "play call sdl_mixer " + std::to_string(chunk), callCost, "play_call_us", 1e-6);
}
BENCHMARK(BM_SdlMixerLatency)
    ->Arg(kMixUsualChunk)
    ->Arg(kBuffer)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SdlMixerFiveLoopedVoicesInDeviceThread(benchmark::State& state) {
    SdlAudio sdl("disk", true);
    SdlMixer mix(kBuffer);
    if (!sdl.ok || !mix.ok) {
        state.SkipWithError("no SDL_mixer on the disk driver");
        return;
    }
    for (int n : kChord)
        if (Mix_Chunk* c = mix.load(n)) {
            const int ch = Mix_PlayChannel(-1, c, -1);
            Mix_Volume(ch, int(0.8 * MIX_MAX_VOLUME));
        }
    Mix_HookMusic(mixBegins, nullptr);
    Mix_SetPostMix(postmix, nullptr);
    std::vector<double> perBuffer;  // the mean of each run
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // warm
        const auto m0 = g_post.mixed.load();
        const auto n0 = g_post.mixNanos.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const auto count = g_post.mixed.load() - m0;
        if (count == 0) {
            state.SkipWithError("SDL_mixer did not call the hooks");
            break;
        }
        perBuffer.push_back(1e-9 * double(g_post.mixNanos.load() - n0) / double(count));
    }
    Mix_HookMusic(nullptr, nullptr);
    record(state, "looped mix cost sdl_mixer (thread)", perBuffer, "share_of_buffer",
           kBufferSeconds);
}
BENCHMARK(BM_SdlMixerFiveLoopedVoicesInDeviceThread)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SdlMixerLoad88(benchmark::State& state) {
    SdlAudio sdl("dummy");
    SdlMixer mix(kMixUsualChunk);
    if (!sdl.ok || !mix.ok) {
        state.SkipWithError("no SDL_mixer");
        return;
    }
    std::vector<double> loads;
    double bytes = 0;
    for (auto _ : state) {
        std::vector<Mix_Chunk*> chunks;
        const auto t0 = Clock::now();
        for (int n = 21; n <= 108; ++n)
            if (Mix_Chunk* c = Mix_LoadWAV(samplePath(n).c_str())) chunks.push_back(c);
        loads.push_back(seconds(Clock::now() - t0));
        bytes = 0;
        for (Mix_Chunk* c : chunks) {
            bytes += double(c->alen);
            Mix_FreeChunk(c);
        }
    }
    record(state, "load sdl_mixer", loads, "load_ms", 1e-3);
    state.counters["MB"] = bytes / 1e6;
    series()["memory sdl_mixer"] = {bytes};
}
BENCHMARK(BM_SdlMixerLoad88)->Iterations(10)->Unit(benchmark::kMillisecond);

// ---- FluidSynth synthesising the same strikes live ----

// The chord struck every second, as our mixer is struck above: a strike releases the key's
// previous note, whose release tail rings on under the new one. Timed per buffer: the strikes of
// that buffer and its synthesis.
void BM_FluidSynthStruckChord(benchmark::State& state) {
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", kRate);
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_synth_t* synth = new_fluid_synth(settings);
    const int font = fluid_synth_sfload(synth, "/usr/share/sounds/sf2/FluidR3_GM.sf2", 1);
    if (font == FLUID_FAILED) {
        state.SkipWithError("no soundfont");
    } else {
        fluid_synth_program_select(synth, 0, font, 0, 0);
        std::vector<float> left(kBuffer), right(kBuffer);
        std::vector<double> perBuffer, voices;
        for (auto _ : state) {
            // Every run starts from silence, as a fresh mixer does.
            fluid_synth_all_sounds_off(synth, -1);
            for (int b = 0; b < 8; ++b)
                fluid_synth_write_float(synth, kBuffer, left.data(), 0, 1, right.data(), 0, 1);
            std::int64_t nextStrike = 0;
            for (int b = 0; b < kStrikeBuffers; ++b) {
                const auto t0 = Clock::now();
                if (std::int64_t(b) * kBuffer >= nextStrike) {
                    for (int n : kChord) {
                        fluid_synth_noteoff(synth, 0, n);
                        fluid_synth_noteon(synth, 0, n, 100);
                    }
                    nextStrike += kRate;
                }
                fluid_synth_write_float(synth, kBuffer, left.data(), 0, 1, right.data(), 0, 1);
                perBuffer.push_back(seconds(Clock::now() - t0));
                benchmark::DoNotOptimize(left.data());
                voices.push_back(fluid_synth_get_active_voice_count(synth));
            }
        }
        record(state, "mix cost fluidsynth", perBuffer, "share_of_buffer", kBufferSeconds);
        state.counters["share_of_buffer_p99"] = quantile(perBuffer, 0.99) / kBufferSeconds;
        state.counters["voices_mean"] = average(voices);
        series()["voices fluidsynth"].insert(series()["voices fluidsynth"].end(), voices.begin(),
                                             voices.end());
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
}
BENCHMARK(BM_FluidSynthStruckChord)->Iterations(10)->Unit(benchmark::kMillisecond);

void summary() {
    auto& r = series();
    auto has = [&](const std::string& name) { return r.count(name) && !r[name].empty(); };
    auto med = [&](const std::string& name) { return has(name) ? median(r[name]) : 0.0; };
    auto top = [&](const std::string& name) { return has(name) ? worst(r[name]) : 0.0; };
    // A mix cost as a share of the buffer's duration, in per cent.
    auto share = [&](const std::string& name, double q) {
        return has(name) ? 100 * quantile(r[name], q) / kBufferSeconds : 0.0;
    };
    auto ratio = [&](const char* what, const std::string& other, const std::string& ours) {
        if (!has(other) || !has(ours) || med(ours) <= 0) return;
        std::printf("  %-58s %8.2f x ours\n", what, med(other) / med(ours));
    };
    std::printf("\nOurs (medians over every sample of every repetition; worst in brackets):\n");
    if (has("latency ours"))
        std::printf(
            "  latency, play call to first frame: %.2f device buffers of %d frames (%.2f)\n",
            med("latency ours") / kBufferSeconds, kBuffer, top("latency ours") / kBufferSeconds);
    if (has("play call ours"))
        std::printf("  a play call on the main thread: %.1f us (%.1f us)\n",
                    1e6 * med("play call ours"), 1e6 * top("play call ours"));
    for (const std::string what : {"ours", "ours (float clips)"})
        if (has("mix cost " + what))
            std::printf(
                "  the struck chord, %s (%zu keys a second, tails ringing; %.1f voices on "
                "average): %.3f %% of a buffer (99th percentile %.3f %%, worst %.3f %%)\n",
                what == "ours" ? "16-bit clips" : "float clips", kChord.size(),
                average(r["voices " + what]), share("mix cost " + what, 0.5),
                share("mix cost " + what, 0.99), share("mix cost " + what, 1.0));
    if (has("looped mix cost ours (thread)"))
        std::printf(
            "  five looped voices in the device thread: %.3f %% of a buffer (%.3f %%; each a "
            "run's mean)\n",
            share("looped mix cost ours (thread)", 0.5), share("looped mix cost ours (thread)", 1));
    if (has("memory ours"))
        std::printf("  the 88 piano samples hold %.0f bytes = %.2f MB, %.2f x the %.0f MB budget\n",
                    med("memory ours"), med("memory ours") / 1e6,
                    med("memory ours") / kPianoMemoryBudgetBytes, kPianoMemoryBudgetBytes / 1e6);
    if (has("load ours"))
        std::printf(
            "  loading them: %.0f ms (%.0f ms) over %zu loads, %.2f x (worst %.2f x) the %.1f s "
            "budget\n",
            1e3 * med("load ours"), 1e3 * top("load ours"), r["load ours"].size(),
            med("load ours") / kPianoLoadBudgetSeconds, top("load ours") / kPianoLoadBudgetSeconds,
            kPianoLoadBudgetSeconds);
    std::printf("Others as a ratio to ours (medians):\n");
    ratio("SDL_mixer latency, 2048-frame chunks", "latency sdl_mixer 2048", "latency ours");
    ratio("SDL_mixer latency, 256-frame chunks", "latency sdl_mixer 256", "latency ours");
    ratio("SDL_mixer play call on the main thread", "play call sdl_mixer 256", "play call ours");
    ratio("SDL_mixer cost per buffer, five looped voices, device thread",
          "looped mix cost sdl_mixer (thread)", "looped mix cost ours (thread)");
    if (has("voices fluidsynth"))
        std::printf("  (FluidSynth sounds the struck chord with %.1f voices on average)\n",
                    average(r["voices fluidsynth"]));
    ratio("FluidSynth live, the struck chord, cost per buffer", "mix cost fluidsynth",
          "mix cost ours");
    // Total time counts the rare dear buffers (a strike, a limited block) that a median leaves
    // out: the whole strike pattern's time, per buffer so that runs of other lengths compare.
    if (has("mix cost fluidsynth") && has("mix cost ours") && average(r["mix cost ours"]) > 0)
        std::printf("  %-58s %8.2f x ours\n", "FluidSynth live, the struck chord, total time",
                    average(r["mix cost fluidsynth"]) / average(r["mix cost ours"]));
    ratio("our float clips, the struck chord, cost per buffer", "mix cost ours (float clips)",
          "mix cost ours");
    ratio("SDL_mixer memory of the 88 samples", "memory sdl_mixer", "memory ours");
    ratio("SDL_mixer time to load the 88 samples", "load sdl_mixer", "load ours");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    summary();
    return 0;
}
