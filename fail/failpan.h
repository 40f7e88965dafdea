#pragma once
// Marks the results panel shown when the revive offer is declined; it has no behaviour.
#include "engine/engine.h"

namespace com::velut::tolvek {

class failpan : public engine::Component {};

}  // namespace com::velut::tolvek
