#pragma once
// The scene graph: objects with a transform, ordered children and components.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/operations.h"

namespace engine {

class Engine;
class GameObject;
class Collider2D;
class Routine;

class Renderable;
class PointerHandler;
class Graphic;
class Canvas;
class RectMask;

// A handle to a running routine; it reads as none once the routine has ended or was stopped.
struct RoutineHandle {
    std::uint64_t id = 0;
    std::weak_ptr<const bool> running;  // held by the scheduler while the routine runs
    explicit operator bool() const { return !running.expired(); }
    bool operator==(const RoutineHandle& o) const { return id == o.id; }
};

// Kinds of component the engine's own walks look for (drawing, presses, canvases), found once when
// the component is added so that no walk tests the class of every component it passes.
enum ComponentKind : std::uint8_t {
    kKindRenderable = 1 << 0,
    kKindGraphic = 1 << 1,
    kKindPointerHandler = 1 << 2,
    kKindCanvas = 1 << 3,
    kKindRectMask = 1 << 4,
};

// Calls a component's class declares (see GameObject::frameCallsOf): the frame calls it takes part
// in, and whether its end needs calling.
enum FrameCall : std::uint8_t {
    kCallsFixedUpdate = 1 << 0,
    kCallsUpdate = 1 << 1,
    kCallsLateUpdate = 1 << 2,
    kCallsFocus = 1 << 3,
    kCallsOnDisable = 1 << 4,
    kCallsOnDestroy = 1 << 5,
};
inline constexpr int kFrameCallCount = 4;  // the first four: each has a list of its own

// A box holding everything a subtree draws as UI, so that drawing and presses can pass by what lies
// outside the view or away from the finger. `unbounded`: something in it cannot say where it draws.
struct LayoutBounds {
    Rect box{};
    bool any = false;
    bool unbounded = false;
    void add(const Rect& r);
    void add(const LayoutBounds& b);
    // Whether the subtree may draw at the point / over the rectangle (its box, edges included).
    bool mayHold(Vec2 p) const { return unbounded || (any && box.contains(p)); }
    bool mayOverlap(const Rect& r) const {
        return unbounded || (any && box.xMin <= r.xMax && r.xMin <= box.xMax &&
                             box.yMin <= r.yMax && r.yMin <= box.yMax);
    }
};

class Transform;

// A rect value of a transform. It reads as its value; assigning a different value tells the
// transform, because the layout bounds of its object (and of what stretches over it) depend on it.
template <class T>
class RectField {
  public:
    RectField(const RectField&) = delete;
    RectField& operator=(const RectField& o) { return *this = o.value_; }
    RectField& operator=(const T& v);
    operator const T&() const { return value_; }
    const T& value() const { return value_; }
    const T* operator->() const { return &value_; }

  private:
    friend class Transform;
    RectField(Transform& owner, T v) : owner_(owner), value_(v) {}
    Transform& owner_;
    T value_;
};

// Local position, scale and z rotation relative to the parent; a rect transform adds a size and a
// pivot (UI and board units). Every object has exactly one.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& gameObject() const { return owner_; }
    Transform* parent() const;
    int childCount() const;
    Transform& child(int index) const;  // asserts the index is in range

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);
    float localRotationZ() const { return localRotationZ_; }
    void setLocalRotationZ(float degrees);

    Vec3 position() const;  // world
    void setPosition(Vec3 world);
    float rotationZ() const;  // world
    Vec3 lossyScale() const;
    Vec3 up() const { return rotateZ({0, 1, 0}, rotationZ()); }
    Vec3 right() const { return rotateZ({1, 0, 0}, rotationZ()); }
    void translate(Vec3 delta) { setPosition(position() + delta); }

    Vec3 transformPoint(Vec3 local) const;         // local -> world
    Vec3 inverseTransformPoint(Vec3 world) const;  // world -> local
    // One step of the above: this transform's local units <-> its parent's.
    Vec3 localToParent(Vec3 local) const;
    Vec3 parentToLocal(Vec3 inParent) const;

    // Rect transform part (used by UI and the board): size in local units and pivot 0..1.
    RectField<bool> isRect{*this, false};
    RectField<Vec2> sizeDelta{*this, {100, 100}};
    RectField<Vec2> pivot{*this, {0.5f, 0.5f}};
    RectField<bool> stretchToParent{*this, false};  // fills the parent rect, ignoring sizeDelta
    Vec2 rectSize() const;                          // resolved size (stretch applied)
    Vec2 effectivePivot() const;                    // a stretched rect takes its parent's pivot
    Rect rect() const;                              // the rect in local units, around the pivot

    void setParent(Transform* newParent, bool worldPositionStays = true);
    void setAsLastSibling();
    int siblingIndex() const;

  private:
    template <class T>
    friend class RectField;
    void placementChanged();
    void rectChanged();

    GameObject& owner_;
    Vec3 localPosition_{};
    Vec3 localScale_{1, 1, 1};
    float localRotationZ_ = 0;
};

