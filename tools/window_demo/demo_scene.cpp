/*
 * Builds one canvas that exercises the engine's drawing and input: sprites, alpha, filled images,
 * glyphs, a mask, a button and live text. Small helpers create each object under a parent and
 * return the new component, so that the builder can adjust it afterwards. After the build, two
 * components on the canvas root change the scene in their updates, and the button's click handler
 * changes its caption. They reach their targets through Refs, which they test before each use.
 */
#include "tools/window_demo/demo_scene.h"

#include <cmath>
#include <string>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/ui.h"

namespace desktop {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// Makes a rectangle object under parent, at a position relative to that parent and with z at 0;
// image and text both start from it.
GameObject& element(engine::Engine& e, const char* name, GameObject& parent, Vec2 position,
                    Vec2 size) {
    GameObject& o = e.createObject(name, &parent);
    o.transform().isRect = true;
    o.transform().sizeDelta = size;
    o.transform().setLocalPosition({position.x, position.y, 0});
    return o;
}

engine::Image& image(engine::Engine& e, const char* name, GameObject& parent, Vec2 position,
                     Vec2 size, Color color, const char* sprite = "") {
    auto& img = element(e, name, parent, position, size).addComponent<engine::Image>();
    img.color = color;
    img.sprite = sprite;
    return img;
}

engine::Text& text(engine::Engine& e, const char* name, GameObject& parent, Vec2 position,
                   Vec2 size, const std::string& s, float fontSize, Color color = Color::white()) {
    auto& t = element(e, name, parent, position, size).addComponent<engine::Text>();
    t.text = s;
    t.fontSize = fontSize;
    t.color = color;
    return t;
}

// The switch has no default, so a compiler that checks enum switches can point out a newly added
// kind; a value outside the four falls through to "?".
const char* kindName(engine::InputEvent::Kind k) {
    switch (k) {
        case engine::InputEvent::Kind::Down:
            return "down";
        case engine::InputEvent::Kind::Move:
            return "move";
        case engine::InputEvent::Kind::Up:
            return "up";
        case engine::InputEvent::Kind::Cancel:
            return "cancel";
    }
    return "?";
}

// Shows the latest finger event and the screen size.
class PointerReadout : public engine::Component {
  public:
    engine::Ref<engine::Text> label;
    // Each event overwrites last_, so of several in one frame the last one stays. A frame without
    // events keeps the earlier text, while the screen size is read afresh every time.
    void update() override {
        engine::Text* t = label.get();
        if (!t) return;
        for (const engine::InputEvent& ev : engine().input().frameEvents())
            last_ = std::string(kindName(ev.kind)) + " finger " + std::to_string(ev.fingerId) +
                    " at " + std::to_string(std::lround(ev.position.x)) + ", " +
                    std::to_string(std::lround(ev.position.y));
        t->text = last_ + "\nscreen " + std::to_string(engine().screenWidth()) + " x " +
                  std::to_string(engine().screenHeight());
    }

  private:
    std::string last_ = "no finger yet";
};

// Fills the bar back and forth, so a screenshot late in a run differs from an early one.
class FillSweep : public engine::Component {
  public:
    engine::Ref<engine::Image> bar;
    void update() override {
        // Maps the sine's -1 to 1 onto a fill of 0 to 1: the bar starts half full at time 0, and a
        // full swing takes 2 pi units of unscaledTime.
        if (engine::Image* b = bar.get())
            b->setFillAmount(0.5f +
                             0.5f * std::sin(static_cast<float>(engine().time().unscaledTime)));
    }
};

}  // namespace

