#include "engine/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/engine.h"

namespace engine {

namespace {

// A stretched element lies over its parent's rect, so it takes the parent's pivot.
Vec2 effectivePivot(const Transform& t) {
    if (t.stretchToParent && t.parent()) return effectivePivot(*t.parent());
    return t.pivot;
}

float safeDiv(float a, float b) { return b == 0 ? 0.0f : a / b; }

// The canvas of an object: the topmost canvas among it and its parents.
const Canvas* canvasOf(const GameObject& o) {
    const Canvas* found = nullptr;
    for (const GameObject* at = &o; at; at = at->parent())
        if (auto* c = at->getComponent<Canvas>()) found = c;
    return found;
}

void walk(GameObject& o, std::optional<Rect> clip, const Canvas& root,
          const std::function<void(GameObject&, const std::optional<Rect>&)>& fn) {
    if (o.destroyed() || !o.activeSelf()) return;
    fn(o, clip);
    if (auto* mask = o.getComponent<RectMask>(); mask && mask->enabled()) {
        const Rect r = localRect(o.transform());
        const Transform& t = o.transform();
        Rect box{1e30f, 1e30f, -1e30f, -1e30f};
        for (Vec2 c : {Vec2{r.xMin, r.yMin}, Vec2{r.xMax, r.yMin}, Vec2{r.xMax, r.yMax}, Vec2{r.xMin, r.yMax}}) {
            const Vec2 s = root.worldToScreen(t.transformPoint(c));
            box = {std::min(box.xMin, s.x), std::min(box.yMin, s.y), std::max(box.xMax, s.x), std::max(box.yMax, s.y)};
        }
        clip = clip ? clip->intersect(box) : box;
    }
    // Copy: a drawing or hit test never changes the tree, but keep the walk safe regardless.
    const auto kids = o.children();
    for (GameObject* ch : kids) walk(*ch, clip, root, fn);
}

}  // namespace

Rect localRect(const Transform& t) {
    const Vec2 size = t.rectSize();
    const Vec2 pv = effectivePivot(t);
    return {-pv.x * size.x, -pv.y * size.y, (1 - pv.x) * size.x, (1 - pv.y) * size.y};
}

// ---- Canvas ----

float Canvas::scaleFactor() const {
    const Canvas& root = rootCanvas();
    const float w = static_cast<float>(std::max(1, engine().screenWidth()));
    const float h = static_cast<float>(std::max(1, engine().screenHeight()));
    if (root.referenceResolution.x <= 0 || root.referenceResolution.y <= 0) return 1;
    const float lw = std::log2(w / root.referenceResolution.x);
    const float lh = std::log2(h / root.referenceResolution.y);
    return std::exp2(lerp(lw, lh, clamp01(root.matchWidthOrHeight)));
}

Vec2 Canvas::size() const {
    const float s = scaleFactor();
    return {static_cast<float>(engine().screenWidth()) / s, static_cast<float>(engine().screenHeight()) / s};
}

Vec2 Canvas::screenToCanvas(Vec2 screen) const {
    const float s = scaleFactor();
    return {screen.x / s, screen.y / s};
}

bool Canvas::isRootCanvas() const { return &rootCanvas() == this; }

const Canvas& Canvas::rootCanvas() const {
    const Canvas* c = canvasOf(gameObject());
    return c ? *c : *this;
}

const Camera* Canvas::renderCamera() const {
    const Canvas& root = rootCanvas();
    if (root.renderMode != RenderMode::ScreenSpaceCamera) return nullptr;
    if (Camera* cam = root.worldCamera.get(); cam && cam->isActiveAndEnabled()) return cam;
    return Camera::main();
}

Vec2 Canvas::worldToScreen(Vec3 world) const {
    if (const Camera* cam = renderCamera()) return cam->worldToScreenPoint(world).xy();
    return world.xy();
}

Vec3 Canvas::screenToWorld(Vec2 screen) const {
    const Canvas& root = rootCanvas();
    if (const Camera* cam = renderCamera()) return cam->screenToWorldPoint({screen.x, screen.y, root.planeDistance});
    return {screen.x, screen.y, root.transform().position().z};
}

void Canvas::refresh() {
    if (!isRootCanvas()) return;
    Transform& t = transform();
    const float s = scaleFactor();
    const Vec2 sz = size();
    t.isRect = true;
    t.stretchToParent = false;
    t.pivot = {0.5f, 0.5f};
    t.sizeDelta = sz;

    Vec3 worldPos{static_cast<float>(engine().screenWidth()) * 0.5f, static_cast<float>(engine().screenHeight()) * 0.5f,
                  t.position().z};
    float worldScale = s, worldRot = 0;
    if (const Camera* cam = renderCamera()) {
        const Vec3 eye = cam->transform().position();
        worldPos = {eye.x, eye.y, eye.z + planeDistance};
        worldScale = s * cam->unitsPerPixel();
        worldRot = cam->transform().rotationZ();
    }
    const Transform* p = t.parent();
    const Vec3 ps = p ? p->lossyScale() : Vec3{1, 1, 1};
    t.setLocalRotationZ(worldRot - (p ? p->rotationZ() : 0.0f));
    t.setLocalScale({safeDiv(worldScale, ps.x), safeDiv(worldScale, ps.y), 1});
    t.setPosition(worldPos);
}

void Canvas::refreshAll(Engine& engine) {
    for (Canvas* c : engine.findObjectsOfType<Canvas>()) c->refresh();
}

std::vector<Canvas*> Canvas::rootCanvases(Engine& engine) {
    std::vector<Canvas*> out;
    auto find = [&](auto& self, GameObject& o) -> void {
        if (o.destroyed() || !o.activeSelf()) return;
        if (auto* c = o.getComponent<Canvas>()) {
            // Canvases below belong to this one's pass; a disabled canvas shows nothing.
            if (c->enabled()) out.push_back(c);
            return;
        }
        for (GameObject* ch : o.children()) self(self, *ch);
    };
    for (GameObject* r : engine.roots()) find(find, *r);
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

void forEachUiObject(const Canvas& root, const std::function<void(GameObject&, const std::optional<Rect>&)>& fn) {
    walk(root.gameObject(), std::nullopt, root, fn);
}

// ---- Graphic ----

const Canvas* Graphic::canvas() const { return canvasOf(gameObject()); }

std::array<Vec2, 4> Graphic::screenCorners() const {
    const Rect r = rect();
    const Transform& t = transform();
    const Canvas* c = canvas();
    std::array<Vec2, 4> out;
    const Vec2 local[4] = {{r.xMin, r.yMin}, {r.xMax, r.yMin}, {r.xMax, r.yMax}, {r.xMin, r.yMax}};
    for (int i = 0; i < 4; ++i) {
        const Vec3 w = t.transformPoint(local[i]);
        out[static_cast<std::size_t>(i)] = c ? c->worldToScreen(w) : w.xy();
    }
    return out;
}

bool Graphic::hitTest(Vec2 screen) const {
    const Transform& t = transform();
    const Vec3 s = t.lossyScale();
    if (s.x == 0 || s.y == 0) return false;  // a collapsed element covers nothing
    const Canvas* c = canvas();
    const Vec3 world = c ? c->screenToWorld(screen) : Vec3{screen.x, screen.y, 0};
    return rect().contains(t.inverseTransformPoint(world).xy());
}

// ---- Image, Text ----

void Image::draw(DrawContext& ctx) const {
    if (color.a <= 0) return;
    Rect r = rect();
    std::array<Vec2, 4> uv{Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}};
    if (type == Type::Filled) {
        const float f = fillAmount_;
        if (f <= 0) return;
        if (fillMethod == FillMethod::Horizontal) {
            if (fillOrigin == 0) {
                r.xMax = r.xMin + r.width() * f;
                uv[1].x = uv[2].x = f;
            } else {
                r.xMin = r.xMax - r.width() * f;
                uv[0].x = uv[3].x = 1 - f;
            }
        } else {
            if (fillOrigin == 0) {
                r.yMax = r.yMin + r.height() * f;
                uv[2].y = uv[3].y = f;
            } else {
                r.yMin = r.yMax - r.height() * f;
                uv[0].y = uv[1].y = 1 - f;
            }
        }
    }
    DrawItem& item = ctx.addRect(transform(), r, color, sprite, shape);
    item.uv = uv;
    if (shape == DrawShape::Rounded) {
        // Local units to pixels along the element's y axis.
        const Vec2 a = ctx.toScreen(transform().transformPoint({0, 0}));
        const Vec2 b = ctx.toScreen(transform().transformPoint({0, 1}));
        item.cornerRadius = cornerRadius * (b - a).length();
    }
}

void Text::draw(DrawContext& ctx) const {
    if (text.empty() || color.a <= 0) return;
    ctx.addText(transform(), rect(), text, fontSize, color, alignment);
}

// ---- controls ----

void Button::onPointerClick(const PointerEvent&) {
    if (isInteractable()) onClick.invoke();
}

void Slider::setValue(float v) {
    const float nv = std::clamp(v, min_, max_);
    const bool changed = nv != value_;
    value_ = nv;
    syncFill();  // also when unchanged: the fill may have been assigned since
    if (changed && onValueChanged) onValueChanged(value_);
}

void Slider::setRange(float minValue, float maxValue) {
    min_ = clamp01(minValue);
    max_ = std::max(min_, clamp01(maxValue));
    setValue(value_);
    syncFill();
}

void Slider::onDrag(const PointerEvent& e) {
    if (!isInteractable() || !isPressed()) return;
    const Canvas* c = canvasOf(gameObject());
    const Vec3 world = c ? c->screenToWorld(e.position) : Vec3{e.position.x, e.position.y, 0};
    const Vec2 local = transform().inverseTransformPoint(world).xy();
    const Rect r = localRect(transform());
    float t = 0;
    switch (direction) {
        case Direction::LeftToRight: t = safeDiv(local.x - r.xMin, r.width()); break;
        case Direction::RightToLeft: t = safeDiv(r.xMax - local.x, r.width()); break;
        case Direction::BottomToTop: t = safeDiv(local.y - r.yMin, r.height()); break;
        case Direction::TopToBottom: t = safeDiv(r.yMax - local.y, r.height()); break;
    }
    setValue(lerp(min_, max_, clamp01(t)));
}

void Slider::syncFill() {
    Image* img = fill.get();
    if (!img) return;
    img->type = Image::Type::Filled;
    const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    img->fillMethod = horizontal ? Image::FillMethod::Horizontal : Image::FillMethod::Vertical;
    img->fillOrigin = direction == Direction::LeftToRight || direction == Direction::BottomToTop ? 0 : 1;
    img->setFillAmount(normalizedValue());
}

}  // namespace engine