template <class T>
RectField<T>& RectField<T>::operator=(const T& v) {
    if (!(value_ == v)) {
        value_ = v;
        owner_.rectChanged();
    }
    return *this;
}

class Component : public std::enable_shared_from_this<Component> {
  public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;
    // Destroyed by itself or with its object (from the call on; its life ends with the frame).
    bool destroyed() const;

    // Lifecycle, called by the engine at fixed moments of the frame (see Engine::step).
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter2D(Collider2D&) {}
    virtual void onApplicationFocus(bool) {}

    // Parameterless operations reachable by name (delayed calls, messages, UI bindings).
    virtual const OperationTable& operations() const;
    bool callOperation(std::string_view name);  // false when the class has no such operation
    // An operation of one argument, given as text; false when there is none or the text does not
    // fit it.
    bool callOperation(std::string_view name, std::string_view argument);

    // Timed routines belong to this component: they stop when it stops them or when its object is
    // hidden or destroyed.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();

    // Delayed calls of named operations, in scaled time.
    void invoke(std::string_view operation, float seconds);
    void invokeRepeating(std::string_view operation, float seconds, float repeatRate);
    void cancelInvoke(std::string_view operation);
    void cancelInvoke();
    bool isInvoking(std::string_view operation) const;

    template <class T>
    Ref<T> ref() {
        return Ref<T>(std::dynamic_pointer_cast<T>(shared_from_this()));
    }

    // What the engine's walks know of this component, from when it was added.
    std::uint8_t kinds() const { return kinds_; }
    Renderable* asRenderable() const { return renderable_; }
    PointerHandler* asPointerHandler() const { return pointerHandler_; }

  protected:
    Component() = default;

  private:
    friend class GameObject;
    friend class Engine;
    bool acceptsInvoke(std::string_view operation) const;
    GameObject* owner_ = nullptr;
    Renderable* renderable_ = nullptr;
    PointerHandler* pointerHandler_ = nullptr;
    std::uint8_t kinds_ = 0;
    std::uint8_t frameCalls_ = 0xff;
    bool usedRoutines_ = false;  // routines or delayed calls to clear when it ends
    bool usedInvokes_ = false;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // onEnable delivered and not yet matched by onDisable
    bool destroyed_ = false;
    bool ended_ = false;  // onDisable/onDestroy delivered for good
    // Handles read as none (also once its object is gone); the memory may wait to be given back.
    bool gone_ = false;
    std::uint64_t serial_ = 0;  // creation order
    // Its place in each frame-call list it is in (see Engine::forEachLive); valid while listed.
    std::uint32_t callSlot_[kFrameCallCount] = {};
    bool callListed_ = false;
    friend bool detail::gone(const Component& c);
};

