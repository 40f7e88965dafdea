/*
 * Implements the scene tree: placement through parents, parenting, activation, component calls and
 * the cached layout bounds. A transform reaches its parent through its owning object, and world
 * values are computed on each request by walking up the parents. Changes to placement, rects,
 * children or renderables only mark bounds as dirty; the boxes are found again when localBounds or
 * boundsInParent is next asked. Activation runs in two passes, flags over the whole subtree first
 * and lifecycle calls second. Routines, delayed calls and lifecycle steps are handed to the
 * engine, with flags left on the object so that its end knows there is something to drop.
 */
#include "engine/object.h"

#include <algorithm>
#include <cassert>

#include "engine/engine.h"
#include "engine/invoke.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/routine_scheduler.h"

namespace engine {

bool detail::gone(const GameObject& o) {
    return o.gone_;
}
bool detail::gone(const Component& c) {
    // A component ended on its own is marked; one that went with its object reads the object's
    // mark (the object outlives the components it owns).
    return c.gone_ || (c.owner_ && c.owner_->gone_);
}

// ---- Transform ----

Transform* Transform::parent() const {
    return owner_.parent_ ? &owner_.parent_->transform_ : nullptr;
}
int Transform::childCount() const {
    return owner_.childCount();
}
Transform& Transform::child(int index) const {
    return owner_.child(index).transform();
}

// Scale, then rotation, then offset. With scale 2, rotation 180 and position (5, 0), the point (1,
// 0) becomes (2, 0), then (-2, 0), then (3, 0).
Vec3 Transform::localToParent(Vec3 local) const {
    return rotateZ(Vec3::scaled(local, localScale_), localRotationZ_) + localPosition_;
}

// Undoes localToParent in reverse order: (3, 0) less (5, 0) is (-2, 0), turned back is (2, 0),
// divided by 2 is (1, 0).
Vec3 Transform::parentToLocal(Vec3 inParent) const {
    const Vec3 p = rotateZ(inParent - localPosition_, -localRotationZ_);
    // A zero scale flattens its axis, so no inverse exists there; the result is 0 and not an
    // infinity or NaN that would spread to the children.
    auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {safeDiv(p.x, localScale_.x), safeDiv(p.y, localScale_.y), safeDiv(p.z, localScale_.z)};
}

Vec3 Transform::transformPoint(Vec3 local) const {
    const Vec3 p = localToParent(local);
    return parent() ? parent()->transformPoint(p) : p;
}

// The recursion reaches the root before any step is undone, so the outermost transform is undone
// first.
Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    return parentToLocal(parent() ? parent()->inverseTransformPoint(world) : world);
}

void Transform::setLocalPosition(Vec3 p) {
    if (p == localPosition_) return;
    localPosition_ = p;
    placementChanged();
}

void Transform::setLocalScale(Vec3 s) {
    if (s == localScale_) return;
    localScale_ = s;
    placementChanged();
}

void Transform::setLocalRotationZ(float degrees) {
    if (degrees == localRotationZ_) return;
    localRotationZ_ = degrees;
    placementChanged();
}

Vec3 Transform::position() const {
    return parent() ? parent()->transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(Vec3 world) {
    setLocalPosition(parent() ? parent()->inverseTransformPoint(world) : world);
}

float Transform::rotationZ() const {
    return localRotationZ_ + (parent() ? parent()->rotationZ() : 0.0f);
}

// Multiplies axis by axis and leaves out the rotations between levels, so with unequal scales
// under a rotation it is only an approximation.
Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    return parent() ? Vec3::scaled(s, parent()->lossyScale()) : s;
}

// Climbs through stretched ancestors to the first one with a size of its own. A stretched root has
// no parent to fill and uses its sizeDelta.
Vec2 Transform::rectSize() const {
    if (stretchToParent && parent()) return parent()->rectSize();
    return sizeDelta;
}

Vec2 Transform::effectivePivot() const {
    if (stretchToParent && parent()) return parent()->effectivePivot();
    return pivot;
}

