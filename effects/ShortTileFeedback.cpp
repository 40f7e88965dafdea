/*
 * Adds the feedback component and points it at the flash image before binding the press to it. The
 * bound string must match an operation name that TouchEffectShort registers.
 */
#include "effects/ShortTileFeedback.h"

#include "effects/TouchEffectShort.h"

namespace com::velut::tolvek {

void addShortTileFeedback(engine::GameObject& tile, engine::Image& flash,
                          engine::EventTrigger& press) {
    auto& feedback = tile.addComponent<TouchEffectShort>();
    feedback.STile = flash.ref<engine::Image>();
    press.addPress(feedback.ref<engine::Component>(), "ShowPressed");
}

}  // namespace com::velut::tolvek
