/*
 * Gathers the marks found under row keys into one list of writes while only reading the store,
 * then hands the list to a single setAll. The flag that ends later calls early travels in that
 * same list. The old row keys stay in place.
 */
#include "common/SongMarks.h"

#include <string>

#include "common/StoredKeys.h"
#include "engine/log.h"

namespace com::velut::tolvek {

bool migrateRowMarks(engine::KeyValueStore& store) {
    if (store.hasKey(StoredKeys::SongMarksByKey.text)) return false;
    engine::StoreWrites writes;
    int moved = 0;
    for (int row = 0; row < static_cast<int>(kRowKeyedSongs.size()); ++row) {
        const std::string_view song = kRowKeyedSongs[static_cast<std::size_t>(row)];
        // Presence alone counts here, so a stored 0 unlocks too.
        if (store.hasKey(StoredKeys::Gpb(row)) && !store.hasKey(StoredKeys::Unlocked(song))) {
            writes.emplace_back(StoredKeys::Unlocked(song), int32_t{1});
            ++moved;
        }
        // Testing for the key, not its value, keeps a favourite already switched off by key (0)
        // from coming back on.
        if (readInt(store, StoredKeys::FavSelected, row) == 1 &&
            !store.hasKey(StoredKeys::Favourite(song))) {
            writes.emplace_back(StoredKeys::Favourite(song), int32_t{1});
            ++moved;
        }
    }
    if (store.hasKey(StoredKeys::LastSelected.text) && !store.hasKey(StoredKeys::LastSong.text)) {
        const int32_t row = readInt(store, StoredKeys::LastSelected);
        // Row 9 gives "tocca"; -1 or 10 would index outside the array.
        if (row >= 0 && row < static_cast<int32_t>(kRowKeyedSongs.size())) {
            writes.emplace_back(std::string(StoredKeys::LastSong.text),
                                std::string(kRowKeyedSongs[static_cast<std::size_t>(row)]));
            ++moved;
        }
    }
    // Added even when nothing moved, so a store without row keys is scanned only once.
    writes.emplace_back(std::string(StoredKeys::SongMarksByKey.text), int32_t{1});
    store.setAll(writes);
    if (moved > 0)
        engine::logInfo("song marks: " + std::to_string(moved) +
                        " unlocks, favourites and the last song are now kept by song key");
    return true;
}

}  // namespace com::velut::tolvek
