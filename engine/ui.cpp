/*
 * Lays out root canvases over the screen, draws the trees below them and finds what a press lands
 * on. Canvas::refresh gives the root transform its size, scale and place, and drawing and hit
 * testing both rely on those transforms, so it has to run first. Drawing maps the view down the
 * tree level by level and visits children in order; hit testing maps a point down the same way and
 * visits them in reverse. Both narrow a screen-space clip at each enabled mask. Sliders turn a
 * drag into a value and show it through the fill settings of an Image.
 */
#include "engine/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/engine.h"

namespace engine {

namespace {

// Gives 0 for a zero divisor, so a parent of zero scale or a slider of zero width yields a plain
// number rather than infinity or NaN.
float safeDiv(float a, float b) {
    return b == 0 ? 0.0f : a / b;
}

// The kind bit is what makes the static_cast valid. A disabled canvas still counts here; only a
// destroyed one is passed over.
const Canvas* firstCanvas(const GameObject& o) {
    for (const auto& c : o.components())
        if ((c->kinds() & kKindCanvas) && !c->destroyed())
            return static_cast<const Canvas*>(c.get());
    return nullptr;
}

// The canvas of an object: the topmost canvas among it and its parents.
const Canvas* canvasOf(const GameObject& o) {
    const Canvas* found = nullptr;
    for (const GameObject* at = &o; at; at = at->parent())
        if (at->hasKind(kKindCanvas))
            if (const Canvas* c = firstCanvas(*at)) found = c;
    return found;
}

// Screen box of a mask's rect: what it lets its descendants draw on and be pressed on.
Rect maskBox(const GameObject& o, const Canvas& root) {
    const Rect r = localRect(o.transform());
    const Transform& t = o.transform();
    // Starts inside out so that the first corner sets all four sides. The result is upright on the
    // screen: a square mask 100 pixels wide turned by 45 degrees lets through a box about 141
    // wide.
    Rect box{1e30f, 1e30f, -1e30f, -1e30f};
    for (Vec2 c :
         {Vec2{r.xMin, r.yMin}, Vec2{r.xMax, r.yMin}, Vec2{r.xMax, r.yMax}, Vec2{r.xMin, r.yMax}}) {
        const Vec2 s = root.worldToScreen(t.transformPoint(c));
        box = {std::min(box.xMin, s.x), std::min(box.yMin, s.y), std::max(box.xMax, s.x),
               std::max(box.yMax, s.y)};
    }
    return box;
}

bool hasEnabledMask(const GameObject& o) {
    if (!o.hasKind(kKindRectMask)) return false;
    for (const auto& c : o.components())
        if ((c->kinds() & kKindRectMask) && !c->destroyed() && c->enabled()) return true;
    return false;
}

// The clip is passed by value, so a mask narrows it for its own descendants and not for its
// siblings. fn gets the object before that step, so a mask does not clip its own object.
void walk(GameObject& o, std::optional<Rect> clip, const Canvas& root,
          const std::function<void(GameObject&, const std::optional<Rect>&)>& fn) {
    if (o.destroyed() || !o.activeSelf()) return;
    fn(o, clip);
    if (hasEnabledMask(o)) {
        const Rect box = maskBox(o, root);
        clip = clip ? clip->intersect(box) : box;
    }
    // Copy: a drawing or hit test never changes the tree, but keep the walk safe regardless.
    const auto kids = o.children();
    for (GameObject* ch : kids) walk(*ch, clip, root, fn);
}

// The corners of a screen rectangle in the units the root canvas's parent uses (its world).
std::array<Vec3, 4> screenToRootParent(const Canvas& root, const Rect& screen) {
    std::array<Vec3, 4> out;
    const Vec2 corners[4] = {{screen.xMin, screen.yMin},
                             {screen.xMax, screen.yMin},
                             {screen.xMax, screen.yMax},
                             {screen.xMin, screen.yMax}};
    // The walk begins by mapping from parent units into the root canvas, so the corners must be
    // given one level above it; without a parent, world units are those units.
    const Transform* parent = root.transform().parent();
    for (std::size_t i = 0; i < 4; ++i) {
        const Vec3 world = root.screenToWorld(corners[i]);
        out[i] = parent ? parent->inverseTransformPoint(world) : world;
    }
    return out;
}

Rect boxOf(const std::array<Vec3, 4>& q) {
    Rect r{q[0].x, q[0].y, q[0].x, q[0].y};
    for (const Vec3& p : q)
        r = {std::min(r.xMin, p.x), std::min(r.yMin, p.y), std::max(r.xMax, p.x),
             std::max(r.yMax, p.y)};
    return r;
}

// Boxes that merely touch count as overlapping, so an item on the very edge is drawn rather than
// dropped.
bool overlaps(const Rect& a, const Rect& b) {
    return a.xMin <= b.xMax && b.xMin <= a.xMax && a.yMin <= b.yMax && b.yMin <= a.yMax;
}

// An item's box with room for the rounding of the view mapped down the tree.
Rect grown(const Rect& r) {
    const float reach =
        std::max({std::abs(r.xMin), std::abs(r.xMax), std::abs(r.yMin), std::abs(r.yMax)});
    // The margin grows with the distance from the origin because float rounding does: at a reach
    // of 1000 it is 0.01 + 0.001 = 0.011 units.
    const float m = reach * 1e-5f + 1e-3f;
    return {r.xMin - m, r.yMin - m, r.xMax + m, r.yMax + m};
}

// Draws a subtree in hierarchy order; the object itself lies (at least partly) in the view. The
// screen's outline comes in the parent's units. Children whose bounds miss the view are passed by,
// and so is an item whose own box does.
void drawTree(const GameObject& o, const std::array<Vec3, 4>& viewInParent,
              std::optional<Rect> clip, const Canvas& root, DrawContext& ctx) {
    const Transform& t = o.transform();
    std::array<Vec3, 4> view;
    for (std::size_t i = 0; i < 4; ++i) view[i] = t.parentToLocal(viewInParent[i]);
    // Under rotation the mapped view is a tilted quad, and this upright box around it is larger.
    // Culling can therefore keep an item that is out of view, but does not drop one for the tilt.
    const Rect viewBox = boxOf(view);
    if (o.hasKind(kKindRenderable)) {
        ctx.setClip(clip);
        for (const auto& c : o.components()) {
            const Renderable* r = c->asRenderable();
            if (!r || !c->isActiveAndEnabled()) continue;
            // A graphic is bounded by its layout rect. Other renderables report their own bounds,
            // and one that reports none is drawn whenever its object is reached.
            const std::optional<Rect> box =
                (c->kinds() & kKindGraphic) ? std::optional<Rect>(t.rect()) : r->drawBounds();
            if (box && !overlaps(grown(*box), viewBox)) continue;
            r->draw(ctx);
        }
    }
    // Done after the object's own components are drawn, since a mask limits only what is below it.
    if (hasEnabledMask(o)) {
        const Rect box = maskBox(o, root);
        clip = clip ? clip->intersect(box) : box;
    }
    // Drawing does not change the tree, so the children are walked in place.
    const auto& kids = o.children();
    // Runs parallel to the children: bounds[i] belongs to kids[i], in this object's local units,
    // the same units as viewBox.
    const auto& bounds = o.childBounds();
    for (std::size_t i = 0; i < kids.size(); ++i)
        if (bounds[i].mayOverlap(viewBox) && !kids[i]->destroyed() && kids[i]->activeSelf())
            drawTree(*kids[i], view, clip, root, ctx);
}

// Visits the press targets under a screen point, topmost first (the reverse of the drawing order),
// until `take` returns true. The object itself may hold the point; children whose bounds do not
// are passed by.
bool hitTree(const GameObject& o, Vec3 pointInParent, Vec2 screen, std::optional<Rect> clip,
             const Canvas& root, const std::function<bool(GameObject&)>& take) {
    const Vec3 point = o.transform().parentToLocal(pointInParent);
    // Two clips are kept: the children are tested against the narrowed one, the object's own
    // graphic further down against the one it was given.
    std::optional<Rect> childClip = clip;
    if (hasEnabledMask(o)) {
        const Rect box = maskBox(o, root);
        childClip = clip ? clip->intersect(box) : box;
    }
    if (!childClip || childClip->contains(screen)) {
        const auto& kids = o.children();
        const auto& bounds = o.childBounds();
        // Later children are drawn over earlier ones, and children over their parent, so the last
        // child is asked first and the object itself after all of them. The decrement sits in the
        // condition because the index is unsigned.
        for (std::size_t i = kids.size(); i-- > 0;)
            if (bounds[i].mayHold(point.xy()) && !kids[i]->destroyed() && kids[i]->activeSelf() &&
                hitTree(*kids[i], point, screen, childClip, root, take))
                return true;
    }
    if (!o.hasKind(kKindGraphic) || (clip && !clip->contains(screen))) return false;
    const auto& comps = o.components();
    for (auto it = comps.rbegin(); it != comps.rend(); ++it) {
        const Component& c = **it;
        if (!(c.kinds() & kKindGraphic)) continue;
        const auto& g = static_cast<const Graphic&>(c);
        // take comes last in the condition, so it sees only objects that were really hit. When it
        // refuses one, the search goes on to what lies beneath.
        if (g.raycastTarget && c.isActiveAndEnabled() && g.hitTest(screen) &&
            take(const_cast<GameObject&>(o)))
            return true;
    }
    return false;
}

}  // namespace

Rect localRect(const Transform& t) {
    return t.rect();
}

// ---- Canvas ----

float Canvas::scaleFactor() const {
    // The settings come from the root canvas, so a nested canvas has the same factor. Screen sides
    // are raised to at least 1 to keep the logarithms finite, and a reference side of zero or less
    // gives factor 1.
    const Canvas& root = rootCanvas();
    const float w = static_cast<float>(std::max(1, engine().screenWidth()));
    const float h = static_cast<float>(std::max(1, engine().screenHeight()));
    if (root.referenceResolution.x <= 0 || root.referenceResolution.y <= 0) return 1;
    const float lw = std::log2(w / root.referenceResolution.x);
    const float lh = std::log2(h / root.referenceResolution.y);
    // Blending the logarithms treats doubling and halving evenly. A 2160 x 1920 screen against
    // 1080 x 1920 gives 1 and 0, so a match of 0.5 yields 2^0.5, about 1.41.
    return std::exp2(lerp(lw, lh, clamp01(root.matchWidthOrHeight)));
}

Vec2 Canvas::size() const {
    const float s = scaleFactor();
    return {static_cast<float>(engine().screenWidth()) / s,
            static_cast<float>(engine().screenHeight()) / s};
}

Vec2 Canvas::screenToCanvas(Vec2 screen) const {
    const float s = scaleFactor();
    return {screen.x / s, screen.y / s};
}

bool Canvas::isRootCanvas() const {
    return &rootCanvas() == this;
}

const Canvas& Canvas::rootCanvas() const {
    const Canvas* c = canvasOf(gameObject());
    // The fallback serves a canvas that is already destroyed, which the search passes over.
    return c ? *c : *this;
}

const Camera* Canvas::renderCamera() const {
    const Canvas& root = rootCanvas();
    if (root.renderMode != RenderMode::ScreenSpaceCamera) return nullptr;
    // An assigned camera that is gone, disabled or inactive gives way to the main camera.
    if (Camera* cam = root.worldCamera.get(); cam && cam->isActiveAndEnabled()) return cam;
    return engine().mainCamera();
}

Vec2 Canvas::worldToScreen(Vec3 world) const {
    if (const Camera* cam = renderCamera()) return cam->worldToScreenPoint(world).xy();
    return world.xy();
}

Vec3 Canvas::screenToWorld(Vec2 screen) const {
    const Canvas& root = rootCanvas();
    if (const Camera* cam = renderCamera())
        return cam->screenToWorldPoint({screen.x, screen.y, root.planeDistance});
    // World units are pixels without a camera; the canvas's own z puts the point on its plane.
    return {screen.x, screen.y, root.transform().position().z};
}

void Canvas::refresh() {
    // A nested canvas keeps the rect its own transform gives it; only the root is fitted to the
    // screen.
    if (!isRootCanvas()) return;
    Transform& t = transform();
    const float s = scaleFactor();
    const Vec2 sz = size();
    t.isRect = true;
    t.stretchToParent = false;
    t.pivot = {0.5f, 0.5f};
    t.sizeDelta = sz;

    // Without a camera the pivot goes to the middle of the screen in pixels, (540, 960) on a 1080
    // x 1920 screen, and z stays as it was.
    Vec3 worldPos{static_cast<float>(engine().screenWidth()) * 0.5f,
                  static_cast<float>(engine().screenHeight()) * 0.5f, t.position().z};
    float worldScale = s, worldRot = 0;
    if (const Camera* cam = renderCamera()) {
        const Vec3 eye = cam->transform().position();
        worldPos = {eye.x, eye.y, eye.z + planeDistance};
        // Canvas units become pixels through s, then world units through the camera's units per
        // pixel.
        worldScale = s * cam->unitsPerPixel();
        worldRot = cam->transform().rotationZ();
    }
    const Transform* p = t.parent();
    // The parent's scale and rotation are taken out again so that the canvas still covers the
    // screen: for a world scale of 1 under a parent scaled by 2, the local scale is 0.5.
    const Vec3 ps = p ? p->lossyScale() : Vec3{1, 1, 1};
    t.setLocalRotationZ(worldRot - (p ? p->rotationZ() : 0.0f));
    t.setLocalScale({safeDiv(worldScale, ps.x), safeDiv(worldScale, ps.y), 1});
    t.setPosition(worldPos);
}

void Canvas::refreshAll(Engine& engine) {
    for (Canvas* c : engine.findObjectsOfType<Canvas>()) c->refresh();
}

std::vector<Canvas*> Canvas::rootCanvases(Engine& engine) {
    // Canvases below another belong to its pass; a disabled canvas shows nothing.
    std::vector<std::pair<std::vector<int>, Canvas*>> found;
    for (Canvas* c : engine.findObjectsOfType<Canvas>(true)) {
        const GameObject& o = c->gameObject();
        // The last test drops nested canvases and also a second canvas on the same object, since
        // canvasOf returns the first one there.
        if (!c->enabled() || !o.activeInHierarchy() || o.destroyed() || canvasOf(o) != c) continue;
        std::vector<int> path;  // sibling indices from the top: hierarchy order
        for (const Transform* t = &o.transform(); t; t = t->parent())
            path.push_back(t->siblingIndex());
        std::reverse(path.begin(), path.end());
        found.emplace_back(std::move(path), c);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (a.second->sortingOrder != b.second->sortingOrder)
            return a.second->sortingOrder < b.second->sortingOrder;
        // Vectors compare element by element, which is hierarchy order: {0} comes before {0, 2},
        // and that before {1, 0}.
        return a.first < b.first;
    });
    std::vector<Canvas*> out;
    out.reserve(found.size());
    for (auto& f : found) out.push_back(f.second);
    return out;
}

