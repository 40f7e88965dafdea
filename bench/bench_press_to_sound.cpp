// Press to sound through the game's whole path: a finger press queued with its timestamp, as the
// desktop queues it, waits for the next frame; the frame's event system hands it to the tile
// (PressForPc), which plays the row's notes through MidiPlayer, the AudioManager's voices and the
// mixer; the device's next buffer carries the note's first frame. Measured from the press's
// timestamp to that frame, in milliseconds and in device buffers, median and 95th percentile.
//
// The board is the real gameplay scene with twinkle, played by a plain hand: before each frame it
// looks at the board the last frame left, presses the lowest tile not yet pressed once it has come
// a little below the middle of the screen, and lifts the finger the next frame. Where in the frame
// before its delivery each press arrives:
//   - anywhere: uniformly spread over the frame (what a player's presses do);
//   - just after a frame began (0.1 ms after its input poll): the press waits almost a whole frame;
//   - just before a frame begins (0.1 ms before its poll): what is left is the audio path alone.
//
// The clock is simulated on the main thread, in output frames at 48 kHz: a 60 Hz frame begins
// every 800 of them and the device's callback renders a 256-frame buffer every 256, so an output
// frame's index is its time. A real device thread (SDL's dummy driver) was not used because it
// sleeps whole milliseconds (5 ms for a 5.33 ms buffer) and its phase against the frames drifts
// with the scheduler; here every phase of the two cadences comes round in turn (they repeat every
// 8 frames). A callback due at the instant a frame begins runs before that frame's step (so it
// misses the frame's notes: the worse of the two orders). A frame's step takes real time that the
// simulated clock does not advance by; the summary counts the press frames whose step outlasted
// the gap to the next callback (there the device could have run before the note was queued).
// The time the device and its driver take to play a buffer once rendered is not included.
//
// Each is measured twice: with the press taken at the next frame (the loop slept once a frame), and
// taken as it arrives (the loop waits on events and the board sounds the tile's first notes at
// once, PlayTargets::soundPressNow, at the press's moment, after the callbacks due before it; its
// frames then start up to 1 ms late, as the real loop's millisecond wake-ups make them).
//
// BM_PressToSoundInTheWindow runs the same scene in the desktop's own window loop instead, with
// real threads and clocks (see the comment above it): its figure is from each press's push into
// SDL's queue to the rendering of the buffer that carries its note.
//
// Run by hand from the build folder:
//   ./bench_press_to_sound
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/StoredKeys.h"
#include "desktop/audio_device.h"
#include "desktop/platform_desktop.h"
#include "desktop/window.h"
#include "engine/mixer.h"
#include "engine/play_targets.h"
#include "field/NoteSimple.h"
#include "field/TolvekGameUIController.h"
#include "harness/headless_runner.h"
#include "scenes/Scenes.h"
#include "sound/AudioManager.h"
#include "sound/MidiPlayer.h"

namespace {

namespace tv = com::velut::tolvek;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kRate = 48000;
constexpr std::int64_t kFramePeriod = kRate / 60;  // output frames in one 60 Hz frame: 800
constexpr std::int64_t kBuffer = 256;              // output frames in one device buffer
constexpr double kMsPerOutputFrame = 1000.0 / kRate;
// Twinkle's 167 rows each run, over three runs.
constexpr int kPressesWanted = 400;
constexpr int kRuns = 3;
// A tile is pressed once its centre has come down to this share of the screen's height.
constexpr float kPressLine = 0.4f;
// 0.1 ms of a frame, as a share of it: how far after a frame's input poll a press arrives "just
// after a frame began" (and how far before the next poll one arrives "just before").
constexpr double kJustAfterBegan = 0.1 / (1000.0 / 60);

enum class When { Anywhere, JustAfterFrameBegan, JustBeforeFrame };
// How the window takes the press: at the next frame's input poll (as the loop did with one sleep
// a frame), or as it arrives while the loop waits for the frame (the board sounds the tile's
// first notes at once, engine/play_targets.h soundPressNow; the frame then handles the press).
enum class Taken { AtTheFrame, AsItArrives };
// The real loop wakes for a frame on a millisecond timer: its frames start up to this late.
constexpr std::int64_t kFrameJitter = kRate / 1000;

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const auto lo = static_cast<std::size_t>(at);
    const std::size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

struct Series {
    std::vector<double> latencyFrames;    // press timestamp to the note's first output frame
    std::vector<double> frameWaitFrames;  // press timestamp to the start of the frame taking it
    std::vector<double> stepMs;           // wall time of each press frame's step
    int pressesWithoutNote = 0;           // a tile press whose frame started no voice
    int stepOverCallback = 0;  // press frames whose step outlasted the gap to the next callback
};
std::map<std::pair<Taken, When>, Series>& results() {
    static std::map<std::pair<Taken, When>, Series> r;
    return r;
}

// The gameplay scene on a simulated clock: frames every 800 output frames, device callbacks every
// 256, presses at the moment `when` says.
class PressToSound {
  public:
    PressToSound(When when, Taken taken, std::uint64_t seed)
        : when_(when),
          taken_(taken),
          rng_(static_cast<std::mt19937::result_type>(seed)),
          runner_(options(now_, seed)) {
        engine::Engine& e = runner_.engine();
        tv::scenes::registerScenes(e);
        tv::writeText(e.store(), tv::StoredKeys::Levels, "twinkle");
        tv::writeInt(e.store(), tv::StoredKeys::Sound, 1);
        e.loadSceneNow(tv::scenes::kGameplayScene);
    }