// The pivot is the local origin: size 100 by 100 with pivot (0.5, 0.5) spans -50 to 50, with pivot
// (0, 0) it spans 0 to 100.
Rect Transform::rect() const {
    const Vec2 size = rectSize();
    const Vec2 pv = effectivePivot();
    return {-pv.x * size.x, -pv.y * size.y, (1 - pv.x) * size.x, (1 - pv.y) * size.y};
}

// Moving an object leaves its own local box as it was; only its box in the parent's units, and the
// boxes of the ancestors, are out of date.
void Transform::placementChanged() {
    owner_.parentBoundsDirty_ = true;
    if (owner_.parent_) owner_.parent_->layoutChanged();
}

void Transform::rectChanged() {
    owner_.layoutChanged();
    // Children that stretch over this rect change with it.
    for (GameObject* ch : owner_.children_)
        if (ch->transform_.stretchToParent) ch->transform_.rectChanged();
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
    GameObject& self = owner_;
    GameObject* np = newParent ? &newParent->owner_ : nullptr;
    if (np == self.parent_) return;
    // An object whose life has ended (end of frame, onDestroy) stays where it is, and nothing goes
    // under one: it would outlive its parent's list.
    if (self.finalized_ || (np && np->finalized_)) {
        logError("setParent: " + self.name_ + " or its new parent has been destroyed");
        return;
    }
    // A cycle would make every walk up the parents endless. The check exists only in builds with
    // assertions on.
    for (GameObject* p = np; p; p = p->parent_)
        assert(p != &self && "cannot parent under a descendant");
    const bool wasActive = self.activeInHierarchy();
    // World values are read while the old parent is still linked; after the relinking they would
    // come out relative to the new one.
    const Vec3 world = position();
    const float worldRot = rotationZ();
    const Vec3 worldScale = lossyScale();

    Engine& eng = self.engine_;
    // The old parent is marked before the unlinking, because marking from this object afterwards
    // climbs only through the new one.
    if (self.parent_) self.parent_->layoutChanged();
    auto& oldList = self.parent_ ? self.parent_->children_ : eng.roots_;
    std::erase(oldList, &self);
    if (self.parent_) self.parent_->childrenChanged_ = true;
    self.parent_ = np;
    (np ? np->children_ : eng.roots_).push_back(&self);
    if (np) np->childrenChanged_ = true;

    if (worldPositionStays) {
        // Solves for local values that give the saved world ones: world rotation 90 under a parent
        // at 30 gives 60, world scale 2 under a parent scale of 4 gives 0.5. A parent scale of
        // zero gives 0.
        localRotationZ_ = worldRot - (parent() ? parent()->rotationZ() : 0.0f);
        Vec3 ps = parent() ? parent()->lossyScale() : Vec3{1, 1, 1};
        auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
        localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y),
                       safeDiv(worldScale.z, ps.z)};
        setPosition(world);
    }
    // Needed in every case: rotation and scale were written directly above, setPosition returns
    // early on an equal value, and without worldPositionStays nothing else has told the new
    // parent.
    placementChanged();
    // A stretched rect now follows its new parent.
    if (stretchToParent) rectChanged();
    // Lifecycle calls follow only when the effective flag flips, so a move between two shown
    // parents makes none.
    const bool nowActive = self.activeSelf_ && (!np || np->activeInHierarchy_);
    if (nowActive != wasActive) self.activeChanged(nowActive);
}

void Transform::setAsLastSibling() {
    if (owner_.parent_) owner_.parent_->layoutChanged();  // its children's bounds are in order
    auto& list = owner_.parent_ ? owner_.parent_->children_ : owner_.engine_.roots_;
    // Already last (a child just parented): no search through a long list of siblings.
    if (list.empty() || list.back() != &owner_) {
        std::erase(list, &owner_);
        list.push_back(&owner_);
    }
    if (owner_.parent_) owner_.parent_->childrenChanged_ = true;
}

