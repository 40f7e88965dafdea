#include "engine/engine.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include "engine/camera.h"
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
#include "engine/ui.h"
#include "engine/ui_events.h"

namespace engine {

namespace {

Engine* g_current = nullptr;

// The end of the frame walks objects that lie far apart in memory. Walking a list, it asks for
// what it will need some places ahead, in stages (the object, then its list of children, then
// the children), so that the waits for memory overlap instead of following one another.
void prefetchObject(const GameObject* o) {
    __builtin_prefetch(o);
    __builtin_prefetch(reinterpret_cast<const char*>(o) + 64);
}
void prefetchAhead(const std::vector<GameObject*>& list, std::size_t i) {
    if (i + 24 < list.size()) prefetchObject(list[i + 24]);
    if (i + 16 < list.size()) __builtin_prefetch(list[i + 16]->children().data());
    if (i + 8 < list.size())
        for (const GameObject* ch : list[i + 8]->children()) prefetchObject(ch);
}

}  // namespace

std::size_t detail::newTypeSlot() {
    static std::size_t next = 0;
    return next++;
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
    platform_->notifications().attach(*store_, platform_->clock());
    mixer_ = config.mixer ? std::move(config.mixer) : std::make_unique<Mixer>();
    events_ = std::make_unique<EventSystem>(*this);
    physics_ = std::make_unique<Physics2D>(*this);
    tweens_ = std::make_unique<TweenRunner>(*this);
    invokes_ = std::make_unique<InvokeScheduler>();
    routines_ = std::make_unique<RoutineScheduler>();
}

Engine::~Engine() {
    // Components see their usual end (onDisable, onDestroy) while this engine is still current.
    Engine* saved = g_current;
    g_current = this;
    // Until none is left: an onDestroy may make new objects.
    for (bool again = true; again;) {
        again = false;
        const auto roots = roots_;
        for (GameObject* r : roots)
            if (!r->finalized_) {
                endTree(*r);
                again = true;
            }
    }
    roots_.clear();
    routines_->clear();
    objects_.clear();
    buried_.clear();
    for (auto& list : callLists_) list.clear();
    for (auto& blocks : callBlockEnabled_) blocks.clear();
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
    layOutCanvases();
}

void Engine::layOutCanvases() {
    Canvas::refreshAll(*this);
}

Camera* Engine::mainCamera() const {
    Camera* first = nullptr;
    for (Component* c : componentsOfType(detail::typeSlot<Camera>(), &detail::isA<Camera>)) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->gameObject().compareTag("MainCamera")) return static_cast<Camera*>(c);
        if (!first) first = static_cast<Camera*>(c);
    }
    return first;
}

// ---- objects ----

// Marked at once so that searches skip the tree; its lifecycle ends at the end of the frame.
void Engine::markDestroyed(GameObject& object) {
    if (object.parent_) object.parent_->layoutChanged();
    // The components read as destroyed through their object (Component::destroyed).
    auto mark = [](auto& self, GameObject& o) -> void {
        o.destroyed_ = true;
        const auto& kids = o.children_;
        for (std::size_t i = 0; i < kids.size(); ++i) {
            prefetchAhead(kids, i);
            self(self, *kids[i]);
        }
    };
    mark(mark, object);
}

GameObject& Engine::createObject(std::string name, GameObject* parent) {
    auto obj = std::make_shared<GameObject>(*this, std::move(name));
    obj->sceneIndex_ = buildingScene_ >= 0 ? buildingScene_ : activeScene_;
    GameObject& ref = *obj;
    if (parent) {
        ref.parent_ = parent;
        ref.activeInHierarchy_ = parent->activeInHierarchy_;
        parent->children_.push_back(&ref);
        parent->childrenChanged_ = true;
        parent->layoutChanged();
    } else {
        roots_.push_back(&ref);
    }
    ref.slot_ = objects_.size();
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
    if (component.destroyed()) return;
    component.destroyed_ = true;
    if (component.kinds_ & kKindRenderable) component.owner_->layoutChanged();
    pendingDestroyComponents_.push_back(&component);
    if (!inFrame_) finishFrame();
}

void Engine::keepAcrossLoads(GameObject& object) {
    GameObject* root = &object;
    while (root->parent_) root = root->parent_;
    root->keep_ = true;
}

