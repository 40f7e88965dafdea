#pragma once
// Carries a Mixer's commands to a Mixer that renders elsewhere, and brings back what that one
// publishes: the browser's audio worklet runs its own WebAssembly module, with memory of its own,
// so the game's Mixer (the near side) cannot be read by Web Audio's thread.
//
//   near (the page's thread)                 far (the worklet)
//   MixerLink link(mixer);                   FarMixer far(rate, firstFrame);
//   link.take(out)        --- clips, ---->   far.addClip(id, clip) for each new clip
//                             commands       far.apply(words)
//                             forgotten      far.forgetClip(id)
//                                            far.render(out, frames)
//   link.receive(words)   <-- publication -- far.publish(words)
//
// Everything crosses as plain numbers (doubles: slots, generations, clip ids and frames are all
// exact in one), so a platform moves them as typed arrays in messages. The far side keeps its own
// copy of each clip's samples; a clip is named by an id given the first time it is played and never
// given again, so a clip freed and another made at its address are never taken for each other.
// When the near side's clip is gone (no voice and no game object holds it), its id is forgotten
// and the far side drops its copy: by then the far Mixer has let go of every voice that read it,
// since the near Mixer keeps a voice's clip until the far side has published the voice's end.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/audio_clip.h"
#include "engine/mixer.h"

namespace engine {

// Words of one command: type (Mixer::CarriedType), slot, generation, clip id (0 unless a Play),
// volume, loop (0 or 1), the clip frame a Play starts at.
inline constexpr std::size_t kCarriedCommandWords = 7;
// A publication: output frames rendered, the highest sample since the last publication, then
// per slot that changed or plays: slot, started generation, its start frame, ended generation,
// position in clip frames.
inline constexpr std::size_t kPublicationHeadWords = 2;
inline constexpr std::size_t kPublishedSlotWords = 5;

// The near side, on the thread that owns the Mixer.
class MixerLink {
  public:
    // Carries `mixer` elsewhere from now on (Mixer::carryElsewhere). The link must not outlive it.
    explicit MixerLink(Mixer& mixer);

    struct Outgoing {
        // New to the far side, before the commands that play them.
        std::vector<std::pair<std::uint32_t, std::shared_ptr<const AudioClip>>> clips;
        std::vector<double> commands;  // kCarriedCommandWords each
        std::vector<std::uint32_t> forgotten;
        // The voices these commands start (a voice carried on mid-way is not one).
        std::vector<VoiceId> started;
        bool empty() const { return clips.empty() && commands.empty() && forgotten.empty(); }
        void clear();
    };
    // Appends what the game has asked for since the last call.
    void take(Outgoing& out);
    // A far side's publication. The voices whose start it brings are appended to `started`.
    void receive(const double* words, std::size_t count, std::vector<VoiceId>* started = nullptr);

    // The output frame the far side counts from: the near Mixer's when it was carried.
    std::int64_t firstFrame() const { return firstFrame_; }
    // The highest sample the far side has reported rendering.
    float peak() const { return peak_; }
    int knownClipCount() const { return static_cast<int>(clips_.size()); }

  private:
    std::uint32_t idOf(const std::shared_ptr<const AudioClip>& clip, Outgoing& out);

    Mixer& mixer_;
    std::int64_t firstFrame_;
    float peak_ = 0;
    struct Known {
        std::weak_ptr<const AudioClip> clip;
        std::uint32_t id = 0;
    };
    std::unordered_map<const AudioClip*, Known> clips_;
    std::uint32_t nextId_ = 1;  // zero names no clip
};

// The far side: a Mixer of its own that renders for a MixerLink.
class FarMixer {
  public:
    FarMixer(int sampleRate, std::int64_t firstFrame);

    void addClip(std::uint32_t id, std::shared_ptr<const AudioClip> clip);
    void forgetClip(std::uint32_t id);
    void apply(const double* words, std::size_t count);
    void render(float* interleavedStereo, int frames);
    // What changed since the last call (and where every playing voice is), replacing `words`.
    // True when a voice started or ended: worth sending at once.
    bool publish(std::vector<double>& words);

    int clipCount() const { return static_cast<int>(clips_.size()); }
    const Mixer& mixer() const { return mixer_; }

  private:
    Mixer mixer_;
    std::int64_t firstFrame_;
    float peak_ = 0;
    std::unordered_map<std::uint32_t, std::shared_ptr<const AudioClip>> clips_;
    // The far Mixer's publication as of the last publish(): a slot goes out again when it
    // changes or while its voice plays.
    std::array<Mixer::Published, Mixer::kMaxVoices> seen_{};
    // Plays that could not start here (an unknown clip): published as started and ended at once,
    // so the near side lets go of their slots.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> refused_;
    bool warnedRefused_ = false;
};

}  // namespace engine