// A linear search, so the cost grows with the number of siblings.
int Transform::siblingIndex() const {
    const auto& list = owner_.parent_ ? owner_.parent_->children_ : owner_.engine_.roots_;
    auto it = std::find(list.begin(), list.end(), &owner_);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// ---- Component ----

Transform& Component::transform() const {
    return owner_->transform();
}
Engine& Component::engine() const {
    return owner_->engine();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && !destroyed_ && !owner_->destroyed_ && owner_->activeInHierarchy_;
}

void Component::setEnabled(bool on) {
    if (on == enabled_) return;
    // The flag is set before the calls below, so code they run reads the new state.
    enabled_ = on;
    if (owner_ && callListed_) engine().callEnabledChanged(*this, on);
    // localBounds skips disabled renderables, so the box may grow or shrink.
    if (owner_ && (kinds_ & kKindRenderable)) owner_->layoutChanged();
    // On a hidden object only the flag changes; propagateActivation hands the component to the
    // engine when the object is shown.
    if (!owner_ || !owner_->activeInHierarchy() || destroyed()) return;
    if (on)
        engine().activate(*this);
    else
        engine().deactivate(*this);
}

const OperationTable& Component::operations() const {
    static const OperationTable empty;
    return empty;
}

bool Component::callOperation(std::string_view name) {
    if (const auto* op = operations().find(name)) {
        (*op)(*this);
        return true;
    }
    return false;
}

bool Component::callOperation(std::string_view name, std::string_view argument) {
    const OperationTable::Entry* e = operations().entry(name);
    // An operation without an argument is refused here, not called with the text dropped.
    if (!e || e->kind == ArgumentKind::None) return false;
    return e->withArgument(*this, argument);
}

RoutineHandle Component::startRoutine(Routine routine) {
    // A hidden object runs no routines, so one cannot be started on it either.
    if (!owner_ || !owner_->activeInHierarchy() || destroyed()) return {};
    // Both marks are needed for the end: the object's mark says that its components must be
    // visited, the component's own that it has routines to drop.
    usedRoutines_ = true;
    owner_->componentsNeedEnd_ = true;
    return engine().routines().start(*this, std::move(routine));
}
void Component::stopRoutine(RoutineHandle handle) {
    engine().routines().stop(handle);
}
void Component::stopAllRoutines() {
    engine().routines().stopAll(*this);
}

// A delayed call of a name the class does not have would never run: it is refused and logged, as
// a binding to it is.
bool Component::acceptsInvoke(std::string_view operation) const {
    if (operations().find(operation)) return true;
    logError("invoke: " + (owner_ ? owner_->name() : std::string("a component")) +
             " has no operation \"" + std::string(operation) + "\"");
    return false;
}

void Component::invoke(std::string_view operation, float seconds) {
    if (!acceptsInvoke(operation)) return;
    usedInvokes_ = true;
    owner_->componentsNeedEnd_ = true;
    // The delay becomes an absolute moment in scaled time; the repeat rate of 0 asks for a single
    // call.
    engine().invokes().add(*this, operation, engine().time().time + seconds, 0,
                           engine().frameCount());
}
void Component::invokeRepeating(std::string_view operation, float seconds, float repeatRate) {
    if (!acceptsInvoke(operation)) return;
    usedInvokes_ = true;
    owner_->componentsNeedEnd_ = true;
    engine().invokes().add(*this, operation, engine().time().time + seconds, repeatRate,
                           engine().frameCount());
}
void Component::cancelInvoke(std::string_view operation) {
    engine().invokes().cancel(*this, operation);
}
void Component::cancelInvoke() {
    engine().invokes().cancelAll(*this);
}
bool Component::isInvoking(std::string_view operation) const {
    // A component not yet attached has no engine to ask and reads as not invoking.
    return owner_ && owner_->engine().invokes().isInvoking(*this, operation);
}

// ---- GameObject ----

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(engine), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

GameObject& GameObject::child(int index) const {
    assert(index >= 0 && index < childCount() && "child index out of range");
    // With assertions off, a negative index turns into a huge unsigned one, so at() throws for it
    // as for one past the end.
    return *children_.at(static_cast<std::size_t>(index));
}

void GameObject::setActive(bool on) {
    if (on == activeSelf_) return;
    const bool was = activeInHierarchy_;
    activeSelf_ = on;
    if (parent_) parent_->layoutChanged();  // a parent's bounds hold only its shown children
    const bool now = on && (!parent_ || parent_->activeInHierarchy_);
    // Under a hidden parent both values are false: the own flag is kept for later and no lifecycle
    // call is made.
    if (now != was) activeChanged(now);
}

void GameObject::activeChanged(bool nowActive) {
    // Every flag first, so that the lifecycle calls below see the whole subtree as it now is.
    setActiveInHierarchy(nowActive);
    propagateActivation(nowActive);
}

void GameObject::setActiveInHierarchy(bool on) {
    activeInHierarchy_ = on;
    // Below, objects whose own flag is off stay hidden either way.
    for (GameObject* ch : children_)
        if (ch->activeSelf_) ch->setActiveInHierarchy(on);
}

void GameObject::propagateActivation(bool becameActive, bool isRoot) {
    // Below the object that changed, only objects whose own flag is on change with it.
    if ((!isRoot && !activeSelf_) || finalized_) return;
    // Copy: lifecycle calls may add components.
    auto comps = components_;
    for (auto& c : comps) {
        // Asked on each turn, since a call on an earlier component may have destroyed this one.
        // The copied shared pointers keep them all in memory during the loop.
        if (c->destroyed()) continue;
        if (becameActive)
            engine_.activate(*c);
        else
            engine_.deactivate(*c);
    }
    // Copied as well, since lifecycle calls may reparent or reorder the children.
    auto kids = children_;
    for (GameObject* ch : kids) ch->propagateActivation(becameActive, false);
}

void GameObject::attach(std::shared_ptr<Component> c) {
    // The owner comes first, because the engine calls below reach the object through it.
    // Registration then precedes activation, and on a hidden object activation waits until it is
    // shown.
    c->owner_ = this;
    kinds_ |= c->kinds_;
    if (c->frameCalls_ & (kCallsOnDisable | kCallsOnDestroy)) componentsNeedEnd_ = true;
    if (c->kinds_ & kKindRenderable) layoutChanged();
    // Taken before the move below, which leaves `c` empty.
    Component& ref = *c;
    if (components_.empty()) components_.reserve(4);  // most objects have a few
    components_.push_back(std::move(c));
    engine_.registerComponent(ref);
    if (activeInHierarchy()) engine_.activate(ref);
}

void GameObject::recomputeKinds() {
    // Rebuilt from nothing, because two components may share a kind and clearing the bits of one
    // would hide the other.
    kinds_ = 0;
    for (const auto& c : components_)
        if (!c->destroyed_) kinds_ |= c->kinds_;
}

// ---- layout bounds ----

void LayoutBounds::add(const Rect& r) {
    // The first rect replaces the box, since joining it with the initial zero box would pull in
    // the origin. Adding (10, 10, 20, 20) and then (15, 5, 30, 12) gives (10, 5, 30, 20).
    box = any ? Rect{std::min(box.xMin, r.xMin), std::min(box.yMin, r.yMin),
                     std::max(box.xMax, r.xMax), std::max(box.yMax, r.yMax)}
              : r;
    any = true;
}

void LayoutBounds::add(const LayoutBounds& b) {
    // Carried up even when `b` has no box, so one unbounded renderable keeps all its shown
    // ancestors from being passed by.
    unbounded = unbounded || b.unbounded;
    if (b.any) add(b.box);
}

void GameObject::layoutChanged() {
    // Stops at the first marked object, so repeated changes cost little. A hidden child can stay
    // marked under an unmarked parent, since localBounds does not visit it; setActive marks the
    // parent when it is shown again.
    for (GameObject* o = this; o && !o->localBoundsDirty_; o = o->parent_)
        o->localBoundsDirty_ = true;
}

const LayoutBounds& GameObject::localBounds() const {
    if (!localBoundsDirty_) return localBounds_;
    LayoutBounds b;
    if (kinds_ & kKindRenderable)
        for (const auto& c : components_) {
            if (c->destroyed_ || !c->enabled_ || !(c->kinds_ & kKindRenderable)) continue;
            // A graphic draws within its rect. What another renderable covers may change with
            // fields the engine does not watch, so a subtree holding one is never passed by.
            if (c->kinds_ & kKindGraphic)
                b.add(transform_.rect());
            else
                b.unbounded = true;
        }
    // One entry for each child, hidden ones included with an empty box, so that indices match
    // those of children_.
    childBounds_.resize(children_.size());
    for (std::size_t i = 0; i < children_.size(); ++i) {
        const GameObject* ch = children_[i];
        childBounds_[i] =
            !ch->destroyed_ && ch->activeSelf_ ? ch->boundsInParent() : LayoutBounds{};
        b.add(childBounds_[i]);
    }
    localBounds_ = b;
    localBoundsDirty_ = false;
    // The box in the parent's units is derived from this one, so boundsInParent must work it out
    // again.
    parentBoundsDirty_ = true;
    return localBounds_;
}

const std::vector<LayoutBounds>& GameObject::childBounds() const {
    localBounds();
    return childBounds_;
}

const LayoutBounds& GameObject::boundsInParent() const {
    // Must run before the test below: refreshing the local box raises parentBoundsDirty_, and
    // testing first could return an outdated box.
    const LayoutBounds& local = localBounds();
    if (!parentBoundsDirty_) return parentBounds_;
    LayoutBounds b;
    b.unbounded = local.unbounded;
    if (local.any) {
        const Rect& r = local.box;
        // All four corners are mapped, because a rotated box needs a larger upright one: -50 to 50
        // on both axes, turned by 45 degrees, reaches about 70.7 each way.
        for (Vec2 corner : {Vec2{r.xMin, r.yMin}, Vec2{r.xMax, r.yMin}, Vec2{r.xMax, r.yMax},
                            Vec2{r.xMin, r.yMax}}) {
            const Vec2 p = transform_.localToParent(corner).xy();
            b.add(Rect{p.x, p.y, p.x, p.y});
        }
        // Rounding of the walks that map points down the tree must not lose an edge.
        const float reach = std::max({std::abs(b.box.xMin), std::abs(b.box.xMax),
                                      std::abs(b.box.yMin), std::abs(b.box.yMax)});
        // A relative part for large coordinates and a fixed part for those near zero: a reach of
        // 1000 gives 0.01 + 0.001 = 0.011 units on each side.
        const float margin = reach * 1e-5f + 1e-3f;
        b.box = {b.box.xMin - margin, b.box.yMin - margin, b.box.xMax + margin,
                 b.box.yMax + margin};
    }
    parentBounds_ = b;
    parentBoundsDirty_ = false;
    return parentBounds_;
}

// Takes the first live child with the name at each level and never goes back to try a sibling of
// the same name. Hidden objects are found too, an empty path gives this object, and a missing part
// gives null.
GameObject* GameObject::find(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty() && at) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (GameObject* ch : at->children_)
            if (!ch->destroyed_ && ch->name_ == part) {
                next = ch;
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(at);
}

// Reaches components on hidden objects and disabled components too; only destroyed ones are left
// out. The list is copied because an operation may add components.
void GameObject::sendMessage(std::string_view operation) {
    auto comps = components_;
    for (auto& c : comps)
        if (!c->destroyed()) c->callOperation(operation);
}

void GameObject::broadcastMessage(std::string_view operation) {
    // Tested again for each descendant as the walk reaches it, so one hidden by an earlier
    // operation is passed by with everything below it.
    if (!activeInHierarchy()) return;
    sendMessage(operation);
    auto kids = children_;
    for (GameObject* ch : kids) ch->broadcastMessage(operation);
}

}  // namespace engine
