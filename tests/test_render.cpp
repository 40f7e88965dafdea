// The draw list: order of world and UI items, and the geometry of images and texts in pixels.
#include <gtest/gtest.h>

#include <string>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "engine/sprite_renderer.h"
#include "engine/ui.h"

using engine::Vec2;
using engine::Vec3;

namespace {

// A world quad one unit wide, named by its sprite id.
class Marker : public engine::Component, public engine::Renderable {
  public:
    Marker(std::string id, int order) : id_(std::move(id)), order_(order) {}
    // Gives no bounds of its own for culling, so it is listed even when far off screen, as the
    // last test relies on.
    void draw(engine::DrawContext& ctx) const override {
        ctx.addRect(transform(), {-0.5f, -0.5f, 0.5f, 0.5f}, engine::Color::white(), id_);
    }
    int sortingOrder() const override { return order_; }

  private:
    std::string id_;
    int order_;
};

// Reduces a list to names in drawing order: the string of a text item, the sprite of everything
// else.
std::vector<std::string> ids(const engine::DrawList& list) {
    std::vector<std::string> out;
    for (const auto& item : list.items)
        out.push_back(item.kind == engine::DrawItem::Kind::Text ? item.text : item.sprite);
    return out;
}

// The sprite name also names the object. No position is set, so the image sits centred on its
// parent, which the pixel values in the tests build on.
engine::GameObject& uiImage(engine::Engine& e, engine::GameObject& parent, const char* sprite,
                            Vec2 size) {
    auto& o = e.createObject(sprite, &parent);
    o.transform().isRect = true;
    o.transform().sizeDelta = size;
    o.addComponent<engine::Image>().sprite = sprite;
    return o;
}

// Three things must stay out of the list: an inactive object, an image with alpha 0 and the child
// of a disabled canvas. The markers are created last and front before back, so neither creation
// order nor hierarchy can explain their places at the head of the list.
TEST(DrawList, WorldBySortingOrderThenUiInHierarchyOrder) {
    engine::Engine e;
    auto& camObj = e.createObject("cam");
    camObj.transform().setPosition({0, 0, -10});
    auto& cam = camObj.addComponent<engine::Camera>();
    cam.backgroundColor = {0.1f, 0.2f, 0.3f, 1};
    auto& canvas = e.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    uiImage(e, canvas, "bg", {1080, 1920});
    auto& hidden = uiImage(e, canvas, "hidden", {10, 10});
    hidden.setActive(false);
    auto& faded = uiImage(e, canvas, "faded", {10, 10});
    faded.getComponent<engine::Image>()->color.a = 0;
    uiImage(e, canvas, "tile", {100, 100});
    auto& label = e.createObject("label", &canvas);
    label.addComponent<engine::Text>().text = "Score";
    auto& off = e.createObject("Off");
    off.addComponent<engine::Canvas>().setEnabled(false);
    uiImage(e, off, "off", {10, 10});
    e.createObject("front").addComponent<Marker>("front", 1);
    e.createObject("back").addComponent<Marker>("back", 0);

    const engine::DrawList list = engine::buildDrawList(e);
    EXPECT_EQ(ids(list), (std::vector<std::string>{"back", "front", "bg", "tile", "Score"}));
    EXPECT_EQ(list.clearColor, cam.backgroundColor);
    // The image is as large as the screen and centred, so it covers it from corner to corner.
    EXPECT_EQ(list.items[2].bounds(), (engine::Rect{0, 0, 1080, 1920}));
    // A unit quad at the origin, 5 units of half height over 960 pixels.
    const engine::Rect back = list.items[0].bounds();
    // Ten units span the 1920 pixels of height, which makes the quad 192 pixels wide.
    EXPECT_NEAR(back.width(), 1920.0f / 10, 1e-3f);
    EXPECT_NEAR(back.center().x, 540, 1e-3f);
}

// The bar is 100 x 400 around the screen's centre (540, 960), so it spans y 760 to 1160. A quarter
// of it is 100 pixels: 760 to 860 from origin 0 and 1060 to 1160 from origin 1.
TEST(DrawList, FilledImageShowsItsFillFromTheOrigin) {
    engine::Engine e;
    auto& canvas = e.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    auto& bar = uiImage(e, canvas, "bar", {100, 400});
    auto& img = *bar.getComponent<engine::Image>();
    img.type = engine::Image::Type::Filled;
    img.fillMethod = engine::Image::FillMethod::Vertical;
    img.setFillAmount(0.25f);

    auto list = engine::buildDrawList(e);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].bounds(), (engine::Rect{490, 760, 590, 860}));
    // The texture is cut along with the quad, not squeezed into it: the upper corner stops at
    // 0.25. From the other origin the lower corner starts at 0.75.
    EXPECT_FLOAT_EQ(list.items[0].uv[2].y, 0.25f);

    img.fillOrigin = 1;
    list = engine::buildDrawList(e);
    EXPECT_EQ(list.items[0].bounds(), (engine::Rect{490, 1060, 590, 1160}));
    EXPECT_FLOAT_EQ(list.items[0].uv[0].y, 0.75f);

    // An empty fill leaves no item at all, rather than one without height.
    img.setFillAmount(0);
    EXPECT_TRUE(engine::buildDrawList(e).items.empty());
}