    // Runs until the piano is loaded and the board generated, presses the start tile, then plays
    // the run; false if the scene never got ready or no press was measured.
    bool run(Series& out) {
        for (int i = 0; i < 600 && !ready(); ++i) frame(out);
        if (!ready()) return false;
        startPress_ = true;
        // Until enough presses are measured or none came for 10 s (the run is over).
        int still = 0;
        while (static_cast<int>(out.latencyFrames.size()) < kPressesWanted && still < 600) {
            const std::size_t before = out.latencyFrames.size();
            frame(out);
            still = out.latencyFrames.size() == before ? still + 1 : 0;
        }
        // The last presses' buffers.
        for (int i = 0; i < 4; ++i) callback(out);
        return !out.latencyFrames.empty();
    }

  private:
    struct Pending {
        std::int64_t pressedAt;  // output frames
        engine::VoiceId voice;
    };

    static engine::HeadlessOptions options(const std::shared_ptr<std::int64_t>& now,
                                           std::uint64_t seed) {
        engine::HeadlessOptions o;
        o.seed = seed;
        o.config.realClock = [now] { return double(*now) / kRate; };
        return o;
    }

    bool ready() {
        const tv::MidiPlayer* piano = tv::MidiPlayer::Instance();
        const tv::TolvekGameUIController* controller = tv::TolvekGameUIController::Instance();
        const engine::GameObject* start = runner_.engine().findObject("StartFace");
        return piano && piano->IsInitialized() && controller && controller->gameStarted && start &&
               start->activeInHierarchy();
    }

    // The lowest tile on the board not pressed yet, once its centre has come down to the
    // pressing line; none before that.
    const tv::NoteSimple* nextTile() {
        const tv::NoteSimple* lowest = nullptr;
        for (const auto& ref : tv::TolvekGameUIController::Instance()->listNoteActive) {
            const tv::NoteSimple* tile = ref.get();
            if (!tile || !tile->isClickable || !tile->gameObject().activeInHierarchy()) continue;
            if (!lowest ||
                tile->transform().localPosition().y < lowest->transform().localPosition().y)
                lowest = tile;
        }
        if (!lowest) return nullptr;
        const float y = runner_.screenPointOf(lowest->gameObject()).y;
        const float line = kPressLine * float(runner_.engine().screenHeight());
        return y > 0 && y < line ? lowest : nullptr;
    }

    // The coming frame's finger events: last frame's fingers lifted, the start tile or the next
    // tile pressed. A press taken as it arrives sounds then, after the device's callbacks due
    // before it.
    void plan(std::int64_t pressedAt, Series& out) {
        engine::Input& input = runner_.engine().input();
        const double t = double(pressedAt) / kRate;
        for (const auto& [finger, point] : held_)
            input.queue({engine::InputEvent::Kind::Up, finger, point, t});
        held_.clear();
        const engine::GameObject* target = nullptr;
        if (startPress_) {
            target = runner_.engine().findObject("StartFace");
            startPress_ = false;
        } else if (const tv::NoteSimple* tile = nextTile()) {
            target = &tile->gameObject();
            const engine::Vec2 point = runner_.screenPointOf(*target);
            if (taken_ == Taken::AsItArrives && soundNow(pressedAt, point, out)) {
                out.frameWaitFrames.push_back(0);
            } else {
                presses_.push_back(pressedAt);
            }
        }
        if (!target) return;
        const engine::Vec2 point = runner_.screenPointOf(*target);
        input.queue({engine::InputEvent::Kind::Down, nextFinger_, point, t});
        held_.emplace_back(nextFinger_++, point);
    }

