#include "meta/SongListReport.h"

#include <cstddef>
#include <string>

#include "common/StoredKeys.h"
#include "common/Wallet.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "meta/LibraryDrop.h"
#include "meta/Mosueover.h"

namespace com::velut::tolvek {

namespace {

// Shown as part of its row: it and every object up to the row are shown, whatever the row is.
bool shownInRow(const engine::GameObject* o, const engine::GameObject* row) {
    if (!o) return false;
    for (; o && o != row; o = o->parent())
        if (!o->activeSelf()) return false;
    return o == row;
}

const engine::GameObject* childOf(const engine::GameObject* o, int index) {
    return o && index >= 0 && index < o->childCount() ? &o->child(index) : nullptr;
}

// Filled marks (child 0 of each slot) shown in a group of the row.
int filledMarks(const engine::GameObject* row, int group) {
    const engine::GameObject* g = childOf(row, group);
    int n = 0;
    for (int slot = 0; g && slot < g->childCount(); ++slot)
        if (shownInRow(childOf(&g->child(slot), 0), row)) ++n;
    return n;
}

const engine::GameObject* at(const std::vector<engine::Ref<engine::GameObject>>& array,
                             std::size_t i) {
    return i < array.size() ? array[i].get() : nullptr;
}

// Some of the row lies inside the list's viewport (the rows' parent clips them).
bool inView(const engine::GameObject* row) {
    if (!row || !row->activeInHierarchy()) return false;
    const engine::GameObject* view = row->parent();
    if (!view) return true;
    const engine::Rect box = view->transform().rect();
    const float y = row->transform().localPosition().y;
    const float half = row->transform().rect().height() * 0.5f;
    return y + half > box.yMin && y - half < box.yMax;
}

}  // namespace

void addSongListReport(engine::Report& report) {
    report.add("songList", [](engine::Engine& engine, nlohmann::json& r) {
        // Found, not made: the list of the current scene, else any list the scene holds.
        const Mosueover* list = Mosueover::instance.get();
        if (!list) list = engine.findObjectOfType<Mosueover>(true);
        if (!list) return;
        nlohmann::json rows = nlohmann::json::array();
        for (std::size_t i = 0; i < list->Allsongs.size(); ++i) {
            const engine::GameObject* row = list->Allsongs[i].get();
            nlohmann::json entry;
            entry["key"] = i < list->songsStrings.size() ? list->songsStrings[i] : std::string();
            entry["shown"] = row && row->activeInHierarchy();
            entry["unlocked"] = Wallet(engine.store()).unlocked(entry["key"].get<std::string>());
            entry["inView"] = inView(row);
            entry["playButton"] = shownInRow(at(list->playbutton, i), row);
            entry["gemsButton"] = shownInRow(at(list->gemsbutton, i), row);
            entry["advertButton"] = shownInRow(at(list->adsbutton, i), row);
            entry["stars"] = filledMarks(row, 3);
            entry["crowns"] = filledMarks(row, 9);
            entry["favourite"] = shownInRow(childOf(row, 4), row);
            // The player's own songs are free; one that cannot be played says why.
            if (i < list->playerSongs.size() && list->playerSongs[i]) {
                entry["unlocked"] = true;
                entry["mine"] = true;
                if (const engine::GameObject* title = childOf(row, 0))
                    if (const auto* text = title->getComponent<engine::Text>())
                        entry["title"] = text->text;
                entry["problem"] =
                    i < list->songProblems.size() ? list->songProblems[i] : std::string();
            }
            rows.push_back(std::move(entry));
        }
        r["songList"] = std::move(rows);
        // Said only once a file was dropped, so a run without drops reports as before.
        if (const LibraryDrop* drop = engine.findObjectOfType<LibraryDrop>();
            drop && !drop->shownText().empty())
            r["libraryDrop"] = {{"text", drop->shownText()},
                                {"shown", drop->message && drop->message->activeInHierarchy()}};
    });
}

}  // namespace com::velut::tolvek