const std::vector<Component*>& Engine::componentsOfType(std::size_t slot,
                                                        bool (*matches)(const Component&)) const {
    if (slot >= typeLists_.size()) typeLists_.resize(slot + 1);
    auto& list = typeLists_[slot];
    if (!list) {
        // First asked for: filled once from every component; classes met from now on are sorted
        // into it as their first component arrives.
        list = std::make_unique<TypeList>();
        list->matches = matches;
        for (const auto& o : objects_)
            if (o && !o->finalized_)
                for (const auto& c : o->components_)
                    if (!c->ended_ && matches(*c)) list->members.push_back(c.get());
        std::sort(list->members.begin(), list->members.end(),
                  [](const Component* a, const Component* b) { return a->serial_ < b->serial_; });
        listsOfClass_.clear();
    }
    return list->members;
}

void Engine::registerComponent(Component& c) {
    c.serial_ = nextComponentSerial_++;
    for (int i = 0; i < kFrameCallCount; ++i)
        if (c.frameCalls_ & (1u << i)) {
            auto& list = callLists_[i];
            auto& blocks = callBlockEnabled_[i];
            c.callSlot_[i] = static_cast<std::uint32_t>(list.size());
            list.push_back(&c);
            if (blocks.size() * kCallBlock < list.size()) blocks.push_back(0);
            if (c.enabled_) ++blocks.back();
            c.callListed_ = true;
        }
    auto [it, isNew] = listsOfClass_.try_emplace(&typeid(c));
    if (isNew)
        for (const auto& list : typeLists_)
            if (list && list->matches(c)) it->second.push_back(list.get());
    for (TypeList* list : it->second) list->members.push_back(&c);
}

void Engine::callEnabledChanged(Component& c, bool on) {
    for (int i = 0; i < kFrameCallCount; ++i)
        if (c.frameCalls_ & (1u << i)) {
            std::uint32_t& n = callBlockEnabled_[i][c.callSlot_[i] / kCallBlock];
            n = on ? n + 1 : n - 1;
        }
}

// Places and block counts again from `from` on, after the list lost some of its components.
void Engine::relistFrom(int i, std::size_t from) {
    auto& list = callLists_[i];
    auto& blocks = callBlockEnabled_[i];
    const std::size_t first = from / kCallBlock;
    blocks.resize((list.size() + kCallBlock - 1) / kCallBlock);
    for (std::size_t b = first; b < blocks.size(); ++b) blocks[b] = 0;
    for (std::size_t k = first * kCallBlock; k < list.size(); ++k) {
        list[k]->callSlot_[i] = static_cast<std::uint32_t>(k);
        if (list[k]->enabled_) ++blocks[k / kCallBlock];
    }
}

void Engine::pruneDestroyed() {
    auto dead = [](const Component* c) { return c->destroyed(); };
    std::erase_if(pendingStart_, dead);
    for (int i = 0; i < kFrameCallCount; ++i) {
        auto& list = callLists_[i];
        const auto firstDead = std::find_if(list.begin(), list.end(), dead);
        if (firstDead == list.end()) continue;
        const auto from = static_cast<std::size_t>(firstDead - list.begin());
        for (auto it = firstDead; it != list.end(); ++it)
            if (dead(*it)) (*it)->callListed_ = false;
        list.erase(std::remove_if(firstDead, list.end(), dead), list.end());
        relistFrom(i, from);
    }
    for (const auto& list : typeLists_)
        if (list) std::erase_if(list->members, dead);
}

// Closes the places of buried objects once they are half the list, so that walks of the list stay
// short and the work stays linear.
void Engine::compactLists() {
    if (emptyObjectSlots_ > 64 && emptyObjectSlots_ * 2 > objects_.size()) {
        std::erase(objects_, nullptr);
        for (std::size_t i = 0; i < objects_.size(); ++i) objects_[i]->slot_ = i;
        emptyObjectSlots_ = 0;
    }
}

// Gives back the memory of objects destroyed in earlier frames: at least 512 a frame, and a
// thirty-second of what waits, so that the waiting list cannot grow without end.
void Engine::releaseBuried() {
    const std::size_t n = std::min(buried_.size(), std::max<std::size_t>(512, buried_.size() / 32));
    buried_.resize(buried_.size() - n);
}

