/*
 * Polls the loader on each update and rewrites the text from its state, so nothing has to notify
 * the label when loading ends.
 */
#include "song/SongStatusLabel.h"

#include <string>

#include "common/Palette.h"
#include "song/MainMenuController.h"

namespace com::velut::tolvek {

void SongStatusLabel::update() {
    engine::Text* text = label.get();
    MainMenuController* l = loader.get();
    if (!text || !l) return;
    // The error is tested first, so it wins over a song that is also present; with neither, the
    // text stays as it was.
    if (!l->songLoadError().empty()) {
        text->text =
            "This song cannot be played (" + l->songLoadError() + "). Choose another song.";
        text->color = palette::kAccent;
        if (engine::GameObject* back = backControl.get()) back->setActive(true);
    } else if (l->loadedSong()) {
        const auto rows = l->loadedSong()->titledata ? l->loadedSong()->titledata->size() : 0;
        text->text = std::to_string(rows) + " tiles";
        text->color = palette::kMuted;  // over the light board
    }
}

}  // namespace com::velut::tolvek
