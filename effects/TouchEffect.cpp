/*
 * Polls the pointer each frame, turning a press from screen to world coordinates to place the
 * marker, and hiding it on release.
 */
#include "effects/TouchEffect.h"

#include "engine/camera.h"

namespace com::velut::tolvek {

void TouchEffect::start() {
    if (effect) effect->setActive(false);
}

void TouchEffect::update() {
    const engine::Input& input = engine().input();
    if (input.pointerDown()) {
        // Without a main camera the press changes neither mousepos nor the marker.
        if (const engine::Camera* camera = engine::Camera::main()) {
            const engine::Vec2 screen = input.pointerPosition();
            const engine::Vec3 world = camera->screenToWorldPoint({screen.x, screen.y, 0});
            mousepos = {world.x, world.y};
            if (engine::GameObject* marker = effect.get()) {
                marker->setActive(true);
                // Keeps the marker on the z = 0 plane, whatever depth the conversion returns.
                marker->transform().setPosition({world.x, world.y, 0});
            }
        }
    }
    // A tap within one frame goes down and up: the marker ends hidden.
    if (input.pointerUp())
        if (engine::GameObject* marker = effect.get()) marker->setActive(false);
}

}  // namespace com::velut::tolvek
