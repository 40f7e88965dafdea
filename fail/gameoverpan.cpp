#include "fail/gameoverpan.h"

#include <vector>

#include "engine/particle_system.h"
#include "engine/random.h"
#include "fail/PannelsManager.h"

namespace com::velut::tolvek {

void gameoverpan::start() {
    if (engine::GameObject* content = songsContent.get()) {
        // Only the songs the player has are offered: a locked one would be played free.
        std::vector<engine::GameObject*> offered;
        for (engine::GameObject* song : content->children()) {
            song->setActive(false);
            const auto* suggestion = song->getComponent<SongSuggestion>();
            if (!suggestion || suggestion->playersSong()) offered.push_back(song);
        }
        const int count = static_cast<int>(offered.size());
        // Two independent draws: one suggestion when they coincide.
        for (int draw = 0; draw < 2 && count > 0; ++draw)
            offered[static_cast<std::size_t>(engine::Random::range(0, count))]->setActive(true);
    }
    if (engine::GameObject* p = particle.get()) {
        if (auto* system = p->getComponent<engine::ParticleSystem>()) system->stop();
        p->setActive(false);
    }
    if (hooray) hooray->setActive(false);
}

}  // namespace com::velut::tolvek
