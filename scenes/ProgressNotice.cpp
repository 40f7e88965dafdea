/*
 * Builds a coloured strip with a message on a canvas of its own and asks the engine to keep that
 * canvas across scene loads, so one call is enough.
 */
#include "scenes/ProgressNotice.h"

#include "common/Palette.h"
#include "common/UiObject.h"
#include "engine/ui.h"

namespace com::velut::tolvek::scenes {

namespace {
constexpr int kOverEverything = 200;  // above the adverts' overlay too
constexpr float kStripHeight = 120;
}  // namespace

void showProgressNotKept(engine::Engine& e, const std::string& message) {
    engine::GameObject& overlay = e.createObject("ProgressNotKept");
    overlay.transform().isRect = true;
    overlay.addComponent<engine::Canvas>().sortingOrder = kOverEverything;
    // The centre lies half a strip (60) below the top edge, so the strip's upper side meets the
    // edge.
    engine::GameObject& strip =
        uiObject(e, "Strip", &overlay, {engine::kReferenceResolution.x, kStripHeight},
                 {0, engine::kReferenceResolution.y / 2 - kStripHeight / 2});
    uiImage(strip, palette::withAlpha(palette::kAccent, 0.92f));
    uiLabel(e, "Text", &strip, {engine::kReferenceResolution.x - 4 * palette::kSpace, kStripHeight},
            {}, message, palette::kTypeCaption, palette::kWhite);
    e.keepAcrossLoads(overlay);
}

}  // namespace com::velut::tolvek::scenes
