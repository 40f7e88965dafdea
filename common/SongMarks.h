#pragma once
// An older game kept a song's unlock ("Gpb" + row), favourite ("FavSelected" + row) and the last
// chosen song ("LastSelected") by its row in the song list, so a song inserted into the catalogue
// moved every player's marks onto other songs. They are kept by the song's key now
// (StoredKeys::Unlocked, Favourite, LastSong); a store that still holds row keys has them read
// once, against the catalogue that wrote them, and written by key.
//
//   migrateRowMarks(engine.store());  // before anything reads a song's marks
#include <array>
#include <string_view>

#include "engine/store.h"

namespace com::velut::tolvek {

// The catalogue's songs, in its order, while marks were kept by row: never change it.
inline constexpr std::array<std::string_view, 10> kRowKeyedSongs = {
    "twinkle", "christmas", "eyes", "spirit2",   "faded",
    "coldwin", "beauti",    "kiss", "moonlight", "tocca"};

// Writes the row keys' marks by song key, with StoredKeys::SongMarksByKey, as one batch, so that a
// kill leaves either every mark moved or none (and the next start moves them). A mark already kept
// by key stands. Does nothing once SongMarksByKey is stored; returns whether it wrote.
bool migrateRowMarks(engine::KeyValueStore& store);

}  // namespace com::velut::tolvek
