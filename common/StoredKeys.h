#pragma once
// Every key the game keeps in the key/value store, with its kind and what reading it yields while
// it is absent. The texts are the contract with stored progress: never change them. No key is
// ever deleted; integer flags are 1 for on and 0 for off.
#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/store.h"

namespace com::velut::tolvek {

// An integer key; reading it while absent yields absentDefault.
struct IntKey {
    std::string_view text;
    int32_t absentDefault = 0;
};

// A text key; reading it while absent yields "".
struct TextKey {
    std::string_view text;
};

// A text key holding a moment in the stored time form (progress/StoredTime.h).
struct TimeKey {
    std::string_view text;
};

// Integer keys composed of a prefix and a song key (a song's resource name), nothing between.
struct SongIntKeys {
    std::string_view prefix;
    int32_t absentDefault = 0;
    std::string operator()(std::string_view songKey) const {
        std::string key(prefix);
        key += songKey;
        return key;
    }
};

// Integer keys composed of a prefix and a row index of the song list, as decimal digits without
// leading zeros ("Gpb0", "FavSelected3").
struct RowIntKeys {
    std::string_view prefix;
    int32_t absentDefault = 0;
    std::string operator()(int row) const {
        assert(row >= 0 && "song list rows count from 0");
        return std::string(prefix) + std::to_string(row);
    }
};

namespace StoredKeys {

// Lives left; start-up stores 5 when absent. Changed only through the wallet (common/Wallet.h):
// every adding write caps it at 10, and a life is taken only while one is left.
inline constexpr IntKey Lifes{"Lifes", 0};
// Gem balance; start-up stores 50 when absent.
inline constexpr IntKey Gems{"Gems", 0};
// Score of the run in progress; 0 at the start of every gameplay scene.
inline constexpr IntKey Score{"Score", 0};
// Best run score; written only when "Score" is greater.
inline constexpr IntKey HighScore{"HighScore", 0};
// Most stars (0-3) reached in a song; only ever raised.
inline constexpr SongIntKeys Stars{"Stars", 0};
// Most crowns (0-3) reached in a song; only ever raised.
inline constexpr SongIntKeys Hats{"Hats", 0};
// Stars earned over all runs.
inline constexpr IntKey mananscorecounter{"mananscorecounter", 0};
// Crowns earned over all runs.
inline constexpr IntKey hatCounter{"hatCounter", 0};
// 1 once a run short of the third endless stage scored with the progress bar at 0.52 or more.
inline constexpr IntKey GiftHamper{"GiftHamper", 0};
// Song key of the song to play.
inline constexpr TextKey Levels{"Levels"};
// The marks of a song are kept by its key, so that a song added anywhere in the catalogue moves
// no player's marks. The row keys below are an older game's: read once, by migrateRowMarks
// (common/SongMarks.h), never written.
//
// Row index of the last selected song (an older game's; see LastSong).
inline constexpr IntKey LastSelected{"LastSelected", 0};
// 1: the row is a favourite (an older game's; see Favourite).
inline constexpr RowIntKeys FavSelected{"FavSelected", 0};
// Tested by presence: the row's song is unlocked (an older game's; see Unlocked).
inline constexpr RowIntKeys Gpb{"Gpb", 0};
// Song key of the last selected song.
inline constexpr TextKey LastSong{"LastSong"};
// 1: the song is a favourite, 0: no longer.
inline constexpr SongIntKeys Favourite{"Favourite", 0};
// Tested by presence: present (whatever the value, always written as 1) means the song is
// unlocked. The catalogue's first song's is written every time the song list starts.
inline constexpr SongIntKeys Unlocked{"Unlocked", 0};
// 1 once the row keys above were read and written by song key (one batch with those writes).
inline constexpr IntKey SongMarksByKey{"SongMarksByKey", 0};
// Flag: music and piano notes play; set to 1 when absent by the music owner at start.
inline constexpr IntKey Sound{"Sound", 0};
// Flag: the device vibrates on game events; set to 1 when absent by the music owner at start.
inline constexpr IntKey Vibration{"Vibration", 0};
// Start of the current gift wait; absent: the wait starts now.
inline constexpr TimeKey timeSet{"timeSet"};
// Start of the current lives regeneration wait; absent: the wait starts now.
inline constexpr TimeKey timeSet2{"timeSet2"};
// Day of the month (1-31) of the last write.
inline constexpr IntKey date{"date", 0};
// 25 minus the day of the month, as written.
inline constexpr IntKey daysLeft{"daysLeft", 0};
// Flag: the sound back end's native pool mode. Read with an explicit default of 0; its write is
// followed by an explicit save.
inline constexpr IntKey onbestperforment{"onbestperforment", 0};

// The player's settings (the settings panel off the menu, and the window).
// Loudness of the background music and of the piano's notes, 0 to 100 (percent); the Sound flag
// still switches both off.
inline constexpr IntKey MusicVolume{"MusicVolume", 100};
inline constexpr IntKey NotesVolume{"NotesVolume", 100};
// The keys that press in columns 0 to 3, by their SDL key names ("D"); absent or empty: D F J K.
inline constexpr TextKey ColumnKey0{"ColumnKey0"};
inline constexpr TextKey ColumnKey1{"ColumnKey1"};
inline constexpr TextKey ColumnKey2{"ColumnKey2"};
inline constexpr TextKey ColumnKey3{"ColumnKey3"};
// How many times the player has reset the progress; written first in the reset's transaction.
inline constexpr IntKey ProgressResets{"ProgressResets", 0};
// Flag: the window fills the screen.
inline constexpr IntKey Fullscreen{"Fullscreen", 0};
// The window's place and size out of fullscreen, in screen coordinates, as the player left it;
// a width or height of 0 (absent): the default size, centred.
inline constexpr IntKey WindowX{"WindowX", 0};
inline constexpr IntKey WindowY{"WindowY", 0};
inline constexpr IntKey WindowWidth{"WindowWidth", 0};
inline constexpr IntKey WindowHeight{"WindowHeight", 0};

}  // namespace StoredKeys

// The column keys' stored keys, column by column, and their defaults.
inline constexpr const TextKey* kColumnKeys[4] = {&StoredKeys::ColumnKey0, &StoredKeys::ColumnKey1,
                                                  &StoredKeys::ColumnKey2, &StoredKeys::ColumnKey3};
inline constexpr const char* kDefaultColumnKeyNames[4] = {"D", "F", "J", "K"};

// The name of the key column `column` (0 to 3) presses: the stored one, else its default.
inline std::string columnKeyName(const engine::KeyValueStore& store, int column) {
    assert(column >= 0 && column < 4 && "four columns");
    std::string name = store.getString(kColumnKeys[column]->text);
    return name.empty() ? kDefaultColumnKeyNames[column] : name;
}

// Reads and writes through the keys above, so the absent default always comes with the key.
inline int32_t readInt(const engine::KeyValueStore& store, const IntKey& key) {
    return store.getInt(key.text, key.absentDefault);
}
inline void writeInt(engine::KeyValueStore& store, const IntKey& key, int32_t value) {
    store.setInt(key.text, value);
}
inline int32_t readInt(const engine::KeyValueStore& store, const SongIntKeys& family,
                       std::string_view songKey) {
    return store.getInt(family(songKey), family.absentDefault);
}
inline void writeInt(engine::KeyValueStore& store, const SongIntKeys& family,
                     std::string_view songKey, int32_t value) {
    store.setInt(family(songKey), value);
}
inline int32_t readInt(const engine::KeyValueStore& store, const RowIntKeys& family, int row) {
    return store.getInt(family(row), family.absentDefault);
}
inline void writeInt(engine::KeyValueStore& store, const RowIntKeys& family, int row,
                     int32_t value) {
    store.setInt(family(row), value);
}
inline std::string readText(const engine::KeyValueStore& store, const TextKey& key) {
    return store.getString(key.text);
}
inline void writeText(engine::KeyValueStore& store, const TextKey& key, std::string_view value) {
    store.setString(key.text, value);
}

}  // namespace com::velut::tolvek
