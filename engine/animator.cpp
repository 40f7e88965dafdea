/*
 * Runs one clip at a time on a game object, picked by name from a list of states. Each frame
 * lateUpdate() hands the frame time to advance(), which settles a pending resume, takes at most
 * one transition, moves the clip time, sets the pose and only then sends the events that came due.
 * Changes of state go through enter(), whose counter shows advance() whether an event handler
 * moved the animator meanwhile. The current state is kept as a name and looked up on use, so
 * adding states does not invalidate it.
 */
#include "engine/animator.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/sprite_renderer.h"
#include "engine/tween.h"
#include "engine/ui.h"

namespace engine {

namespace {

template <class T>
T sample(const std::vector<Keyframe<T>>& keys, float t) {
    // Needs at least one key. These two returns leave only times strictly inside the track, so
    // upper_bound finds neither the first key nor the end, and the step back to `a` is valid.
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    auto b = std::upper_bound(keys.begin(), keys.end(), t,
                              [](float v, const Keyframe<T>& k) { return v < k.time; });
    auto a = b - 1;
    const float span = b->time - a->time;
    // Keys at 0 and 2 with values 1 and 5 give, at t = 0.5, u = 0.25 and the value 2.
    const float u = span > 0 ? (t - a->time) / span : 1.0f;
    return a->value + (b->value - a->value) * u;
}

const std::string* sampleSprite(const std::vector<Keyframe<std::string>>& keys, float t) {
    const std::string* out = &keys.front().value;
    for (const auto& k : keys) {
        if (k.time > t) break;
        out = &k.value;
    }
    return out;
}

}  // namespace

AnimatorState& Animator::addState(std::string name, AnimationClip clip, std::string next) {
    // The returned reference holds only until `states` next grows or is reordered.
    states.push_back({std::move(name), std::move(clip), std::move(next)});
    return states.back();
}

void Animator::addTransition(std::string from, std::string to, std::string parameter, bool value) {
    transitions.push_back({std::move(from), std::move(to), std::move(parameter), value});
}

void Animator::setBool(std::string_view name, bool value) {
    auto it = bools_.find(name);
    if (it == bools_.end())
        bools_.emplace(std::string(name), value);
    else
        it->second = value;
}

bool Animator::getBool(std::string_view name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

const AnimatorState* Animator::find(std::string_view name) const {
    for (const AnimatorState& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

void Animator::enter(const AnimatorState& s) {
    current_ = s.name;
    time_ = 0;
    entered_ = true;
    ++entries_;
}

bool Animator::play(std::string_view state) {
    const AnimatorState* s = find(state);
    if (!s) {
        logWarning("The animator of \"" + gameObject().name() + "\" has no state \"" +
                   std::string(state) + "\"");
        return false;
    }
    // A resume still pending would make the next advance() replace this state with the default
    // one.
    resumeOnShow_ = false;
    playing_ = true;
    enter(*s);
    return true;
}

void Animator::stop() {
    playing_ = false;
}

bool Animator::stateFinished() const {
    const AnimatorState* s = find(current_);
    return s && !s->clip.loop && time_ >= s->clip.length;
}

void Animator::applyPose(const AnimationClip& clip, float t) {
    Transform& tr = transform();
    if (!clip.scale.empty()) tr.setLocalScale(sample(clip.scale, t));
    if (!clip.position.empty()) tr.setLocalPosition(sample(clip.position, t));
    if (!clip.alpha.empty()) {
        if (Component* target = findColorTarget(gameObject())) {
            Color c = colorOf(*target).value_or(Color::white());
            c.a = sample(clip.alpha, t);
            setColorOf(*target, c);
        }
    }
    if (!clip.sprite.empty()) {
        const std::string& name = *sampleSprite(clip.sprite, t);
        if (auto* sr = gameObject().getComponent<SpriteRenderer>())
            sr->sprite = name;
        else if (auto* img = gameObject().getComponent<Image>())
            img->sprite = name;
    }
}

void Animator::advance(double dt) {
    if (resumeOnShow_) {
        resumeOnShow_ = false;
        playing_ = true;
        if (const AnimatorState* d = find(defaultState)) enter(*d);
    }
    if (!playing_) return;

    for (const AnimatorTransition& tr : transitions) {
        // Without the check on the target, an any-state transition would restart its own state
        // every frame while its parameter holds.
        const bool fromHere = tr.from.empty() ? tr.to != current_ : tr.from == current_;
        if (!fromHere || getBool(tr.parameter) != tr.value) continue;
        if (const AnimatorState* s = find(tr.to)) {
            enter(*s);
            break;
        }
    }

    const AnimatorState* s = find(current_);
    if (!s) return;
    const AnimationClip& clip = s->clip;
    const double length = std::max(0.0f, clip.length);
    // Events are sent after the pose is set: an event may change this animator or its object.
    std::vector<std::string> due;
    // The open lower bound keeps an event from being sent twice when one step ends exactly on its
    // time and the next starts there.
    auto collect = [&](double fromExclusive, double toInclusive) {
        for (const AnimationEvent& e : clip.events)
            if (e.time > fromExclusive && e.time <= toInclusive) due.push_back(e.operation);
    };

    double prev = entered_ ? -1.0 : time_;  // an event at time 0 fires as the state begins
    entered_ = false;
    double t = time_ + std::max(0.0, dt * speed);
    // A copy, since an event handler may add states and so move the one `s` points to.
    std::string next;
    if (clip.loop && length > 0) {
        // With length 1, time 0.9 and a step of 0.3, this sends the events in (0.9, 1], wraps to
        // 0.2 and then sends those from 0 to 0.2. A zero length is kept out, as it would loop
        // forever.
        while (t >= length) {
            collect(prev, length);
            t -= length;
            prev = -1.0;
        }
        collect(prev, t);
    } else if (t >= length) {
        t = length;
        collect(prev, t);
        next = s->next;
    } else {
        collect(prev, t);
    }
    time_ = t;
    applyPose(clip, static_cast<float>(t));

    const std::uint64_t entriesBefore = entries_;
    for (const std::string& op : due) gameObject().sendMessage(op);
    // Go on only if no event moved the animator elsewhere.
    if (!next.empty() && entries_ == entriesBefore && playing_)
        if (const AnimatorState* n = find(next)) enter(*n);
}

void Animator::lateUpdate() {
    const TimeState& time = engine().time();
    advance(realTime ? time.unscaledDeltaTime : time.deltaTime);
}

}  // namespace engine
