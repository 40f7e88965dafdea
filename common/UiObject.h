#pragma once
// A scene object with a rect transform of the given size at a local position: how the scene parts
// lay out the board and its labels.
#include "engine/engine.h"

namespace com::velut::tolvek {

inline engine::GameObject& uiObject(engine::Engine& e, const char* name, engine::GameObject* parent,
                                    engine::Vec2 size, engine::Vec3 position = {}) {
    engine::GameObject& o = e.createObject(name, parent);
    o.transform().isRect = true;
    o.transform().sizeDelta = size;
    o.transform().setLocalPosition(position);
    return o;
}

}  // namespace com::velut::tolvek
