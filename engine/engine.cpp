#include "engine/engine.h"

#include <algorithm>
#include <cassert>

#include "engine/invoke.h"
#include "engine/log.h"
#include "engine/mixer.h"
#include "engine/physics2d.h"
#include "engine/platform.h"
#include "engine/platform_fake.h"
#include "engine/play_targets.h"
#include "engine/resources.h"
#include "engine/routine_scheduler.h"
#include "engine/store.h"
#include "engine/tween.h"
#include "engine/ui_events.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
}

Engine::Engine(EngineConfig config)
    : realClock_(std::move(config.realClock)),
      screenWidth_(config.screenWidth),
      screenHeight_(config.screenHeight) {
    previous_ = g_current;
    g_current = this;
    resources_ = std::make_unique<Resources>(
        config.assetsDir.empty() ? Resources::findAssetsDir(nullptr) : config.assetsDir);
    store_ = config.store ? std::move(config.store) : std::make_unique<MemoryStore>();
    platform_ =
        config.platform ? std::move(config.platform) : std::make_unique<RecordingPlatform>();
    mixer_ = config.mixer ? std::move(config.mixer) : std::make_unique<Mixer>();
    events_ = std::make_unique<EventSystem>(*this);
    physics_ = std::make_unique<Physics2D>(*this);
    tweens_ = std::make_unique<TweenRunner>();
    invokes_ = std::make_unique<InvokeScheduler>();
    routines_ = std::make_unique<RoutineScheduler>();
}

Engine::~Engine() {
    // Components see their usual end (onDisable, onDestroy) while this engine is still current.
    Engine* saved = g_current;
    g_current = this;
    auto roots = roots_;
    for (GameObject* r : roots) destroyNow(*r);
    routines_->clear();
    objects_.clear();
    components_.clear();
    g_current = saved == this ? previous_ : saved;
}

Engine& Engine::current() {
    assert(g_current && "no engine is live");
    return *g_current;
}
bool Engine::hasCurrent() {
    return g_current != nullptr;
}

double Engine::realtimeSinceStartup() const {
    return realClock_ ? realClock_() : summedRealTime_;
}

void Engine::setScreenSize(int w, int h) {
    screenWidth_ = std::max(1, w);
    screenHeight_ = std::max(1, h);
}

// ---- objects ----

// Marked at once so that searches skip the tree; its lifecycle ends at the end of the frame.
void Engine::markDestroyed(GameObject& object) {
    object.destroyed_ = true;
    for (auto& c : object.components_) c->destroyed_ = true;
    for (GameObject* ch : object.children_) markDestroyed(*ch);
}

GameObject& Engine::createObject(std::string name, GameObject* parent) {
    auto obj = std::make_shared<GameObject>(*this, std::move(name));
    obj->sceneIndex_ = buildingScene_ >= 0 ? buildingScene_ : activeScene_;
    GameObject& ref = *obj;
    if (parent) {
        ref.parent_ = parent;
        parent->children_.push_back(&ref);
    } else {
        roots_.push_back(&ref);
    }
    objects_.push_back(std::move(obj));
    return ref;
}

GameObject& Engine::instantiate(const Template& t, GameObject* parent) {
    assert(t && "instantiate needs a template");
    return t.build(*this, parent);
}

void Engine::destroy(GameObject& object) {
    if (object.destroyed_) return;
    markDestroyed(object);
    pendingDestroy_.push_back(&object);
    if (!inFrame_) finishFrame();
}

void Engine::destroy(Component& component) {
    if (component.destroyed_) return;
    component.destroyed_ = true;
    pendingDestroyComponents_.push_back(&component);
    if (!inFrame_) finishFrame();
}

void Engine::keepAcrossLoads(GameObject& object) {
    GameObject* root = &object;
    while (root->parent_) root = root->parent_;
    root->keep_ = true;
}

void Engine::registerComponent(Component& c) {
    components_.push_back(&c);
}

void Engine::activate(Component& c) {
    if (!c.awoken_) {
        c.awoken_ = true;
        c.awake();
    }
    if (c.enabled_ && !c.enabledCalled_ && !c.destroyed_ && c.owner_->activeInHierarchy()) {
        c.enabledCalled_ = true;
        c.onEnable();
        if (!c.started_) pendingStart_.push_back(&c);
    }
}

void Engine::deactivate(Component& c) {
    if (!c.owner_->activeInHierarchy()) routines_->stopAll(c);  // hidden objects run no routines
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.onDisable();
    }
}

void Engine::runPendingStarts() {
    // start() may add components; they are started in this pass too.
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (c->started_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        c->start();
    }
    pendingStart_.clear();
}

template <class F>
void Engine::forEachLive(F&& f) {
    // Components added during the walk wait for the next frame; none is freed mid-frame.
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c->started_ && c->isActiveAndEnabled()) f(*c);
    }
}

GameObject* Engine::findObject(std::string_view name) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && o->name_ == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && o->tag_ == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

void Engine::endComponent(Component& c) {
    c.destroyed_ = true;
    if (c.ended_) return;  // a component destroyed by itself and with its object ends once
    c.ended_ = true;
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.onDisable();
    }
    if (c.awoken_) c.onDestroy();
    routines_->stopAll(c);
    invokes_->cancelAll(c);
}

