/*
 * Turns script actions and the autoplayer's plan into input events queued on the engine, and finds
 * where on the screen a control can be pressed. Before each frame the driver lifts the fingers
 * that are due, runs the script actions whose time has come and then queues what the autoplayer
 * planned. Actions that press something ask the engine's play targets or controlPoint for a point,
 * and log a warning when there is none. Actions that change a setting go straight to the store,
 * the clock or the platform, with counters by which a caller can notice the change.
 */
#include "engine/play_driver.h"

#include "engine/ad_networks_inprocess.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/platform_fake.h"
#include "engine/play_targets.h"
#include "engine/ui.h"
#include "engine/ui_events.h"

namespace engine {

namespace {

// The same mask is used to find the control itself and to find what handles a press at a point, so
// the two results can be compared by address.
constexpr unsigned kControlKinds = kPointerDown | kPointerClick | kPointerUp;

// An empty argument matches a binding whatever its argument is; one that is given must match
// exactly.
bool anyCalls(const BindingList& list, std::string_view operation, std::string_view argument) {
    for (const Binding& b : list.bindings())
        if (b.operation() == operation && (argument.empty() || b.argument() == argument))
            return true;
    return false;
}

// Disabled components are passed over, so an object whose only matching button is switched off
// does not count as bound.
bool bindsTo(const GameObject& o, std::string_view operation, std::string_view argument) {
    for (const auto& c : o.components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (auto* t = dynamic_cast<const EventTrigger*>(c.get())) {
            if (anyCalls(t->onPress, operation, argument) ||
                anyCalls(t->onClick, operation, argument) ||
                anyCalls(t->onRelease, operation, argument))
                return true;
        } else if (auto* b = dynamic_cast<const Button*>(c.get())) {
            if (anyCalls(b->onClick, operation, argument)) return true;
        }
    }
    return false;
}

// An object counts as within itself, so a graphic on the control's own object qualifies as well as
// one on a descendant.
bool isWithin(const GameObject* o, const GameObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

// The mean of the four corners is the middle of the rectangle even when it is rotated, which a
// bounding edge or a single corner would not give.
Vec2 centreOf(const Graphic& g) {
    const auto c = g.screenCorners();
    return (c[0] + c[1] + c[2] + c[3]) * 0.25f;
}

// Where an object shows on the screen: its graphic, else its rect, else its position.
Vec2 screenCentreOf(const GameObject& o) {
    if (const Graphic* g = o.getComponent<Graphic>()) return centreOf(*g);
    const Transform& t = o.transform();
    const Vec3 local =
        t.isRect ? Vec3{localRect(t).center().x, localRect(t).center().y, 0} : Vec3{};
    const Vec3 world = t.transformPoint(local);
    if (const Canvas* canvas = o.getComponentInParent<Canvas>())
        return canvas->rootCanvas().worldToScreen(world);
    if (const Camera* camera = Camera::main()) return camera->worldToScreenPoint(world).xy();
    return world.xy();
}

}  // namespace

std::optional<Vec2> controlPoint(Engine& engine, std::string_view operation,
                                 std::string_view argument) {
    Canvas::refreshAll(engine);
    std::vector<GameObject*> controls;  // draw order: later is on top
    std::vector<const Graphic*> targets;
    for (const Canvas* root : Canvas::rootCanvases(engine))
        forEachUiObject(*root, [&](GameObject& o, const std::optional<Rect>&) {
            if (bindsTo(o, operation, argument)) controls.push_back(&o);
            for (const auto& c : o.components())
                if (auto* g = dynamic_cast<const Graphic*>(c.get());
                    g && g->raycastTarget && c->isActiveAndEnabled())
                    targets.push_back(g);
        });
    // Both lists are walked from the back, so the topmost copy of the control is tried first, with
    // each of its graphics in turn. A point is taken only if a raycast there leads back to that
    // same control. When the top copy is wholly covered, a lower copy that can be reached still
    // wins.
    for (auto control = controls.rbegin(); control != controls.rend(); ++control)
        for (auto g = targets.rbegin(); g != targets.rend(); ++g) {
            if (!isWithin(&(*g)->gameObject(), *control)) continue;
            const Vec2 p = centreOf(**g);
            if (EventSystem::findHandler(engine.events().raycast(p), kControlKinds) == *control)
                return p;
        }
    if (!controls.empty()) {
        // Covered: pressed where a person would see it, and whatever lies over it takes the press.
        logWarning("the control bound to \"" + escapeControls(operation) +
                   "\" lies under something else");
        return screenCentreOf(*controls.back());
    }
    // Reached only when no shown control has the binding; the operation text is then read as an
    // object name.
    if (const GameObject* named = engine.findObject(operation)) return screenCentreOf(*named);
    return std::nullopt;
}

std::vector<ShownControl> shownControls(Engine& engine) {
    Canvas::refreshAll(engine);
    std::vector<GameObject*> controls;
    std::vector<const Graphic*> targets;
    for (const Canvas* root : Canvas::rootCanvases(engine))
        forEachUiObject(*root, [&](GameObject& o, const std::optional<Rect>&) {
            // The search for a handler starts at the object and must end there too, so a label
            // inside a button is not listed as a control of its own.
            if (EventSystem::findHandler(&o, kControlKinds) == &o) controls.push_back(&o);
            for (const auto& c : o.components())
                if (auto* g = dynamic_cast<const Graphic*>(c.get());
                    g && g->raycastTarget && c->isActiveAndEnabled())
                    targets.push_back(g);
        });
    std::vector<ShownControl> out;
    const float width = static_cast<float>(engine.screenWidth());
    const float height = static_cast<float>(engine.screenHeight());
    for (GameObject* control : controls) {
        std::optional<Vec2> point;
        // Stops at the first graphic, from the top, whose centre is on the screen and reaches the
        // control. A control with no such point is left out of the result.
        for (auto g = targets.rbegin(); g != targets.rend() && !point; ++g) {
            if (!isWithin(&(*g)->gameObject(), control)) continue;
            const Vec2 p = centreOf(**g);
            // The upper bounds are exclusive: on a screen 800 wide, x = 799.5 is kept and x = 800
            // is not.
            if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) continue;
            if (EventSystem::findHandler(engine.events().raycast(p), kControlKinds) == control)
                point = p;
        }
        if (!point) continue;
        // Bindings without an operation name are skipped, and all entries of one control share the
        // same point.
        auto add = [&](const BindingList& list) {
            for (const Binding& b : list.bindings())
                if (!b.operation().empty())
                    out.push_back({control->name(), b.operation(), b.argument(), *point});
        };
        for (const auto& c : control->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* t = dynamic_cast<const EventTrigger*>(c.get())) {
                add(t->onPress);
                add(t->onClick);
                add(t->onRelease);
            } else if (auto* b = dynamic_cast<const Button*>(c.get())) {
                add(b->onClick);
            }
        }
    }
    return out;
}

