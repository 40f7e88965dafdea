/*
 * Works out where on the screen a press would reach a UI control. Both public functions walk the
 * root canvases once, collecting candidate controls and raycast targets in draw order, then try
 * the centres of a control's targets, topmost first, and accept a point only if a raycast there
 * leads back to that control. They differ when no point passes: controlPoint falls back to a best
 * guess, while shownControls leaves the control out.
 */
#include "engine/shown_controls.h"

#include "engine/camera.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "engine/ui_events.h"

namespace engine {

namespace {

constexpr unsigned kControlKinds = kPointerDown | kPointerClick | kPointerUp;

// An empty argument matches a binding with whatever argument; the operation must match exactly.
bool anyCalls(const BindingList& list, std::string_view operation, std::string_view argument) {
    for (const Binding& b : list.bindings())
        if (b.operation() == operation && (argument.empty() || b.argument() == argument))
            return true;
    return false;
}

bool bindsTo(const GameObject& o, std::string_view operation, std::string_view argument) {
    for (const auto& c : o.components()) {
        // Bindings on disabled components don't count, so a disabled Button is not found by its
        // operation.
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

// An object counts as within itself, so a control that carries its own graphic passes.
bool isWithin(const GameObject* o, const GameObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

// The mean of the corners also holds for a rotated quad: (0,0), (4,0), (4,2), (0,2) give (2,1).
Vec2 centreOf(const Graphic& g) {
    const auto c = g.screenCorners();
    return (c[0] + c[1] + c[2] + c[3]) * 0.25f;
}

// Where an object shows on the screen: its graphic, else its rect, else its position.
Vec2 screenCentreOf(const GameObject& o) {
    if (const Graphic* g = o.getComponent<Graphic>()) return centreOf(*g);
    const Transform& t = o.transform();
    // A rect's local origin is its pivot, not its middle. A 100 by 40 rect with its pivot at the
    // bottom left has its centre at (50,20).
    const Vec3 local =
        t.isRect ? Vec3{localRect(t).center().x, localRect(t).center().y, 0} : Vec3{};
    const Vec3 world = t.transformPoint(local);
    if (const Canvas* canvas = o.getComponentInParent<Canvas>())
        return canvas->rootCanvas().worldToScreen(world);
    if (const Camera* camera = Camera::main()) return camera->worldToScreenPoint(world).xy();
    // With neither a canvas above it nor a main camera, the world x and y are taken as pixels as
    // they are.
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
            // Targets are gathered from every object, not just from controls, because the graphic
            // that catches a control's press may sit on a child, such as a label.
            for (const auto& c : o.components())
                if (auto* g = dynamic_cast<const Graphic*>(c.get());
                    g && g->raycastTarget && c->isActiveAndEnabled())
                    targets.push_back(g);
        });
    for (auto control = controls.rbegin(); control != controls.rend(); ++control)
        for (auto g = targets.rbegin(); g != targets.rend(); ++g) {
            if (!isWithin(&(*g)->gameObject(), *control)) continue;
            const Vec2 p = centreOf(**g);
            // The raycast may hit a child, so the hit is first resolved to the object that handles
            // it. Comparing that with the control rejects a point where something on top, or
            // another control nested inside, would take the press.
            if (EventSystem::findHandler(engine.events().raycast(p), kControlKinds) == *control)
                return p;
        }
    if (!controls.empty()) {
        // Covered: pressed where a person would see it, and whatever lies over it takes the press.
        logWarning("the control bound to \"" + escapeControls(operation) +
                   "\" lies under something else");
        // Several controls may match; the last in draw order is the topmost.
        return screenCentreOf(*controls.back());
    }
    // Nothing is bound to the operation, so it is tried as an object name. This point is not
    // tested for cover.
    if (const GameObject* named = engine.findObject(operation)) return screenCentreOf(*named);
    return std::nullopt;
}

std::vector<ShownControl> shownControls(Engine& engine) {
    Canvas::refreshAll(engine);
    std::vector<GameObject*> controls;
    std::vector<const Graphic*> targets;
    for (const Canvas* root : Canvas::rootCanvases(engine))
        forEachUiObject(*root, [&](GameObject& o, const std::optional<Rect>&) {
            // Keeps only objects that are their own handler, so a label inside a button is not
            // listed as a second control.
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
        for (auto g = targets.rbegin(); g != targets.rend() && !point; ++g) {
            if (!isWithin(&(*g)->gameObject(), control)) continue;
            const Vec2 p = centreOf(**g);
            // The far edges are excluded: at a width of 800, x = 799.5 is on the screen and x =
            // 800 is not.
            if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) continue;
            if (EventSystem::findHandler(engine.events().raycast(p), kControlKinds) == control)
                point = p;
        }
        // Covered, off the screen, or without a raycast target of its own: nothing is listed.
        if (!point) continue;
        auto add = [&](const BindingList& list) {
            // One entry per binding, all sharing the control's point: a trigger with one press and
            // one click binding gives two. Bindings without an operation are skipped.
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

}  // namespace engine
