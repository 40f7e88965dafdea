#include "song/SongStatusLabel.h"

#include <string>

#include "song/MainMenuController.h"

namespace com::velut::tolvek {

void SongStatusLabel::update() {
    engine::Text* text = label.get();
    MainMenuController* l = loader.get();
    if (!text || !l) return;
    if (!l->songLoadError().empty()) {
        text->text =
            "This song cannot be played (" + l->songLoadError() + "). Choose another song.";
        text->color = {1.0f, 0.55f, 0.5f, 1};
        if (engine::GameObject* back = backControl.get()) back->setActive(true);
    } else if (l->loadedSong()) {
        const auto rows = l->loadedSong()->titledata ? l->loadedSong()->titledata->size() : 0;
        text->text = std::to_string(rows) + " tiles";
        text->color = {0.1f, 0.12f, 0.2f, 0.7f};  // over the light board
    }
}

}  // namespace com::velut::tolvek