void forEachUiObject(const Canvas& root,
                     const std::function<void(GameObject&, const std::optional<Rect>&)>& fn) {
    walk(root.gameObject(), std::nullopt, root, fn);
}

void drawCanvas(const Canvas& root, DrawContext& ctx, const Rect& view) {
    const auto outline = screenToRootParent(root, view);
    // drawTree checks the bounds of children but not of the object it is given, so the root is
    // checked here.
    if (root.gameObject().boundsInParent().mayOverlap(boxOf(outline)))
        drawTree(root.gameObject(), outline, std::nullopt, root, ctx);
}

void forEachPressTargetAt(const Canvas& root, Vec2 screen,
                          const std::function<bool(GameObject&)>& take) {
    const Transform* parent = root.transform().parent();
    const Vec3 world = root.screenToWorld(screen);
    // The point travels in two forms: in parent units for the layout bounds, and in screen pixels
    // for mask clips and Graphic::hitTest.
    const Vec3 point = parent ? parent->inverseTransformPoint(world) : world;
    if (root.gameObject().boundsInParent().mayHold(point.xy()))
        hitTree(root.gameObject(), point, screen, std::nullopt, root, take);
}

// ---- Graphic ----

const Canvas* Graphic::canvas() const {
    return canvasOf(gameObject());
}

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
    // The screen point is brought into local units instead of the rect onto the screen, so a
    // rotated element is tested against its true shape.
    const Vec3 world = c ? c->screenToWorld(screen) : Vec3{screen.x, screen.y, 0};
    return rect().contains(t.inverseTransformPoint(world).xy());
}

