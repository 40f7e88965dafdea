/*
 * Runs one endless coroutine that draws a mode, arranges the sprites for it, holds, and kills the
 * glides before drawing again. The same mode can come up twice running, so glide and stand each
 * set the visibility they need instead of relying on the mode before.
 */
#include "effects/ObjectsMultipleAnim.h"

#include <algorithm>

#include "engine/random.h"
#include "engine/ui.h"

namespace com::velut::tolvek {

namespace {

engine::GameObject* at(const std::vector<engine::Ref<engine::GameObject>>& list, int i) {
    // An index past the end gives null, so a list may be shorter than kGliders; callers test the
    // result.
    return i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)].get() : nullptr;
}

void setImageEnabled(engine::GameObject* o, bool on) {
    if (!o) return;
    if (auto* image = o->getComponent<engine::Image>()) image->setEnabled(on);
}

}  // namespace

void ObjectsMultipleAnim::start() {
    startRoutine(run());
}

engine::Routine ObjectsMultipleAnim::run() {
    co_await engine::WaitForSecondsRealtime{kFirstWait};
    for (;;) {
        // The integer draw leaves out its upper bound, so this gives 1 or 2.
        mode_ = engine::Random::range(1, 3);
        if (mode_ == 1) {
            glide();
            co_await engine::WaitForSecondsRealtime{kGlidingHold};
        } else {
            stand();
            co_await engine::WaitForSecondsRealtime{kStaticHold};
        }
        // Needed after gliding, harmless after standing, when the list is already empty.
        stopGliding();
    }
}

void ObjectsMultipleAnim::glide() {
    for (int i = 0; i < kGliders; ++i) {
        engine::GameObject* sprite = at(moveObjects, i);
        engine::GameObject* from = at(initial, i);
        engine::GameObject* to = at(final, i);
        if (sprite) sprite->setActive(true);
        setImageEnabled(at(objects, i), false);
        // Without both points the sprite is still shown, but stays where it is.
        if (!sprite || !from || !to) continue;
        const engine::Vec3 start = from->transform().localPosition();
        sprite->transform().setLocalPosition(start);
        const double pass = engine::Random::range(kMinPass, kMaxPass);
        // The + 1 lets kMaxPasses itself be drawn: 1, 2 or 3 passes.
        const int passes = engine::Random::range(kMinPasses, kMaxPasses + 1);
        // At most 3 passes of 9 seconds take 27, within the 30 second hold, so a change to these
        // constants should keep that margin. The handle is kept for stopGliding.
        glides_.push_back(engine()
                              .tweens()
                              .localMove(*sprite, to->transform().localPosition(), pass)
                              .from(start)
                              .setLoops(passes)
                              .setRealTime()
                              .setLink(*this));
    }
}

void ObjectsMultipleAnim::stand() {
    for (int i = 0; i < kGliders; ++i)
        if (engine::GameObject* sprite = at(moveObjects, i)) sprite->setActive(false);
    for (const auto& o : objects) {
        if (!o) continue;
        // glide switches off only the Image, so the Image has to be enabled again as well as the
        // object made active.
        o->setActive(true);
        setImageEnabled(o.get(), true);
    }
}

void ObjectsMultipleAnim::stopGliding() {
    for (engine::Tween& t : glides_) t.kill();
    glides_.clear();
}

}  // namespace com::velut::tolvek
