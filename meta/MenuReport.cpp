/*
 * Registers the callbacks that fill in the menu and music parts of the headless report. Each one
 * looks up its component when it runs and keeps no pointer between runs, so it follows the loaded
 * scene. When the component is not found, its key is left out of the report.
 */
#include "meta/MenuReport.h"

#include <string>

#include "engine/engine.h"
#include "engine/ui.h"
#include "meta/AUDIOMANAGERsORVIK.h"
#include "meta/MainGameController.h"
#include "meta/storepan.h"

namespace com::velut::tolvek {

namespace {

bool shown(const engine::Ref<engine::GameObject>& o) {
    // An empty handle counts as not shown, and so does an object that is on itself but sits under
    // a hidden parent.
    return o && o->activeInHierarchy();
}

std::string textOf(const engine::Ref<engine::Text>& t) {
    return t ? t->text : std::string();
}

}  // namespace

void addMenuReport(engine::Report& report) {
    report.add("menu", [](engine::Engine& engine, nlohmann::json& r) {
        const auto* menu = engine.findObjectOfType<MainGameController>(true);
        if (!menu) return;
        const auto* shop = engine.findObjectOfType<storepan>(true);
        // The shop has its own lookup, so a menu without a shop still reports, with shopShown
        // false.
        r["menu"] = {
            {"lives", textOf(menu->LifesText)},
            {"livesTimer", textOf(menu->LifesText)},
            {"gems", textOf(menu->Gemstext)},
            {"stars", textOf(menu->startexts)},
            {"crowns", textOf(menu->hatsText)},
            {"soundOn", shown(menu->SoundButtonOn)},
            {"vibrationOn", shown(menu->VibrationButtonOn)},
            {"menuShown", shown(menu->mainmenu)},
            {"quitShown", shown(menu->quit)},
            {"noMoreLivesShown", shown(menu->nomorelifepan)},
            {"noInternetShown", shown(menu->nointernetpan)},
            {"shopShown", shop && shop->gameObject().activeInHierarchy()},
        };
    });
}

void addMusicReport(engine::Report& report) {
    report.add("musicPlaying", [](engine::Engine& engine, nlohmann::json& r) {
        const auto* owner = engine.findObjectOfType<AUDIOMANAGERsORVIK>(true);
        // An owner already marked destroyed counts as none: the key stays absent instead of
        // reading false.
        if (!owner || owner->destroyed()) return;
        const engine::AudioSource* bg = owner->BG.get();
        r["musicPlaying"] = bg && bg->isPlaying();
    });
}

}  // namespace com::velut::tolvek