void buildDemoScene(engine::Engine& e) {
    GameObject& root = e.createObject("DemoCanvas");
    root.addComponent<engine::Canvas>();

    // The size is passed as zero because the background is set to stretch to its parent.
    auto& bg = image(e, "Background", root, {0, 0}, {0, 0}, Color{0.07f, 0.09f, 0.16f, 1});
    bg.transform().stretchToParent = true;
    bg.raycastTarget = false;

    text(e, "Title", root, {0, 800}, {1000, 140}, "Tolvek", 110);

    // The figures, with their names under them.
    const char* sprites[] = {"rounded", "circle", "star", "crown",
                             "heart",   "note",   "disc", "unknown"};
    const Color colors[] = {{0.95f, 0.95f, 0.95f, 1}, {0.3f, 0.7f, 1, 1},      {1, 0.85f, 0.2f, 1},
                            {1, 0.75f, 0.1f, 1},      {0.95f, 0.2f, 0.35f, 1}, {0.6f, 1, 0.6f, 1},
                            {0.75f, 0.75f, 0.85f, 1}, {0.6f, 0.4f, 0.9f, 1}};
    // Four to a row: i % 4 gives x of -375, -125, 125 or 375, and the integer division i / 4 gives
    // the row. For i = 5, x is -125 and y is 220, with the label at 90. Both arrays need an entry
    // for every i.
    for (int i = 0; i < 8; ++i) {
        const float x = -375 + 250.0f * static_cast<float>(i % 4);
        const float y = 520 - 300.0f * static_cast<float>(i / 4);
        image(e, sprites[i], root, {x, y}, {190, 190}, colors[i], sprites[i]);
        text(e, "Label", root, {x, y - 130}, {240, 50}, sprites[i], 34, Color{0.8f, 0.8f, 0.9f, 1});
    }

    // Alpha: a half-transparent rounded panel over a white stripe.
    image(e, "Stripe", root, {0, -130}, {900, 40}, Color::white());
    // The panel is 700 wide and the stripe 900, so 100 units of bare stripe stay at each end to
    // compare with the blended part.
    auto& panel = image(e, "Panel", root, {0, -130}, {700, 160}, Color{0.2f, 0.8f, 0.5f, 0.5f});
    panel.shape = engine::DrawShape::Rounded;
    panel.cornerRadius = 40;

    // A bar filling from the left, and a star filled to 60 % from the bottom.
    image(e, "BarBack", root, {-120, -330}, {600, 60}, Color{1, 1, 1, 0.15f});
    auto& bar = image(e, "Bar", root, {-120, -330}, {600, 60}, Color{1, 0.55f, 0.1f, 1});
    bar.type = engine::Image::Type::Filled;
    bar.shape = engine::DrawShape::Rounded;
    // Half of the bar's height of 60, which makes its ends full half circles.
    bar.cornerRadius = 30;
    root.addComponent<FillSweep>().bar = bar.ref<engine::Image>();
    auto& halfStar =
        image(e, "HalfStar", root, {330, -330}, {150, 150}, Color{1, 0.85f, 0.2f, 1}, "star");
    image(e, "StarBack", root, {330, -330}, {150, 150}, Color{1, 1, 1, 0.2f}, "star");
    halfStar.type = engine::Image::Type::Filled;
    halfStar.fillMethod = engine::Image::FillMethod::Vertical;
    halfStar.setFillAmount(0.6f);

    // Glyph sprites, as the sprite digits use them.
    const char* digits[] = {"1", "2", "3"};
    for (int i = 0; i < 3; ++i)
        image(e, "Digit", root, {-110 + 110.0f * static_cast<float>(i), -480}, {100, 130},
              Color{1, 1, 1, 1}, digits[i]);

    // A mask showing only the top of a circle.
    GameObject& mask = element(e, "Mask", root, {360, -470}, {160, 70});
    mask.addComponent<engine::RectMask>();
    image(e, "Masked", mask, {0, -40}, {150, 150}, Color{0.3f, 0.7f, 1, 1}, "circle");

    // The button: counts clicks.
    auto& buttonImage =
        image(e, "Button", root, {0, -680}, {520, 150}, Color{0.15f, 0.45f, 0.95f, 1});
    buttonImage.shape = engine::DrawShape::Rounded;
    buttonImage.cornerRadius = 30;
    // The caption is a child of the button's object, so {0, 0} centres it there and it moves along
    // with the button.
    auto& caption = text(e, "Caption", buttonImage.gameObject(), {0, 0}, {520, 150}, "Tap me", 56);
    auto& button = buttonImage.gameObject().addComponent<engine::Button>();
    auto captionRef = caption.ref<engine::Text>();
    // The count must outlive this function, so the handler shares ownership of it; copies of the
    // handler would still advance the same number. A click adds to it only while the caption
    // exists, since the increment sits inside that test.
    auto count = std::make_shared<int>(0);
    button.onClick.add([captionRef, count] {
        if (engine::Text* c = captionRef.get()) c->text = "Taps: " + std::to_string(++*count);
    });

    auto& readout =
        text(e, "Readout", root, {0, -850}, {1000, 120}, "", 38, Color{0.8f, 0.9f, 1, 1});
    // The label can be set after the component is added because update returns early while it is
    // empty.
    root.addComponent<PointerReadout>().label = readout.ref<engine::Text>();
}

}  // namespace desktop