    bool soundNow(std::int64_t pressedAt, engine::Vec2 point, Series& out) {
        while (callbacks_ * kBuffer <= pressedAt) callback(out);
        *now_ = pressedAt;
        engine::PlayTargets* targets = runner_.engine().playTargets();
        const std::vector<engine::VoiceId> before = voices();
        if (!targets || !targets->soundPressNow(point)) return false;
        const std::vector<engine::VoiceId> after = voices();
        for (std::size_t i = 0; i < after.size() && i < before.size(); ++i)
            if (after[i] && !(after[i] == before[i])) {
                pending_.push_back({pressedAt, after[i]});
                return true;
            }
        return false;
    }

    std::vector<engine::VoiceId> voices() const {
        std::vector<engine::VoiceId> v;
        for (const auto& source : Tolvek::Utils::AudioManager::Instance()->sfxPlayers)
            v.push_back(source ? source->voice() : engine::VoiceId{});
        return v;
    }

    // One device buffer, then the pending notes it may have started.
    void callback(Series& out) {
        engine::Mixer& mixer = runner_.engine().mixer();
        mixer.render(buffer_.data(), static_cast<int>(kBuffer));
        benchmark::DoNotOptimize(buffer_.data());
        ++callbacks_;
        std::erase_if(pending_, [&](const Pending& p) {
            const std::optional<std::int64_t> start = mixer.startFrame(p.voice);
            if (start) out.latencyFrames.push_back(double(*start - p.pressedAt));
            return start.has_value();
        });
    }

    void frame(Series& out) {
        engine::Engine& e = runner_.engine();
        const std::int64_t begins = frames_ * kFramePeriod + jitter_;
        if (taken_ == Taken::AsItArrives)
            jitter_ = std::uniform_int_distribution<std::int64_t>(0, kFrameJitter)(rng_);
        const std::int64_t nextBegins = (frames_ + 1) * kFramePeriod + jitter_;
        // The device ran while the main thread waited for this frame (and at its very start).
        while (callbacks_ * kBuffer <= begins) callback(out);
        *now_ = begins;

        const std::vector<engine::VoiceId> before = voices();
        const auto t0 = Clock::now();
        e.step(double(kFramePeriod) / kRate);
        const double stepMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        ++frames_;

        if (!presses_.empty()) {
            const std::vector<engine::VoiceId> after = voices();
            std::optional<engine::VoiceId> started;
            for (std::size_t i = 0; i < after.size() && i < before.size(); ++i)
                if (after[i] && !(after[i] == before[i])) started = after[i];
            // Every voice this step queued starts in the same buffer: any one times the press.
            for (std::int64_t at : presses_) {
                if (started) {
                    pending_.push_back({at, *started});
                    out.frameWaitFrames.push_back(double(begins - at));
                } else
                    ++out.pressesWithoutNote;
            }
            out.stepMs.push_back(stepMs);
            const double gapMs = double(callbacks_ * kBuffer - begins) * kMsPerOutputFrame;
            if (stepMs > gapMs) ++out.stepOverCallback;
            presses_.clear();
        }

        // The coming frame's fingers, pressed at a moment between this frame's start and the
        // next one's, on the board this frame left.
        double share = 0;
        if (when_ == When::Anywhere)
            share = std::uniform_real_distribution<double>(0.0, 1.0)(rng_);
        else if (when_ == When::JustAfterFrameBegan)
            share = kJustAfterBegan;
        else
            share = 1.0 - kJustAfterBegan;
        const auto pressedAt =
            begins + std::max<std::int64_t>(1, std::llround(share * double(nextBegins - begins)));
        plan(pressedAt, out);
    }

