/*
 * Animates the scale, position and colour of game objects, and plain numbers, over time. The
 * TweenRunner factories build a shared TweenState that the runner's list owns, and hand back a
 * Tween that refers to it weakly. update() takes each state through its delay, the capture of its
 * start value, its passes and its completion, then erases the killed ones. Killing just sets a
 * flag, so callbacks may kill tweens while the list is being walked. Tween methods reach the state
 * through live(), which makes calls on a dead handle do nothing.
 */
#include "engine/tween.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <numbers>

#include "engine/engine.h"
#include "engine/handle.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/tween_animation.h"
#include "engine/ui.h"

namespace engine {

// Maps linear progress to eased progress. The back and elastic eases leave the range 0 to 1 on the
// way, so whatever receives the value must accept some overshoot.
float applyEase(Ease ease, float t) {
    // The ends are exact whatever the formula's rounding, so a finished tween sits on its value.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    constexpr float pi = std::numbers::pi_v<float>;
    constexpr float c1 = 1.70158f;  // the usual overshoot of the back eases (about 10 %)
    // Each half of the in-out form covers only half the distance, so it needs a larger constant
    // for a comparable overshoot.
    constexpr float c2 = c1 * 1.525f;
    constexpr float c3 = c1 + 1;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * pi / 2);
        case Ease::OutSine:
            return std::sin(t * pi / 2);
        case Ease::InOutSine:
            return -(std::cos(pi * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InBack:
            return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack:
            return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        // Four parabolas of equal steepness, each shifted to its own lowest point, whose height is
        // the added constant. They join at 1: at t = 1 / 2.75 the first gives 7.5625 / 7.5625 = 1,
        // and the second gives 0.25 + 0.75 = 1.
        case Ease::OutBounce: {
            constexpr float n1 = 7.5625f, d1 = 2.75f;
            if (t < 1 / d1) return n1 * t * t;
            if (t < 2 / d1) {
                t -= 1.5f / d1;
                return n1 * t * t + 0.75f;
            }
            if (t < 2.5f / d1) {
                t -= 2.25f / d1;
                return n1 * t * t + 0.9375f;
            }
            t -= 2.625f / d1;
            return n1 * t * t + 0.984375f;
        }
        // A sine with a period of 0.3 in t, damped by 2^(-10t). At t = 1 the damping factor is
        // still about 0.001, which is why the early return for the end matters here.
        case Ease::OutElastic: {
            constexpr float c4 = 2 * pi / 3;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        }
    }
    // A value without a case is treated as linear.
    return t;
}

// ---- colour targets ----

std::optional<Color> colorOf(const Component& c) {
    // Graphic is tried before Fadeable here and in setColorOf(), so a component that is both reads
    // and writes the same colour.
    if (auto* g = dynamic_cast<const Graphic*>(&c)) return g->color;
    if (auto* f = dynamic_cast<const Fadeable*>(&c)) return f->fadeColor();
    return std::nullopt;
}

bool setColorOf(Component& c, Color color) {
    if (auto* g = dynamic_cast<Graphic*>(&c)) {
        g->color = color;
        return true;
    }
    if (auto* f = dynamic_cast<Fadeable*>(&c)) {
        f->setFadeColor(color);
        return true;
    }
    return false;
}

// The first match in component order wins: on an object with several coloured components, a fade
// reaches just that one.
Component* findColorTarget(const GameObject& o) {
    for (const auto& c : o.components())
        if (!c->destroyed() && colorOf(*c)) return c.get();
    return nullptr;
}

// ---- state ----

namespace detail {

// Scale and PunchScale drive the same property but differ in how valueAt() combines from and to.
// Value touches no property and goes to the apply function instead.
enum class TweenProperty { Scale, LocalMove, Move, Alpha, Color, PunchScale, Value };

using Values = std::array<float, 4>;

// Settings and progress of one tween. The property decides how from and to are laid out: x, y, z
// for moves and scales, r, g, b, a for colours, and the first element alone for alpha and plain
// numbers. For a punch, to is the size of the swing and not an end value.
struct TweenState {
    std::uint64_t serial = 0;
    TweenProperty property = TweenProperty::Scale;
    Ref<GameObject> owner;
    Ref<Component> target;  // colour tweens
    Ref<Component> link;
    // These tell a reference that was never asked for from one whose component is gone; the second
    // must end the tween.
    bool hasTarget = false, hasLink = false;
    Values from{}, to{};
    // The start value was given explicitly, so begin() must not replace it with the current one.
    bool fromSet = false;
    bool started = false;  // the start value has been taken
    double duration = 0;
    double delay = 0;
    Ease ease = Ease::OutQuad;
    // A negative count means endless.
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool realTime = false;
    bool autoKill = true;
    int vibrato = 10;
    float elasticity = 1;
    std::string id;
    std::function<void()> onComplete;
    std::function<void(float)> apply;

