/*
 * Sets the panel up at start: hides every song, shows one or two at random, and turns the particle
 * and hooray objects off.
 */
#include "fail/gameoverpan.h"

#include "engine/particle_system.h"
#include "engine/random.h"

namespace com::velut::tolvek {

void gameoverpan::start() {
    if (engine::GameObject* content = songsContent.get()) {
        for (engine::GameObject* song : content->children()) song->setActive(false);
        // With no songs the count is 0 and the loop never draws from an empty range.
        const int count = content->childCount();
        // Two independent draws: one suggestion when they coincide.
        for (int draw = 0; draw < 2 && count > 0; ++draw)
            content->child(engine::Random::range(0, count)).setActive(true);
    }
    if (engine::GameObject* p = particle.get()) {
        if (auto* system = p->getComponent<engine::ParticleSystem>()) system->stop();
        p->setActive(false);
    }
    if (hooray) hooray->setActive(false);
}

}  // namespace com::velut::tolvek
