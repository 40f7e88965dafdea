/*
 * Registers a collider with the physics while it is enabled, and computes a box's world-space
 * bounds afresh from its transform at each call.
 */
#include "engine/collider2d.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/physics2d.h"

namespace engine {

void Collider2D::onEnable() {
    hasSweepFrom_ = false;  // a collider switched on arrives where it is, it did not travel there
    engine().physics().add(*this);
}

void Collider2D::onDisable() {
    hasSweepFrom_ = false;
    engine().physics().remove(*this);
}

Bounds2D BoxCollider2D::bounds() const {
    const Transform& t = transform();
    const Vec3 center = t.transformPoint(Vec3(offset));
    const Vec3 scale = t.lossyScale();
    // A mirrored (negative) scale would otherwise put min above max, and nothing would hit.
    float hx = std::abs(size.x * scale.x) * 0.5f;
    float hy = std::abs(size.y * scale.y) * 0.5f;
    if (const float rot = t.rotationZ(); rot != 0) {
        const float r = rot * 3.14159265358979f / 180.0f;
        const float c = std::abs(std::cos(r)), s = std::abs(std::sin(r));
        // Half sizes 2 and 1 turned 90 degrees give about 1 and 2; hy still needs the old hx.
        const float rx = c * hx + s * hy;
        hy = s * hx + c * hy;
        hx = rx;
    }
    return Bounds2D::fromCenter(center.xy(), {hx, hy});
}

}  // namespace engine
