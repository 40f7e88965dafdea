/*
 * Cycles a particle system through a pause, a random place and angle, a spell of play and a stop.
 * With the first wait and the pause, play first starts after 10 + 15 = 25 seconds, then every 45.
 */
#include "effects/PrticleObjectMovement.h"

#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/random.h"

namespace com::velut::tolvek {

void PrticleObjectMovement::start() {
    // Checked once here because run indexes both lists with a draw from 0 to 3.
    if (pos.size() < kPlaces || rot.size() < kPlaces) {
        engine::logWarning(
            "PrticleObjectMovement needs four places and four angles: it stays still");
        return;
    }
    startRoutine(run());
}

engine::Routine PrticleObjectMovement::run() {
    co_await engine::WaitForSecondsRealtime{kFirstWait};
    for (;;) {
        co_await engine::WaitForSecondsRealtime{kPause};
        place_ = engine::Random::range(0, kPlaces);
        const auto k = static_cast<std::size_t>(place_);
        // A missing place leaves the position unchanged; the angle is applied all the same.
        if (engine::GameObject* p = pos[k].get())
            transform().setLocalPosition(p->transform().localPosition());
        transform().setLocalRotationZ(rot[k].z);
        auto* particles = gameObject().getComponent<engine::ParticleSystem>();
        if (particles) particles->play();
        co_await engine::WaitForSecondsRealtime{kPlay};
        if (particles) particles->stop();
    }
}

}  // namespace com::velut::tolvek
