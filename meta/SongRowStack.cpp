/*
 * Recomputes the stack on each late update. Inactive children are skipped without lowering y, and
 * a row already in place is not written again.
 */
#include "meta/SongRowStack.h"

namespace com::velut::tolvek {

void SongRowStack::lateUpdate() {
    engine::Transform& t = transform();
    float y = t.rect().yMax - spacing * 0.5f;
    for (int i = 0; i < t.childCount(); ++i) {
        engine::Transform& row = t.child(i);
        if (!row.gameObject().activeSelf()) continue;
        const engine::Vec3 p = row.localPosition();
        if (p.y != y) row.setLocalPosition({p.x, y, p.z});
        y -= spacing;
    }
}

}  // namespace com::velut::tolvek
