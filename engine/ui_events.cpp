/*
 * Turns raw finger events into handler calls on game objects, and runs the bindings those calls
 * trigger. process() takes the events in turn: raycast finds the topmost press target, findHandler
 * climbs from it to an object that wants the kind of event, and deliver calls the handlers there.
 * The release, click and drag targets are chosen at the press and kept per finger in fingers_
 * until the lift. current_ is filled before any delivery, because handlers receive it and may read
 * it through currentEvent(). Handlers can change this state while they run, so lists are copied
 * and map entries looked up again.
 */
#include "engine/ui_events.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui.h"

namespace engine {

namespace {

Ref<GameObject> refOf(GameObject* o) {
    return o ? o->ref() : Ref<GameObject>{};
}

}  // namespace

// ---- bindings ----

void Binding::invoke() const {
    // A function wins over a named operation; the operation and argument stored beside it are then
    // only labels.
    if (fn_) {
        fn_();
        return;
    }
    Component* c = target_.get();
    if (!c || c->destroyed()) return;  // the bound component is gone: nothing to call
    // The flag decides, not whether the text is empty, so an argument of "" still calls the
    // one-argument form.
    const bool called =
        hasArgument_ ? c->callOperation(operation_, argument_) : c->callOperation(operation_);
    if (!called) logError("binding: no operation \"" + operation_ + "\" to call");
}

bool BindingList::add(Ref<Component> target, std::string_view operation,
                      std::string_view argument) {
    Component* c = target.get();
    if (!c) {
        logError("binding: no component to bind \"" + std::string(operation) + "\" to");
        return false;
    }
    const OperationTable::Entry* e = c->operations().entry(operation);
    if (!e || e->kind == ArgumentKind::None) {
        logError("binding: " + c->gameObject().name() + " has no operation \"" +
                 std::string(operation) + "\" that takes an argument");
        return false;
    }
    int unused = 0;
    // The number is parsed only to test the text and then dropped; the binding keeps the text
    // itself. "4" passes for an Int operation, "four" is refused here rather than at the first
    // press.
    if (e->kind == ArgumentKind::Int && !parseIntArgument(argument, unused)) {
        logError("binding: \"" + std::string(operation) + "\" takes a whole number, not \"" +
                 escapeControls(argument) + "\"");
        return false;
    }
    bindings_.emplace_back(std::move(target), std::string(operation), std::string(argument));
    return true;
}

bool BindingList::add(Ref<Component> target, std::string_view operation) {
    Component* c = target.get();
    if (!c) {
        logError("binding: no component to bind \"" + std::string(operation) + "\" to");
        return false;
    }
    if (!c->operations().find(operation)) {
        logError("binding: " + c->gameObject().name() + " has no operation \"" +
                 std::string(operation) + "\"");
        return false;
    }
    bindings_.emplace_back(std::move(target), std::string(operation));
    return true;
}

void BindingList::invoke() const {
    // Copy: a handler may rebind the control it was called from.
    const auto bindings = bindings_;
    // Bindings that a handler adds wait for the next invoke; ones it clears still run this time.
    for (const Binding& b : bindings) b.invoke();
}

unsigned EventTrigger::pointerKinds() const {
    // Drag is never reported, so a drag begun on a trigger goes to a handler further up. With
    // press and click bound the result is 1 | 4 = 5.
    unsigned k = 0;
    if (!onPress.empty()) k |= kPointerDown;
    if (!onRelease.empty()) k |= kPointerUp;
    if (!onClick.empty()) k |= kPointerClick;
    if (!onEnter.empty()) k |= kPointerEnter;
    if (!onExit.empty()) k |= kPointerExit;
    return k;
}

// ---- hit testing ----

std::vector<GameObject*> EventSystem::raycastAll(Vec2 screen) const {
    std::vector<GameObject*> out;
    const auto canvases = Canvas::rootCanvases(engine_);  // draw order: later is on top
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
        forEachPressTargetAt(**it, screen, [&out](GameObject& o) {
            // Drops only consecutive repeats: visits A, A, B give A, B.
            if (out.empty() || out.back() != &o) out.push_back(&o);
            return false;
        });
    return out;
}

GameObject* EventSystem::raycast(Vec2 screen) const {
    // The topmost target ends the search: nothing under it is visited.
    GameObject* hit = nullptr;
    const auto canvases = Canvas::rootCanvases(engine_);
    // Returning true ends the search within a canvas; the test of hit ends it across canvases.
    for (auto it = canvases.rbegin(); it != canvases.rend() && !hit; ++it)
        forEachPressTargetAt(**it, screen, [&hit](GameObject& o) {
            hit = &o;
            return true;
        });
    return hit;
}

GameObject* EventSystem::findHandler(GameObject* from, unsigned kinds) {
    for (GameObject* o = from; o; o = o->parent()) {
        if (o->destroyed() || !o->hasKind(kKindPointerHandler)) continue;
        // One shared bit is enough: an object that handles only exit matches a search for enter or
        // exit.
        for (const auto& c : o->components())
            if (auto* h = c->asPointerHandler();
                h && c->isActiveAndEnabled() && (h->pointerKinds() & kinds))
                return o;
    }
    return nullptr;
}

// ---- delivery ----

void EventSystem::deliver(GameObject* target, PointerKind kind) {
    if (!target || target->destroyed()) return;
    // Copy: a handler may add components or hide the object; each later handler is checked again.
    const auto comps = target->components();
    for (const auto& c : comps) {
        PointerHandler* h = c->asPointerHandler();
        // Asked again for each handler, since an earlier one may have disabled this component or
        // emptied its bindings.
        if (!h || !c->isActiveAndEnabled() || !(h->pointerKinds() & kind)) continue;
        switch (kind) {
            case kPointerDown:
                h->onPointerDown(current_);
                break;
            case kPointerUp:
                h->onPointerUp(current_);
                break;
            case kPointerClick:
                h->onPointerClick(current_);
                break;
            case kPointerDrag:
                h->onDrag(current_);
                break;
            case kPointerEnter:
                h->onPointerEnter(current_);
                break;
            case kPointerExit:
                h->onPointerExit(current_);
                break;
        }
    }
}

void EventSystem::updateHover(Finger& f, GameObject* hit) {
    GameObject* now = findHandler(hit, kPointerEnter | kPointerExit);
    GameObject* before = f.hover.get();
    // Moving between two children of one handler resolves to the same object, so it gets neither
    // exit nor enter.
    if (now == before) return;
    // Stored before the deliveries, and f is not touched after them: a handler may remove this
    // finger's entry.
    f.hover = refOf(now);
    deliver(before, kPointerExit);
    deliver(now, kPointerEnter);
}

void EventSystem::pointerDown(const InputEvent& e) {
    Finger& f = fingers_[e.fingerId];
    // A finger that goes down again without having been lifted ends its old press first.
    if (f.down) pointerUp({InputEvent::Kind::Cancel, e.fingerId, f.position, e.timestamp}, true);
    // pointerUp erased the entry f referred to, so it is fetched, or created, anew.
    Finger& fresh = fingers_[e.fingerId];
    GameObject* hit = raycast(e.position);
    // Hover outlives the reset so that updateHover can send exit to the old object and does not
    // repeat enter on the same one.
    const Ref<GameObject> keepHover = fresh.hover;
    fresh = Finger{};
    fresh.hover = keepHover;
    fresh.down = true;
    fresh.position = fresh.pressPosition = e.position;
    fresh.pressed = refOf(hit);
    GameObject* down = findHandler(hit, kPointerDown);
    GameObject* click = findHandler(hit, kPointerClick);
    fresh.upTarget = refOf(findHandler(hit, kPointerUp));
    fresh.clickTarget = refOf(click);
    fresh.dragTarget = refOf(findHandler(hit, kPointerDrag));

    current_ = PointerEvent{e.fingerId,  e.position,    e.position,   {},
                            e.timestamp, fresh.pressed, fresh.pressed};
    updateHover(fresh, hit);
    // Set before the press is delivered, so the press handler already sees itself selected.
    currentSelected = refOf(down ? down : click);
    deliver(down, kPointerDown);
}

void EventSystem::pointerMove(const InputEvent& e) {
    // A pointer that moves without a press gets an entry too, with down false: it hovers but drags
    // nothing.
    Finger& f = fingers_[e.fingerId];
    const Vec2 delta = e.position - f.position;
    f.position = e.position;
    GameObject* hit = raycast(e.position);
    current_ = PointerEvent{e.fingerId,  e.position, f.pressPosition, delta,
                            e.timestamp, f.pressed,  refOf(hit)};
    if (f.down) deliver(f.dragTarget.get(), kPointerDrag);
    // The drag handler may have ended this finger's entry (a re-entrant press); look it up again.
    auto it = fingers_.find(e.fingerId);
    if (it != fingers_.end()) updateHover(it->second, hit);
}

void EventSystem::pointerUp(const InputEvent& e, bool canceled) {
    auto it = fingers_.find(e.fingerId);
    if (it == fingers_.end()) return;
    // Copied and erased before any delivery, so a handler that starts a new press for this finger
    // gets a fresh entry.
    Finger f = it->second;
    fingers_.erase(it);
    GameObject* hit = raycast(e.position);
    current_ = PointerEvent{e.fingerId,  e.position, f.pressPosition, e.position - f.position,
                            e.timestamp, f.pressed,  refOf(hit)};
    if (f.down) {
        deliver(f.upTarget.get(), kPointerUp);
        GameObject* click = f.clickTarget.get();
        // Compares handlers, not hit objects: pressing a button's label and lifting over its
        // background still clicks. A canceled press gets its release but no click.
        if (!canceled && click && findHandler(hit, kPointerClick) == click)
            deliver(click, kPointerClick);
    }
    // A lifted finger no longer points at anything.
    deliver(f.hover.get(), kPointerExit);
}

void EventSystem::dropClick(int fingerId) {
    // Release and drag targets stay, so the control still hears the lift.
    if (auto it = fingers_.find(fingerId); it != fingers_.end()) it->second.clickTarget = {};
}

void EventSystem::process(const Input& input) {
    for (const InputEvent& e : input.frameEvents()) {
        switch (e.kind) {
            case InputEvent::Kind::Down:
                pointerDown(e);
                break;
            case InputEvent::Kind::Move:
                pointerMove(e);
                break;
            case InputEvent::Kind::Up:
                pointerUp(e, false);
                break;
            case InputEvent::Kind::Cancel:
                pointerUp(e, true);
                break;
        }
    }
}

}  // namespace engine
