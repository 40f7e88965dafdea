#pragma once
// 2D colliders: shapes on an object that the trigger physics (engine/physics2d.h) tests against
// each other every fixed step and that ray casts and point queries find.
//
// A collider takes part while it is enabled and its object is shown; switching it off or hiding
// the object drops its contacts, and switching it on again starts it afresh from where it is.
// Shapes are tested as world-space axis-aligned boxes: a rotated object's box is the axis-aligned
// box that encloses it (exact for the board, where nothing is rotated).
#include <cstdint>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

// An axis-aligned box in world units.
struct Bounds2D {
    Vec2 min, max;

    static Bounds2D fromCenter(Vec2 center, Vec2 halfSize) {
        return {center - halfSize, center + halfSize};
    }
    Vec2 center() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
    // Edges count for points (a finger on the border of a tile hits it)...
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    // ...but boxes that only share an edge do not overlap (stacked tiles touch without a contact).
    bool overlaps(const Bounds2D& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
    bool operator==(const Bounds2D&) const = default;
};

class Collider2D : public Component {
  public:
    // A trigger reports entries (onTriggerEnter2D); there are no solid collisions, so a pair is
    // reported only when at least one of its colliders is a trigger. Ray casts and point queries
    // find triggers and non-triggers alike.
    bool isTrigger = false;
    Vec2 offset{};  // shape centre in the object's local units

    // World-space box of the shape as the transform stands now.
    virtual Bounds2D bounds() const = 0;

    // The next fixed step takes this collider from where it then is, without a sweep from its
    // previous position. Call it after a jump that is not a movement (placing a pooled object,
    // moving a whole board back to its origin); see also Physics2D::resetSweeps.
    void resetSweep() { hasSweepFrom_ = false; }

    // Collider lifecycle: registration with the physics follows enable and show.
    void onEnable() final;
    void onDisable() final;

  private:
    friend class Physics2D;
    std::uint64_t physicsId_ = 0;    // given on first registration; pairs are keyed by it
    std::size_t registryIndex_ = 0;  // place in the physics' list while registered
    Vec2 sweepFrom_{};               // shape centre at the previous fixed step
    bool hasSweepFrom_ = false;
};

// A box of `size` local units centred at `offset`; follows the object's world position, lossy
// scale and rotation (as an enclosing axis-aligned box).
class BoxCollider2D : public Collider2D {
  public:
    Vec2 size{1, 1};

    BoxCollider2D() = default;
    explicit BoxCollider2D(Vec2 boxSize, Vec2 boxOffset = {}) : size(boxSize) {
        offset = boxOffset;
    }

    Bounds2D bounds() const override;
};

}  // namespace engine