    When when_;
    Taken taken_;
    std::mt19937 rng_;
    std::shared_ptr<std::int64_t> now_ = std::make_shared<std::int64_t>(0);
    engine::HeadlessRunner runner_;
    std::vector<std::pair<int, engine::Vec2>> held_;  // fingers down, lifted the next frame
    int nextFinger_ = 1;
    bool startPress_ = false;
    std::vector<std::int64_t> presses_;  // this coming frame's tile presses, their timestamps
    std::vector<Pending> pending_;
    std::vector<float> buffer_ = std::vector<float>(kBuffer * engine::Mixer::kChannels);
    std::int64_t frames_ = 0;
    std::int64_t jitter_ = 0;  // how late the coming frame starts, in output frames
    std::int64_t callbacks_ = 0;
};

void BM_PressToSound(benchmark::State& state) {
    const When when = static_cast<When>(state.range(0));
    const Taken taken = static_cast<Taken>(state.range(1));
    Series& series = results()[{taken, when}];
    std::uint64_t seed = 11;  // a fresh board and fresh press moments each run
    for (auto _ : state) {
        PressToSound sim(when, taken, seed++);
        Series run;
        if (!sim.run(run)) {
            state.SkipWithError("the gameplay scene did not start a run with sound");
            return;
        }
        series.latencyFrames.insert(series.latencyFrames.end(), run.latencyFrames.begin(),
                                    run.latencyFrames.end());
        series.frameWaitFrames.insert(series.frameWaitFrames.end(), run.frameWaitFrames.begin(),
                                      run.frameWaitFrames.end());
        series.stepMs.insert(series.stepMs.end(), run.stepMs.begin(), run.stepMs.end());
        series.pressesWithoutNote += run.pressesWithoutNote;
        series.stepOverCallback += run.stepOverCallback;
    }
    const auto& v = series.latencyFrames;
    state.counters["presses"] = double(v.size());
    state.counters["median_ms"] = quantile(v, 0.5) * kMsPerOutputFrame;
    state.counters["p95_ms"] = quantile(v, 0.95) * kMsPerOutputFrame;
    state.counters["worst_ms"] = quantile(v, 1.0) * kMsPerOutputFrame;
    state.counters["median_buffers"] = quantile(v, 0.5) / double(kBuffer);
    state.counters["p95_buffers"] = quantile(v, 0.95) / double(kBuffer);
}
BENCHMARK(BM_PressToSound)
    ->ArgNames({"when", "as_it_arrives"})
    ->ArgsProduct({{static_cast<int>(When::Anywhere), static_cast<int>(When::JustAfterFrameBegan),
                    static_cast<int>(When::JustBeforeFrame)},
                   {static_cast<int>(Taken::AtTheFrame), static_cast<int>(Taken::AsItArrives)}})
    ->Iterations(kRuns)
    ->Unit(benchmark::kMillisecond);

// ---- the real window loop ----
//
// The game as it runs on the desktop: desktop::runWindow on SDL's dummy video driver (the loop
// waits on events, its wake-ups as coarse as SDL makes them), the audio device's own thread on the
// dummy audio driver stamping every buffer it renders, and a press thread that pushes each mouse
// press into SDL's queue at a random moment of the frame after the one that chose the tile.
// Latency runs from the push to the moment the buffer carrying the note's first frame was
// rendered. The dummy driver sleeps whole milliseconds, so the device's own queue is not in it.
struct WindowSeries {
    std::vector<double> latencyMs;
    int presses = 0;
};
WindowSeries& windowResults() {
    static WindowSeries r;
    return r;
}

class PressThread {
  public:
    PressThread() : thread_([this] { run(); }) {}
    ~PressThread() {
        stop_ = true;
        thread_.join();
    }
    // A left-button press at window point (x, y), pushed once SDL's counter reaches `due`.
    void schedule(std::uint64_t due, int x, int y) {
        x_ = x;
        y_ = y;
        due_.store(due, std::memory_order_release);
    }
    bool idle() const { return due_.load(std::memory_order_acquire) == 0; }
    int pushedCount() const { return pushed_.load(std::memory_order_acquire); }
    // Counter values of the pushes, in order (read once the thread has pushed them).
    std::vector<std::uint64_t> pushedAt() {
        std::vector<std::uint64_t> out;
        const int n = pushed_.load(std::memory_order_acquire);
        for (int i = 0; i < n; ++i) out.push_back(times_[static_cast<std::size_t>(i)]);
        return out;
    }

