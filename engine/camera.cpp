/*
 * Converts between screen pixels and world points by way of view coordinates that run from -1 to 1
 * across the screen. The two conversions mirror each other step by step, so a change to one needs
 * its counterpart in the other.
 */
#include "engine/camera.h"

#include <algorithm>

#include "engine/engine.h"

namespace engine {

int Camera::pixelWidth() const {
    // At least 1, so that divisions by the screen size stay defined.
    return std::max(1, engine().screenWidth());
}
int Camera::pixelHeight() const {
    return std::max(1, engine().screenHeight());
}
float Camera::aspect() const {
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

float Camera::unitsPerPixel() const {
    return 2.0f * orthographicSize / static_cast<float>(pixelHeight());
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    const Vec3 eye = transform().position();
    const Vec3 local = rotateZ(world - eye, -transform().rotationZ());
    const float halfH = orthographicSize, halfW = orthographicSize * aspect();
    // A camera with no view size maps everything to the centre instead of dividing by zero.
    const float nx = halfW == 0 ? 0 : local.x / halfW;
    // With a half height of 5, a point 2.5 above the centre gets ny = 0.5, which on a 600-pixel
    // screen is y = 450.
    const float ny = halfH == 0 ? 0 : local.y / halfH;
    return {(nx + 1) * 0.5f * static_cast<float>(pixelWidth()),
            (ny + 1) * 0.5f * static_cast<float>(pixelHeight()), local.z};
}

Vec3 Camera::screenToWorldPoint(Vec3 screen) const {
    const float nx = screen.x / static_cast<float>(pixelWidth()) * 2 - 1;
    const float ny = screen.y / static_cast<float>(pixelHeight()) * 2 - 1;
    const Vec3 local{nx * orthographicSize * aspect(), ny * orthographicSize, screen.z};
    // Turned first, then moved, because the view rotates about the camera's own position.
    return rotateZ(local, transform().rotationZ()) + transform().position();
}

Ray Camera::screenPointToRay(Vec2 screen) const {
    return {screenToWorldPoint({screen.x, screen.y, 0}), {0, 0, 1}};
}

Camera* Camera::main() {
    return Engine::hasCurrent() ? Engine::current().mainCamera() : nullptr;
}

}  // namespace engine
