/*
 * Carries a Mixer's commands to a second Mixer as rows of doubles, and carries that one's per-slot
 * state back the same way. On the near side, MixerLink drains the queue through takeCarried(),
 * names clips by id and stores incoming publications. On the far side, FarMixer turns the rows
 * back into commands, renders, and publishes frame counts, peak and slot states. New clips must be
 * added there before the commands that name them are applied, or those plays are refused.
 * Generations tie the two sides together: a slot's clip stays held on the near side until the
 * matching end arrives.
 */
#include "engine/mixer_link.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

#include "engine/log.h"

namespace engine {

namespace {

// A word that should be a whole number in [0, limit]; none when it is not (a broken message).
bool wholeWord(double w, double limit, std::uint64_t& out) {
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // The range has to be settled before the cast, since converting an out-of-range double to an
    // integer is undefined.
    if (!(w >= 0 && w <= limit) || w != std::floor(w)) return false;
    out = static_cast<std::uint64_t>(w);
    return true;
}

constexpr double kMaxU32 = 4294967295.0;
constexpr double kMaxFrame = 9007199254740992.0;  // 2^53: every frame count below is exact

}  // namespace

// ---- Mixer, carried elsewhere ----
// Its members for the link live here, beside their one user, and out of the mix's own file: that
// file's code, the desktop's hot path, stays laid out as it was.

void Mixer::carryElsewhere() {
    if (carried_) return;
    carried_ = true;
    // Commands still queued were not applied here: they follow the voices handed over.
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(kMaxVoices); ++s) {
        // Reads the audio thread's own voices directly, which is sound only because no device is
        // running.
        AudioVoice& v = voices_[s];
        if (!v.active) continue;
        // A Command has no field for the fade frames left, so a fading voice cannot be continued
        // on the far side.
        if (v.fadeLeft >= 0) {
            endVoice(s);
            continue;
        }
        Command c;
        c.type = CommandType::Play;
        c.slot = s;
        c.generation = v.generation;
        c.clip = v.clip;
        // The target, not the current gain: a volume ramp under way is carried as the value it was
        // heading for.
        c.volume = v.target;
        c.loop = v.loop;
        c.from = v.position;
        handover_.push_back(c);
        // Its slot stays started here; the far Mixer publishes its end.
        v.active = false;
        v.clip = nullptr;
    }
    // Slots 2, 5 and 9 were pushed in that order; reversed, pop_back() yields 2, then 5, then 9.
    std::reverse(handover_.begin(), handover_.end());  // taken from the back
}

bool Mixer::takeCarried(Carried& out) {
    assert(carried_);
    Command c;
    // Handed-over voices go before the queue, so a queued Stop or volume change for one of them
    // reaches the far Mixer after its Play. The flag is read before pop_back(), which may empty
    // the list.
    const bool carriedOn = !handover_.empty();
    if (carriedOn) {
        c = handover_.back();
        handover_.pop_back();
    } else if (!commands_.pop(c)) {
        return false;
    }
    // Callers reuse one Carried in a loop: without the reset, a Stop following a Play would still
    // hold that Play's clip.
    out = Carried{};
    out.carriedOn = carriedOn;
    out.slot = c.slot;
    out.generation = c.generation;
    out.volume = c.volume;
    out.loop = c.loop;
    out.from = c.from;
    switch (c.type) {
        case CommandType::Play:
            out.type = CarriedType::Play;
            // The slot keeps the owning reference until the far Mixer publishes the voice's end,
            // which cannot come before this Play has been carried.
            assert(mainSlots_[c.slot].generation == c.generation &&
                   mainSlots_[c.slot].clip.get() == c.clip);
            out.clip = mainSlots_[c.slot].clip;
            break;
        case CommandType::Stop:
            out.type = CarriedType::Stop;
            break;
        case CommandType::SetVolume:
            out.type = CarriedType::SetVolume;
            break;
    }
    return true;
}

