#include "engine/physics2d.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/engine.h"
#include "engine/object.h"

namespace engine {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

float axis(Vec2 v, int a) {
    return a == 0 ? v.x : v.y;
}

// Whether boxes of half sizes summing to `h`, whose centres are r0 apart at the previous step and
// r1 apart now (both moving in straight lines), overlap at some moment in between. Overlap is
// strict, as for Bounds2D::overlaps: the set of moments is open, intersected with [0, 1].
bool sweptOverlap(Vec2 r0, Vec2 r1, Vec2 h) {
    float lo = -kInf, hi = kInf;
    for (int a = 0; a < 2; ++a) {
        const float start = axis(r0, a), d = axis(r1, a) - start, half = axis(h, a);
        if (d == 0) {
            if (!(std::abs(start) < half)) return false;
            continue;
        }
        float t1 = (-half - start) / d, t2 = (half - start) / d;
        if (t1 > t2) std::swap(t1, t2);
        lo = std::max(lo, t1);
        hi = std::min(hi, t2);
    }
    return lo < hi && lo < 1 && hi > 0;
}

Bounds2D merged(const Bounds2D& a, const Bounds2D& b) {
    return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y)},
            {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y)}};
}

// Hierarchy (draw) order of a collider: sibling indices from the root down, then its place among
// the object's components, counted negative so that every child sorts after its parent. A larger
// key is drawn later, that is on top.
std::vector<int> drawKey(const Collider2D& c) {
    std::vector<int> key;
    const auto& comps = c.gameObject().components();
    const int count = static_cast<int>(comps.size());
    for (int i = 0; i < count; ++i)
        if (comps[static_cast<std::size_t>(i)].get() == &c) key.push_back(i - count);
    for (const Transform* t = &c.transform(); t; t = t->parent()) key.push_back(t->siblingIndex());
    std::reverse(key.begin(), key.end());
    return key;
}

bool drawnAbove(const Collider2D& a, const Collider2D& b) {
    return drawKey(a) > drawKey(b);
}

void deliver(GameObject& object, Collider2D& other) {
    // Callbacks may add or destroy components; the copies keep them all alive for the call.
    auto keep = object.shared_from_this();
    auto comps = object.components();
    for (auto& c : comps)
        if (c->isActiveAndEnabled()) c->onTriggerEnter2D(other);
}

}  // namespace

Physics2D::Physics2D(Engine& engine) : engine_(engine) {}
Physics2D::~Physics2D() = default;

void Physics2D::add(Collider2D& c) {
    auto self = std::static_pointer_cast<Collider2D>(c.weak_from_this().lock());
    assert(self && "a collider is owned by its object");
    if (!self) return;
    if (c.physicsId_ == 0) c.physicsId_ = nextId_++;
    c.registryIndex_ = colliders_.size();
    colliders_.push_back({&c, self});
}

void Physics2D::remove(Collider2D& c) {
    // By its place, so that removing many colliders (a board cleared) is not quadratic.
    const std::size_t i = c.registryIndex_;
    if (i < colliders_.size() && colliders_[i].raw == &c) {
        colliders_[i] = std::move(colliders_.back());
        colliders_[i].raw->registryIndex_ = i;
        colliders_.pop_back();
    }
    if (!touching_.empty()) dropContactsOf(c.physicsId_);
}

void Physics2D::dropContactsOf(std::uint64_t id) {
    std::erase_if(touching_, [id](const PairKey& k) { return k.first == id || k.second == id; });
}

std::vector<std::shared_ptr<Collider2D>> Physics2D::liveColliders() const {
    std::vector<std::shared_ptr<Collider2D>> out;
    out.reserve(colliders_.size());
    for (const auto& r : colliders_)
        if (auto c = r.collider.lock(); c && c->isActiveAndEnabled()) out.push_back(std::move(c));
    return out;
}

