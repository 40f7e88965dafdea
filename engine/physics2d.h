#pragma once
// 2D trigger physics: entry detection between colliders at every fixed step, and ray casts and
// point queries for the rest of the frame.
//
// Entries. Each fixed step, after fixedUpdate, every pair of live colliders (enabled, object
// shown, not destroyed) on two different objects, at least one a trigger, is tested over the path
// both travelled since the previous step: a collider is swept from its centre at the previous
// step to its centre now (relative motion, boxes of their present size), so a fast tile that
// crosses a thin bar between two steps is still caught. A pair that starts to overlap is entered
// once and stays touching until the boxes no longer overlap or one collider stops being live; only
// then can it be entered again. An entry calls onTriggerEnter2D on every active and enabled
// component of both objects, each with the other collider: the object of the older collider
// first, entries of one step in the order of their colliders' age. An entry whose collider was
// switched off by an earlier callback of the same step is dropped.
//
// Sweeps. Every movement through the transform between two steps is swept, including a parent
// moving its children. A collider that is new, switched on or shown again, or reset with
// Collider2D::resetSweep, starts from where it is at its next step. A jump that is not a movement
// must be announced with resetSweep / resetSweeps, or it sweeps across everything in its way.
//
// No fixed steps run at time scale 0, so nothing is entered while the game is frozen.
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/collider2d.h"
#include "engine/math.h"

namespace engine {

class Engine;
class GameObject;

struct RaycastHit2D {
    Collider2D* collider = nullptr;  // only for the current call: colliders are engine-owned
    Vec2 point{};        // where the ray meets the box (the origin when it starts inside)
    Vec2 normal{};       // of the face hit; the reverse of the ray when it starts inside
    float distance = 0;  // from the origin, in world units
    explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
  public:
    explicit Physics2D(Engine& engine);
    ~Physics2D();
    Physics2D(const Physics2D&) = delete;
    Physics2D& operator=(const Physics2D&) = delete;

    // One fixed step; the frame calls it after fixedUpdate. dt is not needed by triggers.
    void step(double dt);

    // Nearest live collider along the ray within `distance` (the direction need not be of unit
    // length). Boxes are closed: a ray grazing an edge hits it. Equal distances go to the topmost.
    RaycastHit2D raycast(Vec2 origin, Vec2 direction,
                         float distance = std::numeric_limits<float>::infinity()) const;
    // Live colliders whose box holds the point (edges included), topmost first: the one drawn last
    // in hierarchy order (later sibling, or child before its parent), then the later-added
    // collider of one object.
    std::vector<Collider2D*> overlapPoint(Vec2 point) const;

    // Whether the two colliders are in contact since an entry.
    bool isTouching(const Collider2D& a, const Collider2D& b) const;
    // resetSweep on every collider of the object and its descendants.
    void resetSweeps(GameObject& root);
    int colliderCount() const { return static_cast<int>(colliders_.size()); }

  private:
    friend class Collider2D;
    void add(Collider2D& c);
    void remove(Collider2D& c);
    void dropContactsOf(std::uint64_t id);
    std::vector<std::shared_ptr<Collider2D>> liveColliders() const;

    struct Registered {
        Collider2D* raw;  // for removal only; never followed
        std::weak_ptr<Collider2D> collider;
    };
    using PairKey = std::pair<std::uint64_t, std::uint64_t>;  // older id first

    Engine& engine_;
    std::vector<Registered> colliders_;  // a removed one's place is taken by the last
    std::set<PairKey> touching_;
    std::uint64_t nextId_ = 1;
    bool stepping_ = false;
};

}  // namespace engine