    // Progress starts here. restart() resets all of it except killed, which is never cleared once
    // set.
    double delayElapsed = 0;
    double position = 0;  // seconds into the current pass
    int completedLoops = 0;
    bool playing = true;
    bool complete = false;
    bool killed = false;
};

}  // namespace detail

namespace {

using detail::TweenProperty;
using detail::TweenState;
using detail::Values;

Values fromVec(Vec3 v) {
    return {v.x, v.y, v.z, 0};
}
Vec3 toVec(const Values& v) {
    return {v[0], v[1], v[2]};
}
Values fromColor(Color c) {
    return {c.r, c.g, c.b, c.a};
}

// Must hold before read() or write(), which dereference the owner and the colour target unchecked.
// A link only adds a lifetime condition: the tween ends with the linked component even while its
// own object lives on.
bool targetAlive(const TweenState& s) {
    const GameObject* o = s.owner.get();
    if (!o || o->destroyed()) return false;
    if (s.hasTarget) {
        const Component* c = s.target.get();
        if (!c || c->destroyed()) return false;
    }
    if (s.hasLink) {
        const Component* c = s.link.get();
        if (!c || c->destroyed()) return false;
    }
    return true;
}

// Returns the current value in the same layout that write() takes.
Values read(const TweenState& s) {
    GameObject& o = *s.owner.get();
    switch (s.property) {
        case TweenProperty::Scale:
        case TweenProperty::PunchScale:
            return fromVec(o.transform().localScale());
        case TweenProperty::LocalMove:
            return fromVec(o.transform().localPosition());
        case TweenProperty::Move:
            return fromVec(o.transform().position());
        case TweenProperty::Alpha:
        case TweenProperty::Color: {
            const Color c = colorOf(*s.target.get()).value_or(Color::white());
            return s.property == TweenProperty::Alpha ? Values{c.a, 0, 0, 0} : fromColor(c);
        }
        // A plain number cannot be read back from anywhere, so the given start stands.
        case TweenProperty::Value:
            return s.from;
    }
    return s.from;
}

void write(TweenState& s, const Values& v) {
    GameObject& o = *s.owner.get();
    switch (s.property) {
        case TweenProperty::Scale:
        case TweenProperty::PunchScale:
            o.transform().setLocalScale(toVec(v));
            return;
        case TweenProperty::LocalMove:
            o.transform().setLocalPosition(toVec(v));
            return;
        case TweenProperty::Move:
            o.transform().setPosition(toVec(v));
            return;
        // Takes the present colour and replaces only its alpha, so a change of red, green or blue
        // made elsewhere during the fade survives.
        case TweenProperty::Alpha: {
            Component& c = *s.target.get();
            Color col = colorOf(c).value_or(Color::white());
            col.a = v[0];
            setColorOf(c, col);
            return;
        }
        case TweenProperty::Color:
            setColorOf(*s.target.get(), {v[0], v[1], v[2], v[3]});
            return;
        case TweenProperty::Value:
            if (s.apply) s.apply(v[0]);
            return;
    }
}

// A swing that dies out towards the end; negative half-swings shrink with the elasticity.
float punchCurve(float t, int vibrato, float elasticity) {
    // Zero at both ends, so a punch leaves the object at the scale it started from.
    if (t <= 0 || t >= 1) return 0;
    // One full swing per vibrato. With vibrato 10 the first peak is at t = 1/40 = 0.025 and
    // reaches 1 - 0.025 = 0.975. Elasticity 0 removes the negative halves; 1 keeps them whole.
    const float swing =
        std::sin(2 * std::numbers::pi_v<float> * static_cast<float>(std::max(1, vibrato)) * t);
    return (swing < 0 ? swing * clamp01(elasticity) : swing) * (1 - t);
}

// Value at progress p (0..1) of pass number `pass`.
Values valueAt(const TweenState& s, double p, int pass) {
    float t = static_cast<float>(std::clamp(p, 0.0, 1.0));
    // Odd yoyo passes mirror the time before easing, so the way back retraces the same values:
    // progress 0.25 of pass 1 is eased as 0.75.
    if (s.loopType == LoopType::Yoyo && pass % 2 == 1) t = 1 - t;
    const float e = applyEase(s.ease, t);
    Values out{};
    if (s.property == TweenProperty::PunchScale) {
        // Here the ease bends the time along the swing, and to is added on top of the start. From
        // 1, with to 0.5 and k 0.8, the result is 1.4.
        const float k = punchCurve(e, s.vibrato, s.elasticity);
        for (std::size_t i = 0; i < 4; ++i) out[i] = s.from[i] + s.to[i] * k;
    } else {
        for (std::size_t i = 0; i < 4; ++i) out[i] = lerp(s.from[i], s.to[i], e);
    }
    return out;
}

// Runs after the delay, so a waiting tween starts from wherever the object is by then. Later calls
// do nothing, which keeps one start value across loops and restarts.
void begin(TweenState& s) {
    if (s.started) return;
    if (!s.fromSet) s.from = read(s);
    s.started = true;
}

int totalPasses(const TweenState& s) {
    return std::max(1, s.loops);
}

// Ends the tween at once, both when its time runs out and when complete() is called early. The
// pointer is taken by value so that the state outlives whatever the completion call does to the
// runner's list.
void finish(std::shared_ptr<TweenState> keep) {
    TweenState& s = *keep;
    begin(s);
    // The pass number decides where a yoyo comes to rest: two loops end with pass 1, which is back
    // at the start value. An endless tween has no last pass, so it ends the current one.
    const int lastPass = s.loops < 0 ? s.completedLoops : totalPasses(s) - 1;
    write(s, valueAt(s, 1.0, lastPass));
    s.completedLoops = s.loops < 0 ? s.completedLoops + 1 : totalPasses(s);
    s.position = std::max(0.0, s.duration);
    s.delayElapsed = s.delay;
    // Set before the completion call, so that complete() called from inside it returns at once
    // instead of recursing.
    s.complete = true;
    // Copy: the call may set a new completion on this tween.
    if (auto fn = s.onComplete) fn();
    // The completion may have restarted it; then it lives on.
    if (s.complete && s.autoKill) s.killed = true;
}

void stepTween(const std::shared_ptr<TweenState>& keep, double dt) {
    TweenState& s = *keep;
    if (!s.playing || s.complete || s.killed) return;
    if (s.delayElapsed < s.delay) {
        s.delayElapsed += dt;
        if (s.delayElapsed < s.delay) return;
        // Time beyond the delay counts for the animation: with a delay of 0.5, 0.49 waited and a
        // step of 0.02, 0.01 is left to play.
        dt = s.delayElapsed - s.delay;
        s.delayElapsed = s.delay;
    }
    begin(s);
    const double d = std::max(0.0, s.duration);
    s.position += dt;
    // A long frame can finish several passes: a duration of 0.04 and a step of 0.1 from the start
    // complete two and leave about 0.02 in the third.
    while (s.position >= d) {
        // Tested before the pass is counted, because finish() does the counting and writes the
        // exact end value. Time left over after the last pass is dropped.
        if (s.loops >= 0 && s.completedLoops + 1 >= totalPasses(s)) {
            finish(keep);
            return;
        }
        ++s.completedLoops;
        s.position -= d;
        // Subtracting a zero length would never end the loop.
        if (d <= 0) break;  // an endless zero-length tween runs one pass a frame
    }
    // completedLoops doubles as the zero-based number of the running pass.
    write(s, valueAt(s, d > 0 ? s.position / d : 1.0, s.completedLoops));
}

}  // namespace

// ---- Tween ----

std::shared_ptr<TweenState> Tween::live() const {
    // Null when the runner has already erased the state, when it is killed but still listed, or
    // when its object, colour target or link is gone. Holding the result keeps the state alive
    // during the call.
    auto s = state_.lock();
    if (!s || s->killed || !targetAlive(*s)) return nullptr;
    return s;
}

bool Tween::alive() const {
    return live() != nullptr;
}

bool Tween::isPlaying() const {
    auto s = live();
    return s && s->playing && !s->complete;
}

bool Tween::isComplete() const {
    auto s = live();
    return s && s->complete;
}

int Tween::completedLoops() const {
    auto s = live();
    return s ? s->completedLoops : 0;
}

// Counts from the start of the current pass, without the delay or earlier loops.
double Tween::elapsed() const {
    auto s = live();
    return s ? s->position : 0;
}

// The reference points into the state, or to a static empty text for a dead handle. Copy it if it
// is needed after the tween may have been erased.
const std::string& Tween::id() const {
    static const std::string none;
    auto s = live();
    return s ? s->id : none;
}

// Raising the delay of a running tween makes it wait for the difference, because stepTween()
// compares the time already waited with the new delay.
Tween& Tween::setDelay(double seconds) {
    if (auto s = live()) s->delay = std::max(0.0, seconds);
    return *this;
}

Tween& Tween::setEase(Ease ease) {
    if (auto s = live()) s->ease = ease;
    return *this;
}

Tween& Tween::setLoops(int loops, LoopType type) {
    if (auto s = live()) {
        // Negative counts are folded to -1 for endless, and 0 is taken as one pass.
        s->loops = loops < 0 ? -1 : std::max(1, loops);
        s->loopType = type;
    }
    return *this;
}

Tween& Tween::setRealTime(bool on) {
    if (auto s = live()) s->realTime = on;
    return *this;
}

Tween& Tween::setAutoKill(bool on) {
    if (auto s = live()) s->autoKill = on;
    return *this;
}

Tween& Tween::setId(std::string id) {
    if (auto s = live()) s->id = std::move(id);
    return *this;
}

// There is room for one link, so a second call replaces the first.
Tween& Tween::setLink(Component& c) {
    if (auto s = live()) {
        s->link = c.ref<Component>();
        s->hasLink = true;
    }
    return *this;
}

// Replaces an earlier completion; they do not add up.
Tween& Tween::onComplete(std::function<void()> fn) {
    if (auto s = live()) s->onComplete = std::move(fn);
    return *this;
}

namespace {

// Marking the tween as started stops a later read of the current value. Writing at once makes the
// start value visible even while the delay runs.
void fixFrom(TweenState& s, const Values& v) {
    s.from = v;
    s.fromSet = true;
    s.started = true;
    write(s, s.from);
}

}  // namespace

Tween& Tween::from(Vec3 value) {
    auto s = live();
    if (!s) return *this;
    // Parts that the argument does not cover keep their start or current value, such as the alpha
    // when a Vec3 sets the red, green and blue of a colour tween.
    Values v = s->started ? s->from : read(*s);
    if (s->property == TweenProperty::Alpha || s->property == TweenProperty::Value) {
        v[0] = value.x;
    } else {
        v[0] = value.x, v[1] = value.y, v[2] = value.z;
    }
    fixFrom(*s, v);
    return *this;
}

Tween& Tween::from(float value) {
    auto s = live();
    if (!s) return *this;
    Values v = s->started ? s->from : read(*s);
    // A single number sets just the alpha of a colour tween, but all three axes of a move, scale
    // or punch.
    if (s->property == TweenProperty::Alpha || s->property == TweenProperty::Value)
        v[0] = value;
    else if (s->property == TweenProperty::Color)
        v[3] = value;
    else
        v[0] = v[1] = v[2] = value;
    fixFrom(*s, v);
    return *this;
}

void Tween::play() {
    if (auto s = live()) s->playing = true;
}

void Tween::pause() {
    if (auto s = live()) s->playing = false;
}

void Tween::restart() {
    auto s = live();
    if (!s) return;
    // The object jumps back immediately, even if a delay is about to run again. A tween that has
    // not started may not have read its start value yet, so nothing is written then.
    if (s->started) write(*s, s->from);
    s->delayElapsed = 0;
    s->position = 0;
    s->completedLoops = 0;
    s->complete = false;
    s->playing = true;
}

// The state stays listed until the end of the next update(). No completion is called.
void Tween::kill() {
    if (auto s = live()) s->killed = true;
}

// Also works on a paused or still waiting tween, since finish() takes the start value itself and
// skips the rest of the delay.
void Tween::complete() {
    auto s = live();
    if (!s || s->complete) return;
    finish(s);
}

// ---- TweenRunner ----

TweenRunner::TweenRunner(Engine& engine) : engine_(engine) {}
TweenRunner::~TweenRunner() = default;

Tween TweenRunner::add(std::shared_ptr<TweenState> s) {
    s->serial = nextSerial_++;
    s->duration = std::max(0.0, s->duration);
    // The handle is made first because the push moves s away.
    Tween t(s);
    tweens_.push_back(std::move(s));
    return t;
}

namespace {

std::shared_ptr<TweenState> makeState(GameObject& owner, TweenProperty p, double duration) {
    auto s = std::make_shared<TweenState>();
    s->owner = owner.ref();
    s->property = p;
    s->duration = duration;
    return s;
}

}  // namespace

Tween TweenRunner::scale(GameObject& target, Vec3 to, double duration) {
    // The empty handle refers to no state, so chained settings on it are accepted and ignored.
    if (target.destroyed()) return {};
    auto s = makeState(target, TweenProperty::Scale, duration);
    s->to = fromVec(to);
    return add(std::move(s));
}

Tween TweenRunner::scale(GameObject& target, float uniformTo, double duration) {
    return scale(target, Vec3{uniformTo, uniformTo, uniformTo}, duration);
}

Tween TweenRunner::localMove(GameObject& target, Vec3 to, double duration) {
    if (target.destroyed()) return {};
    auto s = makeState(target, TweenProperty::LocalMove, duration);
    s->to = fromVec(to);
    return add(std::move(s));
}

Tween TweenRunner::move(GameObject& target, Vec3 to, double duration) {
    if (target.destroyed()) return {};
    auto s = makeState(target, TweenProperty::Move, duration);
    s->to = fromVec(to);
    return add(std::move(s));
}

Tween TweenRunner::fade(Component& target, float toAlpha, double duration) {
    if (target.destroyed()) return {};
    if (!colorOf(target)) {
        logWarning("A fade was asked of \"" + target.gameObject().name() +
                   "\", which shows no colour; nothing fades");
        return {};
    }
    // The object is the owner and the component the target. Calls by owner therefore find fades
    // too, and destroying either one ends the tween.
    auto s = makeState(target.gameObject(), TweenProperty::Alpha, duration);
    s->target = target.ref<Component>();
    s->hasTarget = true;
    s->to = {toAlpha, 0, 0, 0};
    return add(std::move(s));
}

Tween TweenRunner::fade(GameObject& target, float toAlpha, double duration) {
    // Finds the component, then leaves the rest to the overload above; an object without a visible
    // colour is logged and gets an empty handle.
    Component* c = findColorTarget(target);
    if (!c) {
        logWarning("A fade was asked of \"" + target.name() +
                   "\", which shows no colour; nothing fades");
        return {};
    }
    return fade(*c, toAlpha, duration);
}

Tween TweenRunner::color(Component& target, Color to, double duration) {
    if (target.destroyed()) return {};
    if (!colorOf(target)) {
        logWarning("A colour tween was asked of \"" + target.gameObject().name() +
                   "\", which shows no colour");
        return {};
    }
    auto s = makeState(target.gameObject(), TweenProperty::Color, duration);
    s->target = target.ref<Component>();
    s->hasTarget = true;
    s->to = fromColor(to);
    return add(std::move(s));
}

Tween TweenRunner::punchScale(GameObject& target, Vec3 punch, double duration, int vibrato,
                              float elasticity) {
    if (target.destroyed()) return {};
    auto s = makeState(target, TweenProperty::PunchScale, duration);
    // The size of the swing per axis, added to the scale the object has when the tween starts.
    s->to = fromVec(punch);
    s->vibrato = vibrato;
    s->elasticity = elasticity;
    return add(std::move(s));
}

Tween TweenRunner::value(GameObject& owner, float from, float to, double duration,
                         std::function<void(float)> apply) {
    if (owner.destroyed()) return {};
    // The owner is not changed by this tween; it bounds its lifetime and lets the calls by owner
    // find it.
    auto s = makeState(owner, TweenProperty::Value, duration);
    s->from = {from, 0, 0, 0};
    s->fromSet = true;
    s->to = {to, 0, 0, 0};
    s->apply = std::move(apply);
    return add(std::move(s));
}

// Applies op to the live tweens that pred accepts and returns how many there were. Tweens added by
// op are not visited.
template <class Pred, class Op>
int TweenRunner::forEachLive(Pred pred, Op op) {
    // Copy: completion calls may make or kill tweens.
    const auto snapshot = tweens_;
    int n = 0;
    for (const auto& s : snapshot) {
        // Checked afresh for each entry, since an earlier op may have killed this one or destroyed
        // its object. It also lets the filters below use the owner without a null test.
        if (s->killed || !targetAlive(*s) || !pred(*s)) continue;
        op(Tween(s));
        ++n;
    }
    return n;
}

namespace {

// The filters hold views or references, not copies, so they must not outlive the arguments of the
// call that makes them.
auto ownerNamed(std::string_view name) {
    return [name](const TweenState& s) { return s.owner.get()->name() == name; };
}
auto ownedBy(const GameObject& o) {
    return [&o](const TweenState& s) { return s.owner.get() == &o; };
}
auto withId(std::string_view id) {
    return [id](const TweenState& s) { return s.id == id; };
}
auto killOp(bool complete) {
    return [complete](Tween t) {
        // Completing may leave the tween alive, when automatic killing is off or its completion
        // restarts it, so the kill follows in either case.
        if (complete) t.complete();
        t.kill();
    };
}
const auto restartOp = [](Tween t) { t.restart(); };
const auto pauseOp = [](Tween t) { t.pause(); };
const auto playOp = [](Tween t) { t.play(); };

}  // namespace

// Runs before the list is copied, so that tweens added by prepare() are included. Restart and play
// need this; pause and kill act on what is already listed.
void TweenRunner::prepareSceneTweens(std::string_view ownerName) {
    for (TweenAnimation* a : engine_.findObjectsOfType<TweenAnimation>(true))
        if (a->gameObject().name() == ownerName) a->prepare();
}

int TweenRunner::restartByOwnerName(std::string_view name) {
    prepareSceneTweens(name);
    return forEachLive(ownerNamed(name), restartOp);
}
int TweenRunner::pauseByOwnerName(std::string_view name) {
    return forEachLive(ownerNamed(name), pauseOp);
}
int TweenRunner::playByOwnerName(std::string_view name) {
    prepareSceneTweens(name);
    return forEachLive(ownerNamed(name), playOp);
}
int TweenRunner::killByOwnerName(std::string_view name, bool complete) {
    return forEachLive(ownerNamed(name), killOp(complete));
}

int TweenRunner::restartByOwner(const GameObject& owner) {
    // Prepared first for the same reason as in prepareSceneTweens(), but limited to this object's
    // own components.
    for (TweenAnimation* a : owner.getComponents<TweenAnimation>()) a->prepare();
    return forEachLive(ownedBy(owner), restartOp);
}
int TweenRunner::pauseByOwner(const GameObject& owner) {
    return forEachLive(ownedBy(owner), pauseOp);
}
int TweenRunner::playByOwner(const GameObject& owner) {
    for (TweenAnimation* a : owner.getComponents<TweenAnimation>()) a->prepare();
    return forEachLive(ownedBy(owner), playOp);
}
int TweenRunner::killByOwner(const GameObject& owner, bool complete) {
    return forEachLive(ownedBy(owner), killOp(complete));
}

int TweenRunner::restartById(std::string_view id) {
    // Matches the id of the animation component, while the filter below matches the id of the
    // tween itself.
    for (TweenAnimation* a : engine_.findObjectsOfType<TweenAnimation>(true))
        if (a->id == id) a->prepare();
    return forEachLive(withId(id), restartOp);
}
int TweenRunner::pauseById(std::string_view id) {
    return forEachLive(withId(id), pauseOp);
}
int TweenRunner::playById(std::string_view id) {
    for (TweenAnimation* a : engine_.findObjectsOfType<TweenAnimation>(true))
        if (a->id == id) a->prepare();
    return forEachLive(withId(id), playOp);
}
int TweenRunner::killById(std::string_view id, bool complete) {
    return forEachLive(withId(id), killOp(complete));
}

int TweenRunner::killAll(bool complete) {
    return forEachLive([](const TweenState&) { return true; }, killOp(complete));
}

std::vector<Tween> TweenRunner::tweensOf(const GameObject& owner) const {
    std::vector<Tween> out;
    for (const auto& s : tweens_)
        if (!s->killed && targetAlive(*s) && s->owner.get() == &owner) out.push_back(Tween(s));
    return out;
}

// Paused and completed tweens count too, until they are killed or lose their object.
int TweenRunner::liveCount() const {
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [](const auto& s) {
        return !s->killed && targetAlive(*s);
    }));
}

void TweenRunner::update(double scaledDelta, double realDelta) {
    // Only the tweens that exist now: ones made by a completion call start next frame.
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        std::shared_ptr<TweenState> s = tweens_[i];  // copy: completion calls may grow the list
        if (s->killed) continue;
        if (!targetAlive(*s)) {
            s->killed = true;  // its object is gone: no completion
            continue;
        }
        // Tweens set to real time keep moving while the time scale is 0.
        stepTween(s, s->realTime ? realDelta : scaledDelta);
    }
    // Erasing waits until the loop is over so that the indices stay valid. This also removes
    // tweens killed by a callback after their own turn.
    std::erase_if(tweens_, [](const auto& s) { return s->killed; });
}

}  // namespace engine
