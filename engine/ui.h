#pragma once
// The UI layer: canvases, graphics (images, texts) and controls (buttons, sliders).
//
// Layout: every UI element is a rect transform. Its pivot sits at its parent's pivot point plus its
// localPosition; its rect spans sizeDelta around its own pivot (stretchToParent: the parent's
// rect, around the parent's pivot). Scales and z rotations of the transforms apply as usual, so an
// element's rect is found with transformPoint.
//
// A root canvas (one with no canvas above it) is laid out to cover the screen. Its size in canvas
// units follows the reference resolution (1080 x 1920), scaled to the screen by blending the width
// and height ratios: scale = 2^lerp(log2(w / 1080), log2(h / 1920), matchWidthOrHeight), with
// matchWidthOrHeight 0.5 unless the scene says otherwise. A 1080 x 1920 screen gives scale 1.
//   - ScreenSpaceOverlay (default): canvas world space is screen pixels.
//   - ScreenSpaceCamera: the canvas fills a camera's view, planeDistance in front of it, so the UI
//     lives in the same world units as that camera's objects.
// Everything with a Renderable under a canvas is drawn in the canvas's pass, in hierarchy order.
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/ui_events.h"

namespace engine {

// The screen every canvas is laid out for, portrait 9:16; a real screen scales it.
inline constexpr Vec2 kReferenceResolution{1080, 1920};

class Camera;
class Canvas;

// The element's rect in its own local units.
Rect localRect(const Transform& t);

class Canvas : public Component {
  public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;  // ScreenSpaceCamera; none: the main camera
    float planeDistance = 10;
    Vec2 referenceResolution = kReferenceResolution;
    float matchWidthOrHeight = 0.5f;  // 0: follow the width, 1: follow the height
    int sortingOrder = 0;             // root canvases draw in increasing order

    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // Size of the canvas in canvas units (screen size / scaleFactor).
    Vec2 size() const;
    // Canvas units from the canvas's bottom-left corner <-> screen pixels.
    Vec2 canvasToScreen(Vec2 canvasPoint) const { return canvasPoint * scaleFactor(); }
    Vec2 screenToCanvas(Vec2 screen) const;

    bool isRootCanvas() const;
    const Canvas& rootCanvas() const;
    // The camera this canvas is drawn through; null for an overlay (or with no camera at all).
    const Camera* renderCamera() const;
    // A point of this canvas's world space <-> screen pixels.
    Vec2 worldToScreen(Vec3 world) const;
    Vec3 screenToWorld(Vec2 screen) const;

    // Places a root canvas's transform over the screen. Called once a frame (Engine::step), when
    // the canvas wakes and starts, when a scene is built and when the screen size changes.
    void refresh();
    static void refreshAll(Engine& engine);
    // Root canvases that are shown, in draw order (sorting order, then hierarchy order).
    static std::vector<Canvas*> rootCanvases(Engine& engine);

    // Laid out when it wakes and again before its first frame, once the scene has set it up; the
    // frame lays out every canvas after that (Engine::step).
    void awake() override { refresh(); }
    void start() override { refresh(); }
};

// Clips the drawing and the presses of its descendants to its own rect.
class RectMask : public Component {};

// Walks the shown objects under a root canvas in hierarchy (draw) order, with the clip in force.
void forEachUiObject(const Canvas& root,
                     const std::function<void(GameObject&, const std::optional<Rect>& clip)>& fn);
// Draws the UI of a root canvas in hierarchy order, leaving out what lies wholly outside `view`
// (screen pixels).
void drawCanvas(const Canvas& root, DrawContext& ctx, const Rect& view);
// Hands the objects of the press targets under a screen point to `take`, topmost first, until it
// returns true. Subtrees whose layout bounds do not hold the point are not visited.
void forEachPressTargetAt(const Canvas& root, Vec2 screen,
                          const std::function<bool(GameObject&)>& take);

class Graphic : public Component, public Renderable {
  public:
    Color color = Color::white();
    // Press target: presses that land on it stop here (even at alpha 0) and go to its handlers.
    bool raycastTarget = true;

    // The canvas whose space the graphic lives in (the root canvas above it); null outside one.
    const Canvas* canvas() const;
    Rect rect() const { return localRect(transform()); }
    std::array<Vec2, 4> screenCorners() const;
    // Whether a screen point lies on the graphic's rect.
    bool hitTest(Vec2 screen) const;
    // A graphic draws inside its rect (a text is laid out in it).
    std::optional<Rect> drawBounds() const override { return rect(); }
};

class Image : public Graphic {
  public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical };

    std::string sprite;  // a name the renderer knows; empty: a plain fill
    DrawShape shape = DrawShape::Quad;
    float cornerRadius = 0;  // local units, for DrawShape::Rounded
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;  // 0: from the left / bottom, 1: from the right / top

    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float v) { fillAmount_ = clamp01(v); }

    void draw(DrawContext& ctx) const override;

  private:
    float fillAmount_ = 1;
};

class Text : public Graphic {
  public:
    // Labels over a board must not swallow presses meant for what lies under them.
    Text() { raycastTarget = false; }
    std::string text;
    float fontSize = 40;  // canvas units
    TextAlign alignment = TextAlign::MiddleCenter;

    void draw(DrawContext& ctx) const override;
};

// Base of controls. A control that is not interactable ignores the pointer but, like any press
// target, still keeps presses from what lies beneath it; a press it ignored is not its click
// either, should it become interactable before the finger lifts.
class Selectable : public Component, public PointerHandler {
  public:
    bool interactable = true;
    // Presses made before this moment of real time are ignored: a control that comes up in the
    // middle of a frame takes no press that the finger made before it could be seen.
    double takesPressesFrom = 0;
    bool isPressed() const { return pressed_; }
    bool isInteractable() const { return interactable && isActiveAndEnabled(); }
    // The last press that went down on it was one it took.
    bool tookLastPress() const { return tookPress_; }

    unsigned pointerKinds() const override { return kPointerDown | kPointerUp | kPointerClick; }
    void onPointerDown(const PointerEvent& e) override {
        pressed_ = tookPress_ = isInteractable() && e.timestamp + 1e-6 >= takesPressesFrom;
    }
    void onPointerUp(const PointerEvent&) override { pressed_ = false; }
    void onDisable() override { pressed_ = false; }

  private:
    bool pressed_ = false;
    bool tookPress_ = false;
};

class Button : public Selectable {
  public:
    BindingList onClick;  // finger up over the button it went down on
    void onPointerClick(const PointerEvent&) override;
};

// A value between minValue and maxValue shown by a filled Image (usually a child). While
// interactable, a drag of the finger that pressed it sets the value from the finger's position;
// the press alone leaves the value as it is.
class Slider : public Selectable {
  public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    Direction direction = Direction::LeftToRight;
    Ref<Image> fill;  // its fill amount shows normalizedValue
    std::function<void(float)> onValueChanged;

    float value() const { return value_; }
    void setValue(float v);
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    void setRange(float minValue, float maxValue);  // both clamped to 0..1, min <= max
    float normalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

    unsigned pointerKinds() const override { return Selectable::pointerKinds() | kPointerDrag; }
    void onDrag(const PointerEvent& e) override;
    void onEnable() override { syncFill(); }
    void lateUpdate() override { syncFill(); }

  private:
    void syncFill();
    float value_ = 0, min_ = 0, max_ = 1;
};

}  // namespace engine
