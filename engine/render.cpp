/*
 * Turns the active scene into the frame's flat list of screen-space items. buildDrawList gathers
 * the world renderables once, sorts them, replays the same sorted list through each camera in
 * depth order, and draws the root canvases last so that UI lies on top. Each pass has a
 * DrawContext of its own that appends to the shared list, so the order of calls is the paint
 * order. addText builds on addRect and addRect on addQuad, which keeps projection and clipping in
 * one place.
 */
#include "engine/render.h"

#include <algorithm>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace engine {

Rect DrawItem::bounds() const {
    // Starts from a real corner, not from zero, or a quad far from the origin would get a box
    // stretched back to it. Corners (5,0), (10,5), (5,10), (0,5) give the box 0,0 to 10,10.
    Rect r{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const Vec2& c : corners) {
        r.xMin = std::min(r.xMin, c.x);
        r.yMin = std::min(r.yMin, c.y);
        r.xMax = std::max(r.xMax, c.x);
        r.yMax = std::max(r.yMax, c.y);
    }
    return r;
}

Vec2 DrawContext::toScreen(Vec3 world) const {
    return camera_ ? camera_->worldToScreenPoint(world).xy() : world.xy();
}

float DrawContext::pixelsPerUnit() const {
    if (!camera_) return 1;
    const float u = camera_->unitsPerPixel();
    // 0.01 units per pixel give 100 pixels per unit; zero gives 0 instead of a division by zero.
    return u == 0 ? 0 : 1 / u;
}

DrawItem& DrawContext::addQuad(const std::array<Vec3, 4>& worldCorners, Color color,
                               std::string_view sprite, DrawShape shape) {
    // Growing the vector may move its items, which is why the returned reference holds only until
    // the next add.
    DrawItem& item = list_.items.emplace_back();
    for (std::size_t i = 0; i < 4; ++i) item.corners[i] = toScreen(worldCorners[i]);
    item.color = color;
    item.sprite = std::string(sprite);
    item.shape = shape;
    item.clip = clip_;
    return item;
}

DrawItem& DrawContext::addRect(const Transform& t, const Rect& local, Color color,
                               std::string_view sprite, DrawShape shape) {
    return addQuad(
        {t.transformPoint({local.xMin, local.yMin}), t.transformPoint({local.xMax, local.yMin}),
         t.transformPoint({local.xMax, local.yMax}), t.transformPoint({local.xMin, local.yMax})},
        color, sprite, shape);
}

DrawItem& DrawContext::addText(const Transform& t, const Rect& local, std::string_view text,
                               float fontSize, Color color, TextAlign align) {
    DrawItem& item = addRect(t, local, color);
    item.kind = DrawItem::Kind::Text;
    item.text = std::string(text);
    // The on-screen length of one local unit along y carries the object's scale and the camera's
    // zoom into the font size, whatever the rotation. If that unit spans 50 pixels, a fontSize of
    // 2 becomes 100.
    const Vec2 a = toScreen(t.transformPoint({0, 0}));
    const Vec2 b = toScreen(t.transformPoint({0, 1}));
    item.fontSize = fontSize * (b - a).length();
    item.align = align;
    return item;
}

namespace {

struct WorldEntry {
    const Component* component;
    const Renderable* renderable;
    int order;
};

void collectWorld(GameObject& o, std::vector<WorldEntry>& out) {
    // Returning here skips the whole subtree, so an inactive parent hides its children whatever
    // their own flags say.
    if (o.destroyed() || !o.activeSelf()) return;
    if (o.hasKind(kKindCanvas)) return;  // drawn with its canvas, or not at all when it is disabled
    if (o.hasKind(kKindRenderable))
        for (const auto& c : o.components())
            if (const Renderable* r = c->asRenderable(); r && c->isActiveAndEnabled())
                out.push_back({c.get(), r, r->sortingOrder()});
    // Parents are pushed before their children; the stable sort in buildDrawList relies on this to
    // keep hierarchy order among equal sorting orders.
    for (GameObject* ch : o.children()) collectWorld(*ch, out);
}

// Edges that merely touch count as overlapping, so a box of zero width on the screen's border is
// kept.
bool overlaps(const Rect& a, const Rect& b) {
    return a.xMin <= b.xMax && b.xMin <= a.xMax && a.yMin <= b.yMax && b.yMin <= a.yMax;
}

// Whether a world renderable may show on the screen through this pass's camera.
bool mayShow(const WorldEntry& e, const DrawContext& ctx, const Rect& screen) {
    const std::optional<Rect> local = e.renderable->drawBounds();
    if (!local) return true;
    const Transform& t = e.component->transform();
    Rect box{};
    bool first = true;
    // Rotation can make any corner the extreme one, so all four are projected. The resulting box
    // is larger than a rotated object, so some objects that show nothing still pass.
    for (Vec2 c : {Vec2{local->xMin, local->yMin}, Vec2{local->xMax, local->yMin},
                   Vec2{local->xMax, local->yMax}, Vec2{local->xMin, local->yMax}}) {
        const Vec2 p = ctx.toScreen(t.transformPoint(c));
        box = first ? Rect{p.x, p.y, p.x, p.y}
                    : Rect{std::min(box.xMin, p.x), std::min(box.yMin, p.y),
                           std::max(box.xMax, p.x), std::max(box.yMax, p.y)};
        first = false;
    }
    return overlaps(box, screen);
}

}  // namespace

void buildDrawList(Engine& engine, DrawList& list) {
    list.items.clear();  // keeps the storage for this frame's items
    // A reused list may still hold an earlier frame's colour; without a main camera the default
    // must apply.
    list.clearColor = DrawList{}.clearColor;
    const Rect screen{0, 0, static_cast<float>(engine.screenWidth()),
                      static_cast<float>(engine.screenHeight())};

    std::vector<Camera*> cameras = engine.findObjectsOfType<Camera>();
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    if (const Camera* main = engine.mainCamera()) list.clearColor = main->backgroundColor;

    std::vector<WorldEntry> world;
    for (GameObject* r : engine.roots()) collectWorld(*r, world);
    std::stable_sort(world.begin(), world.end(),
                     [](const WorldEntry& a, const WorldEntry& b) { return a.order < b.order; });
    for (const Camera* cam : cameras) {
        DrawContext ctx(list, cam);
        // Culling is repeated per camera because an object outside one view may lie in another.
        // One that two cameras see adds items in both passes.
        for (const WorldEntry& e : world)
            if (mayShow(e, ctx, screen)) e.renderable->draw(ctx);
    }

    for (const Canvas* canvas : Canvas::rootCanvases(engine)) {
        // A fresh context per canvas also keeps a clip set in one canvas from reaching the next.
        DrawContext ctx(list, canvas->renderCamera());
        drawCanvas(*canvas, ctx, screen);
    }
}

DrawList buildDrawList(Engine& engine) {
    DrawList list;
    buildDrawList(engine, list);
    return list;
}

}  // namespace engine
