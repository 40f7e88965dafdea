#pragma once
// Placeholder until the UI event system lands: delivers nothing.
#include "engine/handle.h"
#include "engine/input.h"
#include "engine/object.h"

namespace engine {

class EventSystem {
public:
    explicit EventSystem(Engine& engine) : engine_(engine) {}
    void process(const Input& input);
    Ref<GameObject> currentSelected;

private:
    Engine& engine_;
};

}  // namespace engine
