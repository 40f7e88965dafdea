/*
 * Hides all the backgrounds first, then shows one drawn at random and records its index in bgNo.
 */
#include "effects/bgconverter.h"

#include "engine/random.h"

namespace com::velut::tolvek {

void bgconverter::start() {
    for (const auto& bg : backgrounds)
        if (bg) bg->setActive(false);
    // An empty list has no index to draw.
    if (backgrounds.empty()) return;
    bgNo = engine::Random::range(0, static_cast<int>(backgrounds.size()));
    if (engine::GameObject* shown = backgrounds[static_cast<std::size_t>(bgNo)].get())
        shown->setActive(true);
}

}  // namespace com::velut::tolvek
