#pragma once
// The mixer: every playing voice (a clip, a volume, a position, a loop flag) summed into 48 kHz
// stereo float, resampled where a clip's rate differs, then through a limiter. A voice reads its
// clip in the form the clip holds (16-bit PCM, as sound files decode, or float) and scales 16-bit
// samples as it mixes them, so clips stay at half the memory and nothing is converted up front.
//
// How the main thread and the audio thread meet
// ---------------------------------------------
// Two threads touch a Mixer: the main thread (the game: play, stop, volume, state queries,
// collectReleased) and the audio thread (the device callback: render). Neither ever waits on the
// other, and the audio thread never allocates, frees or takes a lock.
//
// * Main -> audio: play, stop and volume changes are commands in a fixed-size single-producer,
//   single-consumer queue (engine/spsc_queue.h). The main thread pushes and returns at once; the
//   audio thread drains the queue at the start of each render() call, so a voice started before a
//   render() sounds from that render's first frame. A full queue drops the command (logged once)
//   rather than block.
// * Voices live in a fixed array of slots. The main thread picks a free slot and a new generation
//   for each play, so a VoiceId naming a slot's old generation is detected as stale, and commands
//   for a stale generation are ignored by the audio thread.
// * Audio -> main: per slot, the audio thread publishes through atomics the generation it started
//   (with the output frame at which it started, so latency is measured, not guessed), the
//   generation it has finished with, and the playback position. Main-side queries combine these
//   with the main thread's own view: a voice reads as playing from the moment play() returns until
//   stop() or until the audio thread reports its end.
// * Clips: the main thread keeps the owning reference of every clip it handed to a voice; the
//   audio thread only borrows a pointer. When the audio thread has let go of a voice (finished, or
//   stopped and faded out) it says so through the slot's "ended" generation, and
//   collectReleased(), run on the main thread once per frame, drops the reference there. So a clip
//   is never freed on the audio thread and never freed while the audio thread may still read it.
//   The audio thread reads a clip's samples in place, 16-bit or float, and never copies them.
// * Lifetime: the device must be closed (its callback finished) before the Mixer is destroyed.
//
// Offline (headless) rendering calls render() on the main thread instead; then no device may run,
// because the queue has exactly one consumer.
//
// Carried elsewhere (the browser): where the audio runs in memory this Mixer cannot share (the
// page's audio worklet, a WebAssembly module of its own), this Mixer stays the game's and a second
// Mixer renders. After carryElsewhere() the main thread takes the queue's commands itself
// (takeCarried) and engine/mixer_link.h carries them as numbers to the far Mixer
// (applyCarried), with a copy of each clip named by an id that is never reused; what the far
// Mixer publishes per slot (published) comes back the same way and is stored here (receive,
// receiveFramesRendered) where the audio thread would have stored it. The queries and the clips'
// lifetimes then read as they do with a device, only as late as the messages are.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio_clip.h"
#include "engine/spsc_queue.h"

namespace engine {

// Names one play of one voice slot; none (generation 0) when a play could not start.
struct VoiceId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    bool operator==(const VoiceId&) const = default;
};

class Mixer {
  public:
    static constexpr int kChannels = 2;
    static constexpr int kDefaultSampleRate = 48000;
    static constexpr int kMaxVoices = 64;
    // Above the knee the limiter bends the mix smoothly towards the ceiling, which it never
    // passes: a little under full scale, so even the converter's reconstruction does not clip.
    static constexpr float kLimiterKnee = 0.8f;
    static constexpr float kLimiterCeiling = 0.95f;

    explicit Mixer(int sampleRate = kDefaultSampleRate);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int sampleRate() const { return sampleRate_; }

    // ---- main thread ----
    // Starts a voice at the start of the next render(). None when the clip is empty or unusable,
    // or when every slot is busy.
    VoiceId play(std::shared_ptr<const AudioClip> clip, float volume, bool loop = false);
    // Stops with a few milliseconds of fade so a cut note does not click.
    void stop(VoiceId voice);
    void setVolume(VoiceId voice, float volume);
    bool isPlaying(VoiceId voice) const;
    // Seconds into the clip while playing (as of the last render), else 0.
    double position(VoiceId voice) const;
    // The output frame index (counted from the first frame this mixer rendered) at which the
    // voice's first sample went out; none until a render() has started it.
    std::optional<std::int64_t> startFrame(VoiceId voice) const;
    int playingCount() const;
    // Frees the clips the audio thread has let go of. Once per frame.
    void collectReleased();
    // Clips still referenced for voices (playing, queued or fading out).
    int heldClipCount() const;
    // Output frames rendered so far, as last published by the audio thread.
    std::int64_t framesRendered() const { return framesRendered_.load(std::memory_order_acquire); }

    // A record of every play, kept on the main thread while switched on (the headless runner and
    // tests read which sounds the game asked for, and when).
    struct PlayRecord {
        std::string clip;
        float volume = 0;
        std::int64_t outputFrame = 0;  // framesRendered() at the call: it sounds from here on
    };
    void setRecordPlays(bool on) { recordPlays_ = on; }
    const std::vector<PlayRecord>& plays() const { return plays_; }

    // ---- audio thread (or the main thread when rendering offline) ----
    void render(float* interleavedStereo, int frames);