// ---- Image, Text ----

void Image::draw(DrawContext& ctx) const {
    if (color.a <= 0) return;
    Rect r = rect();
    // The corners run bottom-left, bottom-right, top-right, top-left, and the index pairs changed
    // below depend on that order.
    std::array<Vec2, 4> uv{Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}};
    if (type == Type::Filled) {
        // The rect and the texture coordinates are cut by the same share, so the sprite is
        // cropped, not squeezed. With width 200, amount 0.25 and origin 1, the right-hand 50 units
        // show u from 0.75 to 1.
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
    // Both moments count: the button must be interactable now and must have accepted the press.
    // Lifting the finger clears isPressed but not tookLastPress, so the latter can still be asked
    // here.
    if (isInteractable() && tookLastPress()) onClick.invoke();
}

void Slider::setValue(float v) {
    // std::clamp needs min_ <= max_, which setRange maintains. The change is judged after
    // clamping, so pushing past a limit already reached calls no handler.
    const float nv = std::clamp(v, min_, max_);
    const bool changed = nv != value_;
    value_ = nv;
    syncFill();  // also when unchanged: the fill may have been assigned since
    // Called last, so a handler that reads the slider finds the new value and the updated fill.
    if (changed && onValueChanged) onValueChanged(value_);
}

void Slider::setRange(float minValue, float maxValue) {
    min_ = clamp01(minValue);
    // Reversed limits collapse onto the lower one: setRange(0.6, 0.2) makes both 0.6. The setValue
    // call below then pulls the current value into the new range and reports it if it moved.
    max_ = std::max(min_, clamp01(maxValue));
    setValue(value_);
    syncFill();
}