Mixer::Published Mixer::published(std::uint32_t slot) const {
    if (slot >= static_cast<std::uint32_t>(kMaxVoices)) return {};
    const SharedSlot& sh = shared_[slot];
    Published p;
    // The acquire pairs with the release in receive(), so the start frame read next is at least as
    // new as this generation.
    p.started = sh.startedGeneration.load(std::memory_order_acquire);
    p.startFrame = sh.startFrame.load(std::memory_order_relaxed);
    p.position = sh.position.load(std::memory_order_relaxed);
    p.ended = sh.endedGeneration.load(std::memory_order_acquire);
    return p;
}

void Mixer::receive(std::uint32_t slot, const Published& p) {
    if (slot >= static_cast<std::uint32_t>(kMaxVoices)) return;
    SharedSlot& sh = shared_[slot];
    sh.position.store(p.position, std::memory_order_relaxed);
    if (sh.startedGeneration.load(std::memory_order_relaxed) != p.started) {
        // The frame is stored before the generation that announces it; the other way round, a
        // reader could pair a new generation with the previous voice's frame.
        sh.startFrame.store(p.startFrame, std::memory_order_relaxed);
        sh.startedGeneration.store(p.started, std::memory_order_release);
    }
    sh.endedGeneration.store(p.ended, std::memory_order_release);
}

void Mixer::receiveFramesRendered(std::int64_t frames) {
    framesRendered_.store(frames, std::memory_order_release);
}

bool Mixer::applyCarried(const Carried& carried, const AudioClip* clip) {
    // Generation 0 means no voice, so it can never be a valid target.
    if (carried.slot >= static_cast<std::uint32_t>(kMaxVoices) || carried.generation == 0)
        return false;
    Command c;
    c.slot = carried.slot;
    c.generation = carried.generation;
    // With 0 as the first argument, std::max also turns NaN into 0, as it does a negative volume.
    c.volume = std::max(0.0f, carried.volume);
    c.loop = carried.loop;
    switch (carried.type) {
        case CarriedType::Play:
            // The clip is null when FarMixer::apply() found no copy under the command's id.
            if (!clip || clip->frames() == 0 || clip->channels < 1 || clip->sampleRate <= 0)
                return false;
            c.type = CommandType::Play;
            c.clip = clip;
            c.from = std::max(0.0, carried.from);
            break;
        case CarriedType::Stop:
            c.type = CommandType::Stop;
            break;
        case CarriedType::SetVolume:
            c.type = CommandType::SetVolume;
            break;
    }
    // Success means queued only: the command takes effect when the next render() drains the queue.
    return push(c);
}

// ---- near side ----

void MixerLink::Outgoing::clear() {
    // take() only appends, so an Outgoing used again without clear() would send its old commands a
    // second time.
    clips.clear();
    commands.clear();
    forgotten.clear();
    started.clear();
}

MixerLink::MixerLink(Mixer& mixer) : mixer_(mixer), firstFrame_(mixer.framesRendered()) {
    mixer_.carryElsewhere();
}

std::uint32_t MixerLink::idOf(const std::shared_ptr<const AudioClip>& clip, Outgoing& out) {
    // The address is only a key; the weak reference stored with it proves identity without keeping
    // the clip alive. If clip 3 is freed and another is allocated at its address, lock() gives
    // null, 3 is listed as forgotten and the newcomer gets a fresh id.
    auto it = clips_.find(clip.get());
    if (it != clips_.end()) {
        const std::shared_ptr<const AudioClip> known = it->second.clip.lock();
        if (known == clip) return it->second.id;
        // Another clip at a freed one's address.
        out.forgotten.push_back(it->second.id);
        clips_.erase(it);
    }
    const std::uint32_t id = nextId_++;
    clips_.emplace(clip.get(), Known{clip, id});
    // The clip itself is listed only when its id is new; later plays send just the id.
    out.clips.emplace_back(id, clip);
    return id;
}

