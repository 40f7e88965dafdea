// The piano's sound path, measured, and beside it SDL_mixer playing the same samples through its
// chunk API and FluidSynth synthesising the same notes live:
//  - latency from a play call on the main thread to the first output frame carrying the note, in
//    device buffers (both over SDL's real-time "dummy" driver at the same rate);
//  - cost of mixing one buffer with five voices, as a share of the buffer's duration;
//  - memory of the 88 loaded samples and the time to load them.
// Run by hand from the build folder (the piano samples are read from its assets folder):
//   ./bench_audio
// The summary at the end gives each other system as a ratio to ours.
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
constexpr std::array<int, 5> kChord{48, 52, 55, 60, 64};  // five voices
// SDL_mixer's customary chunk size (its documentation's example); also measured at ours.
constexpr int kMixUsualChunk = 2048;

// Results by name, for the summary.
std::map<std::string, double>& results() {
    static std::map<std::string, double> r;
    return r;
}

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}
double average(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / double(v.size());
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
    std::sort(latency.begin(), latency.end());
    double mean = 0;
    for (double l : latency) mean += l;
    mean /= std::max<std::size_t>(1, latency.size());
    state.counters["buffers_mean"] = mean / kBufferSeconds;
    state.counters["buffers_max"] = latency.empty() ? 0 : latency.back() / kBufferSeconds;
    state.counters["play_call_us_max"] = 1e6 * *std::max_element(callCost.begin(), callCost.end());
    results()["latency ours"] = mean;
    results()["play call ours"] = average(callCost);
    results()["play call max ours"] = *std::max_element(callCost.begin(), callCost.end());
}
BENCHMARK(BM_OurLatency)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Mixing one device buffer with five piano voices.
void BM_OurMixerFiveVoices(benchmark::State& state) {
    engine::Resources res(assets());
    engine::Mixer mixer;
    for (int n : kChord) {
        auto clip = res.loadAudioClip("Piano/" + std::to_string(n));
        if (!clip) {
            state.SkipWithError("no piano samples");
            return;
        }
        mixer.play(clip, 0.8f, true);
    }
    std::vector<float> buffer(2 * kBuffer);
    const auto t0 = Clock::now();
    for (auto _ : state) {
        mixer.render(buffer.data(), kBuffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    const double share = seconds(Clock::now() - t0) / double(state.iterations()) / kBufferSeconds;
    state.counters["share_of_buffer"] = share;
    results()["mix cost ours"] = share;
}
BENCHMARK(BM_OurMixerFiveVoices);

// The same chord mixed in a real SDL device thread (flat out on the disk driver into /dev/null),
// timed inside the callback, as SDL_mixer is below.
void BM_OurMixerFiveVoicesInDeviceThread(benchmark::State& state) {
    SdlAudio sdl("disk", true);
    engine::Resources res(assets());
    engine::Mixer mixer;
    for (int n : kChord)
        if (auto clip = res.loadAudioClip("Piano/" + std::to_string(n)))
            mixer.play(clip, 0.8f, true);
    OurDevice device;
    if (!sdl.ok || !device.open(mixer, kBuffer)) {
        state.SkipWithError("no SDL disk audio");
        return;
    }
    double share = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // warm
        const auto c0 = device.callbacks.load();
        const auto n0 = device.renderNanos.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double perBuffer =
            1e-9 * double(device.renderNanos.load() - n0) / double(device.callbacks.load() - c0);
        share = perBuffer / kBufferSeconds;
    }
    state.counters["share_of_buffer"] = share;
    results()["mix cost ours (thread)"] = share;
}
BENCHMARK(BM_OurMixerFiveVoicesInDeviceThread)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_OurLoad88(benchmark::State& state) {
    engine::Resources res(assets());
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::vector<std::shared_ptr<const engine::AudioClip>> clips;
        bytes = 0;
        for (int n = 21; n <= 108; ++n)
            if (auto c = res.loadAudioClip("Piano/" + std::to_string(n))) {
                bytes += c->samples.size() * sizeof(float);
                clips.push_back(std::move(c));
            }
    }
    state.counters["MB"] = double(bytes) / (1024.0 * 1024.0);
    results()["memory ours"] = double(bytes);
}
BENCHMARK(BM_OurLoad88)->Iterations(3)->Unit(benchmark::kMillisecond);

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
    double mean = 0;
    for (double l : latency) mean += l;
    mean /= double(latency.size());
    state.counters["buffers_of_ours_mean"] = mean / kBufferSeconds;
    state.counters["play_call_us_max"] = 1e6 * *std::max_element(callCost.begin(), callCost.end());
    results()["latency sdl_mixer " + std::to_string(chunk)] = mean;
    results()["play call sdl_mixer " + std::to_string(chunk)] = average(callCost);
}
BENCHMARK(BM_SdlMixerLatency)
    ->Arg(kMixUsualChunk)
    ->Arg(kBuffer)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SdlMixerFiveVoicesInDeviceThread(benchmark::State& state) {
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
    double share = 0;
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
        share = 1e-9 * double(g_post.mixNanos.load() - n0) / double(count) / kBufferSeconds;
    }
    Mix_HookMusic(nullptr, nullptr);
    state.counters["share_of_buffer"] = share;
    results()["mix cost sdl_mixer (thread)"] = share;
}
BENCHMARK(BM_SdlMixerFiveVoicesInDeviceThread)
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
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (int n = 21; n <= 108; ++n)
            if (Mix_Chunk* c = Mix_LoadWAV(samplePath(n).c_str())) {
                bytes += c->alen;
                Mix_FreeChunk(c);
            }
    }
    state.counters["MB"] = double(bytes) / (1024.0 * 1024.0);
    results()["memory sdl_mixer"] = double(bytes);
}
BENCHMARK(BM_SdlMixerLoad88)->Iterations(3)->Unit(benchmark::kMillisecond);

