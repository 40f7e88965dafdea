/*
 * Turns the fields of a scene component into a live tween on the runner and steers it through one
 * stored handle. Every path that needs a tween goes through prepare(), which builds one only when
 * the handle reads as none, so a finished tween is reused and a killed one is made afresh from the
 * current fields.
 */
#include "engine/tween_animation.h"

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {

Tween TweenAnimation::make() {
    if (destroyed() || gameObject().destroyed()) return {};
    TweenRunner& runner = engine().tweens();
    Tween t;
    switch (kind) {
        case TweenKind::Scale:
            t = runner.scale(gameObject(), to, duration);
            break;
        case TweenKind::LocalMove:
            t = runner.localMove(gameObject(), to, duration);
            break;
        case TweenKind::Move:
            t = runner.move(gameObject(), to, duration);
            break;
        case TweenKind::PunchScale:
            t = runner.punchScale(gameObject(), to, duration, vibrato, elasticity);
            break;
        case TweenKind::Fade: {
            Component* target = findColorTarget(gameObject());
            if (!target) {
                logWarning("The fade set up on \"" + gameObject().name() +
                           "\" has nothing with a colour to fade");
                return {};
            }
            t = runner.fade(*target, toAlpha, duration);
            break;
        }
    }
    if (!t) return {};
    if (kind == TweenKind::Fade) {
        // Without a set start value from() is not called, so the tween takes what the object shows
        // when its delay ends.
        if (fromAlpha) t.from(*fromAlpha);
    } else if (from) {
        t.from(*from);
    }
    // The callback holds the component weakly, so the tween does not keep it alive; the lock then
    // keeps it in memory while its own onComplete runs.
    std::weak_ptr<Component> self = weak_from_this();
    t.setDelay(delay)
        .setEase(ease)
        .setLoops(loops, loopType)
        .setRealTime(realTime)
        .setAutoKill(false)
        .setId(id)
        .setLink(*this)
        .onComplete([self] {
            auto keep = self.lock();
            auto* a = static_cast<TweenAnimation*>(keep.get());
            if (a && !a->destroyed() && a->onComplete) a->onComplete();
        });
    return t;
}

bool TweenAnimation::prepare() {
    if (tween_) return true;
    tween_ = make();
    // A new tween would otherwise run at once; callers that only need it to exist get it standing
    // still.
    tween_.pause();
    return static_cast<bool>(tween_);
}

void TweenAnimation::restart() {
    if (prepare()) tween_.restart();
}

void TweenAnimation::play() {
    if (prepare()) tween_.play();
}

void TweenAnimation::pause() {
    tween_.pause();
}

void TweenAnimation::kill() {
    tween_.kill();
}

void TweenAnimation::complete() {
    if (prepare()) tween_.complete();
}

void TweenAnimation::start() {
    // A tween already made by an operation by name is left as that operation put it, paused for
    // instance.
    if (autoplay && !tween_) play();
}

}  // namespace engine
