/*
 * Adds two groups of fields to the headless report, read afresh from the live scene on each
 * report. A missing object gives false or empty text, so the keys stay the same whichever panels
 * exist.
 */
#include "fail/RunPanelsReport.h"

#include "engine/engine.h"
#include "engine/ui.h"
#include "fail/DeadLandTouchScript.h"
#include "fail/PannelsManager.h"

namespace com::velut::tolvek {

namespace {

// A panel that is active itself but sits under an inactive parent counts as not shown.
bool shown(const engine::Ref<engine::GameObject>& o) {
    return o && o->activeInHierarchy();
}

// Reads the text whether or not it is on the screen; an empty reference gives an empty string.
std::string textOf(const engine::Ref<engine::Text>& t) {
    return t ? t->text : std::string();
}

}  // namespace

void addRunPanelsReport(engine::Report& report) {
    report.add("runPanels", [](engine::Engine& engine, nlohmann::json& r) {
        const auto* p = engine.findObjectOfType<PannelsManager>(true);
        const auto* d = engine.findObjectOfType<DeadLandTouchScript>(true);
        // Stays null without a manager, a replay object or a button on it, and
        // "replayInteractable" then reads false.
        const engine::Button* replay =
            p && p->Replaybutton ? p->Replaybutton->getComponent<engine::Button>() : nullptr;
        r["panels"] = {
            {"reviveOffer", p && shown(p->revivepan)},
            {"noGems", p && shown(p->nogems)},
            {"countdown", p && shown(p->dgbg)},
            {"results", d && shown(d->results)},
            {"finalResults", d && shown(d->finalResults)},
            {"compan", d && shown(d->Compan)},
            {"home", p && shown(p->Homebutton)},
            {"replay", p && shown(p->Replaybutton)},
            {"replayInteractable", replay && replay->interactable},
            {"noMoreLives", p && shown(p->nomorelifepan)},
        };
        // The replay reason is the one text here that must be on the screen to be reported; while
        // hidden it reads as empty.
        r["resultsTexts"] = {
            {"score", d ? textOf(d->ScoreText) : std::string()},
            {"best", d ? textOf(d->HighScoreText) : std::string()},
            {"gems", d ? textOf(d->DiamondsText) : std::string()},
            {"days", p ? textOf(p->Days) : std::string()},
            {"reward", p ? textOf(p->rewardText) : std::string()},
            {"replayReason",
             p && p->replayReason && p->replayReason->gameObject().activeInHierarchy()
                 ? p->replayReason->text
                 : std::string()},
        };
    });
}

}  // namespace com::velut::tolvek
