#pragma once
// Plays its object's animations each time the object is shown: every tween animation from its
// start and every particle system from its first burst. Panels that open many times in a run (the
// revive offer, the results) use it for their entrance, which autoplay would run only once.
#include "engine/engine.h"
#include "engine/particle_system.h"
#include "engine/tween_animation.h"

namespace com::velut::tolvek {

class PlayOnShow : public engine::Component {
  public:
    void onEnable() override {
        for (auto* tween : gameObject().getComponents<engine::TweenAnimation>()) tween->restart();
        for (auto* particles : gameObject().getComponents<engine::ParticleSystem>()) {
            particles->stop(true);
            particles->play();
        }
    }
};

}  // namespace com::velut::tolvek