  private:
    void push(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    void run() {
        while (!stop_) {
            const std::uint64_t due = due_.load(std::memory_order_acquire);
            if (due == 0 || SDL_GetPerformanceCounter() < due) {
                std::this_thread::yield();
                continue;
            }
            const int x = x_, y = y_;
            const std::uint64_t at = SDL_GetPerformanceCounter();
            push(SDL_MOUSEBUTTONDOWN, x, y);
            const int n = pushed_.load(std::memory_order_relaxed);
            if (n < static_cast<int>(times_.size())) {
                times_[static_cast<std::size_t>(n)] = at;
                pushed_.store(n + 1, std::memory_order_release);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            push(SDL_MOUSEBUTTONUP, x, y);
            due_.store(0, std::memory_order_release);
        }
    }
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> due_{0};
    std::atomic<int> x_{0}, y_{0};
    std::array<std::uint64_t, 4096> times_{};
    std::atomic<int> pushed_{0};
    std::thread thread_;
};

void BM_PressToSoundInTheWindow(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (auto _ : state) {
        engine::EngineConfig config;
        config.platform = std::make_unique<desktop::DesktopPlatform>();
        config.realClock = desktop::performanceClock();
        config.screenWidth = 540;
        config.screenHeight = 960;
        engine::Engine e(std::move(config));
        tv::scenes::registerScenes(e);
        tv::writeText(e.store(), tv::StoredKeys::Levels, "twinkle");
        tv::writeInt(e.store(), tv::StoredKeys::Sound, 1);
        tv::scenes::setUpSkippedStartUp(e);
        e.loadSceneNow(tv::scenes::kGameplayScene);
        desktop::AudioDevice device(e.mixer(), true);
        if (!device.open()) {
            state.SkipWithError("no audio device on the dummy driver");
            return;
        }
        PressThread hand;
        const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
        std::mt19937 rng(17);
        bool started = false;
        std::vector<engine::VoiceId> last;
        struct Pending {
            int press;  // index into the pushes
            engine::VoiceId voice;
        };
        std::vector<Pending> voices;
        std::vector<std::pair<int, std::int64_t>> starts;  // press, its note's first frame
        int tilePresses = 0, noted = 0;  // presses pushed on tiles; those with a voice found
        int waited = 0;                  // frames since the last press's push without a voice
        auto sounding = [] {
            std::vector<engine::VoiceId> v;
            if (auto* am = Tolvek::Utils::AudioManager::Instance())
                for (const auto& source : am->sfxPlayers)
                    v.push_back(source ? source->voice() : engine::VoiceId{});
            return v;
        };
        desktop::WindowOptions o;
        o.vsync = false;
        o.targetFps = 60;
        o.maxFrames = 60 * 40;
        o.afterFrame = [&](double) {
            // A voice new since the last frame belongs to the latest press still without one.
            const std::vector<engine::VoiceId> now = sounding();
            const int tilePushes = std::max(0, hand.pushedCount() - 1);  // the first: the start
            for (std::size_t i = 0; i < now.size(); ++i)
                if (now[i] && (i >= last.size() || !(now[i] == last[i])) && noted < tilePushes) {
                    voices.push_back({noted++, now[i]});
                    waited = 0;
                    break;
                }
            last = now;
            // A voice's start frame is read while the voice is its slot's (the slot is reused).
            std::erase_if(voices, [&](const Pending& p) {
                const std::optional<std::int64_t> start = e.mixer().startFrame(p.voice);
                if (start) starts.push_back({p.press, *start});
                return start.has_value() || !e.mixer().isPlaying(p.voice);
            });
            // A press that started nothing (it missed its tile) is left untimed.
            if (noted < tilePushes && ++waited > 30) {
                ++noted;
                waited = 0;
            }
            if (!hand.idle() || noted < tilePresses) return;
            const tv::MidiPlayer* piano = tv::MidiPlayer::Instance();
            engine::PlayTargets* targets = e.playTargets();
            if (!piano || !piano->IsInitialized() || !targets) return;
            std::optional<engine::Vec2> point;
            if (!started) {
                point = targets->startPoint();
                if (!point) return;
            } else {
                const engine::PlayTile* lowest = nullptr;
                const std::vector<engine::PlayTile> tiles = targets->tiles();
                for (const engine::PlayTile& t : tiles)
                    if (!t.pressed && t.pressable && (!lowest || t.screen.y < lowest->screen.y))
                        lowest = &t;
                if (!lowest || lowest->screen.y > kPressLine * float(e.screenHeight())) return;
                point = lowest->screen;
            }
            const double share = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
            const auto due =
                SDL_GetPerformanceCounter() + static_cast<std::uint64_t>(share * frequency / 60.0);
            hand.schedule(due, int(point->x), int(float(e.screenHeight()) - point->y));
            if (started) ++tilePresses;
            started = true;
        };
        desktop::runWindow(e, o);
        const std::vector<std::uint64_t> pushed = hand.pushedAt();
        const std::vector<desktop::AudioDevice::BufferStamp> stamps = device.bufferStamps();
        WindowSeries& out = windowResults();
        for (const auto& [press, start] : starts) {
            const std::size_t push = static_cast<std::size_t>(press) + 1;  // after the start
            if (push >= pushed.size()) continue;
            for (const auto& b : stamps)
                if (b.firstFrame <= start && start < b.firstFrame + kBuffer) {
                    out.latencyMs.push_back(1000.0 * (double(b.renderedAt) - double(pushed[push])) /
                                            frequency);
                    break;
                }
        }
        out.presses += tilePresses;
    }
    const auto& v = windowResults().latencyMs;
    state.counters["presses"] = double(v.size());
    state.counters["median_ms"] = quantile(v, 0.5);
    state.counters["p95_ms"] = quantile(v, 0.95);
    state.counters["worst_ms"] = quantile(v, 1.0);
}
BENCHMARK(BM_PressToSoundInTheWindow)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void summary() {
    const double bufferMs = double(kBuffer) * kMsPerOutputFrame;
    std::printf(
        "\nPress timestamp to the note's first output frame (60 Hz frames, %lld-frame buffers at "
        "%lld Hz = %.2f ms):\n",
        static_cast<long long>(kBuffer), static_cast<long long>(kRate), bufferMs);
    const std::pair<When, const char*> rows[] = {
        {When::Anywhere, "press anywhere in the frame"},
        {When::JustAfterFrameBegan, "press just after a frame began"},
        {When::JustBeforeFrame, "press just before a frame begins"}};
    if (const auto& v = windowResults().latencyMs; !v.empty())
        std::printf(
            "The real window loop (dummy video and audio drivers), a press pushed at a random "
            "moment:\n  median %5.2f ms, 95th percentile %5.2f ms, worst %5.2f ms (%zu presses "
            "timed of %d)\n",
            quantile(v, 0.5), quantile(v, 0.95), quantile(v, 1.0), v.size(),
            windowResults().presses);
    for (const auto& [taken, title] :
         {std::pair{Taken::AtTheFrame, "Taken at the next frame (one sleep a frame):"},
          std::pair{Taken::AsItArrives,
                    "Taken as it arrives (the loop waits on events; frames up to 1 ms late):"}})
        for (const auto& [when, name] : rows) {
            if (when == When::Anywhere) std::printf("%s\n", title);
            const auto it = results().find({taken, when});
            if (it == results().end() || it->second.latencyFrames.empty()) continue;
            const Series& s = it->second;
            const auto& v = s.latencyFrames;
            std::printf(
                "  %-34s median %5.2f ms = %4.2f buffers, 95th percentile %5.2f ms = %4.2f "
                "buffers, "
                "worst %5.2f ms (%zu presses)\n",
                name, quantile(v, 0.5) * kMsPerOutputFrame, quantile(v, 0.5) / double(kBuffer),
                quantile(v, 0.95) * kMsPerOutputFrame, quantile(v, 0.95) / double(kBuffer),
                quantile(v, 1.0) * kMsPerOutputFrame, v.size());
            const auto& w = s.frameWaitFrames;
            std::printf(
                "  %-34s of which waiting for the frame: median %5.2f ms, 95th percentile %5.2f "
                "ms\n",
                "", quantile(w, 0.5) * kMsPerOutputFrame, quantile(w, 0.95) * kMsPerOutputFrame);
            std::printf(
                "  %-34s press frame's step: median %.3f ms, worst %.3f ms; steps past the next "
                "callback: %d; presses without a note: %d\n",
                "", quantile(s.stepMs, 0.5), quantile(s.stepMs, 1.0), s.stepOverCallback,
                s.pressesWithoutNote);
        }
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