    // ---- carried elsewhere (engine/mixer_link.h uses these; see the top of this file) ----
    enum class CarriedType : std::uint8_t { Play, Stop, SetVolume };
    struct Carried {
        CarriedType type = CarriedType::Play;
        std::uint32_t slot = 0;
        std::uint32_t generation = 0;
        std::shared_ptr<const AudioClip> clip;  // Play only
        float volume = 1;
        bool loop = false;
        double from = 0;         // Play: the clip frame it starts at
        bool carriedOn = false;  // Play: a voice that was playing here when carried elsewhere
    };
    // Main thread, no device running. From now on render() is never called here and the
    // commands wait for takeCarried(); voices playing now are carried on from where they are
    // (they come out of takeCarried() first), fading ones end here.
    void carryElsewhere();
    bool carriedElsewhere() const { return carried_; }
    // The next command for the far Mixer, in the order the game gave them; false when none.
    bool takeCarried(Carried& out);
    // What a slot's renderer has published: the generation it started (and at which output
    // frame), the one it has finished with, the position in clip frames.
    struct Published {
        std::uint32_t started = 0;
        std::uint32_t ended = 0;
        std::int64_t startFrame = 0;
        double position = 0;
    };
    Published published(std::uint32_t slot) const;
    // The near side: a far Mixer's publication stored as if this Mixer's audio thread had made
    // it. A voice's start frame is taken once, when its start first arrives.
    void receive(std::uint32_t slot, const Published& p);
    void receiveFramesRendered(std::int64_t frames);
    // The far side: a carried command, with this side's own copy of the clip for a Play (which
    // must outlive the voice: until published(slot).ended reaches its generation).
    bool applyCarried(const Carried& c, const AudioClip* clip);

    // ---- offline ----
    // Renders `frames` frames on the calling thread and appends them to `out` (interleaved).
    void renderAppend(std::vector<float>& out, int frames);
    // Frames in `seconds` at `rate`, carrying the fractional remainder from call to call so that
    // a run of frame times renders exactly their sum.
    static int framesForDuration(double seconds, int rate, double& remainder);

  private:
    bool recordPlays_ = false;
    std::vector<PlayRecord> plays_;
    enum class CommandType : std::uint8_t { Play, Stop, SetVolume };
    // Packed to the size it had before `from` (32 bytes), so the queue and every member after it
    // sit where they did: the desktop's mix costs what it did.
    struct Command {
        CommandType type = CommandType::Play;
        bool loop = false;
        std::uint32_t slot = 0;
        std::uint32_t generation = 0;
        float volume = 1;
        const AudioClip* clip = nullptr;  // borrowed: the main thread holds the owning reference
        double from = 0;                  // the clip frame a Play starts at
    };
    static_assert(sizeof(Command) == 32);

    // Main thread only.
    struct MainSlot {
        std::shared_ptr<const AudioClip> clip;
        std::uint32_t generation = 0;
        bool inUse = false;    // from play() until the audio thread has let go
        bool stopped = false;  // stop() was called for this generation
    };

    // Audio thread only.
    struct AudioVoice {
        const AudioClip* clip = nullptr;
        std::uint32_t generation = 0;
        bool active = false;
        bool loop = false;
        double position = 0;  // in clip frames
        double step = 1;      // clip frames per output frame
        float gain = 0;       // current, ramps towards target
        float target = 0;
        int fadeLeft = -1;  // frames of stop fade left; -1 when not stopping
    };

    // Written by the audio thread, read by the main thread.
    struct SharedSlot {
        std::atomic<std::uint32_t> startedGeneration{0};
        std::atomic<std::uint32_t> endedGeneration{0};
        std::atomic<std::int64_t> startFrame{0};
        std::atomic<double> position{0};
    };
    static_assert(std::atomic<double>::is_always_lock_free);
    static_assert(std::atomic<std::int64_t>::is_always_lock_free);

    static constexpr int kBlockFrames = 256;
    static constexpr std::size_t kQueueCapacity = 512;

    bool push(const Command& c);
    bool current(VoiceId v) const;
    void applyCommands(std::int64_t frameIndex);
    void endVoice(std::uint32_t slot);
    // Into a mono sum (mono voices only) or an interleaved stereo one.
    void mixVoice(std::uint32_t slot, float* acc, bool monoOut, int frames);
    // A voice that reads a straight run of 16-bit mono samples through the whole block.
    bool steadyMono16(std::uint32_t slot, int frames) const;
    void mixSteadyMono16(const std::uint32_t* slots, int count, float* acc, int frames);
    template <typename T, bool MonoOut>
    void mixFrom(std::uint32_t slot, const T* data, float scale, float* acc, int frames);
    void limit(float* acc, float* out, int frames);

    int sampleRate_;
    int rampFrames_;  // volume changes and stop fades
    float releaseCoefficient_;

    std::array<MainSlot, kMaxVoices> mainSlots_{};
    std::uint32_t nextSlot_ = 0;
    bool warnedNoSlot_ = false;
    bool warnedQueueFull_ = false;

    SpscQueue<Command, kQueueCapacity> commands_;
    std::array<SharedSlot, kMaxVoices> shared_{};

    std::array<AudioVoice, kMaxVoices> voices_{};
    std::array<float, kBlockFrames * kChannels> accumulator_{};
    std::array<float, kBlockFrames> monoAccumulator_{};
    float envelope_ = 0;
    std::int64_t audioFrames_ = 0;
    std::atomic<std::int64_t> framesRendered_{0};

    // Carried elsewhere (main thread). Last, so the members the mix uses keep their places.
    bool carried_ = false;
    std::vector<Command> handover_;  // voices playing when carried elsewhere, sent first
};

}  // namespace engine