void Physics2D::step(double) {
    assert(!stepping_ && "physics steps are not re-entrant");
    if (stepping_) return;
    stepping_ = true;

    struct Body {
        std::shared_ptr<Collider2D> collider;
        Bounds2D now;    // box at this step
        Vec2 from, to;   // centre at the previous step and now
        Bounds2D swept;  // everything the box covered in between
    };
    std::vector<Body> bodies;
    bodies.reserve(colliders_.size());
    for (const auto& r : colliders_) {
        auto c = r.collider.lock();
        if (!c) continue;
        if (!c->isActiveAndEnabled()) {  // marked destroyed, not yet switched off
            dropContactsOf(c->physicsId_);
            c->hasSweepFrom_ = false;
            continue;
        }
        Body b;
        b.now = c->bounds();
        b.to = b.now.center();
        b.from = c->hasSweepFrom_ ? c->sweepFrom_ : b.to;
        b.swept = merged(b.now, Bounds2D::fromCenter(b.from, b.now.size() * 0.5f));
        b.collider = std::move(c);
        bodies.push_back(std::move(b));
    }
    // Oldest first: entries are reported in this order, which does not depend on enable history.
    std::sort(bodies.begin(), bodies.end(), [](const Body& a, const Body& b) {
        return a.collider->physicsId_ < b.collider->physicsId_;
    });
    auto find = [&bodies](std::uint64_t id) -> const Body* {
        auto it = std::lower_bound(
            bodies.begin(), bodies.end(), id,
            [](const Body& b, std::uint64_t v) { return b.collider->physicsId_ < v; });
        return it != bodies.end() && it->collider->physicsId_ == id ? &*it : nullptr;
    };

    // Broad phase: sort and sweep along the axis where the boxes are spread the most (the board's
    // tiles stand in a long column, so each meets only its neighbours).
    int sweepAxis = 0;
    if (!bodies.empty()) {
        double mean[2] = {0, 0}, var[2] = {0, 0};
        for (const Body& b : bodies)
            for (int a = 0; a < 2; ++a) mean[a] += axis(b.swept.center(), a);
        for (double& m : mean) m /= static_cast<double>(bodies.size());
        for (const Body& b : bodies)
            for (int a = 0; a < 2; ++a) {
                const double d = axis(b.swept.center(), a) - mean[a];
                var[a] += d * d;
            }
        sweepAxis = var[1] > var[0] ? 1 : 0;
    }
    const int other = 1 - sweepAxis;
    std::vector<std::size_t> order(bodies.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return axis(bodies[a].swept.min, sweepAxis) < axis(bodies[b].swept.min, sweepAxis);
    });

    struct Entry {
        PairKey key;
        std::size_t older, newer;  // indices into bodies
    };
    std::vector<Entry> entries;
    std::vector<std::size_t> open;
    for (std::size_t i : order) {
        const Body& bi = bodies[i];
        const float start = axis(bi.swept.min, sweepAxis);
        std::erase_if(open,
                      [&](std::size_t j) { return axis(bodies[j].swept.max, sweepAxis) < start; });
        for (std::size_t j : open) {
            const Body& bj = bodies[j];
            if (axis(bi.swept.min, other) > axis(bj.swept.max, other) ||
                axis(bj.swept.min, other) > axis(bi.swept.max, other))
                continue;
            Collider2D& ci = *bi.collider;
            Collider2D& cj = *bj.collider;
            if (&ci.gameObject() == &cj.gameObject() || !(ci.isTrigger || cj.isTrigger)) continue;
            const bool iOlder = ci.physicsId_ < cj.physicsId_;
            const std::size_t a = iOlder ? i : j, b = iOlder ? j : i;
            const PairKey key{bodies[a].collider->physicsId_, bodies[b].collider->physicsId_};
            if (touching_.count(key)) continue;
            const Body& ba = bodies[a];
            const Body& bb = bodies[b];
            if (sweptOverlap(bb.from - ba.from, bb.to - ba.to,
                             (ba.now.size() + bb.now.size()) * 0.5f))
                entries.push_back({key, a, b});
        }
        open.push_back(i);
    }

    // Contacts end when the boxes part or a collider stopped being live.
    std::erase_if(touching_, [&](const PairKey& k) {
        const Body* a = find(k.first);
        const Body* b = find(k.second);
        return !a || !b || !a->now.overlaps(b->now);
    });

    for (Body& b : bodies) {
        b.collider->sweepFrom_ = b.to;
        b.collider->hasSweepFrom_ = true;
    }

    std::sort(entries.begin(), entries.end(),
              [](const Entry& x, const Entry& y) { return x.key < y.key; });
    // A pair that crossed and parted within the step is reported but not left touching.
    for (const Entry& e : entries)
        if (bodies[e.older].now.overlaps(bodies[e.newer].now)) touching_.insert(e.key);

    for (const Entry& e : entries) {
        Collider2D& a = *bodies[e.older].collider;
        Collider2D& b = *bodies[e.newer].collider;
        if (!a.isActiveAndEnabled() || !b.isActiveAndEnabled()) continue;
        deliver(a.gameObject(), b);
        deliver(b.gameObject(), a);
    }
    stepping_ = false;
}

RaycastHit2D Physics2D::raycast(Vec2 origin, Vec2 direction, float distance) const {
    RaycastHit2D best;
    const float len = direction.length();
    if (!(len > 0) || !(distance >= 0)) return best;
    const Vec2 dir = direction * (1.0f / len);
    for (const auto& c : liveColliders()) {
        const Bounds2D box = c->bounds();
        float tmin = 0, tmax = distance;
        Vec2 normal = dir * -1.0f;  // kept when the ray starts inside
        bool miss = false;
        for (int a = 0; a < 2 && !miss; ++a) {
            const float o = axis(origin, a), d = axis(dir, a);
            const float lo = axis(box.min, a), hi = axis(box.max, a);
            if (d == 0) {
                miss = o < lo || o > hi;
                continue;
            }
            float t1 = (lo - o) / d, t2 = (hi - o) / d;
            if (t1 > t2) std::swap(t1, t2);
            if (t1 > tmin) {
                tmin = t1;
                normal = a == 0 ? Vec2{d > 0 ? -1.0f : 1.0f, 0} : Vec2{0, d > 0 ? -1.0f : 1.0f};
            }
            tmax = std::min(tmax, t2);
            miss = tmin > tmax;
        }
        if (miss) continue;
        if (best &&
            (tmin > best.distance || (tmin == best.distance && !drawnAbove(*c, *best.collider))))
            continue;
        best.collider = c.get();
        best.distance = tmin;
        best.point = origin + dir * tmin;
        best.normal = normal;
    }
    return best;
}

std::vector<Collider2D*> Physics2D::overlapPoint(Vec2 point) const {
    std::vector<std::pair<std::vector<int>, Collider2D*>> hits;
    for (const auto& c : liveColliders())
        if (c->bounds().contains(point)) hits.push_back({drawKey(*c), c.get()});
    std::sort(hits.begin(), hits.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Collider2D*> out;
    out.reserve(hits.size());
    for (auto& h : hits) out.push_back(h.second);
    return out;
}

bool Physics2D::isTouching(const Collider2D& a, const Collider2D& b) const {
    if (a.physicsId_ == 0 || b.physicsId_ == 0) return false;
    const PairKey key = std::minmax(a.physicsId_, b.physicsId_);
    return touching_.count(key) > 0;
}

void Physics2D::resetSweeps(GameObject& root) {
    for (Collider2D* c : root.getComponents<Collider2D>()) c->resetSweep();
    for (GameObject* child : root.children()) resetSweeps(*child);
}

}  // namespace engine
