#pragma once
// Who shows the no-more-lives panel in the gameplay scene (the run panels). The song list there
// asks it when a suggested song is chosen without a life left, without knowing the panels.
#include <functional>

#include "engine/engine.h"

namespace com::velut::tolvek {

struct NoLifePanel {
    engine::Ref<engine::Component> owner;  // shows only while this lives
    std::function<void()> show;

    // Shows the panel; false when no living owner has one.
    bool open() const {
        if (!owner || !show) return false;
        show();
        return true;
    }
};

// The one of the open scene.
inline NoLifePanel& noLifePanel() {
    static NoLifePanel panel;
    return panel;
}

}  // namespace com::velut::tolvek