void MixerLink::take(Outgoing& out) {
    Mixer::Carried c;
    while (mixer_.takeCarried(c)) {
        std::uint32_t clip = 0;
        if (c.type == Mixer::CarriedType::Play) {
            clip = idOf(c.clip, out);
            // A carried-on voice had already started here, so it is not listed as a new play.
            if (!c.carriedOn) out.started.push_back(VoiceId{c.slot, c.generation});
        }
        // The order must match what FarMixer::apply() reads. A Play in slot 3, generation 5, of
        // clip 2 at volume 0.5, unlooped and from the beginning, becomes 0, 3, 5, 2, 0.5, 0, 0.
        const double words[kCarriedCommandWords] = {static_cast<double>(c.type),
                                                    static_cast<double>(c.slot),
                                                    static_cast<double>(c.generation),
                                                    static_cast<double>(clip),
                                                    static_cast<double>(c.volume),
                                                    c.loop ? 1.0 : 0.0,
                                                    c.from};
        out.commands.insert(out.commands.end(), words, words + kCarriedCommandWords);
    }
    // Clips nothing holds any more: the far side drops its copies.
    for (auto it = clips_.begin(); it != clips_.end();) {
        // The Mixer's slot holds its clip until the voice's end has come back and been collected,
        // so a clip cannot expire here while a voice still needs it.
        if (it->second.clip.expired()) {
            out.forgotten.push_back(it->second.id);
            it = clips_.erase(it);
        } else {
            ++it;
        }
    }
}

void MixerLink::receive(const double* words, std::size_t count, std::vector<VoiceId>* started) {
    std::uint64_t frames = 0;
    // The length is tested against the head first, because the unsigned subtraction would wrap on
    // a shorter message. A bad head drops the whole message; a bad slot record further down is
    // skipped alone.
    if (count < kPublicationHeadWords || (count - kPublicationHeadWords) % kPublishedSlotWords ||
        !wholeWord(words[0], kMaxFrame, frames)) {
        logWarning("the audio worklet sent a publication this page cannot read: it was ignored");
        return;
    }
    mixer_.receiveFramesRendered(static_cast<std::int64_t>(frames));
    // FarMixer::publish() restarts its peak from 0 each time, so the larger value is kept here, or
    // a quiet publication would erase a loud one.
    if (std::isfinite(words[1])) peak_ = std::max(peak_, static_cast<float>(words[1]));
    for (std::size_t at = kPublicationHeadWords; at < count; at += kPublishedSlotWords) {
        const double* w = words + at;
        std::uint64_t slot = 0, startedGen = 0, startFrame = 0, ended = 0;
        if (!wholeWord(w[0], Mixer::kMaxVoices - 1, slot) ||
            !wholeWord(w[1], kMaxU32, startedGen) || !wholeWord(w[2], kMaxFrame, startFrame) ||
            !wholeWord(w[3], kMaxU32, ended) || !std::isfinite(w[4]))
            continue;
        const auto s = static_cast<std::uint32_t>(slot);
        // Must be read before mixer_.receive() overwrites it: the comparison below reports a
        // generation once, though its record is repeated while it plays.
        const Mixer::Published before = mixer_.published(s);
        Mixer::Published p;
        p.started = static_cast<std::uint32_t>(startedGen);
        p.startFrame = static_cast<std::int64_t>(startFrame);
        p.ended = static_cast<std::uint32_t>(ended);
        p.position = w[4];
        mixer_.receive(s, p);
        if (started && p.started != before.started && p.started != 0)
            started->push_back(VoiceId{s, p.started});
    }
}

// ---- far side ----

FarMixer::FarMixer(int sampleRate, std::int64_t firstFrame)
    : mixer_(sampleRate), firstFrame_(firstFrame) {}

void FarMixer::addClip(std::uint32_t id, std::shared_ptr<const AudioClip> clip) {
    if (id == 0 || !clip) return;
    // This is the owning reference; the far Mixer's voices only borrow the pointer.
    clips_[id] = std::move(clip);
}

void FarMixer::forgetClip(std::uint32_t id) {
    // Drops the far side's reference, so voices using this clip must have ended first. An unknown
    // id does nothing.
    clips_.erase(id);
}