void Slider::onDrag(const PointerEvent& e) {
    // A press that was ignored leaves isPressed false, so dragging on from it moves nothing.
    if (!isInteractable() || !isPressed()) return;
    const Canvas* c = canvasOf(gameObject());
    const Vec3 world = c ? c->screenToWorld(e.position) : Vec3{e.position.x, e.position.y, 0};
    const Vec2 local = transform().inverseTransformPoint(world).xy();
    const Rect r = localRect(transform());
    float t = 0;
    // t is measured from the edge where the value is lowest, in the slider's local units, so its
    // rotation and scale are already accounted for.
    switch (direction) {
        case Direction::LeftToRight:
            t = safeDiv(local.x - r.xMin, r.width());
            break;
        case Direction::RightToLeft:
            t = safeDiv(r.xMax - local.x, r.width());
            break;
        case Direction::BottomToTop:
            t = safeDiv(local.y - r.yMin, r.height());
            break;
        case Direction::TopToBottom:
            t = safeDiv(r.yMax - local.y, r.height());
            break;
    }
    // Beyond either end the value stays at the limit. With a range of 0.2 to 0.8, a finger 100
    // units along a 400 unit slider gives t = 0.25 and the value 0.35.
    setValue(lerp(min_, max_, clamp01(t)));
}

void Slider::syncFill() {
    Image* img = fill.get();
    if (!img) return;
    // Type, method and origin are rewritten on every call, and lateUpdate makes one, so setting
    // them by hand on the fill image does not last; the slider's direction decides them.
    img->type = Image::Type::Filled;
    const bool horizontal =
        direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    img->fillMethod = horizontal ? Image::FillMethod::Horizontal : Image::FillMethod::Vertical;
    img->fillOrigin =
        direction == Direction::LeftToRight || direction == Direction::BottomToTop ? 0 : 1;
    img->setFillAmount(normalizedValue());
}

}  // namespace engine