PlayDriver::PlayDriver(Engine& engine, PlayScript script, bool autoplay)
    : engine_(engine), script_(std::move(script)) {
    autoplayer_.setEnabled(autoplay);
}

namespace {
// The actions of second 0 that hold before the scene opens: what it reads as it starts.
bool opening(const ScriptAction& a) {
    using Kind = ScriptAction::Kind;
    return a.at <= 0 && (a.kind == Kind::Set || a.kind == Kind::Ads || a.kind == Kind::Net);
}
}  // namespace

// Leaves next_ where it is, so these actions are met again in beforeFrame, which skips them
// because openingApplied_ is set. If this is never called, they run in the first frame instead.
void PlayDriver::applyOpeningSettings() {
    for (const ScriptAction& a : script_.actions)
        if (opening(a)) run(a);
    openingApplied_ = true;
}

void PlayDriver::beforeFrame(double now) {
    const std::int64_t frame = engine_.frameCount();
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (frame < it->dueFrame) {
            ++it;
            continue;
        }
        // Copied out first, because erase ends the life of the element the iterator points to.
        const Pending p = *it;
        it = pending_.erase(it);
        release(p.finger, p.point);
    }
    // The small margin absorbs rounding in summed frame times: ten steps of 0.1 add up to
    // 0.9999999999999999, which must still reach an action at second 1. The loop stops at the
    // first action that is not due, so it relies on the actions being in order of time.
    while (next_ < script_.actions.size() && script_.actions[next_].at <= now + 1e-9) {
        const ScriptAction& a = script_.actions[next_++];
        if (opening(a) && openingApplied_) continue;
        run(a);
    }
    // The buffer is a member so that its memory is reused; without the clear, last frame's events
    // would be queued again.
    planned_.clear();
    autoplayer_.plan(engine_.playTargets(), engine_.time().timeScale > 0,
                     engine_.realtimeSinceStartup(), planned_);
    for (const InputEvent& e : planned_) engine_.input().queue(e);
}

// Flips the y axis: on a screen 600 high, a script point with y = 100 becomes y = 500.
Vec2 PlayDriver::fromScript(Vec2 topLeft) const {
    return {topLeft.x, static_cast<float>(engine_.screenHeight()) - topLeft.y};
}

void PlayDriver::problem(const ScriptAction& a, std::string_view what) const {
    logWarning("script line " + std::to_string(a.line) + ": " + std::string(what) +
               "; nothing pressed");
}

// The point is remembered so that ReleaseFinger can later lift the finger where it stands.
void PlayDriver::press(int finger, Vec2 point) {
    fingers_[finger] = point;
    engine_.input().queue({InputEvent::Kind::Down, finger, point, engine_.realtimeSinceStartup()});
}

void PlayDriver::release(int finger, Vec2 point) {
    fingers_.erase(finger);
    engine_.input().queue({InputEvent::Kind::Up, finger, point, engine_.realtimeSinceStartup()});
}

// A tap run while the frame count is 10 is due at 11, so the engine gets one whole frame with the
// finger down before the release is queued.
void PlayDriver::releaseNextFrame(int finger, Vec2 point) {
    pending_.push_back({finger, point, engine_.frameCount() + 1});
}

