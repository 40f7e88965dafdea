#pragma once
// A small state machine of keyframed clips. Each state plays one clip that moves the object's
// local scale and position, its colour target's alpha (a UI graphic or a Fadeable such as a
// SpriteRenderer) and its picture (the sprite of a SpriteRenderer or an Image). Clips may carry
// events: named operations sent to the object (sendMessage) when the clip passes their time.
//
// Bool parameters drive transitions: after the other components' update() the animator takes the
// first transition, in the order they were added, whose source is the current state (or any state
// when empty), whose target is another state and whose parameter has the wanted value; then it
// advances the clip by the frame time (scaled, or real with realTime). A clip that is not looping
// holds its last frame at the end, or goes on to its state's `next` state.
//
//   auto& a = effect.addComponent<engine::Animator>();
//   a.addState("hidden", {});
//   a.addState("show", showClip, "shown");
//   a.addState("shown", {});
//   a.addState("hide", hideClip, "hidden");
//   a.addTransition("hidden", "show", "show", true);
//   a.addTransition("shown", "hide", "show", false);
//   a.defaultState = "hidden";
//   ...
//   a.setBool("show", true);
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

template <class T>
struct Keyframe {
    float time = 0;  // seconds from the clip's start
    T value{};
};

struct AnimationEvent {
    float time = 0;
    std::string operation;  // sent to the animator's object
};

// Tracks hold their keys in time order; a track without keys leaves its property alone. Numbers
// and vectors are interpolated straight between keys and held before the first and after the last;
// a sprite key holds until the next one.
struct AnimationClip {
    float length = 1;  // seconds
    bool loop = false;
    std::vector<Keyframe<Vec3>> scale;
    std::vector<Keyframe<Vec3>> position;  // local
    std::vector<Keyframe<float>> alpha;
    std::vector<Keyframe<std::string>> sprite;
    std::vector<AnimationEvent> events;
};

struct AnimatorState {
    std::string name;
    AnimationClip clip;
    std::string next;  // where a finished non-looping clip goes; empty: it holds its last frame
};

struct AnimatorTransition {
    std::string from;  // empty: any state other than `to`
    std::string to;
    std::string parameter;
    bool value = true;
};

class Animator : public Component {
  public:
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;  // entered when the animator first runs and when it is shown again
    bool realTime = false;     // ignore the time scale
    float speed = 1;

    AnimatorState& addState(std::string name, AnimationClip clip, std::string next = {});
    void addTransition(std::string from, std::string to, std::string parameter, bool value = true);

    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;  // false for a parameter never set

    // Enters the state at its start; false (logged) for an unknown state.
    bool play(std::string_view state);
    // Holds the pose where it is: no clip time, events or transitions until play().
    void stop();
    bool isPlaying() const { return playing_; }
    const std::string& currentState() const { return current_; }
    double stateTime() const { return time_; }  // seconds into the current clip
    bool stateFinished() const;                 // a non-looping clip has reached its end

    // Advances by dt seconds: transitions, clip time, events, pose. The frame calls it from
    // lateUpdate() with the frame time.
    void advance(double dt);

    void lateUpdate() override;
    void onEnable() override { resumeOnShow_ = true; }

  private:
    const AnimatorState* find(std::string_view name) const;
    void enter(const AnimatorState& s);
    void applyPose(const AnimationClip& clip, float t);
    void fireEvents(const AnimationClip& clip, double fromExclusive, double toInclusive);

    std::map<std::string, bool, std::less<>> bools_;
    std::string current_;
    double time_ = 0;
    std::uint64_t entries_ = 0;  // counts state entries, to tell whether an event re-entered one
    bool entered_ = false;       // events at time 0 of the current clip are still due
    bool playing_ = true;
    bool resumeOnShow_ = true;
};

}  // namespace engine
