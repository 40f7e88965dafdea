/*
 * Adds press feedback to short tiles by wrapping their template: each copy is built as before,
 * then gets a component bound to its press.
 */
#include "effects/ShortTileFeedback.h"

#include <utility>

#include "effects/TouchEffectShort.h"
#include "engine/log.h"

namespace com::velut::tolvek {

void addShortTileFeedback(engine::GameObject& tile, engine::Image& flash,
                          engine::EventTrigger& press) {
    auto& feedback = tile.addComponent<TouchEffectShort>();
    feedback.STile = flash.ref<engine::Image>();
    // The operation is looked up by name, so this string must match the one TouchEffectShort
    // registers.
    press.addPress(feedback.ref<engine::Component>(), "ShowPressed");
}

engine::Template withShortTileFeedback(engine::Template tile) {
    // An empty template stays empty instead of becoming a wrapper around nothing.
    if (!tile) return tile;
    return engine::Template{
        [build = std::move(tile.build)](engine::Engine& e,
                                        engine::GameObject* parent) -> engine::GameObject& {
            engine::GameObject& root = build(e, parent);
            engine::EventTrigger* press = nullptr;
            engine::Image* flash = nullptr;
            // Both children must exist before they are read; otherwise the tile is still returned,
            // without feedback and with an error logged.
            if (root.childCount() > 1) {
                press = root.child(0).getComponent<engine::EventTrigger>();
                flash = root.child(1).getComponent<engine::Image>();
            }
            if (press && flash)
                addShortTileFeedback(root, *flash, *press);
            else
                engine::logError("short tile: no press or press flash to give its feedback to");
            return root;
        }};
}

}  // namespace com::velut::tolvek
