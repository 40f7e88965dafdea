#pragma once
// A tween set up in the scene on the object it animates. The scene fills in the fields; the tween
// is made when it first plays (autoplay: before the object's first frame) and is kept when it
// finishes, so the game can restart it any number of times, by the component or by the name of
// its object:
//
//   auto& punch = score.addComponent<engine::TweenAnimation>();
//   punch.kind = engine::TweenKind::PunchScale;
//   punch.to = {0.3f, 0.3f, 0};
//   punch.duration = 0.25;
//   punch.autoplay = false;
//   ...
//   engine.tweens().restartByOwnerName("Score");   // or
//   score.getComponent<TweenAnimation>()->restart()
//
// kill() stops the tween where it is; a later restart() or play() makes it afresh.
#include <functional>
#include <optional>
#include <string>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/tween.h"

namespace engine {

enum class TweenKind {
    Scale,       // local scale from -> to
    LocalMove,   // local position from -> to
    Move,        // world position from -> to
    Fade,        // alpha of the object's first colour target (UI graphic or Fadeable)
    PunchScale,  // scale shaken by `to` around where it is, back to rest
};

class TweenAnimation : public Component {
  public:
    TweenKind kind = TweenKind::Scale;
    std::optional<Vec3>
        from;          // none: what the object shows when the tween starts (PunchScale: its rest)
    Vec3 to{1, 1, 1};  // end value; for PunchScale the punch
    std::optional<float> fromAlpha;  // Fade; none: the current alpha
    float toAlpha = 0;               // Fade
    double duration = 1;
    double delay = 0;
    Ease ease = Ease::OutQuad;
    int loops = 1;  // passes in all; -1 for ever
    LoopType loopType = LoopType::Restart;
    bool realTime = false;  // ignore the time scale
    bool autoplay = true;   // plays before the object's first frame
    int vibrato = 10;       // PunchScale
    float elasticity = 1;   // PunchScale
    std::string id;         // for TweenRunner::restartById and the like
    std::function<void()> onComplete;

    void restart();  // from the start, delay included
    void play();     // resumes a paused tween, or starts it
    void pause();
    void kill();
    void complete();  // jumps to the end value

    bool isPlaying() const { return tween_.isPlaying(); }
    bool isComplete() const { return tween_.isComplete(); }
    Tween tween() const { return tween_; }

    // Makes the tween (paused, at its start) unless it is alive. Used by the runner's operations by
    // name; false when the tween cannot be made (a fade of an object without a colour).
    bool prepare();

    void start() override;
    void onDestroy() override { tween_.kill(); }

    ENGINE_OPERATIONS(TweenAnimation, Component, {"Restart", &TweenAnimation::restart},
                      {"Play", &TweenAnimation::play}, {"Pause", &TweenAnimation::pause},
                      {"Kill", &TweenAnimation::kill}, {"Complete", &TweenAnimation::complete})

  private:
    Tween make();
    Tween tween_;
};

}  // namespace engine
