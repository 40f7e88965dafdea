/*
 * Builds the pause layer, hidden, on the board's canvas and wires it to a PausePanel component on
 * an object of its own. The buttons reach that component by operation name, so each string must
 * match one listed in its ENGINE_OPERATIONS. The run's panels have to exist before this runs,
 * because the panels manager and the dead land are looked up once, here.
 */
#include "fail/PausePanelBuilder.h"

#include <string>

#include "common/Palette.h"
#include "common/UiObject.h"
#include "engine/ui.h"
#include "fail/DeadLandTouchScript.h"
#include "fail/PannelsManager.h"
#include "fail/PausePanel.h"
#include "gameplay/RunEvents.h"

namespace com::velut::tolvek {

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

engine::Button& pauseButton(engine::Engine& e, const char* name, GameObject& card, Vec3 pos,
                            const std::string& caption, engine::Color color) {
    const Vec2 size{620, 120};
    GameObject& o = uiObject(e, name, &card, size, pos);
    uiRounded(o, color, palette::kRadiusButton, true);
    uiLabel(e, "Caption", &o, size, {}, caption, palette::kTypeHeading, palette::kWhite);
    return o.addComponent<engine::Button>();
}

}  // namespace

engine::Ref<PausePanel> buildPausePanel(engine::Engine& engine, const BoardParts& board) {
    GameObject* canvas = board.canvas.get();
    // Without a canvas nothing is created and the caller gets an empty reference.
    if (!canvas) return {};
    GameObject& layer = uiScreenLayer(engine, "PausePanel", canvas, palette::kBackdrop);
    GameObject& card = uiObject(engine, "Card", &layer, {800, 700}, {0, 60});
    uiRounded(card, palette::kCard, palette::kRadiusCard);
    uiLabel(engine, "Title", &card, {720, 90}, {0, 250}, "Paused", palette::kTypeTitle);
    uiLabel(engine, "Hint", &card, {720, 50}, {0, 175}, "Escape resumes", palette::kTypeSmall,
            palette::kMuted);

    // A sibling of the layer, not its child, so hiding the layer leaves this object active.
    auto& pause = engine.createObject("PausePanelControl", canvas).addComponent<PausePanel>();
    pause.panel = layer.ref();
    // This link and the next stay empty when no such component is found.
    if (auto* panels = engine.findObjectOfType<PannelsManager>(true))
        pause.panels = panels->ref<PannelsManager>();
    if (auto* land = engine.findObjectOfType<DeadLandTouchScript>(true))
        pause.deadLand = land->ref<DeadLandTouchScript>();
    if (RunEvents* run = board.events.get()) pause.listenTo(*run);
    const auto target = pause.ref<engine::Component>();
    // Rows stand 150 apart and are 120 tall, leaving 30 between them; the last ends at -310,
    // inside the card's edge at -350.
    pauseButton(engine, "ResumeButton", card, {0, 50}, "Resume", palette::kPrimary)
        .onClick.add(target, "Resume");
    pauseButton(engine, "PauseHomeButton", card, {0, -100}, "Home", palette::kSecondary)
        .onClick.add(target, "PauseHome");
    pauseButton(engine, "PauseQuitButton", card, {0, -250}, "Quit the game", palette::kQuiet)
        .onClick.add(target, "PauseQuit");
    layer.setActive(false);
    return pause.ref<PausePanel>();
}

}  // namespace com::velut::tolvek
