/*
 * Recentres the active children on every late update, so the row closes up when one is hidden.
 */
#include "fail/SuggestionRow.h"

#include <vector>

namespace com::velut::tolvek {

void SuggestionRow::lateUpdate() {
    std::vector<engine::GameObject*> shown;
    for (engine::GameObject* child : gameObject().children())
        if (child->activeSelf() && !child->destroyed()) shown.push_back(child);
    // The size is unsigned, so an empty row subtracts 0 rather than wrapping. Two children at
    // pitch 460 land at -230 and 230.
    const float first = -0.5f * pitch * static_cast<float>(shown.size() - (shown.empty() ? 0 : 1));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        engine::Transform& t = shown[i]->transform();
        const engine::Vec3 p = t.localPosition();
        t.setLocalPosition({first + pitch * static_cast<float>(i), p.y, p.z});
    }
}

}  // namespace com::velut::tolvek