// The source must give a JSON object, since keys are erased and set on it. Any "snapshots" entry
// is dropped, so that a report which carries the earlier snapshots does not nest them inside each
// new one.
void PlayDriver::snapshot(const std::string& label) {
    nlohmann::json shot = snapshotSource_ ? snapshotSource_() : nlohmann::json::object();
    shot.erase("snapshots");
    shot["label"] = label;
    snapshots_.push_back(std::move(shot));
}

void PlayDriver::run(const ScriptAction& a) {
    using Kind = ScriptAction::Kind;
    // May be null, in which case the tile actions below find no point and are reported as
    // problems.
    const PlayTargets* targets = engine_.playTargets();
    switch (a.kind) {
        case Kind::Press:
            press(a.finger, fromScript(a.point));
            break;
        case Kind::Move: {
            const Vec2 p = fromScript(a.point);
            // Only a finger that is already down is tracked. A move of any other finger is still
            // queued, but does not make it count as down.
            if (auto it = fingers_.find(a.finger); it != fingers_.end()) it->second = p;
            engine_.input().queue(
                {InputEvent::Kind::Move, a.finger, p, engine_.realtimeSinceStartup()});
            break;
        }
        case Kind::Release:
            release(a.finger, fromScript(a.point));
            break;
        case Kind::ReleaseFinger:
            if (auto it = fingers_.find(a.finger); it != fingers_.end())
                release(a.finger, it->second);
            else
                logWarning("script line " + std::to_string(a.line) + ": finger " +
                           std::to_string(a.finger) + " is not down");
            break;
        case Kind::TapStart: {
            const std::optional<Vec2> p = targets ? targets->startPoint() : std::nullopt;
            if (!p) {
                problem(a, "no start tile is shown");
                break;
            }
            press(a.finger, *p);
            releaseNextFrame(a.finger, *p);
            break;
        }
        case Kind::TapTile:
        case Kind::HoldTile: {
            const std::optional<Vec2> p =
                targets ? targets->tilePoint(a.pass, a.index) : std::nullopt;
            if (!p) {
                problem(a, "tile " + std::to_string(a.index) + " of pass " +
                               std::to_string(a.pass) + " is not on the board to be pressed");
                break;
            }
            press(a.finger, *p);
            // A hold leaves the finger down until the script releases it.
            if (a.kind == Kind::TapTile) releaseNextFrame(a.finger, *p);
            break;
        }
        case Kind::Click: {
            const std::optional<Vec2> p = controlPoint(engine_, a.name, a.argument);
            if (!p) {
                problem(a, "no shown control calls \"" + escapeControls(a.name) +
                               "\" and no shown object has that name");
                break;
            }
            // Clicks take their fingers in turn from the range between the script's and the
            // autoplayer's, so a click does not lift a finger that either of them holds. After
            // kClickFingers clicks the first one comes round again.
            const int finger = kFirstClickFinger + nextClick_++ % kClickFingers;
            press(finger, *p);
            releaseNextFrame(finger, *p);
            break;
        }
        case Kind::Miss:
            autoplayer_.miss(a.pass, a.index);
            break;
        case Kind::Autoplay:
            autoplayer_.setEnabled(a.on);
            break;
        case Kind::Set:
            engine_.store().set(a.name, a.value);
            break;
        case Kind::Snapshot:
            snapshot(a.name);
            break;
        case Kind::Clock: {
            // Only the fake clock can be moved, so the cast also tells whether this run has one.
            auto* clock = dynamic_cast<FakeWallClock*>(&engine_.platform().clock());
            if (!clock) {
                problem(a, "this run's wall clock is the system's; it cannot be moved");
                break;
            }
            clock->advance(std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::duration<double>(a.seconds)));
            ++clockJumps_;
            break;
        }
        case Kind::Ads: {
            ads::InProcessAdNetworks* networks = engine_.platform().inProcessAdNetworks();
            if (!networks) {
                problem(a, "this run's advert networks are real ones; they cannot be set");
                break;
            }
            if (a.name == "off" || a.name == "on") {
                // The settings are read, changed for one network and written back whole, which
                // keeps the other network as it was.
                ads::AdsSettings s = networks->settings();
                (a.network == 1 ? s.first : s.second).on = a.name == "on";
                networks->setSettings(s);
            } else {
                networks->force(a.network, *ads::parseForcedOutcome(a.name));
            }
            // Counted only after the change went through; the failed case has already left the
            // switch, so a recorder writes nothing for it.
            ++networkChanges_;
            break;
        }
        case Kind::Net: {
            auto* platform = dynamic_cast<RecordingPlatform*>(&engine_.platform());
            if (!platform) {
                problem(a, "this run's internet is the device's; it cannot be switched");
                break;
            }
            platform->setInternetReachable(a.on);
            ++networkChanges_;
            break;
        }
        case Kind::Focus:
            engine_.setFocus(a.on);
            focused_ = a.on;
            ++focusChanges_;
            break;
        case Kind::FrameTime:
            frameTime_ = a.seconds;
            break;
    }
}

}  // namespace engine
