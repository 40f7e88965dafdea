#pragma once
// The scene graph: objects with a transform, ordered children and components.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/operations.h"

namespace engine {

class Engine;
class GameObject;
class Collider2D;
class Routine;

struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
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
    void setLocalPosition(Vec3 p) { localPosition_ = p; }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { localScale_ = s; }
    float localRotationZ() const { return localRotationZ_; }
    void setLocalRotationZ(float degrees) { localRotationZ_ = degrees; }

    Vec3 position() const;  // world
    void setPosition(Vec3 world);
    float rotationZ() const;  // world
    Vec3 lossyScale() const;
    Vec3 up() const { return rotateZ({0, 1, 0}, rotationZ()); }
    Vec3 right() const { return rotateZ({1, 0, 0}, rotationZ()); }
    void translate(Vec3 delta) { setPosition(position() + delta); }

    Vec3 transformPoint(Vec3 local) const;         // local -> world
    Vec3 inverseTransformPoint(Vec3 world) const;  // world -> local

    // Rect transform part (used by UI and the board): size in local units and pivot 0..1.
    bool isRect = false;
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};
    bool stretchToParent = false;  // fills the parent rect, ignoring sizeDelta
    Vec2 rectSize() const;         // resolved size (stretch applied)

    void setParent(Transform* newParent, bool worldPositionStays = true);
    void setAsLastSibling();
    int siblingIndex() const;

  private:
    GameObject& owner_;
    Vec3 localPosition_{};
    Vec3 localScale_{1, 1, 1};
    float localRotationZ_ = 0;
};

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
    bool destroyed() const { return destroyed_; }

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

  protected:
    Component() = default;

  private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // onEnable delivered and not yet matched by onDisable
    bool destroyed_ = false;
    bool ended_ = false;  // onDisable/onDestroy delivered for good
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
    bool activeInHierarchy() const;
    void setActive(bool on);

    int sceneIndex() const { return sceneIndex_; }
    bool keptAcrossLoads() const { return keep_; }
    bool destroyed() const { return destroyed_; }

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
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
    void attach(std::shared_ptr<Component> c);
    void propagateActivation(bool becameActive, bool isRoot = true);

    Engine& engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    Transform transform_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;  // owned by the engine; unlinked before destruction
    std::vector<std::shared_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    bool finalized_ = false;  // lifecycle ended; freed with the end of the frame
    bool keep_ = false;
    int sceneIndex_ = -1;
};

}  // namespace engine
