#pragma once
// Tweens: a property of an object driven from a start value to an end value over a duration, with
// an ease, an optional delay and loops, in scaled time (stops at time scale 0) or real time.
//
//   auto t = engine.tweens().scale(text, {1.3f, 1.3f, 1}, 0.2).setEase(Ease::OutBack).setLoops(2,
//   LoopType::Yoyo); engine.tweens().fade(image, 0, 1.0);                        // an Image's (or
//   any Fadeable's) alpha engine.tweens().localMove(sprite, to, 7.5).setLoops(3).setRealTime();
//
// The start value is what the target shows when the tween starts (after its delay) unless from()
// sets it. Each pass of a loop restarts from the start value; a yoyo loop plays every second pass
// backwards. Tweens advance once per frame, after routines and delayed calls (Engine::step).
//
// A finished tween is killed unless setAutoKill(false) keeps it for a later restart. A Tween
// handle reads as none once its tween is killed, has finished and been killed, or its object (or
// target component) is destroyed; the tweens of a destroyed object are killed without completing.
//
// Tweens set up in a scene are TweenAnimation components (engine/tween_animation.h); the runner's
// operations by owner name reach them as well as the tweens made in code.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace engine {

class Component;
class Engine;
class GameObject;

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    OutBounce,
    OutElastic,
};

// Eased progress for t in 0..1 (clamped); 0 gives 0 and 1 gives 1 exactly.
float applyEase(Ease ease, float t);

enum class LoopType {
    Restart,  // every pass runs from the start value to the end value
    Yoyo,     // every second pass runs back from the end value to the start value
};

// Components other than UI graphics that a fade can drive: anything with a colour.
class Fadeable {
  public:
    virtual ~Fadeable() = default;
    virtual Color fadeColor() const = 0;
    virtual void setFadeColor(Color c) = 0;
};

// The colour of a UI graphic or a Fadeable; none for any other component.
std::optional<Color> colorOf(const Component& c);
bool setColorOf(Component& c, Color color);  // false when the component has no colour
// The first component of the object whose colour can be faded; null when there is none.
Component* findColorTarget(const GameObject& o);

namespace detail {
struct TweenState;
}

// Safe handle to a tween. Settings are meant to be chained right after the tween is made; all of
// them do nothing on a handle that reads as none.
class Tween {
  public:
    Tween() = default;

    explicit operator bool() const { return alive(); }
    bool alive() const;
    bool isPlaying() const;   // alive, not paused and not finished (a delay counts as playing)
    bool isComplete() const;  // every pass has run (only seen with setAutoKill(false))
    int completedLoops() const;
    double elapsed() const;  // seconds into the current pass (after the delay)
    const std::string& id() const;

    Tween& setDelay(double seconds);
    Tween& setEase(Ease ease);
    // Passes in all: 1 plays once, -1 loops for ever.
    Tween& setLoops(int loops, LoopType type = LoopType::Restart);
    Tween& setRealTime(bool on = true);  // ignore the time scale
    Tween& setAutoKill(bool on);
    Tween& setId(std::string id);
    // Also killed when this component is destroyed (the object's tweens always are).
    Tween& setLink(Component& c);
    Tween& onComplete(std::function<void()> fn);
    // Fixes the start value and shows it at once. A uniform value sets x, y and z.
    Tween& from(Vec3 value);
    Tween& from(float value);  // fades and colours: the alpha; value: the value; others: x, y and z

    void play();  // resumes where it was paused
    void pause();
    void restart();   // back to the start value, delay included, and plays
    void kill();      // stops where it is; no completion call
    void complete();  // jumps to the end value, calls the completion, then is killed if auto-kill

    bool operator==(const Tween& o) const { return state_.lock() == o.state_.lock(); }

  private:
    friend class TweenRunner;
    explicit Tween(std::weak_ptr<detail::TweenState> s) : state_(std::move(s)) {}
    std::shared_ptr<detail::TweenState> live() const;
    std::weak_ptr<detail::TweenState> state_;
};

class TweenRunner {
  public:
    explicit TweenRunner(Engine& engine);
    ~TweenRunner();
    TweenRunner(const TweenRunner&) = delete;
    TweenRunner& operator=(const TweenRunner&) = delete;

    // Local scale of the object.
    Tween scale(GameObject& target, Vec3 to, double duration);
    Tween scale(GameObject& target, float uniformTo, double duration);
    // Local position / world position of the object.
    Tween localMove(GameObject& target, Vec3 to, double duration);
    Tween move(GameObject& target, Vec3 to, double duration);
    // Alpha or whole colour of a UI graphic or a Fadeable; none (logged) for other components.
    Tween fade(Component& target, float toAlpha, double duration);
    Tween color(Component& target, Color to, double duration);
    // The first colour target of the object (see findColorTarget).
    Tween fade(GameObject& target, float toAlpha, double duration);
    // Shakes the scale around where it is and comes back to it: vibrato swings over the tween,
    // elasticity 0..1 how far each swing goes back past the rest scale.
    Tween punchScale(GameObject& target, Vec3 punch, double duration, int vibrato = 10,
                     float elasticity = 1);
    // Any float of the object's; apply is called with each new value while the object lives.
    Tween value(GameObject& owner, float from, float to, double duration,
                std::function<void(float)> apply);

    // Operations on every tween of objects with this name (tweens set up in the scene by a
    // TweenAnimation are made first if they have not been yet). Return how many tweens were
    // reached.
    int restartByOwnerName(std::string_view name);
    int pauseByOwnerName(std::string_view name);
    int playByOwnerName(std::string_view name);
    int killByOwnerName(std::string_view name, bool complete = false);
    // The same for the tweens of one object.
    int restartByOwner(const GameObject& owner);
    int pauseByOwner(const GameObject& owner);
    int playByOwner(const GameObject& owner);
    int killByOwner(const GameObject& owner, bool complete = false);
    // The same by the id given with setId.
    int restartById(std::string_view id);
    int pauseById(std::string_view id);
    int playById(std::string_view id);
    int killById(std::string_view id, bool complete = false);
    int killAll(bool complete = false);

    std::vector<Tween> tweensOf(const GameObject& owner) const;  // live ones, oldest first
    int liveCount() const;

    // Called by the frame after routines and delayed calls.
    void update(double scaledDelta, double realDelta);

  private:
    Tween add(std::shared_ptr<detail::TweenState> s);
    template <class Pred, class Op>
    int forEachLive(Pred pred, Op op);
    void prepareSceneTweens(std::string_view ownerName);

    Engine& engine_;
    std::vector<std::shared_ptr<detail::TweenState>> tweens_;
    std::uint64_t nextSerial_ = 1;
};

}  // namespace engine
