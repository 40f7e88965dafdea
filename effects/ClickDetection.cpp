/*
 * Handles a press and a pointer entry by the object's own tag. The two events match different
 * tags, so a press on a "LongTile" or an entry into a "Tile" does nothing.
 */
#include "effects/ClickDetection.h"

#include "engine/collider2d.h"
#include "engine/time.h"

namespace com::velut::tolvek {

void ClickDetection::onPointerDown(const engine::PointerEvent&) {
    engine::GameObject& self = gameObject();
    if (self.compareTag("Tile")) {
        engine().destroy(self);
    } else if (self.compareTag("LongTileStart")) {
        if (auto* collider = self.getComponent<engine::Collider2D>()) collider->setEnabled(false);
    }
}

void ClickDetection::onPointerEnter(const engine::PointerEvent&) {
    engine::GameObject& self = gameObject();
    if (self.compareTag("LongTileEnd")) {
        engine::Time::setTimeScale(0);
    } else if (self.compareTag("LongTile")) {
        // Counts entries, not time held: two entries add 20.
        counter += kLongTileCount;
    }
}

}  // namespace com::velut::tolvek
