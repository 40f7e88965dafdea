#pragma once
// The engine: owns the objects of the loaded scenes, the services and the frame loop. One engine is
// live at a time (the game's, or a test's), reached through Engine::current().
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/input.h"
#include "engine/mixer.h"
#include "engine/object.h"
#include "engine/platform.h"
#include "engine/store.h"
#include "engine/time.h"

namespace engine {

class Resources;
class Camera;
class EventSystem;
class Physics2D;
class TweenRunner;
class InvokeScheduler;
class RoutineScheduler;
class PlayTargets;

namespace detail {
// Each class asked for by type gets a slot in every engine's lists of components by type.
std::size_t newTypeSlot();
template <class T>
std::size_t typeSlot() {
    static const std::size_t slot = newTypeSlot();
    return slot;
}
template <class T>
bool isA(const Component& c) {
    return dynamic_cast<const T*>(&c) != nullptr;
}
template <class T>
T* as(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>)
        return static_cast<T*>(c);
    else
        return dynamic_cast<T*>(c);
}
}  // namespace detail

// A template object: copying it builds a fresh object tree with its own components and references.
struct Template {
    std::function<GameObject&(Engine&, GameObject* parent)> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};

struct EngineConfig {
    std::filesystem::path assetsDir;       // empty: Resources::findAssetsDir
    std::unique_ptr<KeyValueStore> store;  // none: an in-memory store
    std::unique_ptr<Platform> platform;    // none: a recording platform (tests, headless)
    std::unique_ptr<Mixer> mixer;          // none: a mixer at 48 kHz, fed by nobody
    // Real seconds since start-up. Empty: the sum of the frame times handed to step(), which makes
    // headless runs repeatable.
    std::function<double()> realClock;
    int screenWidth = 1080;
    int screenHeight = 1920;
};

class Engine {
  public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static bool hasCurrent();

    // Services.
    Resources& resources() { return *resources_; }
    KeyValueStore& store() { return *store_; }
    Platform& platform() { return *platform_; }
    Mixer& mixer() { return *mixer_; }
    Input& input() { return input_; }
    EventSystem& events() { return *events_; }
    Physics2D& physics() { return *physics_; }
    TweenRunner& tweens() { return *tweens_; }
    InvokeScheduler& invokes() { return *invokes_; }
    RoutineScheduler& routines() { return *routines_; }
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    double realtimeSinceStartup() const;
    // The screen size in pixels has one owner, the engine; the backend sets it (and the canvases
    // are laid out for it at once).
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void setScreenSize(int w, int h);

    // Objects. New objects belong to the scene being built or the active one.
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    GameObject& instantiate(const Template& t, GameObject* parent = nullptr);
    void destroy(GameObject& object);  // at the end of the frame, with its descendants
    void destroy(Component& component);
    void keepAcrossLoads(GameObject& object);  // a root object survives scene loads
    const std::vector<GameObject*>& roots() const { return roots_; }  // hierarchy (draw) order

    // Scenes by index 0-3, each built by a function.
    using SceneBuilder = std::function<void(Engine&)>;
    void registerScene(int index, SceneBuilder builder);
    void loadScene(int index);     // at the end of the frame
    void loadSceneNow(int index);  // for start-up and tests, outside a frame
    int activeSceneIndex() const { return activeScene_; }
    // How many scenes have been opened so far (a scene opened again counts again).
    std::int64_t sceneLoads() const { return sceneLoads_; }
    bool sceneLoadPending() const { return pendingScene_ >= 0; }

