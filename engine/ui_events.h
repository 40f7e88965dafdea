#pragma once
// Pointer events for the UI. Every press of every finger goes, separately, to the topmost press
// target under it (a shown, enabled Graphic with raycastTarget set; later in the hierarchy is on
// top, canvases by sorting order), and from there to the nearest object up the parents that has a
// handler for that kind of event. Events are read from the input queue in arrival order, so a
// press and a release within one frame are both delivered, in order. Nothing here depends on the
// time scale: controls respond while the game is paused.
//
// A game component binds one of its public parameterless operations to a press like this:
//
//   auto& trigger = tile.addComponent<engine::EventTrigger>();
//   trigger.addPress(noteSimple.ref<engine::Component>(), "PressForPc");
//
// and, inside the operation, engine().events().currentEvent() tells which finger pressed, where.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"
#include "engine/input.h"
#include "engine/object.h"

namespace engine {

class Graphic;

// The finger event being delivered.
struct PointerEvent {
    int fingerId = 0;
    Vec2 position;       // screen pixels, now
    Vec2 pressPosition;  // where this finger went down
    Vec2 delta;          // movement since the finger's previous event
    double timestamp = 0;
    Ref<GameObject> pressed;  // the press target hit when the finger went down
    Ref<GameObject> hit;      // the press target under the finger now (down, up and hover)
};

enum PointerKind : std::uint8_t {
    kPointerDown = 1 << 0,   // a finger went down on it
    kPointerUp = 1 << 1,     // the finger that went down on it lifted, wherever it is now
    kPointerClick = 1 << 2,  // the finger lifted over the same control it went down on
    kPointerDrag = 1 << 3,   // the finger that went down on it moved
    kPointerEnter = 1 << 4,
    kPointerExit = 1 << 5,
};

// Mixin of components that take pointer events. An event bubbles from the object that was hit up
// to the nearest object with an enabled handler of its kind; every such handler on that object
// receives it, in component order.
class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual unsigned pointerKinds() const = 0;  // PointerKind bits
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    virtual void onPointerClick(const PointerEvent&) {}
    virtual void onDrag(const PointerEvent&) {}
    virtual void onPointerEnter(const PointerEvent&) {}
    virtual void onPointerExit(const PointerEvent&) {}
};

// A call to a public parameterless operation of a component, by name, or to a function. A binding
// whose component is gone does nothing. A function binding may name the operation it calls and the
// argument it passes (a control that starts one song), so that tools find the control by them.
class Binding {
  public:
    Binding(Ref<Component> target, std::string operation)
        : target_(std::move(target)), operation_(std::move(operation)) {}
    // An operation of one argument, given as text.
    Binding(Ref<Component> target, std::string operation, std::string argument)
        : target_(std::move(target)),
          operation_(std::move(operation)),
          argument_(std::move(argument)),
          hasArgument_(true) {}
    explicit Binding(std::function<void()> fn, std::string operation = {},
                     std::string argument = {})
        : operation_(std::move(operation)), argument_(std::move(argument)), fn_(std::move(fn)) {}
    void invoke() const;
    const std::string& operation() const { return operation_; }
    const std::string& argument() const { return argument_; }

  private:
    Ref<Component> target_;
    std::string operation_;
    std::string argument_;
    bool hasArgument_ = false;
    std::function<void()> fn_;
};

class BindingList {
  public:
    // False (and logged) when the component has no such operation; nothing is added then.
    bool add(Ref<Component> target, std::string_view operation);
    // An operation that takes one argument, given as text: `add(list, "Buttonclick", "4")`. False
    // (and logged) when there is no such operation, it takes no argument, or the text does not fit
    // it (a whole number expected).
    bool add(Ref<Component> target, std::string_view operation, std::string_view argument);
    void add(std::function<void()> fn) { bindings_.emplace_back(std::move(fn)); }
    // A function that calls `operation` with `argument`, e.g. a song entry's
    //   onClick.add([=] { ui.gameplaytoplay(key); }, "gameplaytoplay", key);
    void add(std::function<void()> fn, std::string operation, std::string argument = {}) {
        bindings_.emplace_back(std::move(fn), std::move(operation), std::move(argument));
    }
    void invoke() const;
    const std::vector<Binding>& bindings() const { return bindings_; }
    bool empty() const { return bindings_.empty(); }
    std::size_t size() const { return bindings_.size(); }
    void clear() { bindings_.clear(); }

