/*
 * Keeps the start tile's face centred in a board column, working the column out again from the
 * tile's x on every call.
 */
#include "field/StartTileLayout.h"

#include <algorithm>
#include <cmath>

#include "common/BoardGeometry.h"

namespace com::velut::tolvek {

void StartTileLayout::Place() {
    engine::GameObject* f = face.get();
    if (!f) return;
    const float x = transform().localPosition().x;
    // With a step of 272, x = 700 rounds to column 3, and x = 1000 would round to 4 and is held at
    // 3.
    const long c = std::clamp(std::lround(x / kStartTileStep), 0L, long{kColumnCount - 1});
    const engine::Vec3 p = f->transform().localPosition();
    f->transform().setLocalPosition({kColumnCentres[static_cast<size_t>(c)] - x, p.y, p.z});
}

}  // namespace com::velut::tolvek
