#include "engine/object.h"

#include <algorithm>
#include <cassert>

#include "engine/engine.h"
#include "engine/invoke.h"
#include "engine/routine_scheduler.h"

namespace engine {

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

Vec3 Transform::transformPoint(Vec3 local) const {
    Vec3 p = rotateZ(Vec3::scaled(local, localScale_), localRotationZ_) + localPosition_;
    return parent() ? parent()->transformPoint(p) : p;
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Vec3 p = parent() ? parent()->inverseTransformPoint(world) : world;
    p = rotateZ(p - localPosition_, -localRotationZ_);
    auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {safeDiv(p.x, localScale_.x), safeDiv(p.y, localScale_.y), safeDiv(p.z, localScale_.z)};
}

Vec3 Transform::position() const {
    return parent() ? parent()->transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(Vec3 world) {
    localPosition_ = parent() ? parent()->inverseTransformPoint(world) : world;
}

float Transform::rotationZ() const {
    return localRotationZ_ + (parent() ? parent()->rotationZ() : 0.0f);
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    return parent() ? Vec3::scaled(s, parent()->lossyScale()) : s;
}

Vec2 Transform::rectSize() const {
    if (stretchToParent && parent()) return parent()->rectSize();
    return sizeDelta;
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
    GameObject& self = owner_;
    GameObject* np = newParent ? &newParent->owner_ : nullptr;
    if (np == self.parent_) return;
    for (GameObject* p = np; p; p = p->parent_)
        assert(p != &self && "cannot parent under a descendant");
    const bool wasActive = self.activeInHierarchy();
    const Vec3 world = position();
    const float worldRot = rotationZ();
    const Vec3 worldScale = lossyScale();

    Engine& eng = self.engine_;
    auto& oldList = self.parent_ ? self.parent_->children_ : eng.roots_;
    std::erase(oldList, &self);
    self.parent_ = np;
    (np ? np->children_ : eng.roots_).push_back(&self);

    if (worldPositionStays) {
        localRotationZ_ = worldRot - (parent() ? parent()->rotationZ() : 0.0f);
        Vec3 ps = parent() ? parent()->lossyScale() : Vec3{1, 1, 1};
        auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
        localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y),
                       safeDiv(worldScale.z, ps.z)};
        setPosition(world);
    }
    if (self.activeInHierarchy() != wasActive) self.propagateActivation(!wasActive);
}

void Transform::setAsLastSibling() {
    auto& list = owner_.parent_ ? owner_.parent_->children_ : owner_.engine_.roots_;
    std::erase(list, &owner_);
    list.push_back(&owner_);
}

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
    return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

void Component::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (!owner_ || !owner_->activeInHierarchy() || destroyed_) return;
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

RoutineHandle Component::startRoutine(Routine routine) {
    // A hidden object runs no routines, so one cannot be started on it either.
    if (!owner_ || !owner_->activeInHierarchy() || destroyed_) return {};
    return engine().routines().start(*this, std::move(routine));
}
void Component::stopRoutine(RoutineHandle handle) {
    engine().routines().stop(handle);
}
void Component::stopAllRoutines() {
    engine().routines().stopAll(*this);
}

void Component::invoke(std::string_view operation, float seconds) {
    engine().invokes().add(*this, operation, engine().time().time + seconds, 0,
                           engine().frameCount());
}
void Component::invokeRepeating(std::string_view operation, float seconds, float repeatRate) {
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
    return owner_ && owner_->engine().invokes().isInvoking(*this, operation);
}

// ---- GameObject ----

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(engine), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

GameObject& GameObject::child(int index) const {
    assert(index >= 0 && index < childCount() && "child index out of range");
    return *children_.at(static_cast<std::size_t>(index));
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void GameObject::setActive(bool on) {
    if (on == activeSelf_) return;
    const bool was = activeInHierarchy();
    activeSelf_ = on;
    if (activeInHierarchy() != was) propagateActivation(!was);
}

void GameObject::propagateActivation(bool becameActive, bool isRoot) {
    // Below the object that changed, only objects whose own flag is on change with it.
    if ((!isRoot && !activeSelf_) || finalized_) return;
    // Copy: lifecycle calls may add components.
    auto comps = components_;
    for (auto& c : comps) {
        if (c->destroyed()) continue;
        if (becameActive)
            engine_.activate(*c);
        else
            engine_.deactivate(*c);
    }
    auto kids = children_;
    for (GameObject* ch : kids) ch->propagateActivation(becameActive, false);
}

void GameObject::attach(std::shared_ptr<Component> c) {
    c->owner_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    engine_.registerComponent(ref);
    if (activeInHierarchy()) engine_.activate(ref);
}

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

void GameObject::sendMessage(std::string_view operation) {
    auto comps = components_;
    for (auto& c : comps)
        if (!c->destroyed()) c->callOperation(operation);
}

void GameObject::broadcastMessage(std::string_view operation) {
    if (!activeInHierarchy()) return;
    sendMessage(operation);
    auto kids = children_;
    for (GameObject* ch : kids) ch->broadcastMessage(operation);
}

}  // namespace engine