class GameObject : public std::enable_shared_from_this<GameObject> {
  public:
    GameObject(Engine& engine, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Engine& engine() const { return engine_; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject& child(int index) const;

    // Own flag and the effective one through the parents.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);

    int sceneIndex() const { return sceneIndex_; }
    bool keptAcrossLoads() const { return keep_; }
    bool destroyed() const { return destroyed_; }

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Component& base = ref;
        base.frameCalls_ = frameCallsOf<T>();
        base.kinds_ = (std::is_base_of_v<Renderable, T> ? kKindRenderable : 0) |
                      (std::is_base_of_v<Graphic, T> ? kKindGraphic : 0) |
                      (std::is_base_of_v<PointerHandler, T> ? kKindPointerHandler : 0) |
                      (std::is_base_of_v<Canvas, T> ? kKindCanvas : 0) |
                      (std::is_base_of_v<RectMask, T> ? kKindRectMask : 0);
        if constexpr (std::is_base_of_v<Renderable, T>) base.renderable_ = &ref;
        if constexpr (std::is_base_of_v<PointerHandler, T>) base.pointerHandler_ = &ref;
        attach(std::move(c));
        return ref;
    }
    // Whether a live component of one of the kinds sits on it (see ComponentKind).
    bool hasKind(std::uint8_t kinds) const { return (kinds_ & kinds) != 0; }
    // What it and its shown descendants draw as UI: in its own local units, and as placed in its
    // parent's. Kept up to date as transforms, rects, components and children change.
    const LayoutBounds& localBounds() const;
    const LayoutBounds& boundsInParent() const;
    // The bounds of each child in this object's units, in sibling order (empty for a hidden or
    // destroyed child): one array, so that a walk passes over many children quickly. Valid until
    // the tree or a layout changes.
    const std::vector<LayoutBounds>& childBounds() const;

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) out.push_back(t);
        return out;
    }
    // Depth first, this object first; includeInactive as the name says.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto* ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    // Finds a descendant by a path of names separated by '/' ("Panel/Score").
    GameObject* find(std::string_view path) const;

    // Calls the named operation on every component that has it; components without it are skipped.
    void sendMessage(std::string_view operation);
    // The same on this object and all its active descendants.
    void broadcastMessage(std::string_view operation);

    Ref<GameObject> ref() { return Ref<GameObject>(shared_from_this()); }

  private:
    friend class Transform;
    friend class Engine;
    friend class Component;
    // The frame calls a class (or a class between it and Component) declares; a component that
    // only inherits Component's empty one is left out of that call's list. Where the compiler
    // cannot tell (an overloaded or inaccessible name), the component is called.
    template <class T>
    static constexpr std::uint8_t frameCallsOf() {
#define ENGINE_DECLARES(call)                                                       \
    [] {                                                                            \
        if constexpr (requires { &T::call; })                                       \
            return !std::is_same_v<decltype(&T::call), decltype(&Component::call)>; \
        else                                                                        \
            return true;                                                            \
    }()
        return (ENGINE_DECLARES(fixedUpdate) ? kCallsFixedUpdate : 0) |
               (ENGINE_DECLARES(update) ? kCallsUpdate : 0) |
               (ENGINE_DECLARES(lateUpdate) ? kCallsLateUpdate : 0) |
               (ENGINE_DECLARES(onApplicationFocus) ? kCallsFocus : 0) |
               (ENGINE_DECLARES(onDisable) ? kCallsOnDisable : 0) |
               (ENGINE_DECLARES(onDestroy) ? kCallsOnDestroy : 0);
#undef ENGINE_DECLARES
    }
    void attach(std::shared_ptr<Component> c);
    // The effective flag changed: set it through the subtree first, then tell the components.
    void activeChanged(bool nowActive);
    void setActiveInHierarchy(bool on);
    void propagateActivation(bool becameActive, bool isRoot = true);
    void recomputeKinds();
    // What this object draws changed: its bounds and those of its ancestors are found again.
    void layoutChanged();

    // What walks and the end of the frame read first sits together at the front.
    Engine& engine_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;  // owned by the engine; unlinked before destruction
    std::vector<std::shared_ptr<Component>> components_;
    std::size_t slot_ = 0;  // place in the engine's list of objects
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    std::uint8_t kinds_ = 0;
    bool destroyed_ = false;
    // Some component has an end to be called (an onDisable or onDestroy of its class, routines or
    // delayed calls to drop); without one the end of the object need not visit its components.
    bool componentsNeedEnd_ = false;
    bool finalized_ = false;        // lifecycle ended at the end of the frame
    bool childrenChanged_ = false;  // the list changed while the end of the frame walked it
    bool gone_ = false;  // handles read as none; the memory may still wait to be given back
    bool keep_ = false;
    // Dirty bounds of an object imply dirty local bounds of its parent, so marking stops at the
    // first ancestor already marked.
    mutable bool localBoundsDirty_ = true;
    mutable bool parentBoundsDirty_ = true;
    int sceneIndex_ = -1;
    std::string name_;
    std::string tag_ = "Untagged";
    Transform transform_;
    mutable LayoutBounds localBounds_, parentBounds_;
    mutable std::vector<LayoutBounds> childBounds_;
    friend bool detail::gone(const GameObject& o);
    friend bool detail::gone(const Component& c);
};

inline bool Component::destroyed() const {
    return destroyed_ || (owner_ && owner_->destroyed_);
}

}  // namespace engine