void Engine::activate(Component& c) {
    if (!c.awoken_) {
        c.awoken_ = true;
        c.awake();
    }
    if (c.enabled_ && !c.enabledCalled_ && !c.destroyed() && c.owner_->activeInHierarchy()) {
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
void Engine::forEachLive(FrameCall call, F&& f) {
    // Components added during the walk wait for the next frame; none is freed mid-frame.
    const int k = std::countr_zero(static_cast<unsigned>(call));
    const auto& list = callLists_[k];
    const auto& blocks = callBlockEnabled_[k];
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count;) {
        // A block whose components are all switched off has nothing to call.
        if (i % kCallBlock == 0 && blocks[i / kCallBlock] == 0) {
            i += kCallBlock;
            continue;
        }
        Component* c = list[i];
        if (c->started_ && c->isActiveAndEnabled()) f(*c);
        ++i;
    }
}

GameObject* Engine::findObject(std::string_view name) const {
    for (auto& o : objects_)
        if (o && !o->destroyed_ && o->name_ == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o && !o->destroyed_ && o->tag_ == tag && o->activeInHierarchy()) return o.get();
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
    if (c.usedRoutines_) routines_->stopAll(c);
    if (c.usedInvokes_) invokes_->cancelAll(c);
    // Handles read as none from here; its memory goes with its object, or is buried on its own.
    c.gone_ = true;
}

// Ends the lifecycle of an object and its descendants, children first. The object stays in its
// parent's list (unlinkFinalized takes it out), so destroying many siblings is not quadratic.
void Engine::endTree(GameObject& object) {
    if (object.finalized_) return;  // already gone with an ancestor
    object.finalized_ = true;
    object.destroyed_ = true;
    // By index, again while a callback changes the list: whatever is here goes with the object.
    auto endChildren = [&] {
        do {
            object.childrenChanged_ = false;
            const auto& kids = object.children_;
            for (std::size_t i = 0; i < kids.size(); ++i) {
                prefetchAhead(kids, i);
                GameObject* ch = kids[i];
                if (ch->finalized_) continue;
                endTree(*ch);
                ch->parent_ = nullptr;
            }
        } while (object.childrenChanged_);
    };
    endChildren();
    // Components with nothing to be called at their end read as ended through their object.
    if (object.componentsNeedEnd_) {
        for (std::size_t i = 0; i < object.components_.size(); ++i)
            endComponent(*object.components_[i]);
        endChildren();
    }
    object.children_.clear();
    // A parent of many keeps large lists: given back now, while little else waits to be freed,
    // they cost less than later among thousands of small pieces.
    if (object.children_.capacity() > 256) {
        std::vector<GameObject*>().swap(object.children_);
        std::vector<LayoutBounds>().swap(object.childBounds_);
    }
    // Handles read as none from here; the memory waits for releaseBuried.
    object.gone_ = true;
    buried_.push_back(std::move(objects_[object.slot_]));
    ++emptyObjectSlots_;
}

// Takes finalized objects out of the lists of the given parents (and of the roots), one pass each.
// `parents` holds the parent of each finalized object once per object; a parent that lost every
// child drops its list without reading it.
void Engine::unlinkFinalized(std::vector<GameObject*>& parents, bool roots) {
    auto gone = [](const GameObject* o) { return o->finalized_; };
    std::sort(parents.begin(), parents.end());
    for (std::size_t i = 0; i < parents.size();) {
        GameObject* p = parents[i];
        std::size_t n = 0;
        for (; i < parents.size() && parents[i] == p; ++i) ++n;
        if (p->finalized_) continue;
        if (n == p->children_.size())
            p->children_.clear();
        else
            std::erase_if(p->children_, gone);
        p->layoutChanged();
    }
    if (roots) std::erase_if(roots_, gone);
}

void Engine::finishFrame() {
    // Destroy what was marked, then purge every raw list before the owners are freed.
    while (!pendingDestroy_.empty() || !pendingDestroyComponents_.empty()) {
        auto objs = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        bool roots = false;
        for (std::size_t i = 0; i < objs.size(); ++i) {
            prefetchAhead(objs, i);
            GameObject* o = objs[i];
            if (o->finalized_) continue;
            roots = roots || !o->parent_;
            endTree(*o);
        }
        // Where each one is now: a callback may have moved an object before it ended.
        std::vector<GameObject*> parents;
        for (GameObject* o : objs)
            if (o->parent_) parents.push_back(o->parent_);
        unlinkFinalized(parents, roots);
        for (GameObject* o : objs) o->parent_ = nullptr;
        for (std::size_t i = 0; i < pendingDestroyComponents_.size(); ++i)
            endComponent(*pendingDestroyComponents_[i]);
        pruneDestroyed();
        for (Component* c : std::exchange(pendingDestroyComponents_, {})) {
            auto& list = c->owner_->components_;
            auto it =
                std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
            if (it == list.end()) continue;
            buried_.push_back(std::move(*it));  // taken off its object, freed later
            list.erase(it);
            c->owner_->recomputeKinds();
        }
        compactLists();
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
    layOutCanvases();
}

void Engine::switchScene(int index) {
    auto it = scenes_.find(index);
    if (it == scenes_.end()) {
        logError("no scene " + std::to_string(index) + " to load");
        return;
    }
    store_->save();  // a scene change is a quiet moment to make every write durable
    ++sceneLoads_;
    auto roots = roots_;
    for (GameObject* r : roots)
        if (!r->keep_) {
            markDestroyed(*r);
            endTree(*r);
        }
    std::vector<GameObject*> noParents;
    unlinkFinalized(noParents, true);
    pruneDestroyed();
    compactLists();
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

    // 1. Clocks: real time, then the clamped and scaled frame time; the platform then shows
    //    the notifications that fell due and runs the advert networks' callbacks that came due
    //    (in real time).
    summedRealTime_ += std::max(0.0, realDelta);
    time_.advance(realDelta);
    platform_->deliverDue(realtimeSinceStartup());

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
        forEachLive(kCallsFixedUpdate, [](Component& c) { c.fixedUpdate(); });
        physics_->step(TimeState::kFixedStep);
        time_.inFixedStep = false;
    }
    if (steps == TimeState::kMaxFixedStepsPerFrame)
        time_.fixedAccumulator = std::min(time_.fixedAccumulator, TimeState::kFixedStep);

    // 4. Focus: each change of the window's focus since the last frame, in order, as
    //    onApplicationFocus.
    for (bool focused : std::exchange(pendingFocus_, {}))
        forEachLive(kCallsFocus, [focused](Component& c) { c.onApplicationFocus(focused); });

    // 5. Input: this frame's finger events, delivered by the event system to press handlers.
    input_.beginFrame();
    events_->process(input_);

    // 6. update() of every live component.
    forEachLive(kCallsUpdate, [](Component& c) { c.update(); });

    // 7. Timed routines whose wait is over, then delayed calls that came due.
    routines_->resume(time_.time, realtimeSinceStartup(), time_.frameCount);
    invokes_->run(time_.time, time_.frameCount);

    // 8. Tweens (scaled or real time, each as it was made).
    tweens_->update(time_.deltaTime, time_.unscaledDeltaTime);

    // 9. lateUpdate().
    forEachLive(kCallsLateUpdate, [](Component& c) { c.lateUpdate(); });

    // 10. Memory: clips the audio thread let go of, and a share of the objects destroyed in
    //     earlier frames, are freed here, on the main thread.
    mixer_->collectReleased();
    releaseBuried();

    // 11. End of frame: deferred destruction, then a pending scene load.
    finishFrame();

    // 12. Layout: the root canvases are placed over the screen and their cameras, where the draw
    //     list and the next frame's presses find them.
    layOutCanvases();

    // 13. Store: once the frame has written everything it writes, a small share of the store's
    //     journal goes into its file, so no save has a whole run's journal to flush.
    store_->checkpointSome();
    inFrame_ = false;

    g_current = saved;
}

void Engine::setFocus(bool focused) {
    pendingFocus_.push_back(focused);
    // A phone may end a game in the background without warning: make progress durable first.
    if (!focused) store_->save();
}

PlayTargets* Engine::playTargets() const {
    Component* c = playTargets_.get();
    if (!c || c->destroyed() || !c->isActiveAndEnabled()) return nullptr;
    return dynamic_cast<PlayTargets*>(c);
}

}  // namespace engine