// ---- FluidSynth synthesising the five notes live ----

void BM_FluidSynthFiveNotesLive(benchmark::State& state) {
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
        std::int64_t buffers = 0;
        const auto t0 = Clock::now();
        for (auto _ : state) {
            // Struck again every second of sound, as a player would, so the notes keep ringing.
            if (buffers++ % (kRate / kBuffer) == 0)
                for (int n : kChord) {
                    fluid_synth_noteoff(synth, 0, n);
                    fluid_synth_noteon(synth, 0, n, 100);
                }
            fluid_synth_write_float(synth, kBuffer, left.data(), 0, 1, right.data(), 0, 1);
            benchmark::DoNotOptimize(left.data());
        }
        const double share =
            seconds(Clock::now() - t0) / double(state.iterations()) / kBufferSeconds;
        state.counters["share_of_buffer"] = share;
        results()["mix cost fluidsynth"] = share;
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
}
BENCHMARK(BM_FluidSynthFiveNotesLive);

// Keeps the load times for the summary as the runs are reported.
class Collect : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const std::string name = r.benchmark_name();
            if (name.rfind("BM_OurLoad88", 0) == 0)
                results()["load ours"] = r.GetAdjustedRealTime();
            if (name.rfind("BM_SdlMixerLoad88", 0) == 0)
                results()["load sdl_mixer"] = r.GetAdjustedRealTime();
        }
    }
};

void summary() {
    auto& r = results();
    auto ratio = [&](const char* what, const std::string& other, const std::string& ours) {
        if (!r.count(other) || !r.count(ours) || r[ours] <= 0) return;
        std::printf("  %-46s %8.2f x ours\n", what, r[other] / r[ours]);
    };
    std::printf(
        "\nOurs: latency %.2f device buffers of %d frames (mean, play call to first frame); "
        "mixing five voices %.3f %% of a buffer (%.3f %% in the device thread); 88 samples %.1f "
        "MB, "
        "loaded in %.0f ms; a play call takes %.1f us on average, %.1f us at most\n",
        r["latency ours"] / kBufferSeconds, kBuffer, 100 * r["mix cost ours"],
        100 * r["mix cost ours (thread)"], r["memory ours"] / (1024 * 1024), r["load ours"],
        1e6 * r["play call ours"], 1e6 * r["play call max ours"]);
    std::printf("Others as a ratio to ours:\n");
    ratio("SDL_mixer latency, 2048-frame chunks", "latency sdl_mixer 2048", "latency ours");
    ratio("SDL_mixer latency, 256-frame chunks", "latency sdl_mixer 256", "latency ours");
    ratio("SDL_mixer play call on the main thread, mean", "play call sdl_mixer 256",
          "play call ours");
    ratio("SDL_mixer cost per buffer, in the device thread", "mix cost sdl_mixer (thread)",
          "mix cost ours (thread)");
    ratio("FluidSynth live, cost per buffer", "mix cost fluidsynth", "mix cost ours");
    ratio("SDL_mixer memory of the 88 samples", "memory sdl_mixer", "memory ours");
    ratio("SDL_mixer time to load the 88 samples", "load sdl_mixer", "load ours");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    summary();
    return 0;
}