void Engine::destroyNow(GameObject& object) {
    if (object.finalized_) return;  // already gone with an ancestor
    object.finalized_ = true;
    object.destroyed_ = true;
    auto kids = object.children_;
    for (GameObject* ch : kids) destroyNow(*ch);
    for (auto& c : object.components_) endComponent(*c);
    auto& list = object.parent_ ? object.parent_->children_ : roots_;
    std::erase(list, &object);
    object.parent_ = nullptr;
}

void Engine::finishFrame() {
    // Destroy what was marked, then purge every raw list before the owners are freed.
    while (!pendingDestroy_.empty() || !pendingDestroyComponents_.empty()) {
        auto objs = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (GameObject* o : objs) destroyNow(*o);
        auto comps = std::move(pendingDestroyComponents_);
        pendingDestroyComponents_.clear();
        for (Component* c : comps) endComponent(*c);
        auto dead = [](Component* c) { return c->destroyed_; };
        std::erase_if(components_, dead);
        std::erase_if(pendingStart_, dead);
        for (Component* c : comps)
            std::erase_if(c->owner_->components_, [c](const auto& p) { return p.get() == c; });
        std::erase_if(objects_, [](const auto& o) { return o->finalized_; });
    }
    if (pendingScene_ >= 0) {
        int index = std::exchange(pendingScene_, -1);
        switchScene(index);
    }
}

// ---- scenes ----

void Engine::registerScene(int index, SceneBuilder builder) {
    scenes_[index] = std::move(builder);
}

void Engine::loadScene(int index) {
    if (!scenes_.count(index)) {
        logError("no scene " + std::to_string(index) + " to load");
        return;
    }
    pendingScene_ = index;
    if (!inFrame_) finishFrame();
}

void Engine::loadSceneNow(int index) {
    // Inside a frame nothing may be freed before its end: the load waits for it.
    if (inFrame_) {
        loadScene(index);
        return;
    }
    switchScene(index);
}

void Engine::switchScene(int index) {
    auto it = scenes_.find(index);
    if (it == scenes_.end()) {
        logError("no scene " + std::to_string(index) + " to load");
        return;
    }
    store_->save();  // a scene change is a quiet moment to make every write durable
    auto roots = roots_;
    for (GameObject* r : roots)
        if (!r->keep_) {
            markDestroyed(*r);
            destroyNow(*r);
        }
    auto dead = [](Component* c) { return c->destroyed_; };
    std::erase_if(components_, dead);
    std::erase_if(pendingStart_, dead);
    std::erase_if(objects_, [](const auto& o) { return o->finalized_; });
    activeScene_ = index;
    buildingScene_ = index;
    it->second(*this);
    buildingScene_ = -1;
}

// ---- the frame ----

void Engine::step(double realDelta) {
    assert(!inFrame_ && "step() is not re-entrant");
    Engine* saved = g_current;
    g_current = this;
    inFrame_ = true;

    // 1. Clocks: real time, then the clamped and scaled frame time.
    summedRealTime_ += std::max(0.0, realDelta);
    time_.advance(realDelta);

    // 2. Start() for components enabled since the last frame.
    runPendingStarts();

    // 3. Fixed steps of 0.02 s of scaled time (none at time scale 0), each followed by the
    //    trigger physics, which calls onTriggerEnter2D.
    int steps = 0;
    while (time_.fixedAccumulator + 1e-9 >= TimeState::kFixedStep &&
           steps < TimeState::kMaxFixedStepsPerFrame) {
        time_.fixedAccumulator -= TimeState::kFixedStep;
        ++time_.fixedStepCount;
        ++steps;
        time_.inFixedStep = true;
        forEachLive([](Component& c) { c.fixedUpdate(); });
        physics_->step(TimeState::kFixedStep);
        time_.inFixedStep = false;
    }
    if (steps == TimeState::kMaxFixedStepsPerFrame)
        time_.fixedAccumulator = std::min(time_.fixedAccumulator, TimeState::kFixedStep);

    // 4. Input: this frame's finger events, delivered by the event system to press handlers.
    input_.beginFrame();
    events_->process(input_);

    // 5. update() of every live component.
    forEachLive([](Component& c) { c.update(); });

    // 6. Timed routines whose wait is over, then delayed calls that came due.
    routines_->resume(time_.time, realtimeSinceStartup(), time_.frameCount);
    invokes_->run(time_.time, time_.frameCount);

    // 7. Tweens (scaled or real time, each as it was made).
    tweens_->update(time_.deltaTime, time_.unscaledDeltaTime);

    // 8. lateUpdate().
    forEachLive([](Component& c) { c.lateUpdate(); });

    // 9. Clips the audio thread let go of are freed here, on the main thread.
    mixer_->collectReleased();

    // 10. End of frame: deferred destruction, then a pending scene load.
    finishFrame();
    inFrame_ = false;

    g_current = saved;
}

void Engine::setFocus(bool focused) {
    forEachLive([focused](Component& c) { c.onApplicationFocus(focused); });
    // A phone may end a game in the background without warning: make progress durable first.
    if (!focused) store_->save();
}

PlayTargets* Engine::playTargets() const {
    Component* c = playTargets_.get();
    if (!c || c->destroyed() || !c->isActiveAndEnabled()) return nullptr;
    return dynamic_cast<PlayTargets*>(c);
}

}  // namespace engine