    // Components by class (or base class), in creation order, from lists the engine keeps as
    // components come and go: no search of the scene.
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (Component* c : componentsOfType(detail::typeSlot<T>(), &detail::isA<T>))
            if (!c->destroyed() && (includeInactive || c->isActiveAndEnabled()))
                return detail::as<T>(c);
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : componentsOfType(detail::typeSlot<T>(), &detail::isA<T>))
            if (!c->destroyed() && (includeInactive || c->isActiveAndEnabled()))
                out.push_back(detail::as<T>(c));
        return out;
    }
    // The first enabled camera tagged "MainCamera", else the first enabled camera; null when none.
    Camera* mainCamera() const;
    GameObject* findObject(std::string_view name) const;  // active objects only
    GameObject* findWithTag(std::string_view tag) const;

    // One frame; realDelta is the real time since the previous frame.
    void step(double realDelta);
    std::int64_t frameCount() const { return time_.frameCount; }

    // Called from the platform when the window gains or loses focus. The components hear of it in
    // the next frame (Engine::step); on a loss the store is made durable at once.
    void setFocus(bool focused);

    // The board's targets for presses (engine/play_targets.h): a component that is also a
    // PlayTargets, registered by the scene that has a board. None when none was registered, or once
    // that component is gone or hidden.
    void setPlayTargets(Ref<Component> provider) { playTargets_ = std::move(provider); }
    PlayTargets* playTargets() const;

  private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    struct TypeList {
        bool (*matches)(const Component&) = nullptr;
        std::vector<Component*> members;  // creation order; pruned at the end of the frame
    };
    const std::vector<Component*>& componentsOfType(std::size_t slot,
                                                    bool (*matches)(const Component&)) const;
    void registerComponent(Component& c);
    // A listed component's own flag changed: its blocks' counts follow.
    void callEnabledChanged(Component& c, bool on);
    void pruneDestroyed();
    void compactLists();
    void releaseBuried();
    void unlinkFinalized(std::vector<GameObject*>& parents, bool roots);
    void endTree(GameObject& object);
    void layOutCanvases();
    void activate(Component& c);    // awake / onEnable / schedule start as the flags say
    void deactivate(Component& c);  // onDisable and routine stop
    void runPendingStarts();
    template <class F>
    void forEachLive(FrameCall call, F&& f);
    void markDestroyed(GameObject& object);
    void endComponent(Component& c);
    void finishFrame();
    void switchScene(int index);

    std::unique_ptr<Resources> resources_;
    std::unique_ptr<KeyValueStore> store_;
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<EventSystem> events_;
    std::unique_ptr<Physics2D> physics_;
    std::unique_ptr<TweenRunner> tweens_;
    std::unique_ptr<InvokeScheduler> invokes_;
    std::unique_ptr<RoutineScheduler> routines_;
    Input input_;
    TimeState time_;
    std::function<double()> realClock_;
    double summedRealTime_ = 0;
    int screenWidth_, screenHeight_;

    // Owner of every live object, in creation order; the places of objects destroyed since the
    // last compaction are empty.
    std::vector<std::shared_ptr<GameObject>> objects_;
    std::size_t emptyObjectSlots_ = 0;
    // Destroyed objects and components whose memory is given back a share each frame, so that
    // clearing a large board does not stall one frame.
    std::vector<std::shared_ptr<void>> buried_;
    std::vector<GameObject*> roots_;
    std::uint64_t nextComponentSerial_ = 0;  // creation order of components
    // The components whose class declares each frame call (FrameCall bits), in creation order.
    std::vector<Component*> callLists_[kFrameCallCount];
    // Per frame-call list, per block of kCallBlock places: how many of its components are enabled
    // by their own flag. A walk passes a block with none without visiting it, so thousands of
    // switched-off components (a long song's tiles far from the view) cost a frame nothing.
    static constexpr std::size_t kCallBlock = 64;
    std::vector<std::uint32_t> callBlockEnabled_[kFrameCallCount];
    void relistFrom(int list, std::size_t from);
    mutable std::vector<std::unique_ptr<TypeList>> typeLists_;  // by type slot
    // For each class of component met, the lists its components belong in.
    mutable std::unordered_map<const std::type_info*, std::vector<TypeList*>> listsOfClass_;
    std::vector<Component*> pendingStart_;
    std::vector<bool> pendingFocus_;  // focus changes since the last frame, in order
    std::vector<GameObject*> pendingDestroy_;
    std::vector<Component*> pendingDestroyComponents_;
    std::map<int, SceneBuilder> scenes_;
    Ref<Component> playTargets_;
    int activeScene_ = -1;
    std::int64_t sceneLoads_ = 0;
    int buildingScene_ = -1;
    int pendingScene_ = -1;
    bool inFrame_ = false;
    Engine* previous_ = nullptr;
};

}  // namespace engine
