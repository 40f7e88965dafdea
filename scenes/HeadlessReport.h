#pragma once
// The JSON report of `tolvek --headless`: the state of the gameplay scene and the store.
#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace com::velut::tolvek::scenes {

nlohmann::json gameplayReport(engine::Engine& engine);

}  // namespace com::velut::tolvek::scenes
