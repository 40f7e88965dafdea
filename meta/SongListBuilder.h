#pragma once
// The song list as one part of a scene: the rows of the songs catalogue, with their stars or
// crowns, hearts, play and unlock buttons, then the player's own songs from the data folder (free;
// one that no longer loads shows why and has no play button), scrolling in a viewport of their
// own; the filter tabs (a list, each with its filter: Mosueover::Tabs, "Mine" the player's songs),
// the disc picture of the last selected song and the not-enough-gems message, wired to a Mosueover.
#include "engine/engine.h"
#include "engine/ui.h"
#include "meta/Mosueover.h"

namespace com::velut::tolvek {

struct SongListOptions {
    // The gameplay scene keeps a list only for its results to start songs through: built hidden.
    bool hidden = false;
};

struct SongListParts {
    engine::Ref<engine::GameObject> root;  // tabs, rows and message; hidden when built hidden
    engine::Ref<Mosueover> list;           // on an object of its own beside the root
    engine::Ref<engine::GameObject> rows;  // parent of the rows, in row order; the viewport
    engine::Ref<engine::GameObject> disc;  // the disc picture (cdImage)
    engine::Ref<engine::GameObject> nocoins;
};

// Lays the list out under `parent`, a UI object covering the 1080 x 1920 canvas: the tabs at the
// top below the menu's totals (the top 300 units are left free), the rows' viewport below them,
// the bottom 200 units left free for the menu's buttons: however many songs there are, the rows
// scroll inside the viewport and never cover these.
SongListParts buildSongList(engine::Engine& engine, engine::GameObject& parent,
                            const SongListOptions& options = {});

}  // namespace com::velut::tolvek