  private:
    std::vector<Binding> bindings_;
};

// Bindings of pointer events on the object it sits on (or on its children that have no handler of
// their own): press (finger down: tiles, the start tile, the board background), click (finger up
// over the same control: menu buttons), release (finger up anywhere after a press on it: hold
// bars), enter and exit. It takes only the kinds it has bindings for, so other kinds go on up.
class EventTrigger : public Component, public PointerHandler {
  public:
    bool addPress(Ref<Component> target, std::string_view operation) {
        return onPress.add(std::move(target), operation);
    }
    bool addClick(Ref<Component> target, std::string_view operation) {
        return onClick.add(std::move(target), operation);
    }
    bool addRelease(Ref<Component> target, std::string_view operation) {
        return onRelease.add(std::move(target), operation);
    }
    bool addEnter(Ref<Component> target, std::string_view operation) {
        return onEnter.add(std::move(target), operation);
    }
    bool addExit(Ref<Component> target, std::string_view operation) {
        return onExit.add(std::move(target), operation);
    }
    void addPress(std::function<void()> fn) { onPress.add(std::move(fn)); }
    void addClick(std::function<void()> fn) { onClick.add(std::move(fn)); }
    void addRelease(std::function<void()> fn) { onRelease.add(std::move(fn)); }
    void addEnter(std::function<void()> fn) { onEnter.add(std::move(fn)); }
    void addExit(std::function<void()> fn) { onExit.add(std::move(fn)); }

    BindingList onPress, onClick, onRelease, onEnter, onExit;

    unsigned pointerKinds() const override;
    void onPointerDown(const PointerEvent&) override { onPress.invoke(); }
    void onPointerUp(const PointerEvent&) override { onRelease.invoke(); }
    void onPointerClick(const PointerEvent&) override { onClick.invoke(); }
    void onPointerEnter(const PointerEvent&) override { onEnter.invoke(); }
    void onPointerExit(const PointerEvent&) override { onExit.invoke(); }
};

class EventSystem {
  public:
    explicit EventSystem(Engine& engine) : engine_(engine) {}

    // Delivers this frame's finger events (the frame calls it once, before update()).
    void process(const Input& input);

    // The event being delivered; inside a handler, the finger and the position of this press.
    const PointerEvent& currentEvent() const { return current_; }

    // The object that took the latest press (the handler's object); none after a press on nothing.
    Ref<GameObject> currentSelected;

    // The press of that finger clicks nothing when it lifts: a list that scrolls under the finger
    // takes the press from the control it began on.
    void dropClick(int fingerId);

    // The topmost press target under a screen point, or null.
    GameObject* raycast(Vec2 screen) const;
    // Every press target under the point, topmost first.
    std::vector<GameObject*> raycastAll(Vec2 screen) const;

    // Nearest object from `from` up its parents with an enabled handler of one of the kinds, or
    // null.
    static GameObject* findHandler(GameObject* from, unsigned kinds);

  private:
    struct Finger {
        bool down = false;
        Vec2 position, pressPosition;
        Ref<GameObject> pressed, upTarget, clickTarget, dragTarget, hover;
    };
    void pointerDown(const InputEvent& e);
    void pointerMove(const InputEvent& e);
    void pointerUp(const InputEvent& e, bool canceled);
    void updateHover(Finger& f, GameObject* hit);
    void deliver(GameObject* target, PointerKind kind);

    Engine& engine_;
    PointerEvent current_;
    std::map<int, Finger> fingers_;
};

}  // namespace engine