void FarMixer::apply(const double* words, std::size_t count) {
    // An incomplete command at the end is left unread, and a malformed one is skipped without
    // losing those after it.
    for (std::size_t at = 0; at + kCarriedCommandWords <= count; at += kCarriedCommandWords) {
        const double* w = words + at;
        std::uint64_t type = 0, slot = 0, generation = 0, clip = 0;
        // The limit 2 is SetVolume, the last CarriedType; adding a type means raising it.
        if (!wholeWord(w[0], 2, type) || !wholeWord(w[1], Mixer::kMaxVoices - 1, slot) ||
            !wholeWord(w[2], kMaxU32, generation) || !wholeWord(w[3], kMaxU32, clip) ||
            !std::isfinite(w[4]) || !std::isfinite(w[6]))
            continue;
        Mixer::Carried c;
        c.type = static_cast<Mixer::CarriedType>(type);
        c.slot = static_cast<std::uint32_t>(slot);
        c.generation = static_cast<std::uint32_t>(generation);
        c.volume = static_cast<float>(w[4]);
        c.loop = w[5] != 0;
        c.from = w[6];
        const AudioClip* samples = nullptr;
        if (c.type == Mixer::CarriedType::Play) {
            const auto it = clips_.find(static_cast<std::uint32_t>(clip));
            if (it != clips_.end()) samples = it->second.get();
        }
        if (!mixer_.applyCarried(c, samples) && c.type == Mixer::CarriedType::Play) {
            if (!warnedRefused_) {
                logWarning("the audio worklet was asked to play clip " + std::to_string(clip) +
                           ", which it does not have: the note was skipped");
                warnedRefused_ = true;
            }
            // Without a reported end, the near Mixer would keep the slot busy and its clip held
            // for good. A refused Stop or volume change needs no such answer.
            refused_.emplace_back(c.slot, c.generation);
        }
    }
}

void FarMixer::render(float* interleavedStereo, int frames) {
    mixer_.render(interleavedStereo, frames);
    for (int i = 0; i < frames * Mixer::kChannels; ++i)
        peak_ = std::max(peak_, std::fabs(interleavedStereo[i]));
}

bool FarMixer::publish(std::vector<double>& words) {
    words.clear();
    // The far Mixer counts from 0, so the offset continues the near side's count: with firstFrame_
    // 96000 and 480 frames rendered, 96480 is sent.
    words.push_back(static_cast<double>(firstFrame_ + mixer_.framesRendered()));
    words.push_back(peak_);
    peak_ = 0;
    bool news = false;
    const auto put = [&](std::uint32_t slot, const Mixer::Published& p) {
        const double w[kPublishedSlotWords] = {static_cast<double>(slot),
                                               static_cast<double>(p.started),
                                               static_cast<double>(firstFrame_ + p.startFrame),
                                               static_cast<double>(p.ended), p.position};
        words.insert(words.end(), w, w + kPublishedSlotWords);
    };
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(Mixer::kMaxVoices); ++s) {
        const Mixer::Published p = mixer_.published(s);
        Mixer::Published& seen = seen_[s];
        const bool changed = p.started != seen.started || p.ended != seen.ended;
        // A sounding slot is sent every time, for its position. With generation 7 started and 6
        // ended it repeats; once 7 has ended it goes out one last time, then stays silent until
        // the next start.
        if (changed || p.started != p.ended) put(s, p);
        news = news || changed;
        seen = p;
    }
    for (const auto& [slot, generation] : refused_) {
        Mixer::Published p;
        // Started and ended together, the skipped play reads as already over on the near side. It
        // is put after the regular records, so it is stored last if its slot appears twice.
        p.started = p.ended = generation;
        // Left in the far Mixer's own count, because put() adds firstFrame_.
        p.startFrame = mixer_.framesRendered();
        put(slot, p);
        news = true;
    }
    refused_.clear();
    // True when a voice started, ended or was refused; position changes alone do not count, though
    // the words are filled either way.
    return news;
}

}  // namespace engine
