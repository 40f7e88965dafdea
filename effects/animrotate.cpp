/*
 * Turns by unscaled frame time, so a 0.1 second frame adds -7 degrees.
 */
#include "effects/animrotate.h"

#include "engine/time.h"

namespace com::velut::tolvek {

void animrotate::update() {
    engine::Transform& t = transform();
    t.setLocalRotationZ(t.localRotationZ() + kDegreesPerSecond * engine::Time::unscaledDeltaTime());
}

}  // namespace com::velut::tolvek
