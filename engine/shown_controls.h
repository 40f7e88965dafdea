#pragma once
// What a person can press now: the shown controls of the open scene, and where a press reaches
// each. The hands of headless runs press them; the headless report lists them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/math.h"

namespace engine {

// The centre, in screen pixels (origin bottom left), of the shown control whose press or click
// binding calls `operation` (with `argument`, when one is given): a point where a press reaches
// that control, on its topmost copy. Else the centre of the shown object named `operation`. None
// when there is neither.
std::optional<Vec2> controlPoint(Engine& engine, std::string_view operation,
                                 std::string_view argument = {});

// A shown control and one operation it is bound to, with the point where a press reaches it.
struct ShownControl {
    std::string object;
    std::string operation;
    std::string argument;  // empty for a parameterless operation
    Vec2 point;            // screen pixels, origin bottom left
};
// Every shown control whose centre is on the screen and that a press there reaches (none lies
// over it), in draw order, one entry per named binding: what a person can press now.
std::vector<ShownControl> shownControls(Engine& engine);

}  // namespace engine
