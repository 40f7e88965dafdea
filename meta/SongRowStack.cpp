/*
 * Places the active children one spacing apart and counts only them for the content height, so
 * hidden rows take no room.
 */
#include "meta/SongRowStack.h"

namespace com::velut::tolvek {

int SongRowStack::shownCount() const {
    const engine::Transform& t = transform();
    int shown = 0;
    for (int i = 0; i < t.childCount(); ++i)
        if (t.child(i).gameObject().activeSelf()) ++shown;
    return shown;
}

float SongRowStack::contentHeight() const {
    return spacing * static_cast<float>(shownCount());
}

void SongRowStack::lateUpdate() {
    engine::Transform& t = transform();
    // Centre of the first shown row: with yMax 500, spacing 132 and scroll 0 it is 434, and the
    // next is 302.
    float y = t.rect().yMax - spacing * 0.5f + scroll;
    for (int i = 0; i < t.childCount(); ++i) {
        engine::Transform& row = t.child(i);
        if (!row.gameObject().activeSelf()) continue;
        const engine::Vec3 p = row.localPosition();
        if (p.y != y) row.setLocalPosition({p.x, y, p.z});
        y -= spacing;
    }
}

}  // namespace com::velut::tolvek
