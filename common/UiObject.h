#pragma once
// A scene object with a rect transform of the given size at a local position: how the scene parts
// lay out the board and its labels.
#include <string>

#include "common/Palette.h"
#include "engine/engine.h"
#include "engine/ui.h"

namespace com::velut::tolvek {

inline engine::GameObject& uiObject(engine::Engine& e, const char* name, engine::GameObject* parent,
                                    engine::Vec2 size, engine::Vec3 position = {}) {
    engine::GameObject& o = e.createObject(name, parent);
    o.transform().isRect = true;
    o.transform().sizeDelta = size;
    o.transform().setLocalPosition(position);
    return o;
}

// Dark ink for texts over the light board.
inline constexpr engine::Color kUiInk = palette::kInk;

// A text of the given size and colour on its own object.
inline engine::Text& uiLabel(engine::Engine& e, const char* name, engine::GameObject* parent,
                             engine::Vec2 size, engine::Vec3 pos, const std::string& text,
                             float fontSize, engine::Color color = kUiInk) {
    engine::GameObject& o = uiObject(e, name, parent, size, pos);
    auto& t = o.addComponent<engine::Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    return t;
}

// A flat image of the colour; only an image that takes presses keeps them from what lies beneath.
inline engine::Image& uiImage(engine::GameObject& o, engine::Color color,
                              bool takesPresses = false) {
    auto& img = o.addComponent<engine::Image>();
    img.color = color;
    img.raycastTarget = takesPresses;
    return img;
}

// The same with rounded corners: cards and buttons.
inline engine::Image& uiRounded(engine::GameObject& o, engine::Color color, float radius,
                                bool takesPresses = false) {
    engine::Image& img = uiImage(o, color, takesPresses);
    img.shape = engine::DrawShape::Rounded;
    img.cornerRadius = radius;
    return img;
}

// A layer over the whole of its parent that keeps every press from what lies beneath it: the
// backdrop of a panel.
inline engine::GameObject& uiScreenLayer(engine::Engine& e, const char* name,
                                         engine::GameObject* parent, engine::Color color) {
    engine::GameObject& o = uiObject(e, name, parent, engine::kReferenceResolution);
    o.transform().stretchToParent = true;
    uiImage(o, color, true);
    return o;
}

}  // namespace com::velut::tolvek