// Both the font and the box shrink by the scale: size 60 becomes 30, and 400 x 100 units become
// 200 x 50 pixels around the centre (270, 480), which gives 170 to 370 across and 455 to 505 up.
TEST(DrawList, TextSizeFollowsTheCanvasScale) {
    engine::Engine e({.screenWidth = 540, .screenHeight = 960});  // canvas scale 0.5
    auto& canvas = e.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    auto& label = e.createObject("label", &canvas);
    label.transform().isRect = true;
    label.transform().sizeDelta = {400, 100};
    auto& text = label.addComponent<engine::Text>();
    text.text = "25";
    text.fontSize = 60;
    text.alignment = engine::TextAlign::UpperLeft;

    const auto list = engine::buildDrawList(e);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].kind, engine::DrawItem::Kind::Text);
    EXPECT_FLOAT_EQ(list.items[0].fontSize, 30);
    EXPECT_EQ(list.items[0].bounds(), (engine::Rect{170, 455, 370, 505}));
    EXPECT_EQ(list.items[0].align, engine::TextAlign::UpperLeft);
}

// The row is 800 high in a view of 200, so it sticks out above and below. It stays one item and
// carries the view's rectangle as its clip, 100 pixels to each side of (540, 960). The view's own
// image is not clipped by its mask.
TEST(DrawList, MaskClipsItsChildren) {
    engine::Engine e;
    auto& canvas = e.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    auto& view = uiImage(e, canvas, "view", {200, 200});
    view.addComponent<engine::RectMask>();
    uiImage(e, view, "row", {200, 800});
    const auto list = engine::buildDrawList(e);
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_FALSE(list.items[0].clip.has_value());
    ASSERT_TRUE(list.items[1].clip.has_value());
    EXPECT_EQ(*list.items[1].clip, (engine::Rect{440, 860, 640, 1060}));
}

TEST(DrawList, LeavesOutWhatLiesWhollyOutsideTheScreen) {
    engine::Engine e;  // 1080 x 1920; the overlay canvas's units are pixels around the centre
    auto& camObj = e.createObject("cam");
    camObj.transform().setPosition({0, 0, -10});
    // Half the height is 960 units over 960 pixels, so the sprite and the marker can be placed
    // with the same numbers as the images.
    camObj.addComponent<engine::Camera>().orthographicSize = 960;  // world units are pixels too
    auto& canvas = e.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    auto at = [&](const char* id, Vec2 pos, Vec2 size,
                  engine::GameObject* parent = nullptr) -> engine::GameObject& {
        auto& o = uiImage(e, parent ? *parent : canvas, id, size);
        o.transform().setLocalPosition(pos);
        return o;
    };
    at("inside", {0, 0}, {100, 100});
    // Spans x -610 to -510 with the screen's edge at -540, so 30 pixels still show and it must be
    // kept.
    at("on the left edge", {-560, 0}, {100, 100});
    // Its right side is at -650, wholly past the edge. The next two lie beyond the top and bottom
    // at 960 in the same way.
    at("left", {-700, 0}, {100, 100});
    at("above", {0, 1100}, {100, 100});
    at("below", {0, -1100}, {100, 100});
    auto& far = at("far", {3000, 0}, {100, 100});
    // Its place adds up to x 3000 - 3000 = 0, y 300. A parent outside the screen must not take its
    // children with it: each item is judged by its own rectangle.
    at("child back in view", {-3000, 300}, {100, 100}, &far);
    auto& label = e.createObject("label", &canvas);
    label.transform().isRect = true;
    label.transform().setLocalPosition({0, 2000});
    label.addComponent<engine::Text>().text = "off screen";
    auto& sprite = e.createObject("sprite").addComponent<engine::SpriteRenderer>();
    sprite.sprite = "far sprite";
    sprite.size = {100, 100};
    sprite.transform().setPosition({5000, 0, 0});
    e.createObject("marker")
        .addComponent<Marker>("no bounds", 0)
        .transform()
        .setPosition({9000, 0, 0});

    engine::DrawList list;
    // This form fills a list the caller owns and replaces what it held, as the second call below
    // shows.
    engine::buildDrawList(e, list);
    EXPECT_EQ(ids(list), (std::vector<std::string>{"no bounds", "inside", "on the left edge",
                                                   "child back in view"}));

    // What moves into view is drawn; the list keeps its storage from frame to frame.
    far.transform().setLocalPosition({3000, 1200});  // takes its child out of view
    sprite.transform().setPosition({0, 0, 0});
    // One item leaves and one arrives, so the count stays at four and the buffer has no need to
    // grow. A changed address would mean that the list was allocated anew for the frame.
    const auto* storage = list.items.data();
    engine::buildDrawList(e, list);
    EXPECT_EQ(ids(list),
              (std::vector<std::string>{"far sprite", "no bounds", "inside", "on the left edge"}));
    EXPECT_EQ(list.items.data(), storage);
}

}  // namespace
